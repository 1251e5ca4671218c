// The view blits: exact copies one for one and nearest, bilinear and supersampled against a
// floating-point reading of the same rules, the border grey, the selection tint, the work surface,
// and large pictures far from the origin.

#include "view/view_blits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/compose/dib_cache.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"
#include "document/pic_view.h"
#include "foundation/config_globals.h"
#include "platform/debug_output.h"
#include "view/blit_kernels.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_blits_test_support.h"

namespace {

using paint::build_weight_table;
using paint::c_bitmap;
using paint::c_bitmap_shift;
using paint::c_paper;
using paint::c_pic_view;
using paint::view_blits_scope;
using paint::paper_pixel;
using paint::Pic;
using namespace blittest;

constexpr int G = 117;  // the border grey

// A 4 x 3 picture whose pixel (x, y) is blue 10 x + y, green 100 + x, red 200 + y.
struct small_source : ::testing::Test {
  std::unique_ptr<c_dib24> src = framed(4, 3, [](int x, int y) { return bgr{10 * x + y, 100 + x, 200 + y}; });
};

TEST_F(small_source, OneForOneCopiesAndMirroredStepsBack) {
  auto t = target(8, 2);
  paint::blt_dib_1to1(t.get(), src.get(), nullptr, -1, 0, 0, 0, 8, 2, 0, 0, 1, 0);
  EXPECT_EQ(blue_row(*t, 0), (std::vector<int>{G, 0, 10, 20, 30, G, G, G}));
  EXPECT_EQ(blue_row(*t, 1), (std::vector<int>{G, 1, 11, 21, 31, G, G, G}));
  EXPECT_EQ(at(*t, 2, 1), (bgr{11, 101, 201}));
  paint::blt_dib_1to1(t.get(), src.get(), nullptr, 4, 2, 0, 0, 8, 2, 1, 1, 1, 0);
  EXPECT_EQ(blue_row(*t, 0), (std::vector<int>{G, 32, 22, 12, 2, G, G, G}));
  EXPECT_EQ(blue_row(*t, 1), (std::vector<int>{G, 31, 21, 11, 1, G, G, G}));
  // A rectangle starting left of the target starts two source pixels on; the rest is untouched.
  auto u = target(8, 1);
  paint::blt_dib_1to1(u.get(), src.get(), nullptr, 0, 0, -2, 0, 5, 1, 0, 0, 1, 0);
  EXPECT_EQ(blue_row(*u, 0), (std::vector<int>{20, 30, G, 9, 9, 9, 9, 9}));
}

TEST_F(small_source, NearestSamplesTheTopLeftCorner) {
  // Two destination pixels per source pixel from (0.25, 0).
  auto t = target(10, 4);
  paint::blt_dib_nn(t.get(), src.get(), nullptr, 0, 0.5, 0.25, 0, 0, 0, 10, 4, 0, 0, 1, 0);
  EXPECT_EQ(blue_row(*t, 0), (std::vector<int>{0, 0, 10, 10, 20, 20, 30, 30, G, G}));
  EXPECT_EQ(blue_row(*t, 1), (std::vector<int>{0, 0, 10, 10, 20, 20, 30, 30, G, G}));
  EXPECT_EQ(blue_row(*t, 3), (std::vector<int>{1, 1, 11, 11, 21, 21, 31, 31, G, G}));
  // A quarter turn: right on screen is down the picture, down on screen is left.
  auto r = target(4, 2);
  paint::blt_dib_nn(r.get(), src.get(), nullptr, pi / 2, 1, 3, 0, 0, 0, 4, 2, 0, 0, 1, 0);
  EXPECT_EQ(blue_row(*r, 0), (std::vector<int>{30, 31, 32, G}));
  EXPECT_EQ(blue_row(*r, 1), (std::vector<int>{20, 21, 22, G}));
  // Mirrored both ways from the bottom-right corner.
  auto m = target(5, 2);
  paint::blt_dib_nn(m.get(), src.get(), nullptr, 0, 1, 3, 2, 0, 0, 5, 2, 1, 1, 1, 0);
  EXPECT_EQ(blue_row(*m, 0), (std::vector<int>{32, 22, 12, 2, G}));
  EXPECT_EQ(blue_row(*m, 1), (std::vector<int>{31, 21, 11, 1, G}));
}

TEST_F(small_source, EverySampleOutsideTheSourceIsBorderGrey) {
  const uint32_t* weights = nullptr;
  uint32_t table[256];
  build_weight_table(1, table);
  weights = table;
  auto t = target(6, 6);
  const bgr grey{G, G, G};
  // Far off in every direction, and on the last frame column for the bilinear ones.
  for (double x : {-1000.0, 1000.0, -1e12, 1e300})
    for (int blit = 0; blit < 4; ++blit) {
      t->fill(9, 9, 9);
      switch (blit) {
        case 0: paint::blt_dib_1to1(t.get(), src.get(), nullptr, x, x, 0, 0, 6, 6, 0, 0, 1, 0); break;
        case 1: paint::blt_dib_nn(t.get(), src.get(), nullptr, 0.3, 1.5, x, 0, 0, 0, 6, 6, 0, 0, 1, 0); break;
        case 2: paint::blt_dib_aa(t.get(), src.get(), nullptr, 0.3, 1.5, weights, 0, x, 0, 0, 6, 6, 0, 0, 1, 0); break;
        case 3: paint::blt_dib_aa_2(t.get(), src.get(), nullptr, 0.3, 1.5, weights, x, 0, 0, 0, 6, 6, 0, 0, 1, 0, src.get()); break;
      }
      for (int y = 0; y < 6; ++y)
        for (int i = 0; i < 6; ++i) ASSERT_EQ(at(*t, i, y), grey) << x << " blit " << blit;
    }
  // Source width 7: a bilinear sample at index 6 (the last frame column) has no right neighbour.
  auto one = target(1, 1);
  paint::blt_dib_aa(one.get(), src.get(), nullptr, 0, 1, weights, 5.5, 1, 0, 0, 1, 1, 0, 0, 1, 0);
  EXPECT_EQ(at(*one, 0, 0), grey);
  paint::blt_dib_aa(one.get(), src.get(), nullptr, 0, 1, weights, 4.5, 1, 0, 0, 1, 1, 0, 0, 1, 0);
  EXPECT_EQ(at(*one, 0, 0), (bgr{G * 65025 >> 16, G * 65025 >> 16, G * 65025 >> 16})) << "index 5 is frame too";
}

// The selection tint: a mask window over a 6 x 5 bitmap (the 4 x 3 picture with a margin of one)
// with picture pixel (1, 0) fully and (2, 0) half selected.
struct tinted : small_source {
  c_bitmap<unsigned char>* bits = new c_bitmap<unsigned char>(6, 5);
  c_bitmap_shift<unsigned char> mask{bits, 1, 1, 4, 3, true};
  tinted() {
    bits->fill_rect(0, 0, 6, 5, 0);
    mask.row(0)[1] = 255;
    mask.row(0)[2] = 128;
    g_selection_tint_red = 200, g_selection_tint_green = 20, g_selection_tint_blue = 30;
  }
};

TEST_F(tinted, SelectedPixelsMoveTowardTheTintByHalfTheMask) {
  auto t = target(4, 2);
  paint::blt_dib_1to1(t.get(), src.get(), &mask, 0, 0, 0, 0, 4, 2, 0, 0, 1, 1);
  // (1, 0): blue ((30 - 10) 255 / 2 + 256 x 10) / 256, green ((20 - 101) 255 / 2 + 256 x 101) / 256.
  EXPECT_EQ(at(*t, 1, 0), (bgr{19, 60, 200}));
  EXPECT_EQ(at(*t, 2, 0), (bgr{22, 81, 200}));
  EXPECT_EQ(at(*t, 0, 0), (bgr{0, 100, 200}));
  EXPECT_EQ(at(*t, 1, 1), (bgr{11, 101, 201}));
  auto n = target(4, 2);
  paint::blt_dib_nn(n.get(), src.get(), &mask, 0, 1, 0, 0, 0, 0, 4, 2, 0, 0, 1, 1);
  EXPECT_EQ(at(*n, 1, 0), (bgr{19, 60, 200}));
  EXPECT_EQ(at(*n, 3, 0), (bgr{30, 103, 200}));
  // Without the tint flag the mask is not looked at.
  paint::blt_dib_nn(n.get(), src.get(), &mask, 0, 1, 0, 0, 0, 0, 4, 2, 0, 0, 1, 0);
  EXPECT_EQ(at(*n, 1, 0), (bgr{10, 101, 200}));
}

TEST_F(tinted, FullSelectionTintsHalfWay) {
  bits->fill_rect(0, 0, 6, 5, 255);
  auto black = framed(4, 3, [](int, int) { return bgr{0, 0, 0}; });
  auto white = framed(4, 3, [](int, int) { return bgr{255, 255, 255}; });
  auto t = target(2, 2);
  paint::blt_dib_nn(t.get(), black.get(), &mask, 0, 1, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1);
  EXPECT_EQ(at(*t, 0, 0), (bgr{14, 9, 99})) << "30 x 255 / 2 / 256, 20 x 255 / 2 / 256, 200 x 255 / 2 / 256";
  paint::blt_dib_nn(t.get(), white.get(), &mask, 0, 1, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1);
  EXPECT_EQ(at(*t, 1, 1), (bgr{142, 137, 227}));
  // Bilinear: the mask halves to 127 and its weights sum to 65025, so m = 126.
  uint32_t table[256];
  build_weight_table(1, table);
  paint::blt_dib_aa(t.get(), black.get(), &mask, 0.2, 0.9, table, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1);
  EXPECT_EQ(at(*t, 0, 0), (bgr{14, 9, 98}));
  paint::blt_dib_aa_2(t.get(), black.get(), &mask, 0.2, 0.9, table, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1, black.get());
  EXPECT_EQ(at(*t, 1, 1), (bgr{14, 9, 98}));
}

TEST_F(tinted, TheMaskIsNeverReadOutsideItsBitmap) {
  bits->fill_rect(0, 0, 6, 5, 255);
  // At factor 8 picture pixel (0, 0) of the source reads mask (0, 0); (1, 0) reads (8, 0), which
  // lies outside the bitmap and counts as unselected.
  auto t = target(40, 30);
  paint::blt_dib_1to1(t.get(), src.get(), &mask, -1, -1, 0, 0, 40, 30, 0, 0, 8, 1);
  EXPECT_EQ(at(*t, 1, 1), (bgr{(30 * 255 / 2 + 0) / 256, (-80 * 255 / 2 + 25600) / 256, 200}));
  EXPECT_EQ(at(*t, 2, 1), (bgr{10, 101, 200}));
  uint32_t table[256];
  build_weight_table(1, table);
  for (uint32_t factor : {1u, 8u, 0xffffffffu}) {
    paint::blt_dib_nn(t.get(), src.get(), &mask, 0.7, 0.3, -3, -2, -5, -5, 50, 50, 1, 0, factor, 1);
    paint::blt_dib_aa(t.get(), src.get(), &mask, 2.5, 0.7, table, -3, -2, -5, -5, 50, 50, 0, 1, factor, 1);
    paint::blt_dib_aa_4(t.get(), src.get(), &mask, 4, 0.4, table, -3, -2, 0, 0, 40, 30, 1, 1, factor, 1, src.get());
  }
  // No mask at all: nothing is selected.
  paint::blt_dib_nn(t.get(), src.get(), nullptr, 0, 1, 0, 0, 0, 0, 4, 2, 0, 0, 1, 1);
  EXPECT_EQ(at(*t, 1, 0), (bgr{10, 101, 200}));
}

// A smooth 130 x 70 picture (neighbours differ by a few levels), and the same picture at 2 and 4
// times the size for the supersampled blits.
bgr smooth(double x, double y) {
  return {static_cast<int>(128 + 100 * std::sin(x / 9) * std::cos(y / 7)),
          static_cast<int>(128 + 90 * std::cos(x / 11 + y / 13)), static_cast<int>(40 + x + y)};
}

struct bilinear_reference : ::testing::Test {
  std::unique_ptr<c_dib24> src = framed(130, 70, [](int x, int y) { return smooth(x, y); });
  std::unique_ptr<c_dib24> x2 = framed(260, 140, [](int x, int y) { return smooth(x / 2.0, y / 2.0); });
  std::unique_ptr<c_dib24> x4 = framed(520, 280, [](int x, int y) { return smooth(x / 4.0, y / 4.0); });
  uint32_t weights[256];

