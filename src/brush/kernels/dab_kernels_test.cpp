// The golden table of the dab kernels: every expected word is worked out by hand from the
// kernels' integer rules (k8, N, the two unions) and written down as a literal.

#include "brush/kernels/dab_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "brush/kernels/stroke_tags.h"

namespace {

using paint::c_span;
using paint::paper_pixel;
using paint::span_kernel;

// One work pixel as the tests write it.
struct px {
  uint16_t a, b, g, r;
  uint8_t acc0 = 0, acc1 = 0, tag = 0;
};

paper_pixel to_pixel(const px& p) { return {p.a, p.b, p.g, p.r, p.acc0, p.acc1, p.tag, 0}; }

void expect_pixel(const paper_pixel& got, const px& want) {
  EXPECT_EQ(got.a, want.a) << "alpha";
  EXPECT_EQ(got.b, want.b) << "blue";
  EXPECT_EQ(got.g, want.g) << "green";
  EXPECT_EQ(got.r, want.r) << "red";
  EXPECT_EQ(got.acc0, want.acc0) << "inner accumulator";
  EXPECT_EQ(got.acc1, want.acc1) << "border accumulator";
  EXPECT_EQ(got.tag, want.tag) << "tag";
}

// A stand-in for the stroke's brush: the kernels only test the pointer.
paint::c_brush* some_brush() {
  static int storage;
  return reinterpret_cast<paint::c_brush*>(&storage);
}

// A span over one pixel.
c_span one_pixel(paper_pixel& p, const uint16_t& coverage) {
  c_span span;
  span.coverage = &coverage;
  span.dest = &p;
  span.count = 1;
  return span;
}

// The case pixel sits between two uncovered neighbours, which must come out untouched.
constexpr px neighbour{0x1234, 0x2345, 0x3456, 0x4567, 1, 2, 3};

struct golden {
  const char* what;
  span_kernel kernel;
  uint16_t coverage;
  std::array<uint16_t, 3> source;  // blue, green, red
  px before, after;
};

constexpr px transparent{0, 0xFFFF, 0xFFFF, 0xFFFF};  // a loaded empty pixel: white, alpha 0
constexpr std::array<uint16_t, 3> rose{13056, 26112, 52224};  // blue 51, green 102, red 204
// The blend-mode cases: an opaque pixel (blue 100, green 200, red 50) under full coverage of
// blue 200, green 100, red 150. One opaque pixel shows every mode's blend value almost exactly:
// N(a c) = 65279, q = 65281, and each word is (65280 X + D) / 65281 with X = N(65280 B + 65280).
constexpr px opaque{65280, 25600, 51200, 12800};
constexpr std::array<uint16_t, 3> sand{51200, 25600, 38400};

const golden cases[] = {
    // Normal. k8(65280) = 255; on a transparent pixel the colour is the source's and the alpha
    // union16(0, 65280) = 65280.
    {"normal: full dab on transparent", paint::kernel_normal, 65280, rose, transparent,
     {65280, 13056, 26112, 52224}},
    // ka = k = 255: m = 65279, q = 65281, weights 65280 and 1: each word (65281 S + 65534) / 65281.
    {"normal: second full dab gives 65535", paint::kernel_normal, 65280, rose,
     {65280, 13056, 26112, 52224}, {65535, 13057, 26113, 52225}},
    {"normal: coverage 254 is nothing", paint::kernel_normal, 254, rose, {32768, 1, 2, 3},
     {32768, 1, 2, 3}},
    {"normal: coverage 255 is k 1", paint::kernel_normal, 255, rose, transparent,
     {255, 13056, 26112, 52224}},
    // k = 127, ka = 255: m = 32512, q = 65280, weights 32512 and 32768; alpha union16 = 65407.
    {"normal: half blue over opaque red", paint::kernel_normal, 32640, {65280, 0, 0},
     {65280, 0, 0, 65280}, {65407, 32513, 1, 32769}},
    // ka = 256: m = 65535, q = 65281, weights 65280 and 1.
    {"normal: full blue over alpha 65535", paint::kernel_normal, 65280, {65280, 0, 0},
     {65535, 0, 0, 65280}, {65535, 65280, 1, 2}},

    // Blend-then-over on the opaque pixel: the alpha stays 65280 (the plain union would give
    // 65279).
    {"multiply: B 78/78/29 in bytes", paint::kernel_multiply, 65280, sand, opaque,
     {65280, 19968, 19968, 7424}},
    {"screen", paint::kernel_screen, 65280, sand, opaque, {65280, 56721, 56721, 43670}},
    {"linear burn: red clips at 0", paint::kernel_linear_burn, 65280, sand, opaque,
     {65280, 11520, 11520, 1}},
    {"darken", paint::kernel_darken, 65280, sand, opaque, {65280, 25600, 25600, 12800}},
    {"lighten", paint::kernel_lighten, 65280, sand, opaque, {65280, 51199, 51200, 38399}},
    {"difference", paint::kernel_difference, 65280, sand, opaque, {65280, 25600, 25600, 25599}},
    {"add: blue and green clip at 65280", paint::kernel_add, 65280, sand, opaque,
     {65280, 65279, 65279, 51199}},
    // D above 32639 only for green.
    {"overlay", paint::kernel_overlay, 65280, sand, opaque, {65280, 40155, 48164, 15057}},
    // S above 32639 for blue and red.
    {"hard light", paint::kernel_hard_light, 65280, sand, opaque, {65280, 48163, 40156, 22061}},
    // Blend values 62720, 37120, 24320: all three on the t branch.
    {"linear light: t", paint::kernel_linear_light, 65280, sand, opaque,
     {65280, 62719, 37120, 24319}},
    // Blend values 65280 (blue), 0 (green), and t = 0 (red).
    {"linear light: both clips", paint::kernel_linear_light, 65280, {65280, 0, 32640},
     {65280, 65280, 25600, 0}, {65280, 65280, 1, 0}},
    // Blend values 37120 (2S - 65280), 51200 (min(2S, D)), 12800 (D).
    {"pin light", paint::kernel_pin_light, 65280, sand, opaque, {65280, 37119, 51200, 12800}},
    {"multiply: transparent pixel, full coverage", paint::kernel_multiply, 65280, sand,
     transparent, {65279, 51200, 25600, 38400}},
    {"multiply: coverage 1 already paints", paint::kernel_multiply, 1, sand, transparent,
     {1, 51200, 25600, 38400}},
    {"multiply: white over opaque keeps the colour", paint::kernel_multiply, 65280,
     {65280, 65280, 65280}, {65280, 25600, 0, 65280}, {65280, 25600, 0, 65280}},
    // union255(65535, 65280) = 65279: the old alpha wins.
    {"multiply: alpha 65535 stays", paint::kernel_multiply, 65280, sand,
     {65535, 25600, 51200, 12800}, {65535, 19846, 19946, 7303}},
    // a = c = 32640: m = 16319, q = 48961, fs = 32640; alpha union255 = 48959.
    {"multiply: half over half", paint::kernel_multiply, 32640, sand,
     {32640, 25600, 51200, 12800}, {48959, 32255, 32256, 19541}},
    {"screen: transparent pixel", paint::kernel_screen, 65280, sand, transparent,
     {65279, 51200, 25600, 38400}},

    // Flat and alpha add.
    {"flat: colour replaced, alpha union", paint::kernel_flat, 32640, rose, {65280, 0, 0, 0},
     {65407, 13056, 26112, 52224}},
    {"flat: coverage 254 is nothing", paint::kernel_flat, 254, rose, {65280, 0, 0, 0},
     {65280, 0, 0, 0}},
    {"alpha add: sum", paint::kernel_alpha_add, 20000, rose, {30000, 0, 0, 0},
     {50000, 13056, 26112, 52224}},
    {"alpha add: saturates", paint::kernel_alpha_add, 65280, rose, {65280, 0, 0, 0},
     {65535, 13056, 26112, 52224}},
    {"alpha add: coverage 254 is nothing", paint::kernel_alpha_add, 254, rose, {100, 0, 0, 0},
     {100, 0, 0, 0}},
    {"none", paint::kernel_none, 65280, rose, opaque, opaque},

    // Erase: 65535 - union16(65535 - a, c), below 256 becomes 0; colour stays.
    {"erase: full on opaque leaves 255, so 0", paint::kernel_erase, 65280, rose, opaque,
     {0, 25600, 51200, 12800}},
    {"erase: half on opaque", paint::kernel_erase, 32640, rose, opaque,
     {32768, 25600, 51200, 12800}},
    {"erase: coverage 1 on alpha 65535", paint::kernel_erase, 1, rose, {65535, 1, 2, 3},
     {65534, 1, 2, 3}},
    {"erase: 300 on 40000", paint::kernel_erase, 300, rose, {40000, 1, 2, 3}, {39817, 1, 2, 3}},

    // HSV. Source red (hue 0) over pixel hues; the mixed hue, saturation and value are
    // (c source + a pixel) / (c + a).
    {"hsv: transparent white takes the source", paint::kernel_hsv, 65280, {0, 0, 65280},
     transparent, {65280, 0, 0, 65280}},
    // Blue is hue 240, more than 180 past red: red counts as 360, the mix is 300 (magenta);
    // alpha 65280 + 65280 - (65280 x 65281 >> 16) = 65535.
    {"hsv: red over blue goes the short way", paint::kernel_hsv, 65280, {0, 0, 65280},
     {65280, 65280, 0, 0}, {65535, 65280, 0, 65280}},
    // Green (120) weighted 2:1 against red: hue 80, which converts to red 170, green 255.
    {"hsv: half red over green", paint::kernel_hsv, 32640, {0, 0, 65280}, {65280, 0, 65280, 0},
     {65407, 0, 65280, 43520}},
    {"hsv: no coverage keeps the 16-bit words", paint::kernel_hsv, 0, {0, 0, 65280},
     {40000, 0x1234, 0x5678, 0x9ABC}, {40000, 0x1234, 0x5678, 0x9ABC}},

    // Border without a brush: strength 140, alpha cap (116 x 65535) / 256 = 29695.
    {"border: rim of a full dab", paint::kernel_border, 65280, rose, transparent,
     {65395, 13056, 26112, 52224, 0, 255}},
    {"border: inside the inner dab", paint::kernel_border, 65280, rose,
     {0, 0xFFFF, 0xFFFF, 0xFFFF, 255, 0}, {29695, 13056, 26112, 52224, 255, 255}},
    // Accumulator 32640 >> 8 = 127, e = 127 - 50 = 77: 29695 + 77 x 140.
    {"border: half coverage", paint::kernel_border, 32640, rose,
     {0, 0xFFFF, 0xFFFF, 0xFFFF, 50, 0}, {40475, 13056, 26112, 52224, 50, 127}},
    {"border: coverage 254 is nothing", paint::kernel_border, 254, rose, transparent,
     transparent},
    {"border inner: only the accumulator", paint::kernel_border_inner, 65280, rose, opaque,
     {65280, 25600, 51200, 12800, 255, 0}},
    // union16(100 x 256, 32640) = 45490, >> 8 = 177.
    {"border inner: grows", paint::kernel_border_inner, 32640, rose,
     {5, 6, 7, 8, 100, 9}, {5, 6, 7, 8, 177, 9}},
};

TEST(DabKernels, GoldenTable) {
  for (const golden& gc : cases) {
    SCOPED_TRACE(gc.what);
    std::array<paper_pixel, 3> row{to_pixel(neighbour), to_pixel(gc.before), to_pixel(neighbour)};
    const std::array<uint16_t, 3> coverage{0, gc.coverage, 0};
    std::array<uint16_t, 4> source{gc.source[0], gc.source[1], gc.source[2], 0xFE01};
    c_span span;
    span.coverage = coverage.data();
    span.dest = row.data();
    span.count = 3;
    span.source = source.data();
    span.source_stride = 0;
    gc.kernel(&span);
    expect_pixel(row[1], gc.after);
    expect_pixel(row[0], neighbour);
    expect_pixel(row[2], neighbour);
  }
}

TEST(DabKernels, BorderStrengthComesFromTheBrush) {
  // Strength 256: no cap inside, the rim alone gives the alpha, 255 x 256.
  paper_pixel p = to_pixel(transparent);
  const uint16_t coverage = 65280;
  uint16_t source[4] = {0, 0, 0, 0xFE01};
  c_span span = one_pixel(p, coverage);
  span.source = source;
  span.brush = some_brush();
  span.settings.border_opacity = 256;
  paint::kernel_border(&span);
  EXPECT_EQ(p.a, 65280);
  EXPECT_EQ(p.acc1, 255);
}

TEST(DabKernels, SourceRowAdvancesByItsStride) {
  // Three words a pixel (a gradient row): each pixel takes its own colour, uncovered ones too
  // move the row on.
  std::array<paper_pixel, 3> row{to_pixel(transparent), to_pixel(transparent), to_pixel(transparent)};
  const std::array<uint16_t, 3> coverage{65280, 0, 65280};
  std::array<uint16_t, 9> colours{256, 512, 768, 1, 2, 3, 1024, 1280, 1536};
  c_span span;
  span.coverage = coverage.data();
  span.dest = row.data();
  span.count = 3;
  span.source = colours.data();
  span.source_stride = 3;
  paint::kernel_flat(&span);
  expect_pixel(row[0], {65280, 256, 512, 768});
  expect_pixel(row[1], transparent);
  expect_pixel(row[2], {65280, 1024, 1280, 1536});
}

struct tag_case {
  const char* what;
  int target;
  uint16_t coverage;
  px before, after;
};

TEST(DabKernels, LineEraserErasesOnlyTheTargetSerial) {
  const tag_case tags[] = {
      {"target serial is erased", 7, 32640, {65280, 1, 2, 3, 0, 0, 7}, {32768, 1, 2, 3, 0, 0, 7}},
      {"another serial is kept", 7, 65280, {65280, 1, 2, 3, 0, 0, 8}, {65280, 1, 2, 3, 0, 0, 8}},
      {"transparent is kept", 7, 65280, {0, 1, 2, 3, 0, 0, 7}, {0, 1, 2, 3, 0, 0, 7}},
      {"no coverage is kept", 7, 0, {65280, 1, 2, 3, 0, 0, 7}, {65280, 1, 2, 3, 0, 0, 7}},
      // Tag 255 is the byte of -1: armed (-1) and off (-2) match nothing.
      {"armed matches nothing", -1, 65280, {65280, 1, 2, 3, 0, 0, 255}, {65280, 1, 2, 3, 0, 0, 255}},
      {"off matches nothing", -2, 65280, {65280, 1, 2, 3, 0, 0, 254}, {65280, 1, 2, 3, 0, 0, 254}},
  };
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  for (const tag_case& tc : tags) {
    SCOPED_TRACE(tc.what);
    paint::g_stroke_tags.line_eraser_target = tc.target;
    paper_pixel p = to_pixel(tc.before);
    c_span span = one_pixel(p, tc.coverage);
    paint::kernel_line_eraser(&span);
    expect_pixel(p, tc.after);
  }
  paint::g_stroke_tags = kept;
}

TEST(DabKernels, SerialStampTagsCoveredPixels) {
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  paint::g_stroke_tags.serial = 9;
  std::array<paper_pixel, 3> row{to_pixel({1, 2, 3, 4, 0, 0, 5}), to_pixel({1, 2, 3, 4, 0, 0, 5}),
                                 to_pixel({1, 2, 3, 4, 0, 0, 5})};
  const std::array<uint16_t, 3> coverage{1, 0, 65280};
  c_span span;
  span.coverage = coverage.data();
  span.dest = row.data();
  span.count = 3;
  paint::kernel_serial_stamp(&span);
  expect_pixel(row[0], {1, 2, 3, 4, 0, 0, 9});
  expect_pixel(row[1], {1, 2, 3, 4, 0, 0, 5});
  expect_pixel(row[2], {1, 2, 3, 4, 0, 0, 9});
  paint::g_stroke_tags = kept;
}

TEST(DabKernels, StrokeSerialsRunOneTo254) {
  paint::stroke_tag_state tags;
  EXPECT_EQ(paint::advance_stroke_serial(tags), 2);  // the first stroke after start-up
  for (int i = 0; i < 251; ++i) paint::advance_stroke_serial(tags);
  EXPECT_EQ(tags.serial, 253);
  EXPECT_EQ(paint::advance_stroke_serial(tags), 254);
  EXPECT_EQ(paint::advance_stroke_serial(tags), 1);
  EXPECT_EQ(paint::advance_stroke_serial(tags), 2);
}

TEST(DabKernels, SelectionAddAndSubtract) {
  // The coverage's high byte is added or taken away; the pixels are not touched.
  const std::array<uint16_t, 4> coverage{65280, 2560, 255, 0};
  std::array<uint8_t, 4> mask{200, 10, 10, 10};
  paper_pixel p[4] = {to_pixel(opaque), to_pixel(opaque), to_pixel(opaque), to_pixel(opaque)};
  c_span span;
  span.coverage = coverage.data();
  span.mask = mask.data();
  span.dest = p;
  span.count = 4;
  paint::kernel_selection_add(&span);
  EXPECT_EQ(mask, (std::array<uint8_t, 4>{255, 20, 10, 10}));
  mask = {200, 100, 10, 10};
  paint::kernel_selection_subtract(&span);
  EXPECT_EQ(mask, (std::array<uint8_t, 4>{0, 90, 10, 10}));
  for (const paper_pixel& q : p) expect_pixel(q, opaque);
}

struct partial_case {
  const char* what;
  uint16_t coverage;
  uint32_t table_value, strength;
  uint16_t before, after;
};

TEST(DabKernels, PartialErase) {
  const partial_case partial[] = {
      // e = 65280 x 8 x 1024 >> 12 = 130560: saturated to 65535 it erases everything; wrapped
      // to 65024 it would leave 510.
      {"amount saturates past 16 bits", 65280, 1024, 256, 65280, 0},
      // e = 32640: erased alpha 32768, weighed half: (65280 x 128 + 32768 x 128) >> 8.
      {"half strength", 65280, 256, 128, 65280, 49024},
      // e = 100 x 8 x 1 >> 12 = 0: nothing.
      {"amount 0 is nothing", 100, 1, 256, 65280, 65280},
      // e = 38250: erased alpha 27179, (65280 x 56 + 27179 x 200) >> 8.
      {"partial amount", 32640, 600, 200, 65280, 35513},
  };
  for (const partial_case& pc : partial) {
    SCOPED_TRACE(pc.what);
    paper_pixel p = to_pixel({pc.before, 1, 2, 3});
    c_span span = one_pixel(p, pc.coverage);
    paint::kernel_partial_erase(&span, pc.table_value, pc.strength);
    expect_pixel(p, {pc.after, 1, 2, 3});
  }
}

struct mix_case {
  const char* what;
  int running, mix_a2;
  uint16_t coverage;
  uint16_t before, after;
};

TEST(DabKernels, AlphaMix) {
  const mix_case mixes[] = {
      // b = 65280 x 256 >> 16 = 255: (65280 x 1 + 1000 x 255) / 256.
      {"pulled toward the running alpha", 1000, 256, 65280, 65280, 1251},
      {"no coverage keeps the alpha", 1000, 256, 0, 65280, 65280},
      // b = 1020: 65280 x -764 / 256 = -194820, which as 16 bits would be 1788.
      {"overshoot below 0 stops at 0", 0, 1024, 65280, 65280, 0},
      // (65280 x -764 + 98000 x 1020) / 256 = 195648.
      {"overshoot above 65535 stops there", 98000, 1024, 65280, 65280, 65535},
  };
  for (const mix_case& mc : mixes) {
    SCOPED_TRACE(mc.what);
    paint::alpha_mix_state state;
    state.running = mc.running;
    state.mix_a2 = mc.mix_a2;
    paper_pixel p = to_pixel({mc.before, 1, 2, 3});
    c_span span = one_pixel(p, mc.coverage);
    paint::alpha_mix_sums sums;
    paint::kernel_alpha_mix(&span, state, sums);
    expect_pixel(p, {mc.after, 1, 2, 3});
    EXPECT_EQ(sums.sum, mc.before);  // the alpha before the mix
    EXPECT_EQ(sums.count, 1);
  }
}

TEST(DabKernels, AlphaMixSumsOfALargeDabDoNotOverflow) {
  // 40000 opaque pixels: the sum, 2621400000, is past 2^31.
  std::vector<paper_pixel> row(40000, to_pixel({65535, 0, 0, 0}));
  std::vector<uint16_t> coverage(row.size(), 0);
  c_span span;
  span.coverage = coverage.data();
  span.dest = row.data();
  span.count = static_cast<int>(row.size());
  paint::alpha_mix_state state;
  state.mix_a2 = 1;
  paint::alpha_mix_sums sums;
  paint::kernel_alpha_mix(&span, state, sums);
  EXPECT_EQ(sums.sum, 2621400000);
  EXPECT_EQ(sums.count, 40000);
  // Two row tasks' sums added after the wait; then the dab's fold: (0 x 26 + 65535 x 5) / 32.
  state.add(sums);
  state.add(sums);
  EXPECT_EQ(state.sum, 5242800000);
  state.update_running();
  EXPECT_EQ(state.running, 10239);
  EXPECT_EQ(state.sum, 0);
  EXPECT_EQ(state.count, 0);
}

TEST(DabKernels, AlphaMixRunningValue) {
  paint::alpha_mix_state state;
  state.running = 1000;
  state.mix_a1 = 10;
  state.mix_a2 = 20;
  state.update_running();  // no samples: nothing
  EXPECT_EQ(state.running, 1000);
  state.add({300000, 3});
  state.update_running();  // (26000 + 100000 x 5 + 200) / 32 = 16443.75
  EXPECT_EQ(state.running, 16443);
}

struct wet_case {
  const char* what;
  span_kernel kernel;
  uint32_t mix, supplement;
  uint16_t coverage;
  px before, after;
  std::array<uint16_t, 4> carried_before, carried_after;  // blue, green, red, alpha
};

TEST(DabKernels, WetMixing) {
  // The span's colour (for the normal variant) is blue 200, green 100, red 150.
  const std::array<uint16_t, 4> paint_on_brush{2560, 5120, 7680, 65280};
  const wet_case wet[] = {
      // Normal gives the span colour with alpha 65280; the supplement 128 halves it with the
      // pixel (blue (51200 + 65535) x 128 >> 8 = 58367, alpha 32640); the mix 128 gives t = 127,
      // u = 129: pixel blue (2560 x 127 + 58367 x 129) / 256 = 30681, brush blue 30245.
      {"normal variant on transparent", paint::kernel_mix5_normal, 128, 128, 65280, transparent,
       {48832, 30681, 25501, 29996}, paint_on_brush, {30245, 25185, 29650, 49087}},
      {"no mix, full supplement is the normal kernel", paint::kernel_mix5_normal, 0, 256, 65280,
       opaque, {65535, 51200, 25601, 38400}, paint_on_brush, paint_on_brush},
      {"normal variant, half coverage, full mix", paint::kernel_mix5_normal, 256, 192, 32640,
       opaque, {65327, 18988, 23521, 15078}, paint_on_brush, {18733, 23236, 14963, 65327}},
      {"normal variant: coverage 254 is nothing", paint::kernel_mix5_normal, 256, 256, 254,
       opaque, opaque, paint_on_brush, paint_on_brush},
      // Multiply with the carried colour as the source; the opaque pixel keeps alpha 65280.
      {"multiply variant", paint::kernel_mix5_multiply, 128, 256, 65280, opaque,
       {65280, 1657, 4475, 4455}, paint_on_brush, {1671, 4485, 4505, 65280}},
      {"multiply variant: white paint keeps an opaque pixel", paint::kernel_mix5_multiply, 0, 256,
       65280, opaque, opaque, {65280, 65280, 65280, 65280}, {65280, 65280, 65280, 65280}},
      {"screen variant", paint::kernel_mix5_screen, 64, 128, 65280, {32640, 25600, 51200, 12800},
       {52975, 15880, 31383, 11738}, paint_on_brush, {6908, 13692, 9004, 61263}},
      {"screen variant: coverage 0 is nothing", paint::kernel_mix5_screen, 256, 256, 0, opaque,
       opaque, paint_on_brush, paint_on_brush},
  };
  for (const wet_case& wc : wet) {
    SCOPED_TRACE(wc.what);
    paper_pixel p = to_pixel(wc.before);
    std::array<uint16_t, 4> carried = wc.carried_before;
    c_span span = one_pixel(p, wc.coverage);
    span.blue = 51200;
    span.green = 25600;
    span.red = 38400;
    span.source = carried.data();
    span.source_stride = 4;
    span.brush = some_brush();
    span.settings.mix = wc.mix;
    span.settings.supplement = wc.supplement;
    wc.kernel(&span);
    expect_pixel(p, wc.after);
    EXPECT_EQ(carried, wc.carried_after);
  }
}

TEST(DabKernels, WetMixingWithoutABrushIsTheNormalKernel) {
  // The source row (the carried paint) is what the normal kernel paints with.
  for (span_kernel k : {paint::kernel_mix5_normal, paint::kernel_mix5_multiply, paint::kernel_mix5_screen}) {
    paper_pixel p = to_pixel(transparent);
    std::array<uint16_t, 4> carried{2560, 5120, 7680, 65280};
    const uint16_t coverage = 65280;
    c_span span = one_pixel(p, coverage);
    span.source = carried.data();
    span.source_stride = 4;
    k(&span);
    expect_pixel(p, {65280, 2560, 5120, 7680});
    EXPECT_EQ(carried, (std::array<uint16_t, 4>{2560, 5120, 7680, 65280}));
  }
}

}  // namespace
