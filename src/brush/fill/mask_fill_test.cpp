/*
 * Checks the engine's area fills on small pictures, and the two row and bitmap helpers on plain
 * arrays. The engine tests put a fill between BeginPaint and EndPaint: 16-bit results are read
 * from the work surface before EndPaint, layer bytes and the tiles held by the undo record after
 * it. That record shows which tiles a fill opened, so skipping untouched tiles is tested as well
 * as the colours. Expected values are worked out from the coverage formulas, except where the fast
 * row is compared with kernel_normal itself.
 */
#include "brush/fill/mask_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/fill/fill_test_support.h"
#include "brush/kernels/dab_kernels.h"

namespace {

using paint::c_bitmap;
using Tiles = std::vector<std::pair<int, int>>;
using Pixel = std::array<int, 4>;

constexpr int mask_layer_fill = 33;
constexpr uint32_t rgb_10_20_30 = 0x1e140a;  // red 10, green 20, blue 30

struct mask_fill : filltest::fixture {
  // A cleared byte bitmap of the picture's size.
  std::unique_ptr<c_bitmap<unsigned char>> blank_mask() {
    auto m = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(pic->width), pic->height);
    // Cleared explicitly because the tests count on every byte they do not set being 0, both for
    // pixels left alone and for tiles not opened.
    std::memset(m->data, 0, static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height));
    return m;
  }
};

// 100 x 100 needs two tiles each way, the second ones only partly inside the picture, so the edge
// tiles are covered too.
TEST_F(mask_fill, layer_fill_opens_every_tile_and_paints_the_colour_opaque) {
  make(100, 100);
  colors.set_drawing_color(rgb_10_20_30);
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->FillLayer();
  engine->EndPaint();
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(pixel(x, y), (Pixel{10, 20, 30, 255})) << x << "," << y;
}

// The picture has 4 x 2 tiles. The first two selected areas lie in tile (1, 0) and the pixel at
// (140, 70) in tile (2, 1), since 140 / 64 = 2 and 70 / 64 = 1; the other six must stay out of the
// record.
TEST_F(mask_fill, layer_fill_with_a_selection_opens_only_the_selected_tiles) {
  make(200, 100);
  colors.set_drawing_color(rgb_10_20_30);
  select(70, 10, 20, 10, 255);
  select(100, 50, 1, 1, 128);
  select(140, 70, 1, 1, 255);
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->FillLayer();
  engine->EndPaint();
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{1, 0}, {2, 1}}));
  EXPECT_EQ(pixel(75, 15), (Pixel{10, 20, 30, 255}));
  EXPECT_EQ(pixel(140, 70), (Pixel{10, 20, 30, 255}));
  // Coverage 128 x 256 over nothing: the colour at half alpha.
  EXPECT_EQ(pixel(100, 50), (Pixel{10, 20, 30, 128}));
  EXPECT_EQ(pixel(69, 15)[3], 0);   // in an opened tile, not selected
  EXPECT_EQ(pixel(60, 15), (Pixel{0, 0, 0, 0}));  // a tile never opened
}

TEST_F(mask_fill, mask_coverage_is_mask_times_alpha_inside_the_rectangle) {
  make(128, 64);
  auto mask = blank_mask();
  mask->fill_rect(10, 10, 10, 2, 255);
  mask->at(30, 10) = 100;
  mask->at(100, 5) = 255;  // outside the rectangle: never painted, its tile never opened
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->FillBitmap(*mask, 0, 0, 64, 64, 128, paint::kernel_normal);
  // Read before EndPaint, while the words still have 16 bits. Over an empty layer the alpha equals
  // the coverage, so the product can be checked exactly.
  EXPECT_EQ(work_pixel(10, 10).a, 32640);  // 255 x 128
  EXPECT_EQ(work_pixel(19, 11).a, 32640);
  EXPECT_EQ(work_pixel(30, 10).a, 12800);  // 100 x 128
  EXPECT_EQ(work_pixel(20, 10).a, 0);
  engine->EndPaint();
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 0}}));
  EXPECT_EQ(pixel(100, 5)[3], 0);
}

// The mask is full everywhere, so the differences between the three pixels come from the selection
// alone: 128, 255 and 0.
TEST_F(mask_fill, with_a_selection_coverage_is_selection_times_mask_times_alpha_over_256) {
  make(128, 64);
  auto mask = blank_mask();
  mask->fill_rect(0, 0, 128, 64, 255);
  select(10, 10, 1, 1, 128);
  select(11, 10, 1, 1, 255);
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->FillBitmap(*mask, 0, 0, 128, 64, 256, paint::kernel_normal);
  EXPECT_EQ(work_pixel(10, 10).a, 32640);  // 128 x 255 x 256 >> 8
  // Lower than the 65280 a fill without a selection would give, because two bytes of at most 255
  // are multiplied before the shift by 8.
  EXPECT_EQ(work_pixel(11, 10).a, 65025);  // 255 x 255 x 256 >> 8
  EXPECT_EQ(work_pixel(12, 10).a, 0);
  engine->EndPaint();
  // The mask covers the second tile too, but nothing of it is selected.
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 0}}));
}

