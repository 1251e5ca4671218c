#include "document/selection/mask_morphology.h"

#include <gtest/gtest.h>

#include <string>

#include "document/selection/mask_test_fixtures.h"
#include "document/selection/selection_morphology.h"

using namespace paint;
using namespace masktest;

namespace {

// A bitmap with content in a few blocks only: noise in block (0, 0), a blob across blocks (2, 1)
// and (3, 1), single dots in (1, 2); the rest empty.
void fill_sparse(mask8& b) {
  b.fill_rect(0, 0, static_cast<int>(b.width), b.height, 0);
  const mask_plane p = plane_of(b);
  fill_pattern({p.row(5) + 7, p.stride, 50, 50}, 50, 50, pattern::random, 3);
  fill_pattern({p.row(70) + 150, p.stride, 45, 40}, 45, 40, pattern::soft_blob, 0);
  b.at(64, 128) = 255;
  b.at(127, 140) = 90;
}

TEST(MaskMorphology, DilateInPlaceOfOnePixelIsTheDisc) {
  mask8 b(100, 90), scratch(100, 90);
  b.fill_rect(0, 0, 100, 90, 0);
  b.at(63, 64) = 255;  // on a block corner, so the disc spans four blocks
  dilate_in_place(b, 2, scratch);
  int count = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool in = (x - 63) * (x - 63) + (y - 64) * (y - 64) <= 4;
      EXPECT_EQ(b.at(x, y), in ? 255 : 0) << x << "," << y;
      count += b.at(x, y) == 255;
    }
  EXPECT_EQ(count, 13);
}

// Up to a radius of one block, skipping blocks with empty neighbourhoods loses nothing: the
// block operations over the whole bitmap give the plain grey dilation and erosion (as the
// selection's grow and shrink compute it over a whole-bitmap window).
TEST(MaskMorphology, WholeBitmapOperationsMatchTheDefinition) {
  for (int r : {1, 3, 10, 64}) {
    SCOPED_TRACE("r=" + std::to_string(r));
    mask8 b(200, 197), scratch(200, 197), source(200, 197);
    fill_sparse(source);
    const c_bitmap_shift<unsigned char> whole(&source, 0, 0, 200, 197, false);
    const bytes grown = all_bytes(*expand_selection_mask(whole, 200, 197, r));
    const bytes shrunk = all_bytes(*contract_selection_mask(whole, 200, 197, r));

    b.paste(0, 0, source);
    dilate_in_place(b, r, scratch);
    EXPECT_EQ(all_bytes(b), grown);

    b.paste(0, 0, source);
    dilate_rect_in_place(b, r, scratch, 0, 0, 200, 197);
    EXPECT_EQ(all_bytes(b), grown);

    b.paste(0, 0, source);
    erode_rect_in_place(b, r, scratch, 0, 0, 200, 197);
    EXPECT_EQ(all_bytes(b), shrunk);

    b.fill_rect(0, 0, 200, 197, 77);
    dilate(b, source, r, 0, 0, 199, 196);
    EXPECT_EQ(all_bytes(b), grown);
  }
}

TEST(MaskMorphology, NeighbourhoodHasContent) {
  TileProp grid(4, 3);
  grid.Set(3, 0, 1);
  struct probe {
    int col, row;
    bool expected;
  } probes[] = {
      {3, 0, true},  {2, 0, true},   {2, 1, true},  {3, 1, true},   {1, 0, false},
      {2, 2, false}, {4, 0, false},  {-1, 0, false}, {3, -1, false}, {3, 3, false},
  };
  for (const probe& p : probes) EXPECT_EQ(neighbourhood_has_content(p.col, p.row, grid), p.expected) << p.col << "," << p.row;
  // Outside the grid even a marked neighbour does not count.
  grid.Set(0, 0, 1);
  EXPECT_FALSE(neighbourhood_has_content(-1, 0, grid));
  EXPECT_TRUE(neighbourhood_has_content(1, 1, grid));
}

TEST(MaskMorphology, ClearBlockIsClippedToTheBitmap) {
  mask8 b(100, 70);
  b.fill_rect(0, 0, 100, 70, 9);
  clear_block(b, 1, 1);
  const mask_plane p = plane_of(b);
  EXPECT_TRUE(all_equal(p, 64, 64, 100, 70, 0));
  EXPECT_TRUE(all_equal(p, 0, 0, 100, 64, 9));
  EXPECT_TRUE(all_equal(p, 0, 64, 64, 70, 9));
}