  // One bilinear sample of the rules in floating point: the pixel at the floor of the position
  // and its right and lower neighbours, weights through the table by the fraction's top 8 bits,
  // the sum shifted down by 16 bits; grey outside. Positions within 0.01 of the edge of the
  // inside are reported as doubtful.
  bool sample(const c_dib24& image, double u, double v, bgr& out, bool step_doubt = false) const {
    const double i = std::floor(u), j = std::floor(v);
    if (i < 0 || j < 0 || i >= image.width - 1 || j >= image.height - 1) {
      out = {G, G, G};
    } else {
      const uint32_t fx = weights[static_cast<int>((u - i) * 256)], fy = weights[static_cast<int>((v - j) * 256)];
      const uint32_t w[4] = {(255 - fx) * (255 - fy), fx * (255 - fy), (255 - fx) * fy, fx * fy};
      const int ii = static_cast<int>(i), jj = static_cast<int>(j);
      const bgr c[4] = {at(image, ii, jj), at(image, ii + 1, jj), at(image, ii, jj + 1), at(image, ii + 1, jj + 1)};
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t s = 0;
        for (int q = 0; q < 4; ++q) s += static_cast<uint32_t>(c[q][ch]) * w[q];
        out[ch] = static_cast<int>(s >> 16);
      }
    }
    auto near_edge = [](double p, int limit) { return std::fabs(p) < 0.01 || std::fabs(p - limit) < 0.01; };
    // A fraction just off a step of the weight table (within 1/50 of it, not on it) may land on
    // either step in 16.16.
    auto near_step = [](double p) {
      const double f = (p - std::floor(p)) * 256;
      const double off = std::fabs(f - std::round(f));
      return off > 1e-6 && off < 0.02;
    };
    return !near_edge(u, image.width - 1) && !near_edge(v, image.height - 1) &&
           !(step_doubt && (near_step(u) || near_step(v)));
  }

