#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "foundation/bitmap.h"

using paint::c_bitmap;
using paint::c_bitmap_shift;

namespace {

// Rows of '.' (0) and digits, top to bottom.
std::string picture(const c_bitmap<unsigned char>& b) {
  std::string s;
  for (int y = 0; y < b.height; ++y) {
    for (unsigned x = 0; x < b.width; ++x) s += b.at(x, y) ? static_cast<char>('0' + b.at(x, y)) : '.';
    s += '/';
  }
  return s;
}

}  // namespace

TEST(Bitmap, LayoutAndSpareRow) {
  c_bitmap<unsigned short> b(7, 3);
  EXPECT_EQ(b.data, b.buffer + 7);
  EXPECT_EQ(b.pitch, 7);
  EXPECT_EQ(b.stride, 7);
  EXPECT_EQ(&b.at(2, 1), b.data + 9);
}

TEST(Bitmap, FillDisc) {
  struct disc_case {
    int r;
    const char* expected;
  } cases[] = {{0, "1/"}, {1, ".1./111/.1./"}, {2, "..1../.111./11111/.111./..1../"}};
  for (const auto& c : cases) {
    c_bitmap<unsigned char> b(2 * c.r + 1, 2 * c.r + 1);
    b.fill_disc(c.r);
    EXPECT_EQ(picture(b), c.expected) << c.r;
  }
}

TEST(Bitmap, FillRectClipsToTheBitmap) {
  struct rect_case {
    int x, y, w, h;
    const char* expected;
  } cases[] = {
      {1, 1, 2, 1, ".../.22/.../"}, {-2, -1, 3, 2, "2../.../.../"}, {2, 2, 9, 9, ".../.../..2/"},
      {3, 0, 1, 1, ".../.../.../"}, {0, -5, 3, 3, ".../.../.../"}, {-1, 0, 9, 9, "222/222/222/"}};
  for (const auto& c : cases) {
    c_bitmap<unsigned char> b(3, 3);
    b.fill_rect(0, 0, 3, 3, 0);
    b.fill_rect(c.x, c.y, c.w, c.h, 2);
    EXPECT_EQ(picture(b), c.expected) << c.x << "," << c.y;
  }
}

TEST(Bitmap, PasteAndCombine) {
  c_bitmap<unsigned char> b(4, 3), src(3, 2), other(4, 3);
  b.fill_rect(0, 0, 4, 3, 0);
  src.fill_rect(0, 0, 3, 1, 1);
  src.fill_rect(0, 1, 3, 1, 2);
  b.paste(-1, 2, src);  // only the source's first row, without its first column
  EXPECT_EQ(picture(b), "..../..../11../");
  b.paste(2, 0, src);
  EXPECT_EQ(picture(b), "..11/..22/11../");
  other.fill_rect(0, 0, 4, 3, 0);
  other.fill_rect(0, 0, 1, 3, 3);
  b.combine_max(b, other, 0, 1, 3, 9);  // union in place over columns 0..2, rows 1..2
  EXPECT_EQ(picture(b), "..11/3.22/31../");
}

TEST(Bitmap, BoundsOfAWindow) {
  c_bitmap<unsigned char> b(8, 6);
  b.fill_rect(0, 0, 8, 6, 0);
  b.at(0, 0) = 9;  // outside the window
  c_bitmap_shift<unsigned char> win(&b, 1, 1, 6, 4, false);
  EXPECT_EQ(win.bound_top(), -1);
  EXPECT_EQ(win.bound_left(), -1);
  EXPECT_EQ(win.bound_right(), -1);
  EXPECT_EQ(win.bound_bottom(), -1);
  b.at(4, 3) = 1;  // window (3, 2)
  EXPECT_EQ(win.bound_top(), 2);
  EXPECT_EQ(win.bound_bottom(), 2);
  EXPECT_EQ(win.bound_left(), 3);
  EXPECT_EQ(win.bound_right(), 3);
  b.at(2, 4) = 1;  // window (1, 3)
  b.at(6, 1) = 1;  // window (5, 0)
  EXPECT_EQ(win.bound_top(), 0);
  EXPECT_EQ(win.bound_bottom(), 3);
  EXPECT_EQ(win.bound_left(), 1);
  EXPECT_EQ(win.bound_right(), 5);
}

