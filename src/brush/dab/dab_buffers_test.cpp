/*
 * Checks the per-dab buffers against numbers worked out by hand, and the wide kernels against the
 * plain statements. The coverage tests make tips and textures of constant or simply patterned
 * values, call build_coverage on a 128 x 128 picture and read the rasters back. The colour tests
 * cover the window in the middle of the carried and saved bitmaps, then the calls that fill and
 * mix them. Of these, mix_span and apply_span are tied by a serial in the saved pixel's fourth
 * word, which apply_span writes and mix_span looks for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "brush/dab/brush_color_data.h"
#include "brush/dab/brush_data.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/span.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/tips/texture_bitmap.h"
#include "brush/tips/tip_factory.h"
#include "foundation/config_globals.h"
#include "document/pic_test_fixture.h"

using namespace paint;

namespace {

// A texture made in memory: plane values by column and row.
std::unique_ptr<c_texture_bitmap> make_texture(int w, int h, int (*value)(int x, int y)) {
  auto t = std::make_unique<c_texture_bitmap>("t", "", "/");
  t->plane = new c_bitmap<unsigned char>(static_cast<unsigned>(w), h);
  t->inverted = new c_bitmap<unsigned char>(static_cast<unsigned>(w), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      t->plane->at(x, y) = static_cast<unsigned char>(value(x, y));
      t->inverted->at(x, y) = static_cast<unsigned char>(255 - value(x, y));
    }
  t->mask_x = wrap_mask(w);
  t->mask_y = wrap_mask(h);
  // A mask one below the side marks a power of two, and both sides must pass: 4 x 4 does, 3 x 5
  // does not. The expected values differ between the two kinds, so the flag has to match the
  // sides.
  t->pow2 = t->mask_x + 1 == w && t->mask_y + 1 == h;
  return t;
}

std::unique_ptr<BrushBitmap> flat_tip(int n, int v) {
  auto t = std::make_unique<BrushBitmap>(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) t->at(x, y) = static_cast<uint16_t>(v);
  return t;
}

// Buffers of side 16 on a 128 x 128 picture. The brush, the data and the selection mask keep their
// state between builds within one test, so a test has to undo a setting it no longer wants.
struct DabBuffers : pictest::fixture {
  c_brush_mgr mgr;  // for set_param
  c_brush brush;
  c_brush_data data{16};
  void SetUp() override {
    make(128, 128);
    pic->paint_kind = 2;
  }
  // The brush gets a bare pointer, so the caller's unique_ptr must outlive the builds that use it.
  void textured(c_texture_bitmap* t, int strength) {
    brush.texture = t;
    mgr.set_param(&brush, bp_texture_strength, strength);
  }
  // Fills the mask itself; whether it limits a dab is decided by the last argument of
  // build_coverage.
  void select_all(int value) {
    c_bitmap_shift<unsigned char>* sel = pic->GetPaper()->selection.get();
    for (int y = 0; y < sel->height; ++y) std::fill(sel->row(y), sel->row(y) + sel->width, static_cast<unsigned char>(value));
  }
};

}  // namespace

// Full coverage is 255 x 256 = 65280. Without antialiasing the cut lies at 16384: tip 64 gives
// exactly that and drops to 0, tip 65 gives 16640 and jumps to 65280. The 3 x 5 texture of 100 at
// strength 128 takes off 155 x 255 x 128 / 256, cut to 19762, which leaves 45518. A selection of
// 255 scales by 255 / 256, so even a full selection lowers 65280 to 65025, and 45518 to 45340.
TEST_F(DabBuffers, CoverageCases) {
  std::unique_ptr<c_texture_bitmap> dark_pow2 = make_texture(4, 4, [](int, int) { return 0; });
  std::unique_ptr<c_texture_bitmap> dark_odd = make_texture(3, 3, [](int, int) { return 0; });
  std::unique_ptr<c_texture_bitmap> light_pow2 = make_texture(4, 4, [](int, int) { return 255; });
  std::unique_ptr<c_texture_bitmap> grey_odd = make_texture(3, 5, [](int, int) { return 100; });
  const struct {
    const char* what;
    int tip, o;
    c_texture_bitmap* texture;
    int strength, selection;  // selection -1: none
    bool aa;
    int expected;
  } cases[] = {
      {"full tip", 255, 256, nullptr, 0, -1, true, 65280},
      {"half opacity", 255, 128, nullptr, 0, -1, true, 32640},
      {"opacity past full counts as full", 255, 1000, nullptr, 0, -1, true, 65280},
      {"hard edge below the threshold", 64, 256, nullptr, 0, -1, false, 0},
      {"hard edge above the threshold", 65, 256, nullptr, 0, -1, false, 65280},
      {"soft edge kept with aa", 64, 256, nullptr, 0, -1, true, 16384},
      {"power-of-two texture, full strength, dark", 255, 256, dark_pow2.get(), 256, -1, true, 0},
      {"power-of-two texture, full strength, light", 255, 256, light_pow2.get(), 256, -1, true, 65025},
      {"other texture, full strength, dark", 255, 256, dark_odd.get(), 256, -1, true, 255},
      {"other texture, half strength", 255, 256, grey_odd.get(), 128, -1, true, 45518},
      {"texture strength 0 is no texture", 255, 256, dark_odd.get(), 0, -1, true, 65280},
      {"selection 0", 255, 256, nullptr, 0, 0, true, 0},
      {"selection 255", 255, 256, nullptr, 0, 255, true, 65025},
      {"selection and texture", 255, 256, grey_odd.get(), 128, 255, true, 45340},
  };
  for (const auto& c : cases) {
    // The brush is shared by the cases, so the texture of the previous one must be dropped before
    // a case without any.
    brush.texture = nullptr;
    if (c.texture) textured(c.texture, c.strength);
    brush.aa = c.aa;
    if (c.selection >= 0) select_all(c.selection);
    std::unique_ptr<BrushBitmap> tip = flat_tip(3, c.tip);
    data.build_coverage(tip.get(), pic.get(), 10, 20, c.o, &brush, c.selection >= 0);
    ASSERT_EQ(data.coverage.size, 3) << c.what;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(data.coverage.at(x, y), c.expected) << c.what << " at " << x << "," << y;
  }
}

TEST_F(DabBuffers, TextureWrapsLeftOfThePicture) {
  // Columns hold 10, 20 and 30, so each wrapped column gives a different result. In C++ -2 % 3 is
  // -2, so a plain remainder would index before the start of the row; the wrap has to bring it
  // back to 1.
  std::unique_ptr<c_texture_bitmap> t = make_texture(3, 3, [](int x, int) { return 10 + 10 * x; });
  textured(t.get(), 256);
  std::unique_ptr<BrushBitmap> tip = flat_tip(3, 255);
  data.build_coverage(tip.get(), pic.get(), -2, 0, 256, &brush, false);
  // Columns -2, -1, 0 read texture columns 1, 2, 0: 65280 - (255 - t) x 255.
  EXPECT_EQ(data.coverage.at(0, 0), 5355);
  EXPECT_EQ(data.coverage.at(1, 0), 7905);
  EXPECT_EQ(data.coverage.at(2, 0), 2805);
}

TEST_F(DabBuffers, InvertedTextureWhenInversionIsOff) {
  std::unique_ptr<c_texture_bitmap> t = make_texture(4, 4, [](int, int) { return 255; });
  textured(t.get(), 256);
  // With the parameter at 0 the inverted plane is read, here 255 - 255 = 0, which at full strength
  // leaves no coverage. Reading the plane itself would give 65025.
  mgr.set_param(&brush, bp_texture_invert, 0);
  std::unique_ptr<BrushBitmap> tip = flat_tip(2, 255);
  data.build_coverage(tip.get(), pic.get(), 0, 0, 256, &brush, false);
  EXPECT_EQ(data.coverage.at(1, 1), 0);
}

TEST_F(DabBuffers, FloorPlaneForTheLayerOpacityEffect) {
  std::unique_ptr<c_texture_bitmap> odd = make_texture(3, 3, [](int, int) { return 100; });
  std::unique_ptr<c_texture_bitmap> pow2 = make_texture(2, 2, [](int, int) { return 100; });
  std::unique_ptr<BrushBitmap> tip = flat_tip(2, 255);
  textured(odd.get(), 128);
  data.build_coverage(tip.get(), pic.get(), 4, 4, 256, &brush, false);
  EXPECT_EQ(data.effect, 1);
  EXPECT_EQ(data.floor.at(1, 1), 45695);  // 65535 - 155 x 128
  textured(pow2.get(), 256);
  data.build_coverage(tip.get(), pic.get(), 4, 4, 256, &brush, false);
  EXPECT_EQ(data.floor.at(0, 0), 25600);  // 100 x 256
  // The builds before left effect at 1, so -1 here shows that a build without a floor resets the
  // flag rather than leaving the last dab's value.
  pic->paint_kind = 5;  // painting the selection: no floor
  data.build_coverage(tip.get(), pic.get(), 4, 4, 256, &brush, false);
  EXPECT_EQ(data.effect, -1);
  pic->paint_kind = 2;
  mgr.set_param(&brush, bp_texture_effect, 0);
  data.build_coverage(tip.get(), pic.get(), 4, 4, 256, &brush, false);
  EXPECT_EQ(data.effect, -1);
}

TEST_F(DabBuffers, NoDabPassesTheBuffers) {
  std::unique_ptr<BrushBitmap> big = flat_tip(40, 255);
  // The tip of 40 is cut to 16, and the cut dab spans columns -30 to -15 and rows 120 to 135: left
  // of the picture and past its last row, with the selection in use. A null tip then gives an
  // empty dab of size 0.
  data.build_coverage(big.get(), pic.get(), -30, 120, 256, &brush, true);
  EXPECT_EQ(data.coverage.size, 16);
  data.build_coverage(nullptr, pic.get(), 0, 0, 256, &brush, false);
  EXPECT_EQ(data.coverage.size, 0);
}

// In the first pixel 60000 - 10000 = 50000 lies below the floor, so 55000 stands; in the second
// the floor of 40000 is not reached. The last takes 65280 from an alpha of 100, which must stop at
// 0 and not wrap round to 356.
TEST(TextureFloorSpan, LowersAlphaToTheFloorAndNeverRaisesIt) {
  paper_pixel px[5] = {};
  const uint16_t alphas[5] = {60000, 60000, 30000, 60000, 100};
  const uint16_t coverage[5] = {10000, 10000, 10000, 0, 65280};
  const uint16_t floor[5] = {55000, 40000, 40000, 10, 0};
  for (int i = 0; i < 5; ++i) px[i].a = alphas[i];
  texture_floor_span(coverage, px, floor, 5);
  EXPECT_EQ(px[0].a, 55000);
  EXPECT_EQ(px[1].a, 50000);
  EXPECT_EQ(px[2].a, 30000);  // floor above the alpha: left alone
  EXPECT_EQ(px[3].a, 60000);  // no coverage
  EXPECT_EQ(px[4].a, 0);
}

// The plain tip's coverage rows sixteen words a step against word by word: rows of every length
// around the step, any opacity up to 256 and any 16-bit tip value (products past 16 bits keep their
// low word in both).
TEST(ScaleRow, WideStepsAgreeWithThePlainStatements) {
  std::mt19937 rng(8);
  for (int round = 0; round < 2000; ++round) {
    // The first 40 rounds take the lengths 0 to 39 in turn, which covers the empty row and both
    // sides of the 16 and 32 word marks; later ones are random.
    const int n = round < 40 ? round : static_cast<int>(rng() % 300);
    const uint32_t op = round % 7 == 0 ? 256 : rng() % 257;
    // One word more than the row, preset to 7 in both outputs: a step that writes past n changes
    // it in one of them and the comparison fails. It also keeps the vectors from being empty at
    // length 0.
    std::vector<uint16_t> tip(static_cast<size_t>(n) + 1), want(static_cast<size_t>(n) + 1, 7), got = want;
    for (uint16_t& t : tip) t = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 256 : rng());
    scale_row_plain(tip.data(), want.data(), n, op);
    scale_row(tip.data(), got.data(), n, op);
    ASSERT_EQ(want, got) << "round " << round << " length " << n << " opacity " << op;
  }
  // Seventeen words make one wide step and one word left over.
  uint16_t t[17] = {255, 1, 0, 300}, out[17] = {};
  scale_row(t, out, 17, 256);
  EXPECT_EQ(out[0], 65280);
  EXPECT_EQ(out[1], 256);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 11264);  // 76800 past 16 bits
}

// The untextured coverage of a whole dab at every kernel level against the plain statements: tips
// of every size up to 70 (rows around the 32-word step), any opacity and 16-bit tip value; the
// words past the dab in each row stay as they were.
TEST_F(DabBuffers, CoverageAgreesAtEveryKernelLevel) {
  std::mt19937 rng(12);
  const int saved = g_dab_kernel_level;
  for (int round = 0; round < 300; ++round) {
    // Rounds 0 to 70 take each size once, including the empty tip. The largest dab, placed at (10,
    // 20), ends inside the 128-pixel picture, so no row is left out for lying outside it.
    const int n = round < 71 ? round : static_cast<int>(rng() % 71);
    auto tip = std::make_unique<BrushBitmap>(n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) tip->at(x, y) = static_cast<uint16_t>(rng() % 3 == 0 ? rng() : rng() % 256);
    const int op = round % 5 == 0 ? 256 : static_cast<int>(rng() % 257);
    std::vector<std::vector<uint16_t>> results;
    for (int level = 0; level <= dab_simd::best_dab_kernel_level(); ++level) {
      // New buffers for each level, filled with one pattern, so that no level sees another's
      // output. Side 72 leaves at least two words past the widest row to show a stray write.
      c_brush_data d(72);
      for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x) d.coverage.at(x, y) = 0x5A5A;
      g_dab_kernel_level = level;
      d.build_coverage(tip.get(), pic.get(), 10, 20, op, &brush, false);
      // Put back before the assertions, since a failed ASSERT returns from the test at once and
      // would leave the level changed for the tests that follow.
      g_dab_kernel_level = saved;
      ASSERT_EQ(d.coverage.size, n);
      std::vector<uint16_t> words;
      for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x) words.push_back(d.coverage.at(x, y));
      results.push_back(words);
    }
    // Level 0 is the reference for the rest.
    for (size_t level = 1; level < results.size(); ++level)
      ASSERT_EQ(results[level], results[0]) << "size " << n << " opacity " << op << " level " << level;
  }
}

// The window starts at (10 - 4) / 2 = 3 in both directions. With four words a pixel, column 3 is
// word 12; saved_at(1, 2) is row 3 + 2 and column 3 + 1, word 16.
TEST(BrushColorData, WindowSitsInTheMiddle) {
  c_brush_color_data d(10);
  d.set_window(4);
  EXPECT_EQ(d.color_at(0, 0), d.carried.row(3) + 12);
  EXPECT_EQ(d.saved_at(1, 2), d.saved.row(5) + 16);
  d.set_window(11);  // kept to the bitmap
  EXPECT_EQ(d.window, 10);
  EXPECT_EQ(d.color_at(0, 0), d.carried.row(0));
}

TEST(BrushColorData, RefillKeepsThePaintWhileColourAndSizeStay) {
  c_brush_mgr mgr;
  c_brush brush;
  brush.set_size(4, false);
  c_brush_color_data d(10);
  // Rgb16 lists red first, while the bitmaps store blue, green, red: red is word 2 of a pixel and
  // blue word 0.
  const Rgb16 red{51200, 0, 0}, blue{0, 0, 51200};
  d.refill(&brush, red);
  EXPECT_EQ(d.filled, 1);
  EXPECT_EQ(d.carried.row(0)[2], 51200);  // the first refill fills the whole bitmap
  EXPECT_EQ(d.color_at(3, 3)[2], 51200);
  d.color_at(1, 1)[2] = 7;  // paint the stroke left on the brush
  d.refill(&brush, red);
  EXPECT_EQ(d.color_at(1, 1)[2], 7);
  brush.set_size(6, false);
  d.refill(&brush, red);
  EXPECT_EQ(d.window, 6);
  EXPECT_EQ(d.color_at(0, 0)[2], 51200);
  d.refill(&brush, blue);
  EXPECT_EQ(d.color_at(5, 5)[0], 51200);
  EXPECT_EQ(d.color_at(5, 5)[2], 0);
  EXPECT_EQ(d.carried.row(0)[2], 51200);  // outside the window: what the first fill left
}

TEST_F(DabBuffers, PickUpTakesTheCanvasThenTheColour) {
  pic->paint_kind = 0;  // no layer change while painting
  Layer* layer = add_layer();
  pic->SetCurrentLayer(layer);
  pictest::put_pixel(*layer->image->image, 10, 10, 200, 100, 50, 255);
  // Painting starts after the layer and its pixel are in place, and EndPaint closes it at the end
  // of the test.
  pic->BeginPaint(nullptr, 2);
  c_brush_color_data d(16);
  brush.set_size(1, false);
  mgr.set_param(&brush, bp_mix_s, 256);
  mgr.set_param(&brush, bp_supplement_s, 0);
  // The point (10.5, 10.5) is the centre of pixel (10, 10), the one pixel under a window of 1.
  // Full mix and no supplement take the canvas colour as it is, each 8-bit value times 256.
  d.pick_up(pic.get(), 10.5, 10.5, &brush, Rgb16{0, 0, 0});
  const uint16_t* c = d.color_at(0, 0);
  EXPECT_EQ(c[0], 50 * 256);
  EXPECT_EQ(c[1], 100 * 256);
  EXPECT_EQ(c[2], 200 * 256);
  EXPECT_EQ(c[3], 65280);
  mgr.set_param(&brush, bp_mix_s, 0);
  mgr.set_param(&brush, bp_supplement_s, 128);
  // With mix at 0 and supplement at 128 the carried colour goes halfway to the given one: blue
  // from 12800 towards 25600 is 19200, red from 51200 towards 0 is 25600. The pointer c is read
  // again without a new lookup because the window has not moved.
  d.pick_up(pic.get(), 10.5, 10.5, &brush, Rgb16{0, 25600, 25600});
  EXPECT_EQ(c[0], (25600 * 128 + 50 * 256 * 128) / 256);
  EXPECT_EQ(c[2], 200 * 256 / 2);
  EXPECT_EQ(c[3], 65280);
  pic->EndPaint();
}

TEST(BrushColorData, MixSpanMixesUntilTheSerialStampsIt) {
  c_brush_mgr mgr;
  c_brush brush;
  mgr.set_param(&brush, bp_supplement_s, 128);
  mgr.set_param(&brush, bp_mix_s, 128);
  c_brush_color_data d(4);
  d.serial = 9;
  // The fourth saved word is 0 and not the serial 9, so the first call mixes.
  uint16_t carried[4] = {1000, 2000, 3000, 0}, saved[4] = {0, 0, 0, 0};
  paper_pixel w{};
  w.a = 65280;
  c_span s;
  s.count = 1;
  s.dest = &w;
  s.source = carried;
  s.saved = saved;
  s.red = 30000;
  s.green = 20000;
  s.blue = 10000;
  d.mix_span(&s, &brush);
  EXPECT_EQ(carried[0], 2771);
  EXPECT_EQ(carried[1], 5542);
  EXPECT_EQ(carried[2], 8314);
  EXPECT_EQ(saved[3], 65280);
  // The second call overwrites the stamp with the canvas alpha, so a stamp holds back one mix and
  // has to be written again by apply_span.
  saved[3] = 9;  // stamped: the carried colour stays, the canvas is still saved
  w.b = 256;
  d.mix_span(&s, &brush);
  EXPECT_EQ(carried[0], 2771);
  EXPECT_EQ(saved[0], 256);
  EXPECT_EQ(saved[3], 65280);
  // A negative count must end the call before a pixel is touched.
  s.count = -1;
  d.mix_span(&s, &brush);
}

TEST(BrushColorData, ApplySpanLaysOnTheTargetAndStampsTheSerial) {
  c_brush_mgr mgr;
  c_brush brush;
  mgr.set_param(&brush, bp_mix, 256);
  mgr.set_param(&brush, bp_supplement, 128);
  c_brush_color_data d(4);
  d.serial = 3;
  uint16_t carried[4] = {0, 0, 0, 0}, saved[4] = {1000, 2000, 3000, 65280};
  c_span s;
  s.count = 1;
  s.source = carried;
  s.saved = saved;
  s.red = 30000;
  s.green = 20000;
  s.blue = 10000;
  d.apply_span(&s, &brush, nullptr);
  EXPECT_EQ(carried[0], 1015);
  EXPECT_EQ(carried[1], 2031);
  EXPECT_EQ(carried[2], 3046);
  // The canvas alpha has given way to the serial, the mark that makes a later mix_span with the
  // same serial leave this pixel's carried colour alone.
  EXPECT_EQ(saved[3], 3);

  // Texture colour effect: a full texture value picks the last gradient entry.
  std::unique_ptr<c_texture_bitmap> t = make_texture(2, 2, [](int, int) { return 255; });
  brush.texture = t.get();
  mgr.set_param(&brush, bp_texture_effect, 2);
  mgr.set_param(&brush, bp_texture_strength, 256);
  mgr.set_param(&brush, bp_supplement, 256);
  // 256 entries of three words, red first, so the last entry starts at word 765. The carried
  // colour is blue first, hence 20000 in its word 0 below.
  uint16_t gradient[256 * 3] = {};
  gradient[255 * 3 + 0] = 40000;  // red
  gradient[255 * 3 + 1] = 30000;
  gradient[255 * 3 + 2] = 20000;
  saved[3] = 0;  // no canvas alpha: the carried colour becomes the target
  d.apply_span(&s, &brush, gradient);
  EXPECT_EQ(carried[0], 20000);
  EXPECT_EQ(carried[1], 30000);
  EXPECT_EQ(carried[2], 40000);
}

TEST_F(DabBuffers, SweepOfDabSizesStaysInsideEveryBuffer) {
  // Dab sizes from a tenth of a pixel to far past the maximum, at several angles and at every
  // edge of the picture, with texture and selection: every tip the factory makes fits the dab
  // buffers sized from the same setting, and under the sanitizer nothing is written outside.
  g_max_brush_size = 400;
  BrushBitmap_factory f, other;
  // The side is worked out from the setting stored just above, so that assignment has to come
  // first.
  const int side = static_cast<int>(max_brush_size() * 1.5);
  c_brush_data big{side};
  c_brush_color_data colours{side};
  std::unique_ptr<BrushBitmap> source = flat_tip(300, 255);
  f.set_source(source.get());
  other.set_source(source.get());
  std::unique_ptr<c_texture_bitmap> tex = make_texture(37, 19, [](int x, int y) { return (x * 11 + y * 7) % 256; });
  textured(tex.get(), 200);
  select_all(180);
  const double angles[] = {0, 0.4, std::numbers::pi / 4, 2, -1};
  const int places[][2] = {{-300, -300}, {0, 0}, {60, 60}, {120, 100}, {127, -5}};
  // Steps of 0.9 from 0.1 up to 4.6, then a factor of 1.9 (8.74, 16.6 and so on) up to about 2820,
  // so tiny sizes are covered closely and the large ones in few rounds.
  for (double size = 0.1; size < 3000; size = size < 4 ? size + 0.9 : size * 1.9) {
    for (double a : angles) {
      int margin = 0;
      // The rotated tip goes into the other factory's scratch tip, as both tips are used after
      // both calls. The list is evaluated in order, so margin is set before the loop below reads
      // it.
      BrushBitmap* tips[] = {f.get_tip(size, 0.3, 0.6), f.get_rotated(size, 0.3, 0.6, a, other.scratch_tip(), &margin)};
      for (BrushBitmap* tip : tips) {
        ASSERT_NE(tip, nullptr) << size;
        // build_coverage would cut a larger tip to the buffers without any sign of it, so a tip
        // past the side has to be caught here.
        ASSERT_LE(tip->size, side) << size;
        for (const auto& p : places)
          for (bool sel : {false, true}) big.build_coverage(tip, pic.get(), p[0] - margin, p[1] - margin, 256, &brush, sel);
        colours.set_window(tip->size);
        brush.set_size(size, false);
        colours.refill(&brush, Rgb16{100, 200, 300});
      }
    }
  }
}