  struct grid {
    double cx, cy, rx, ry;
  };
  static grid steps(double angle, double s, bool hm, bool vm) {
    grid g{s * std::cos(angle), s * std::sin(angle), s * std::cos(angle + pi / 2), s * std::sin(angle + pi / 2)};
    if (hm) g.cx = -g.cx, g.cy = -g.cy;
    if (vm) g.rx = -g.rx, g.ry = -g.ry;
    return g;
  }

  // Destination pixel (k, l) of the plain bilinear blit.
  bool plain(double angle, double s, double px, double py, bool hm, bool vm, int k, int l, bgr& out) const {
    const grid g = steps(angle, s, hm, vm);
    // Screen pixel centres, half a source pixel on so that pixel centres fall where nearest puts them.
    return sample(*src, px + 0.5 * s + 0.5 + k * g.cx + l * g.rx, py + 0.5 * s + 0.5 + k * g.cy + l * g.ry, out,
                  true);
  }

  // Destination pixel (k, l) of the n x n supersampled blit over an image g times the source's size.
  bool super(const c_dib24& fine, int n, int scale, double angle, double s, double px, double py, bool hm, bool vm,
             int k, int l, bgr& out) const {
    const grid sub = steps(angle, s * scale / n, hm, vm);
    const double c = (n - 1) / 2.0;
    int sum[3] = {0, 0, 0};
    bool sure = true;
    for (int b = 0; b < n; ++b)
      for (int a = 0; a < n; ++a) {
        const double da = k * n + a - c, db = l * n + b - c;
        bgr one;
        sure &= sample(fine, scale * px + 0.5 + da * sub.cx + db * sub.rx, scale * py + 0.5 + da * sub.cy + db * sub.ry,
                       one);
        for (int ch = 0; ch < 3; ++ch) sum[ch] += one[ch];
      }
    for (int ch = 0; ch < 3; ++ch) out[ch] = sum[ch] / (n * n);
    return sure;
  }