TEST(Bitmap, BlockHelpers) {
  c_bitmap<unsigned char> b(128, 128), other(128, 128);
  b.fill_rect(0, 0, 128, 128, 0);
  other.fill_rect(0, 0, 128, 128, 0);
  EXPECT_TRUE(b.is_tile_empty(1, 1));
  b.at(100, 70) = 5;
  EXPECT_FALSE(b.is_tile_empty(1, 1));
  EXPECT_TRUE(b.is_tile_empty(0, 1));
  EXPECT_TRUE(b.is_tile_empty(2, 0));  // past the bitmap

  // A 70 x 70 window: block (1, 1) holds only columns and rows 64..69 of it.
  c_bitmap_shift<unsigned char> small(&b, 0, 0, 70, 70, false);
  EXPECT_FALSE(small.block_has_content(1, 1));  // (100, 70) lies outside the window
  b.at(69, 69) = 1;
  EXPECT_TRUE(small.block_has_content(1, 1));
  EXPECT_FALSE(small.is_tile_empty(1, 1));
  EXPECT_TRUE(small.is_tile_empty(0, 0));
  EXPECT_FALSE(small.block_has_content(0, 0));

  c_bitmap_shift<unsigned char> whole(&b, 0, 0, 128, 128, false);
  EXPECT_TRUE(whole.block_differs(other, 1, 1));
  EXPECT_FALSE(whole.block_differs(other, 0, 1));
  whole.copy_block_from(other, 1, 1);
  EXPECT_FALSE(whole.block_differs(other, 1, 1));
  EXPECT_EQ(b.at(100, 70), 0);

  b.fill_rect(0, 0, 64, 64, 200);
  other.fill_rect(0, 0, 64, 64, 0);
  other.fill_rect(0, 0, 10, 10, 250);
  other.fill_rect(10, 0, 1, 10, 50);
  c_bitmap_shift<unsigned char> source(&other, 0, 0, 30, 5, false);  // clips the block to 30 x 5
  whole.subtract_block(&source, 0, 0);
  EXPECT_EQ(b.at(0, 0), 0);      // never below zero
  EXPECT_EQ(b.at(10, 0), 150);
  EXPECT_EQ(b.at(5, 6), 200);    // below the source window
  whole.subtract_block(nullptr, 0, 0);

  c_bitmap<unsigned char> target(100, 3);
  target.fill_rect(0, 0, 100, 3, 100);
  whole.merge_max_into(target);  // rows 0..2, columns 0..99
  EXPECT_EQ(target.at(10, 0), 150);
  EXPECT_EQ(target.at(5, 2), 100);
  EXPECT_EQ(target.at(40, 1), 200);
  EXPECT_EQ(target.at(99, 2), 100);
}

TEST(Bitmap, OwningWindowDeletesItsBitmap) {
  // LeakSanitizer reports the bitmap if the owning window forgets it.
  { c_bitmap_shift<unsigned char> owner(new c_bitmap<unsigned char>(4, 4), 0, 0, 4, 4, true); }
  c_bitmap<unsigned char> kept(4, 4);
  { c_bitmap_shift<unsigned char> view(&kept, 1, 1, 2, 2, false); }
  kept.fill_rect(0, 0, 4, 4, 1);  // still alive
  EXPECT_EQ(kept.at(3, 3), 1);
}

TEST(Bitmap, AllocationFailureThrowsWithTheFullSize) {
  size_t asked = 0;
  hook_scope fault(alloc_fault, [&](size_t n) {
    asked = n;
    return true;
  });
  // 30000 x 30001 four-byte elements: past 4 GiB, so the size must not wrap in 32 bits.
  EXPECT_THROW((c_bitmap<unsigned int>(30000, 30000)), paint::qv_bad_alloc);
  EXPECT_EQ(asked, size_t{30000} * 30001 * 4);
  EXPECT_THROW((c_bitmap<unsigned char>(8, 8)), paint::qv_bad_alloc);
  EXPECT_EQ(asked, 72u);
}

// Positions at the ends of the int range are clipped away, not overflowed into the bitmap.
TEST(Bitmap, ExtremePositionsPasteNothing) {
  c_bitmap<unsigned char> b(4, 3), src(3, 2);
  b.fill_rect(0, 0, 4, 3, 0);
  src.fill_rect(0, 0, 3, 2, 1);
  for (auto [x, y] : {std::pair{INT_MIN, 0}, std::pair{0, INT_MIN}, std::pair{INT_MAX, 0}, std::pair{0, INT_MAX},
                      std::pair{INT_MIN, INT_MIN}})
    b.paste(x, y, src);
  EXPECT_EQ(picture(b), "..../..../..../");
}

// A block outside the window holds nothing, however far out its indices are; the bytes around the
// window (here a mark just left of a block row) never count.
TEST(Bitmap, BlocksOutsideAWindowAreEmpty) {
  c_bitmap<unsigned char> b(200, 200);
  b.fill_rect(0, 0, 200, 200, 0);
  b.at(150, 70) = 9;  // right of the window: reading left of the window's row 70 lands here
  c_bitmap_shift<unsigned char> w(&b, 1, 1, 128, 128, false);
  EXPECT_TRUE(w.is_tile_empty(-1, 1));
  EXPECT_TRUE(w.is_tile_empty(0, -1));
  EXPECT_TRUE(w.is_tile_empty(2, 0));
  for (int far : {INT_MIN, INT_MIN / 64, -2, INT_MAX / 64 + 1, INT_MAX}) {
    EXPECT_TRUE(w.is_tile_empty(far, 0)) << far;
    EXPECT_TRUE(w.is_tile_empty(0, far)) << far;
  }
  w.row(5)[7] = 3;
  EXPECT_FALSE(w.is_tile_empty(0, 0));
  c_bitmap_shift<unsigned char> source(&b, 1, 1, 128, 128, false);
  w.subtract_block(&source, -1, 0);  // nothing to subtract out there
  EXPECT_EQ(w.row(5)[7], 3);
}