TEST(MaskMorphology, DilateAndErodeBlockStampBeyondTheBlock) {
  mask8 source(128, 64), target(128, 64);
  const auto disc = make_disc(3);
  source.fill_rect(0, 0, 128, 64, 0);
  source.at(63, 10) = 200;
  target.fill_rect(0, 0, 128, 64, 0);
  dilate_block(source, 3, 0, 0, *disc, target);
  EXPECT_EQ(target.at(66, 10), 200);  // three columns into block (1, 0)
  EXPECT_EQ(target.at(67, 10), 0);
  // Block (1, 0) holds no source content: it stamps nothing.
  mask8 other(128, 64);
  other.fill_rect(0, 0, 128, 64, 0);
  dilate_block(source, 3, 1, 0, *disc, other);
  EXPECT_EQ(all_bytes(other), bytes(128 * 64, 0));

  source.fill_rect(0, 0, 128, 64, 255);
  source.at(64, 10) = 40;
  target.fill_rect(0, 0, 128, 64, 255);
  erode_block(source, 3, 1, 0, *disc, target);
  EXPECT_EQ(target.at(61, 10), 40);
  EXPECT_EQ(target.at(60, 10), 255);
}

TEST(MaskMorphology, ErodeRectLeavesUnvisitedZerosOut) {
  // Block (0, 0) full, block (1, 0) empty; the bitmap has a third, empty block column.
  const int r = 5;
  mask8 b(192, 64), scratch(192, 64);
  auto reset = [&] {
    b.fill_rect(0, 0, 192, 64, 0);
    b.fill_rect(0, 0, 64, 64, 255);
  };
  reset();
  erode_rect_in_place(b, r, scratch, 0, 0, 128, 64);
  const mask_plane p = plane_of(b);
  EXPECT_TRUE(all_equal(p, 0, 0, 64 - r, 64, 255));
  EXPECT_TRUE(all_equal(p, 64 - r, 0, 128, 64, 0));
  // Outside the range: the empty block's zeros stop at the equal zeros beyond it, whose own
  // stamps are never made.
  EXPECT_TRUE(all_equal(p, 128, 0, 192, 64, 255));

  // With only the full block in the range, the zeros that would erode it are never visited.
  reset();
  erode_rect_in_place(b, r, scratch, 0, 0, 64, 64);
  EXPECT_TRUE(all_equal(p, 0, 0, 192, 64, 255));
}

TEST(MaskMorphology, DilateRectKeepsOnlyTheRangeContent) {
  mask8 b(256, 64), scratch(256, 64);
  b.fill_rect(0, 0, 256, 64, 0);
  b.at(10, 10) = 255;
  b.at(200, 10) = 255;  // block 3, outside the range
  dilate_rect_in_place(b, 4, scratch, 0, 0, 64, 64);
  EXPECT_EQ(b.at(14, 10), 255);
  EXPECT_EQ(b.at(200, 10), 0);
  int count = 0;
  for (unsigned char v : all_bytes(b)) count += v != 0;
  EXPECT_EQ(count, 49);  // the disc of radius 4
}

TEST(MaskMorphology, DilateCoversTheBlockHoldingX1AndKeepsTheRest) {
  mask8 source(256, 128), target(256, 128);
  source.fill_rect(0, 0, 256, 128, 0);
  source.at(70, 20) = 150;   // block (1, 0): inside the range, since x1 = 64 names block 1
  source.at(200, 20) = 255;  // block (3, 0): outside
  target.fill_rect(0, 0, 256, 128, 77);
  dilate(target, source, 2, 0, 0, 64, 10);
  const mask_plane p = plane_of(target);
  EXPECT_EQ(target.at(72, 20), 150);
  EXPECT_EQ(target.at(73, 20), 0);
  EXPECT_TRUE(all_equal(p, 128, 0, 256, 128, 77));
  EXPECT_TRUE(all_equal(p, 0, 64, 128, 128, 77));
  EXPECT_TRUE(all_equal(p, 0, 0, 64, 64, 0));

  // Different sizes: refused before anything is touched.
  mask8 small(255, 128);
  small.fill_rect(0, 0, 255, 128, 5);
  EXPECT_THROW(dilate(small, source, 2, 0, 0, 64, 10), const char*);
  EXPECT_EQ(all_bytes(small), bytes(255 * 128, 5));
}

}  // namespace