  template <typename Blit, typename Reference>
  void compare(const char* name, Blit blit, Reference reference) {
    struct view_case {
      double angle, zoom, px, py;
      bool hm, vm;
    };
    const view_case cases[] = {
        {0.3, 1.0, -5.25, 3.5, false, false}, {1.2, 0.6, 20.1, -8.7, true, false},
        {3.5, 1.7, 60.3, 30.2, false, true},  {5.9, 2.5, 100.9, 65.4, true, true},
        {0.0, 0.75, 10.5, 10.25, false, false},
    };
    auto t = target(96, 64);
    for (const view_case& vc : cases) {
      build_weight_table(vc.zoom, weights);
      blit(t.get(), vc.angle, 1 / vc.zoom, vc.px, vc.py, vc.hm, vc.vm);
      int checked = 0;
      for (int l = 0; l < t->height; ++l)
        for (int k = 0; k < t->width; ++k) {
          bgr expected;
          if (!reference(vc.angle, 1 / vc.zoom, vc.px, vc.py, vc.hm, vc.vm, k, l, expected)) continue;
          ++checked;
          const bgr got = at(*t, k, l);
          for (int ch = 0; ch < 3; ++ch)
            ASSERT_NEAR(got[ch], expected[ch], 1) << name << " angle " << vc.angle << " pixel " << k << "," << l;
        }
      EXPECT_GT(checked, 5000) << name;
    }
  }
};

