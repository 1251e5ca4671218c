/*
 * Checks the colour words a brush carries between dabs by giving them known canvas, layer or
 * texture pixels and comparing exact integers. Many tests call update_dab_color directly between
 * begin(), which reloads the carried colour from the drawing colour, and EndPaint(); others draw
 * whole strokes with line() and read the layer. Expected values include the rounding down of the
 * divisions by 256, so a change in the order of the arithmetic shows up here. The last two tests
 * cover the line eraser, whose target is a global that outlives a stroke.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "brush/kernels/stroke_tags.h"
#include "brush/tips/texture_bitmap.h"
#include "brush/types/bt_normal.h"
#include "brush/types/types_test_fixture.h"
#include "document/pic_test_fixture.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"

namespace {


using words = std::array<uint16_t, 3>;  // blue, green, red

struct dab_colour_update : typestest::fixture {
  typestest::probe<paint::c_bt_normal>* type = nullptr;
  paint::c_paper* paper = nullptr;

  void SetUp() override {
    fixture::SetUp();
    type = install<paint::c_bt_normal>();
  }
  words carried() const { return {engine->stroke_color[0], engine->stroke_color[1], engine->stroke_color[2]}; }
  // Takes alpha first, then the channels in the order the words are carried. The tag is left as it
  // was, so a test that needs one sets it separately.
  void set_canvas(int x, int y, uint16_t a, uint16_t b, uint16_t g, uint16_t r) {
    paint::paper_pixel& p = work_pixel(x, y);
    p.a = a;
    p.b = b;
    p.g = g;
    p.r = r;
  }
  // The drawing colour 0x204080 as a refill.
  static constexpr Rgb16 refill{0x8000, 0x4000, 0x2000};
};

TEST_F(dab_colour_update, TheFirstDabPicksUpWithMixSAndLaterDabsWithMix) {
  struct row {
    int mix_s, mix;
    words first, second;
  } rows[] = {
      // q = 65535 x 256 / 65536 = 255: each word becomes (canvas x 255 + carried) / 256.
      {256, 0, {32, 16384, 49088}, {32, 16384, 49088}},
      {0, 256, {8192, 16384, 32768}, {32, 16384, 49088}},
  };
  for (const row& r : rows) {
    brush->slots[paint::bp_mix_s].set(r.mix_s);
    brush->slots[paint::bp_mix].set(r.mix);
    // The second round would start from the mixed colour and use "mix" if begin() did not reset
    // both the carried words and first_pickup.
    for (int stroke = 0; stroke < 2; ++stroke) {  // every set-up starts with "mix s" again
      paper = begin();
      set_canvas(10, 10, 65535, 0, 16384, 49152);
      ASSERT_EQ(carried(), (words{8192, 16384, 32768}));
      type->update_dab_color(paper, 10, 10, refill);
      EXPECT_EQ(carried(), r.first) << r.mix_s << " " << r.mix;
      // The canvas pixel is unchanged by the first call, so a different result can only come from
      // the switch to the other share. In the first row that share is 0, which leaves the words
      // alone.
      type->update_dab_color(paper, 10, 10, refill);
      EXPECT_EQ(carried(), r.second) << r.mix_s << " " << r.mix;
      engine->EndPaint();
    }
  }
}

TEST_F(dab_colour_update, EveryMixParameterZeroKeepsTheCarriedColourExactly) {
  // An opaque canvas of another colour makes even a slight pick-up visible in the words.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) pictest::fill_grid_tile(*layer->image->image, x, y, 10, 200, 30, 255);
  // Mode 1 runs the mixing arithmetic with shares of 0, where (b x 0 + a x 256) / 256 gives a back
  // exactly; 2 and 5 bypass that block altogether.
  for (int mode : {1, 2, 5}) {
    brush->set_mix_mode(mode, false);
    type->dabs.clear();
    // The probe lives through all three modes, so distance left over from the last line would
    // shift the next one's dabs and could change their count.
    type->dist_acc = 0;
    line(20, 40 + 10 * mode, 100, 40 + 10 * mode);
    ASSERT_EQ(type->dabs.size(), 9u);
    for (const typestest::placed_dab& d : type->dabs) EXPECT_EQ(d.words, (words{8192, 16384, 32768})) << mode;
    EXPECT_EQ(carried(), (words{8192, 16384, 32768})) << mode;
  }
  // Row 50 is the line drawn in mode 1.
  EXPECT_EQ(pictest::layer_pixel(layer, 50, 50), (std::array<int, 4>{0x80, 0x40, 0x20, 255}));
}

TEST_F(dab_colour_update, TheColourRingBringsTheRefillInStageByStage) {
  brush->slots[paint::bp_supplement].set(128);
  for (int mode : {3, 4}) {
    brush->set_mix_mode(mode, false);
    // The ring belongs to the brush type and keeps its contents from one mode to the next; the
    // halving sums hold only from zero.
    std::fill(&type->colour_ring[0][0], &type->colour_ring[0][0] + 32, uint16_t{0});
    paper = begin();
    const Rgb16 red{32768, 0, 0};
    // Each stage takes half of the one before it: 16384, 8192, ... 128 at stage 0.
    type->update_dab_color(paper, 10, 10, red);
    EXPECT_EQ(carried(), (words{0, 0, 128})) << mode;
    EXPECT_EQ(type->colour_ring[7][2], 16384);
    EXPECT_EQ(type->colour_ring[7][3], 16256);
    EXPECT_EQ(type->colour_ring[0][2], 128);
    // Each stage averages its old value with the stage above, already updated in this dab: 24576,
    // 16384, 10240, 6144, 3584, 2048, 1152, 640.
    type->update_dab_color(paper, 10, 10, red);
    EXPECT_EQ(carried(), (words{0, 0, 640})) << mode;
    EXPECT_EQ(type->colour_ring[7][2], 24576);
    engine->EndPaint();
  }
}

TEST_F(dab_colour_update, TheColourRingShowsWhatItPicksUpOnlyFromTheNextDab) {
  brush->set_mix_mode(3, false);
  brush->slots[paint::bp_mix].set(256);
  brush->slots[paint::bp_mix_s].set(256);
  paper = begin();
  set_canvas(10, 10, 65535, 51200, 0, 0);
  // The words are copied from stage 0 before the canvas enters it. With q = 255 the pick-up then
  // runs up the ring in the same call: 51200 x 255 / 256 = 51000, and 51000 x 255 / 256 = 50800.
  type->update_dab_color(paper, 10, 10, refill);
  EXPECT_EQ(carried(), (words{0, 0, 0}));
  EXPECT_EQ(type->colour_ring[0][0], 51000);
  EXPECT_EQ(type->colour_ring[1][0], 50800);
  type->update_dab_color(paper, 10, 10, refill);
  EXPECT_EQ(carried(), (words{51000, 0, 0}));
}

TEST_F(dab_colour_update, HueJitterStaysWithinHalfItsRangeAndWraps) {
  brush->slots[paint::bp_jitter_h].set(100);
  paper = begin();
  // Must follow begin(), which would put the drawing colour back.
  engine->SetColor(0x0000ff);  // pure red, hue 0
  int lowest = 0, highest = 0;
  bool below_60 = false, above_300 = false;
  for (int i = 0; i < 2000; ++i) {
    auto hue = [&] { return rgb_to_hsv(engine->stroke_color[2] >> 8 | (engine->stroke_color[1] >> 8) << 8 |
                                       (engine->stroke_color[0] >> 8) << 16).h; };
    const int before = hue();
    // Position (-1, -1) lies outside the paper, so no canvas is mixed in and only the jitter acts.
    // Each result is the next call's input, which makes the hue a random walk.
    type->update_dab_color(paper, -1, -1, refill);
    const int after = hue();
    int delta = after - before;
    // Takes the short way round the circle: from 10 to 350 is a change of -20, not 340.
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    // The conversions to and from HSV round by a degree or two.
    EXPECT_LE(std::abs(delta), 52) << i;
    lowest = std::min(lowest, delta);
    highest = std::max(highest, delta);
    below_60 = below_60 || after < 60;
    above_300 = above_300 || after >= 300;
  }
  EXPECT_LT(lowest, -40);
  EXPECT_GT(highest, 40);
  EXPECT_TRUE(below_60 && above_300);
}

TEST_F(dab_colour_update, ValueJitterOfAGreyWalksWithinTheByteRange) {
  brush->slots[paint::bp_jitter_v].set(100);
  paper = begin();
  engine->SetColor(0x808080);
  bool black = false, white = false;
  for (int i = 0; i < 2000; ++i) {
    const int before = engine->stroke_color[0] >> 8;
    type->update_dab_color(paper, -1, -1, refill);
    const words w = carried();
    ASSERT_EQ(w[0], w[1]);  // a grey stays grey
    ASSERT_EQ(w[0], w[2]);
    ASSERT_EQ(w[0] % 256, 0);
    const int after = w[0] >> 8;
    EXPECT_LE(std::abs(after - before), 50) << i;
    // Clamping turns an overshoot into exactly 0 or 255, so the walk does land on both ends.
    black = black || after == 0;
    white = white || after == 255;
  }
  EXPECT_TRUE(black && white);
}

TEST_F(dab_colour_update, TheTextureChoosesTheRefillFromTheGradient) {
  paint::c_texture_bitmap texture("t", "", "");
  texture.plane = new paint::c_bitmap<unsigned char>(2, 2);
  texture.inverted = new paint::c_bitmap<unsigned char>(2, 2);
  texture.plane->at(0, 0) = 0;
  texture.plane->at(1, 0) = 255;
  texture.plane->at(0, 1) = 128;
  texture.plane->at(1, 1) = 128;
  // The texture is a local object, so the brush has to let go of it before the test returns.
  brush->texture = &texture;
  brush->slots[paint::bp_texture_invert].set(1);
  brush->slots[paint::bp_texture_effect].set(2);
  brush->slots[paint::bp_supplement].set(256);  // the refill replaces the carried colour
  colors.set_drawing_color(0x000000);           // black on white
  struct row {
    int strength, col, row;
    uint16_t word;
  } rows[] = {
      {256, 0, 0, 65280},  // a black texel: entry 0, the background
      {256, 1, 0, 255},    // a white texel: entry 255
      {256, 4, 3, 32640},  // (4, 3) wraps to (0, 1): 128 gives entry 128
      {0, 0, 0, 255},      // no strength: entry 255 whatever the texel
  };
  for (const row& r : rows) {
    brush->slots[paint::bp_texture_strength].set(r.strength);
    paper = begin();
    // The black refill passed in would give words of 0. No row expects that, so each one proves
    // that the gradient entry took its place.
    type->update_dab_color(paper, r.col, r.row, Rgb16{0, 0, 0});
    EXPECT_EQ(carried(), (words{r.word, r.word, r.word})) << r.col << "," << r.row;
    engine->EndPaint();
  }
  brush->texture = nullptr;
}

TEST_F(dab_colour_update, MixLayerPicksUpTheReferenceLayerElseTheLayerBelow) {
  pictest::put_pixel(*layer->image->image, 10, 10, 200, 100, 50, 255);
  paint::Layer* top = pic->layers->new_layer(1);
  // The pick-up looks one index below the current layer, so the painted layer has to be beneath
  // it.
  pic->SetCurrentLayer(top);
  struct row {
    int amount, col;
    words expected;
  } rows[] = {
      {256, 10, {12750, 25500, 51000}},  // k = 255: 255 x the layer's channels
      {128, 10, {10464, 20928, 41856}},  // k = 128: (128 x 256 x channel + 127 x carried) / 256
      {256, 11, {8160, 16320, 32640}},   // transparent: k = 0 still takes one part in 256 away
      {0, 10, {8192, 16384, 32768}},
  };
  for (const row& r : rows) {
    brush->slots[paint::bp_mix_layer].set(r.amount);
    paper = begin();
    type->update_dab_color(paper, r.col, 10, refill);
    EXPECT_EQ(carried(), r.expected) << r.amount << " " << r.col;
    engine->EndPaint();
  }
  // A reference layer is preferred to the layer below.
  paint::Layer* reference = pic->layers->new_layer(2);
  // Opaque black gives 0 in every word, while the layer below would still give 12750, 25500 and
  // 51000.
  pictest::put_pixel(*reference->image->image, 10, 10, 0, 0, 0, 255);
  pic->SetReferenceLayer(reference);
  brush->slots[paint::bp_mix_layer].set(256);
  paper = begin();
  type->update_dab_color(paper, 10, 10, refill);
  EXPECT_EQ(carried(), (words{0, 0, 0}));
}

// Exposes the line eraser's search for its target.
struct searching_normal : paint::c_bt_normal {
  using c_bt_normal::find_line_eraser_target;
};

TEST_F(dab_colour_update, TheLineEraserFindsItsStrokeAtTheCentreTheCrossOrTheRing) {
  struct row {
    int x, y;
    double zoom;
    int target;
  } rows[] = {
      {50, 50, 1, 9},  // the centre (50.5, 50.5)
      {51, 51, 1, 9},  // the diagonal one picture pixel away
      {52, 50, 1, -1}, // two pixels away: out of reach at zoom 1
      {52, 50, 2, 9},  // the cross reaches as far as the zoom
      {51, 50, 1, 9},
      {49, 49, 1, 9},
  };
  searching_normal finder;
  finder.engine = engine.get();
  for (const row& r : rows) {
    hook_scope<hook<paint::paint_view_state(paint::Pic*)>> view(paint::get_paint_view_state, [&](paint::Pic*) {
      paint::paint_view_state s;
      s.zoom = r.zoom;
      return s;
    });
    paper = begin();
    set_canvas(r.x, r.y, 65535, 0, 0, 0);
    work_pixel(r.x, r.y).tag = 9;
    // The search reports a tag only while the target is -1; without this reset a row would keep
    // the previous row's find.
    paint::g_stroke_tags.line_eraser_target = -1;
    finder.find_line_eraser_target(paper, 50.5, 50.5);
    EXPECT_EQ(paint::g_stroke_tags.line_eraser_target, r.target) << r.x << "," << r.y << " zoom " << r.zoom;
    // Alpha 0 is enough to hide the pixel from the next row's search, even though its tag stays.
    set_canvas(r.x, r.y, 0, 0, 0, 0);
    engine->EndPaint();
  }
  // Any value other than -1 stops tag_at from reporting a stroke.
  paint::g_stroke_tags.line_eraser_target = -2;
}

TEST_F(dab_colour_update, TheLineEraserCrossingTwoStrokesRemovesOnlyTheFirst) {
  brush->set_size(8, false);
  g_line_eraser = true;
  line(10, 40, 120, 40);  // A, rows 36 .. 43
  line(64, 10, 64, 120);  // B, columns 60 .. 67, over A where they cross
  ASSERT_EQ(pictest::layer_pixel(layer, 30, 40)[3], 255);
  ASSERT_EQ(pictest::layer_pixel(layer, 64, 40)[3], 255);
  engine->tool_number = 3;
  g_key_state.shift = true;
  line(10, 40, 120, 40);  // starts on A and crosses B
  engine->tool_number = 0;
  g_key_state.shift = false;
  // Columns 59 and 68 lie directly beside B, so A must be gone right up to its edges.
  for (int x : {20, 30, 50, 59, 68, 100})
    for (int y : {36, 40, 43}) EXPECT_EQ(pictest::layer_pixel(layer, x, y)[3], 0) << x << "," << y;
  // Rows 36 to 43 are the crossing. They survive because the target, once found on A, is not
  // chosen again when the eraser reaches B.
  for (int x : {60, 64, 67})
    for (int y : {20, 36, 40, 43, 80}) EXPECT_EQ(pictest::layer_pixel(layer, x, y)[3], 255) << x << "," << y;
}

}  // namespace