TEST_F(mask_fill, rectangles_are_clipped_to_the_picture_and_the_mask) {
  make(100, 70);
  auto mask = blank_mask();
  mask->fill_rect(0, 0, 100, 70, 255);
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->FillBitmap(*mask, -50, -50, 1000, 1000, 256, paint::kernel_normal);
  // x0 equals x1, so the width is zero. The erase kernel makes a mistake visible: the opaque pixel
  // at (40, 40) checked below would lose its alpha.
  engine->FillBitmap(*mask, 40, 40, 40, 60, 256, paint::kernel_erase);  // empty: nothing
  engine->EndPaint();
  EXPECT_EQ(pixel(0, 0)[3], 255);
  EXPECT_EQ(pixel(99, 69)[3], 255);
  EXPECT_EQ(pixel(40, 40)[3], 255);

  // A mask smaller than the rectangle paints only what it covers.
  c_bitmap<unsigned char> small(4, 3);
  // 12 is the whole 4 x 3 bitmap. Erasing from the now opaque layer shows its edge: (3, 2) is its
  // last pixel, (4, 2) and (3, 3) are just outside.
  std::memset(small.data, 255, 12);
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->FillBitmap(small, 0, 0, 100, 70, 256, paint::kernel_erase);
  engine->EndPaint();
  EXPECT_EQ(pixel(3, 2)[3], 0);
  EXPECT_EQ(pixel(4, 2)[3], 255);
  EXPECT_EQ(pixel(3, 3)[3], 255);
}

TEST_F(mask_fill, textured_fill_takes_each_colour_from_the_gradient_by_the_texture) {
  make(64, 64);
  colors.set_drawing_color(0x0000ff);  // red
  colors.set_background_color(0x000000);
  // Gradient entry i is red 255 x i: entry 0 black, entry 255 red 65025.
  c_bitmap<unsigned char> texture(2, 1);
  texture.data[0] = 0;
  texture.data[1] = 255;
  auto mask = blank_mask();
  mask->fill_rect(0, 0, 64, 64, 255);
  struct row_case {
    int strength, red_even, red_odd;
  };
  // index = 255 - ((255 - t) x strength) / 256
  for (const row_case& c : {row_case{256, 0, 65025}, row_case{0, 65025, 65025}, row_case{128, 32640, 65025}}) {
    SCOPED_TRACE(c.strength);
    brush->slots[paint::bp_texture_strength].set(c.strength);
    // Empties the layer before each pass: over alpha 0 the kernel takes the colour word unchanged,
    // so the red words can be compared exactly and nothing carries over from the pass before.
    paint_layer(0, 0, 64, 64, 0, 0, 0, 0);
    engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
    engine->FillBitmapTextured(*mask, 0, 0, 64, 64, 256, &texture, paint::kernel_normal);
    EXPECT_EQ(work_pixel(10, 5).r, c.red_even);
    EXPECT_EQ(work_pixel(11, 5).r, c.red_odd);
    EXPECT_EQ(work_pixel(11, 5).g, 0);
    EXPECT_EQ(work_pixel(11, 5).a, 65280);
    engine->EndPaint();
  }
}

TEST_F(mask_fill, the_caller_kernels_erase_with_the_transparent_colour) {
  make(64, 64);
  auto mask = blank_mask();
  mask->fill_rect(0, 0, 8, 8, 255);
  const paint::c_bitmap_shift<unsigned char> window(mask.get(), 0, 0, 64, 64, false);
  paint_layer(0, 0, 64, 64, 200, 0, 0, 255);
  colors.transparent_on = true;
  // Runs the same fill through the two mask types. The rectangle ends at x = 4 inside an 8 wide
  // mask, so (3, 7) is erased and (4, 7) is kept by the rectangle, not by the mask.
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form);
    engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
    if (form == 0)
      engine->FillMaskWithBrush(window, 0, 0, 4, 8, 256);
    else
      engine->FillBitmapWithBrush(*mask, 0, 0, 4, 8, 256);
    engine->EndPaint();
    // Full erase of an opaque pixel leaves alpha below 256, which is 0.
    EXPECT_EQ(pixel(3, 7)[3], 0);
    EXPECT_EQ(pixel(4, 7)[3], 255);
    // Makes the layer opaque again, both for the second form and for the EraseBitmap check after
    // the loop.
    paint_layer(0, 0, 64, 64, 200, 0, 0, 255);
  }
  // EraseBitmap has to erase whatever the drawing colour is, so the transparent colour is turned
  // off first. It takes no rectangle, so here the mask's own edge at 8 decides.
  colors.transparent_on = false;
  engine->BeginPaint(pic.get(), nullptr, mask_layer_fill);
  engine->EraseBitmap(*mask);
  engine->EndPaint();
  EXPECT_EQ(pixel(7, 7)[3], 0);
  EXPECT_EQ(pixel(8, 7)[3], 255);
}