TEST_F(bilinear_reference, BilinearIsWithinOneOfTheReference) {
  compare(
      "aa",
      [&](c_dib24* t, double a, double s, double x, double y, bool hm, bool vm) {
        paint::blt_dib_aa(t, src.get(), nullptr, a, s, weights, x, y, 0, 0, t->width, t->height, hm, vm, 1, 0);
      },
      [&](double a, double s, double x, double y, bool hm, bool vm, int k, int l, bgr& out) {
        return plain(a, s, x, y, hm, vm, k, l, out);
      });
}

TEST_F(bilinear_reference, SupersampledAreWithinOneOfTheReference) {
  using blit_fn = decltype(&paint::blt_dib_aa_2);
  struct kind {
    const char* name;
    blit_fn blit;
    c_dib24* fine;
    int n, scale;
  };
  const kind kinds[] = {{"aa_2 twice", paint::blt_dib_aa_2, x2.get(), 2, 2},
                        {"aa_2 same", paint::blt_dib_aa_2, src.get(), 2, 1},
                        {"aa_4", paint::blt_dib_aa_4, x4.get(), 4, 4}};
  for (const kind& kd : kinds)
    compare(
        kd.name,
        [&](c_dib24* t, double a, double s, double x, double y, bool hm, bool vm) {
          kd.blit(t, src.get(), nullptr, a, s, weights, x, y, 0, 0, t->width, t->height, hm, vm, 1, 0, kd.fine);
        },
        [&](double a, double s, double x, double y, bool hm, bool vm, int k, int l, bgr& out) {
          return super(*kd.fine, kd.n, kd.scale, a, s, x, y, hm, vm, k, l, out);
        });
}

TEST_F(bilinear_reference, ClippedRectangleContinuesTheSameGrid) {
  build_weight_table(0.8, weights);
  auto whole = target(40, 30), parts = target(40, 30);
  paint::blt_dib_aa(whole.get(), src.get(), nullptr, 0.4, 1.25, weights, 12.3, 7.7, -10, -6, 50, 36, 0, 0, 1, 0);
  // The same view drawn as four pieces of the client, each from its own top-left picture point.
  const double s = 1.25, c = s * std::cos(0.4), n = s * std::sin(0.4);
  for (int y0 : {-6, 12})
    for (int x0 : {-10, 15}) {
      const int dx = x0 + 10, dy = y0 + 6;
      paint::blt_dib_aa(parts.get(), src.get(), nullptr, 0.4, s, weights, 12.3 + dx * c - dy * n, 7.7 + dx * n + dy * c, x0, y0,
                 25, 18, 0, 0, 1, 0);
    }
  int differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int ch = 0; ch < 3; ++ch) differing += std::abs(at(*whole, x, y)[ch] - at(*parts, x, y)[ch]) > 1;
  EXPECT_EQ(differing, 0);
}

TEST_F(bilinear_reference, SupersamplingServesAnyTargetWidth) {
  auto flat = framed(8, 4, [](int, int) { return bgr{200, 100, 50}; });
  build_weight_table(1, weights);
  auto wide = target(12000, 2);
  paint::blt_dib_aa_2(wide.get(), flat.get(), nullptr, 0, 0.0005, weights, 1, 1, 0, 0, 12000, 2, 0, 0, 1, 0, flat.get());
  // Every sample reads the flat inside: 200 x 65025 >> 16 = 198 and so on.
  EXPECT_EQ(at(*wide, 0, 0), (bgr{198, 99, 49}));
  EXPECT_EQ(at(*wide, 11999, 1), (bgr{198, 99, 49}));
  auto flat8 = framed(64, 32, [](int, int) { return bgr{200, 100, 50}; });
  paint::blt_dib_aa_8(wide.get(), flat.get(), nullptr, 0, 0.0005, weights, 1, 1, 0, 0, 12000, 2, 0, 0, 1, 0, flat8.get());
  EXPECT_EQ(at(*wide, 11999, 0), (bgr{198, 99, 49}));
}

