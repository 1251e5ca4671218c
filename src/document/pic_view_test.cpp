// Which blit a view picks for a rectangle, and what it hands on.

#include "document/pic_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/pic_test_fixture.h"
#include "platform/debug_output.h"

namespace {

// A picture whose selection mask the test owns.
struct masked_pic : paint::Pic {
  using Pic::Pic;
  void* GetSelectionMask() override { return &mask; }
  paint::c_bitmap_shift<unsigned char> mask{nullptr, 0, 0, 0, 0, false};
};

struct call {
  std::string blit;
  double x = 0, y = 0;
  unsigned char tint = 0;
  mask_window* mask = nullptr;
  c_dib24* second = nullptr;
};

struct view_blits : ::testing::Test {
  pictest::pools pools;
  masked_pic pic{&pools.mgr, 64, 64};
  paint::PicView view;
  std::vector<call> calls;
  std::vector<std::string> debug_lines;
  c_dib24 source, second;

  using paper_fn = decltype(blt_paper_aa)::fn_type;
  hook_scope<decltype(blt_paper_aa)> h1{blt_paper_aa, record_paper("blt_paper_aa")};
  hook_scope<decltype(blt_paper_nn)> h2{blt_paper_nn, record_paper("blt_paper_nn")};
  hook_scope<decltype(blt_dib_1to1)> h3{
      blt_dib_1to1, [this](c_dib24*, c_dib24*, mask_window* m, double x, double y, int, int, int,
                           int, unsigned char, unsigned char, uint32_t, unsigned char tint) {
        calls.push_back({"blt_dib_1to1", x, y, tint, m, nullptr});
      }};
  hook_scope<decltype(blt_dib_nn)> h4{
      blt_dib_nn, [this](c_dib24*, c_dib24*, mask_window* m, double, double, double x, double y,
                         int, int, int, int, unsigned char, unsigned char, uint32_t,
                         unsigned char tint) { calls.push_back({"blt_dib_nn", x, y, tint, m, nullptr}); }};
  hook_scope<decltype(blt_dib_aa)> h5{
      blt_dib_aa, [this](c_dib24*, c_dib24*, mask_window* m, double, double, const uint32_t*,
                         double x, double y, int, int, int, int, unsigned char, unsigned char,
                         uint32_t, unsigned char tint) { calls.push_back({"blt_dib_aa", x, y, tint, m, nullptr}); }};
  hook_scope<decltype(blt_dib_aa_2)> h6{blt_dib_aa_2, record_super("blt_dib_aa_2")};
  hook_scope<decltype(blt_dib_aa_4)> h7{blt_dib_aa_4, record_super("blt_dib_aa_4")};
  hook_scope<decltype(blt_dib_aa_8)> h8{blt_dib_aa_8, record_super("blt_dib_aa_8")};
  hook_scope<decltype(debug_output_hook)> h9{debug_output_hook,
                                             [this](const char* t) { debug_lines.push_back(t); }};

