#include "document/selection/selection_morphology.h"

#include <gtest/gtest.h>

#include <string>

#include "document/selection/mask_test_fixtures.h"

using namespace paint;
using namespace masktest;

namespace {

using morph_fn = std::unique_ptr<mask8> (*)(const c_bitmap_shift<unsigned char>&, int, int, int);

struct method {
  const char* name;
  morph_fn fn;
  bool grow;
};

const method methods[] = {
    {"expand", expand_selection_mask, true},
    {"expand_direct", expand_selection_mask_direct, true},
    {"contract", contract_selection_mask, false},
    {"contract_direct", contract_selection_mask_direct, false},
};

// A selection window of tile-rounded size inside a larger bitmap, as the work surface keeps it.
// The margin around the window holds 255 and the window's part beyond the canvas holds noise:
// neither may show in a result.
struct selection {
  static constexpr int margin = 3;

  selection(int w, int h, int win_w, int win_h)
      : width(w), height(h),
        bitmap(static_cast<unsigned>(win_w + 2 * margin), win_h + 2 * margin),
        window(&bitmap, margin, margin, win_w, win_h, false) {
    bitmap.fill_rect(0, 0, static_cast<int>(bitmap.width), bitmap.height, 255);
    fill_pattern({window.data, static_cast<size_t>(window.stride), win_w, win_h}, win_w, win_h, pattern::random, 99);
  }

  mask_plane canvas() const { return {window.data, static_cast<size_t>(window.stride), width, height}; }

  int width, height;
  mask8 bitmap;
  c_bitmap_shift<unsigned char> window;
};

// The result has the window's size, 0 beyond the canvas; returns its canvas bytes.
bytes check_result(const mask8& out, const selection& sel) {
  EXPECT_EQ(static_cast<int>(out.width), sel.window.width);
  EXPECT_EQ(out.height, sel.window.height);
  const mask_plane p = plane_of(out);
  EXPECT_TRUE(all_equal(p, sel.width, 0, p.width, p.height, 0));
  EXPECT_TRUE(all_equal(p, 0, sel.height, p.width, p.height, 0));
  return rect_bytes(p, 0, 0, sel.width, sel.height);
}

struct canvas_size {
  int w, h, win_w, win_h;
};

TEST(SelectionMorphology, FastMatchesDirectAndTheDefinition) {
  const canvas_size sizes[] = {{130, 70, 192, 128}, {64, 64, 64, 64}, {1, 1, 64, 64},
                               {3, 200, 64, 256},   {100, 1, 128, 64}, {61, 67, 64, 128}};
  const pattern patterns[] = {pattern::random, pattern::blob, pattern::soft_blob, pattern::dots, pattern::stripes};
  for (const canvas_size& size : sizes)
    for (pattern kind : patterns) {
      selection sel(size.w, size.h, size.win_w, size.win_h);
      fill_pattern(sel.canvas(), size.w, size.h, kind, 7);
      for (int r : {1, 2, 3, 10, 50})
        for (int m = 0; m < 4; m += 2) {
          SCOPED_TRACE(std::string(methods[m].name) + " " + pattern_name(kind) + " " + std::to_string(size.w) + "x" +
                       std::to_string(size.h) + " r=" + std::to_string(r));
          const bytes fast = check_result(*methods[m].fn(sel.window, size.w, size.h, r), sel);
          const bytes direct = check_result(*methods[m + 1].fn(sel.window, size.w, size.h, r), sel);
          EXPECT_EQ(fast, direct);
          if (r <= 10) {
            EXPECT_EQ(fast, brute_morph(sel.canvas(), size.w, size.h, r, methods[m].grow));
          }
        }
    }
}

TEST(SelectionMorphology, OneSelectedPixelGrowsToTheDisc) {
  for (int r : {1, 2, 3, 10, 50})
    for (int m : {0, 1}) {
      SCOPED_TRACE(std::string(methods[m].name) + " r=" + std::to_string(r));
      selection sel(200, 190, 256, 192);
      sel.bitmap.fill_rect(0, 0, 300, 300, 0);
      sel.canvas().row(100)[90] = 255;
      const bytes out = check_result(*methods[m].fn(sel.window, 200, 190, r), sel);
      int selected = 0;
      for (int y = 0; y < 190; ++y)
        for (int x = 0; x < 200; ++x) {
          const bool in_disc = (x - 90) * (x - 90) + (y - 100) * (y - 100) <= r * r;
          const unsigned char v = out[static_cast<size_t>(y) * 200 + x];
          ASSERT_EQ(v, in_disc ? 255 : 0) << x << "," << y;
          selected += in_disc;
        }
      EXPECT_GT(selected, r * r * 3);  // roughly pi r^2, not an empty test
    }
}

TEST(SelectionMorphology, TheCanvasEdgeNeitherErodesNorLeaks) {
  for (const method& m : methods) {
    SCOPED_TRACE(m.name);
    for (int r : {1, 10, 50}) {
      // A whole selection stays whole: the outside does not count as unselected.
      selection sel(130, 70, 192, 128);
      sel.bitmap.fill_rect(0, 0, 1000, 1000, 255);
      const bytes out = check_result(*m.fn(sel.window, 130, 70, r), sel);
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char v) { return v == 255; }));
    }
    // A selection against the right edge: nothing beyond the canvas is written (checked by
    // check_result), whatever the window held there.
    selection sel(100, 50, 128, 64);
    fill_pattern(sel.canvas(), 100, 50, pattern::blob, 1);
    sel.canvas().row(20)[99] = 255;
    check_result(*m.fn(sel.window, 100, 50, 5), sel);
  }
}

TEST(SelectionMorphology, ShrinkingASmallSelectionEmptiesIt) {
  for (int m : {2, 3}) {
    selection sel(100, 80, 128, 128);
    sel.bitmap.fill_rect(0, 0, 1000, 1000, 0);
    sel.canvas().row(40)[50] = 255;
    sel.canvas().row(40)[51] = 200;
    const bytes out = check_result(*methods[m].fn(sel.window, 100, 80, 1), sel);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char v) { return v == 0; }));
  }
}

TEST(SelectionMorphology, MisuseThrowsAndAnEmptyCanvasGivesZeros) {
  selection sel(100, 80, 128, 128);
  for (const method& m : methods) {
    SCOPED_TRACE(m.name);
    EXPECT_THROW(m.fn(sel.window, 100, 80, -1), const char*);
    EXPECT_THROW(m.fn(sel.window, 129, 80, 1), const char*);
    EXPECT_THROW(m.fn(sel.window, 100, 129, 1), const char*);
    EXPECT_THROW(m.fn(sel.window, -1, 80, 1), const char*);
    const auto out = m.fn(sel.window, 0, 0, 3);
    EXPECT_EQ(all_bytes(*out), bytes(128 * 128, 0));
    // Radius 0 is the identity.
    EXPECT_EQ(check_result(*m.fn(sel.window, 100, 80, 0), sel), rect_bytes(sel.canvas(), 0, 0, 100, 80));
  }
}

}  // namespace