// A 30000-pixel-wide picture whose pixel (x, y) is blue x mod 256, green x div 256 mod 256, red 20 y.
struct large_picture : ::testing::Test {
  static std::unique_ptr<c_dib24> make() {
    return framed(30000, 8, [](int x, int y) { return bgr{x & 255, (x >> 8) & 255, 20 * y}; });
  }
  std::unique_ptr<c_dib24> src = make();
};

TEST_F(large_picture, RotatedAtSixteenTimesFarFromTheOriginSamplesTheRightPixels) {
  // Steps at 30 degrees and 1/16: columns (3547, 2047), rows (-2047, 3547) in 16.16; the start
  // (29991, 5) in source pixels.
  auto t = target(201, 16);
  paint::blt_dib_nn(t.get(), src.get(), nullptr, pi / 6, 1.0 / 16, 29990, 4, 0, 0, 201, 16, 0, 0, 1, 0);
  EXPECT_EQ(at(*t, 0, 0), (bgr{38, 117, 80}));
  EXPECT_EQ(at(*t, 15, 0), (bgr{38, 117, 80}));
  EXPECT_EQ(at(*t, 0, 15), (bgr{37, 117, 80}));
  EXPECT_EQ(at(*t, 15, 15), (bgr{38, 117, 100}));
  EXPECT_EQ(at(*t, 40, 0), (bgr{40, 117, 100}));
  EXPECT_EQ(at(*t, 200, 0), (bgr{G, G, G}));
  // Bilinear at 16 times: the first sample is (29990 + 1/32 + 1/2, 4 + 1/32 + 1/2), whose
  // fractions (136 / 256) weigh 255 toward the next pixel at this zoom, so it is source pixel
  // (29991, 5), picture pixel (29990, 4) as nearest shows, times 65025 / 65536.
  uint32_t table[256];
  build_weight_table(16, table);
  paint::blt_dib_aa(t.get(), src.get(), nullptr, pi / 6, 1.0 / 16, table, 29990, 4, 0, 0, 201, 16, 0, 0, 1, 0);
  EXPECT_EQ(at(*t, 0, 0), (bgr{37, 116, 79}));
}

TEST_F(large_picture, ViewDraggedFarOffTheCanvasDoesNotWrapAround) {
  // 65536 pixels further on the 16.16 start differs by exactly 2^32: a 32-bit position would land
  // on the pixels of the view above.
  uint32_t table[256];
  build_weight_table(16, table);
  auto t = target(201, 16);
  for (double offset : {65536.0, -65536.0, 65536.0 * 1024})
    for (int blit = 0; blit < 3; ++blit) {
      t->fill(9, 9, 9);
      const double x = 29990 + offset;
      if (blit == 0) paint::blt_dib_nn(t.get(), src.get(), nullptr, pi / 6, 1.0 / 16, x, 4, 0, 0, 201, 16, 0, 0, 1, 0);
      if (blit == 1) paint::blt_dib_aa(t.get(), src.get(), nullptr, pi / 6, 1.0 / 16, table, x, 4, 0, 0, 201, 16, 0, 0, 1, 0);
      if (blit == 2) paint::blt_dib_1to1(t.get(), src.get(), nullptr, x, 4, 0, 0, 201, 16, 0, 0, 1, 0);
      for (int y = 0; y < 16; ++y)
        for (int k = 0; k < 201; ++k) ASSERT_EQ(at(*t, k, y), (bgr{G, G, G})) << offset << " blit " << blit;
    }
  // A row that starts far to the left at a small zoom still reaches the picture where it should:
  // 16 source pixels a step from x = -2000, destination column k shows x = -2000 + 16 k.
  auto row = target(2001, 1);
  paint::blt_dib_nn(row.get(), src.get(), nullptr, 0, 16, -2000, 2, 0, 0, 2001, 1, 0, 0, 1, 0);
  EXPECT_EQ(at(*row, 124, 0), (bgr{G, G, G})) << "x = -16";
  EXPECT_EQ(at(*row, 125, 0), (bgr{0, 0, 40}));
  EXPECT_EQ(at(*row, 126, 0), (bgr{16, 0, 40}));
  EXPECT_EQ(at(*row, 1999, 0), (bgr{32, 117, 40})) << "x = 29984";
  EXPECT_EQ(at(*row, 2000, 0), (bgr{G, G, G})) << "x = 30000 is the frame";
}