  view_blits() {
    view.pic = &pic;
    view.dibs[0] = std::make_unique<c_dib24>();
    view.dibs[0]->create(16, 16);
    source.create(66, 66);
    second.create(130, 130);
  }
  paper_fn record_paper(const char* name) {
    return [this, name](c_dib24*, paint::c_paper*, double, double, double x, double y, int, int,
                        int, int, unsigned char, unsigned char) {
      calls.push_back({name, x, y, 0, nullptr, nullptr});
    };
  }
  decltype(blt_dib_aa_2)::fn_type record_super(const char* name) {
    return [this, name](c_dib24*, c_dib24*, mask_window* m, double, double, const uint32_t*,
                        double x, double y, int, int, int, int, unsigned char, unsigned char,
                        uint32_t, unsigned char tint, c_dib24* s) {
      calls.push_back({name, x, y, tint, m, s});
    };
  }
  call composite(double angle, double step, int kind = 0, double x = 3, double y = 4) {
    calls.clear();
    view.BltComposite(&source, angle, step, x, y, 0, 0, 16, 16, 1, &second, kind);
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? call{} : calls.back();
  }
};

TEST_F(view_blits, CompositeChoice) {
  struct row {
    const char* what;
    double angle, step;
    unsigned char moving, antialias;
    int16_t tool;
    int kind;
    const char* blit;
    unsigned char tint;
  };
  const row rows[] = {
      {"inside the tolerance, one to one", 0.006, 1.0, 0, 1, 1, 8, "blt_dib_1to1", 0},
      {"negative angle inside", -0.006, 1.0, 0, 1, 1, 0, "blt_dib_1to1", 0},
      {"beyond pi / 512", 0.0062, 1.0, 0, 1, 1, 0, "blt_dib_aa", 0},
      {"step not exactly 1", 0.0, 0.9999999, 0, 1, 1, 0, "blt_dib_aa", 0},
      {"moving does not beat the exact copy", 0.0, 1.0, 1, 1, 1, 0, "blt_dib_1to1", 0},
      {"moving and rotated", 0.1, 1.0, 1, 1, 1, 8, "blt_dib_nn", 0},
      {"antialias off", 0.1, 1.0, 0, 0, 1, 8, "blt_dib_nn", 0},
      {"kind 8 with a selection tool", 0.1, 1.0, 0, 1, 5, 8, "blt_dib_aa", 1},
      {"kind 8 with the brush", 0.1, 1.0, 0, 1, 1, 8, "blt_dib_aa_8", 0},
      {"kind 4 with whole-selection tool", 0.1, 1.0, 0, 1, 34, 4, "blt_dib_aa_4", 1},
      {"kind 2", 0.1, 2.0, 0, 1, 6, 2, "blt_dib_aa_2", 1},
      {"kind 0", 0.1, 1.0, 0, 1, 7, 0, "blt_dib_aa", 1},
      {"kind 3", 0.1, 1.0, 0, 1, 1, 3, "blt_dib_aa", 0},
      {"one to one tints too", 0.0, 1.0, 0, 1, 5, 0, "blt_dib_1to1", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    view.moving = r.moving;
    view.antialias = r.antialias;
    view.tool_number = r.tool;
    const call c = composite(r.angle, r.step, r.kind);
    EXPECT_EQ(c.blit, r.blit);
    EXPECT_EQ(c.tint, r.tint);
    EXPECT_EQ(c.mask, &pic.mask);
    if (c.blit.rfind("blt_dib_aa_", 0) == 0) {
      EXPECT_EQ(c.second, &second);
    }
  }
}

TEST_F(view_blits, ExactCopyStartsAtTheFloor) {
  const call c = composite(0.0, 1.0, 0, -0.5, 2.7);
  EXPECT_EQ(c.blit, "blt_dib_1to1");
  EXPECT_EQ(c.x, -1.0);
  EXPECT_EQ(c.y, 2.0);
  const call rotated = composite(0.1, 1.0, 0, -0.5, 2.7);
  EXPECT_EQ(rotated.x, -0.5) << "other blits get the point as it is";
  const call far = composite(0.0, 1.0, 0, 1e12, -1e12);
  EXPECT_EQ(far.x, 2147483647.0) << "far off the picture the start stays in range";
  EXPECT_EQ(far.y, -2147483648.0);
}

TEST_F(view_blits, PaperChoice) {
  view.BltPaper(nullptr, 0.1, 1.0, 0, 0, 0, 0, 8, 8);
  view.antialias = 0;
  view.BltPaper(nullptr, 0.1, 1.0, 0, 0, 0, 0, 8, 8);
  view.antialias = 1;
  view.moving = 1;
  view.BltPaper(nullptr, 0.0, 1.0, 0, 0, 0, 0, 8, 8);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].blit, "blt_paper_aa");
  EXPECT_EQ(calls[1].blit, "blt_paper_nn");
  EXPECT_EQ(calls[2].blit, "blt_paper_nn");
}

TEST_F(view_blits, NothingWithoutBufferOrSource) {
  view.dibs[0].reset();
  view.BltPaper(nullptr, 0, 1.0, 0, 0, 0, 0, 8, 8);
  view.BltComposite(&source, 0, 1.0, 0, 0, 0, 0, 8, 8, 1, nullptr, 0);
  view.dibs[0] = std::make_unique<c_dib24>();
  view.dibs[0]->create(4, 4);
  view.BltComposite(nullptr, 0, 1.0, 0, 0, 0, 0, 8, 8, 1, nullptr, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(debug_lines.empty());
}

TEST_F(view_blits, TallBufferIsReportedAndStillDrawn) {
  for (int rows : {10000, 10001}) {
    SCOPED_TRACE(rows);
    view.dibs[0] = std::make_unique<c_dib24>();
    ASSERT_TRUE(view.dibs[0]->create(1, rows));
    debug_lines.clear();
    calls.clear();
    view.BltComposite(&source, 0.0, 1.0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0);
    view.BltPaper(nullptr, 0.0, 1.0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(debug_lines.size(), rows > 10000 ? 2u : 0u);
    for (const auto& l : debug_lines) EXPECT_EQ(l, "error");
  }
}

}  // namespace