// BeginPaint is left out on purpose. The fills must return without painting and without leaving a
// stroke record on the undo stack.
TEST_F(mask_fill, fills_without_a_painting_picture_do_nothing) {
  make(64, 64);
  auto mask = blank_mask();
  mask->fill_rect(0, 0, 64, 64, 255);
  engine->FillBitmap(*mask, 0, 0, 64, 64, 256, paint::kernel_normal);
  engine->FillLayer();
  EXPECT_TRUE(pic->undo_stack.empty() || !dynamic_cast<paint::UndoPaintData*>(pic->undo_stack.back()));
  EXPECT_EQ(pixel(1, 1)[3], 0);
}

// The fast row stands in for kernel_normal in FillLayer, so the words must be equal, not merely
// close. Index a holds a pixel of work alpha a, which takes in all three cases and the borders
// between them.
TEST(normal_full_coverage_row, matches_the_normal_kernel_over_every_alpha) {
  // Every work alpha 0..65535 under random old colours, for colours at both ends and between.
  std::mt19937 random(7);
  const uint16_t colours[][3] = {{0, 0, 0}, {65280, 65280, 65280}, {0x3300, 0x6600, 0xcc00}, {65535, 1, 256}};
  for (const auto& colour : colours) {
    std::vector<paint::paper_pixel> fast(65536), reference(65536);
    for (uint32_t a = 0; a < 65536; ++a) {
      // The trailing 3, 4, 5, 6 fill the fields a blend could disturb; they are compared below
      // along with the colour and alpha.
      fast[a] = {static_cast<uint16_t>(a), static_cast<uint16_t>(random()), static_cast<uint16_t>(random()),
                 static_cast<uint16_t>(random()), 3, 4, 5, 6};
      // Copied before either routine runs, since both work in place and must start from identical
      // pixels.
      reference[a] = fast[a];
    }
    paint::normal_full_coverage_row(fast.data(), 65536, colour);
    std::vector<uint16_t> coverage(65536, 65280);
    paint::c_span span;
    span.coverage = coverage.data();
    span.dest = reference.data();
    span.count = 65536;
    span.source = const_cast<uint16_t*>(colour);
    span.source_stride = 0;
    paint::kernel_normal(&span);
    for (uint32_t a = 0; a < 65536; ++a) {
      const paint::paper_pixel &f = fast[a], &r = reference[a];
      ASSERT_TRUE(f.a == r.a && f.b == r.b && f.g == r.g && f.r == r.r && f.acc0 == r.acc0 && f.acc1 == r.acc1 &&
                  f.tag == r.tag && f.spare == r.spare)
          << "alpha " << a << " colour " << colour[0];
    }
  }
  // Worked by hand for blue 0x3300 = 13056: alpha 0 takes it, an 8-bit alpha up to 128 gives
  // (65280 x 13056 + 65534) / 65280 = 13057, above 128 over an old 0 gives 852361214 / 65281.
  paint::paper_pixel p[3] = {{0, 9, 9, 9, 0, 0, 0, 0}, {100 * 256, 9, 9, 9, 0, 0, 0, 0}, {200 * 256, 0, 0, 0, 0, 0, 0, 0}};
  const uint16_t blue[3] = {13056, 0, 0};
  // One pixel for each case, with 8-bit alphas 0, 100 and 200, on either side of the limit of 128.
  paint::normal_full_coverage_row(p, 3, blue);
  EXPECT_EQ(p[0].b, 13056);
  EXPECT_EQ(p[1].b, 13057);
  EXPECT_EQ(p[2].b, 13056);
  EXPECT_EQ(p[0].a, 65280);  // union of 0 and 65280
}

TEST(multiply_tiled, each_byte_is_scaled_by_the_texture_repeated_both_ways) {
  // One larger each way than the 2 x 2 texture, so column 2 and row 2 read texture column 0 and
  // row 0 again: (2, 2) meets texel (0, 0) and becomes 0.
  c_bitmap<unsigned char> bitmap(3, 3);
  std::memset(bitmap.data, 200, 9);
  bitmap.at(1, 1) = 255;
  bitmap.at(1, 2) = 255;
  c_bitmap<unsigned char> texture(2, 2);
  texture.at(0, 0) = 0;
  texture.at(1, 0) = 255;
  texture.at(0, 1) = 255;
  texture.at(1, 1) = 128;
  paint::multiply_tiled(&bitmap, &texture);
  // (a x t x 257 + 1024) >> 16: 200 x 255 -> 200, 255 x 128 -> 128, 255 x 255 -> 255.
  const unsigned char expected[3][3] = {{0, 200, 0}, {200, 128, 200}, {0, 255, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.at(x, y), expected[y][x]) << x << "," << y;
  // Null on either side must be accepted and leave the bitmap as it was.
  paint::multiply_tiled(&bitmap, nullptr);
  paint::multiply_tiled(nullptr, &texture);
  EXPECT_EQ(bitmap.at(1, 0), 200);
}

}  // namespace