// The work surface: 16-bit colour words with alpha over white.
struct work_surface : ::testing::Test {
  c_paper paper{nullptr, 64, 64};
  work_surface() {
    for (int y = -1; y <= 64; ++y)
      for (int x = -1; x <= 64; ++x) {
        paper_pixel& p = paper.buffer->row(y)[x];
        p.a = 128 << 8;
        p.r = 100 << 8;
        p.g = 50 << 8;
        p.b = 0;
      }
  }
};

TEST_F(work_surface, ShownOverWhite) {
  auto t = target(4, 4);
  paint::blt_paper_nn(t.get(), &paper, 0.5, 1.3, 10, 10, 0, 0, 4, 4, 0, 0);
  // (100 x 128 + 127 x 255) >> 8, (50 x 128 + 127 x 255) >> 8, (0 + 127 x 255) >> 8.
  EXPECT_EQ(at(*t, 2, 2), (bgr{126, 151, 176}));
  paint::blt_paper_aa(t.get(), &paper, 0.5, 1.3, 10, 10, 0, 0, 4, 4, 0, 0);
  // Each pixel (25600 x 128 + 127 x 65280) >> 16 = 176 (red), then the flat mix 176 x 65025 >> 16.
  EXPECT_EQ(at(*t, 1, 3), (bgr{125, 149, 174}));
  // The margin row and column of the surface are inside; beyond them is grey.
  paint::blt_paper_nn(t.get(), &paper, 0, 1, -2, -2, 0, 0, 4, 4, 0, 0);
  EXPECT_EQ(at(*t, 0, 0), (bgr{G, G, G}));
  EXPECT_EQ(at(*t, 1, 1), (bgr{126, 151, 176}));
  paint::blt_paper_aa(t.get(), &paper, 0, 1, 63.5, 0, 0, 0, 4, 4, 0, 0);
  EXPECT_EQ(at(*t, 0, 0), (bgr{125, 149, 174}));
  EXPECT_EQ(at(*t, 1, 0), (bgr{G, G, G}));
  paint::blt_paper_nn(t.get(), nullptr, 0, 1, 0, 0, 0, 0, 4, 4, 0, 0);
}

TEST(view_blits, TallTargetsAreNotedAndDrawn) {
  std::vector<std::string> lines;
  hook_scope<decltype(debug_output_hook)> out{debug_output_hook, [&](const char* t) { lines.push_back(t); }};
  auto src = framed(2, 2, [](int, int) { return bgr{1, 2, 3}; });
  uint32_t table[256];
  build_weight_table(1, table);
  for (int h : {10000, 10001}) {
    lines.clear();
    auto t = target(1, h);
    paint::blt_dib_aa(t.get(), src.get(), nullptr, 0, 1, table, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0);
    paint::blt_dib_nn(t.get(), src.get(), nullptr, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0);
    EXPECT_EQ(lines.size(), h > 10000 ? 1u : 0u);
    EXPECT_EQ(at(*t, 0, 0), (bgr{1, 2, 3}));
  }
}

TEST(view_blits, TheViewDrawsThroughTheInstalledBlits) {
  pictest::pools pools;
  Pic pic(&pools.mgr, 4, 3);
  c_pic_view view(nullptr, nullptr, &pic);
  view.Resize(3, 1);
  auto src = framed(4, 3, [](int x, int y) { return bgr{10 * x + y, 0, 0}; });
  view.BltComposite(src.get(), 0, 1, 1, 0, 0, 0, 3, 1, 1, nullptr, 0);
  EXPECT_EQ(at(*view.picture_buffer(), 0, 0), (bgr{0, 0, 0})) << "nothing installed yet";
  view_blits_scope installed;
  view.BltComposite(src.get(), 0, 1, 1, 0, 0, 0, 3, 1, 1, nullptr, 0);
  EXPECT_EQ(blue_row(*view.picture_buffer(), 0), (std::vector<int>{10, 20, 30}));
  view.h_mirror = 1;
  view.BltComposite(src.get(), 0, 1, 4, 0, 0, 0, 3, 1, 1, nullptr, 0);
  EXPECT_EQ(blue_row(*view.picture_buffer(), 0), (std::vector<int>{G, 30, 20}));
}

}  // namespace
