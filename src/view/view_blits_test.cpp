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

namespace {

using paint::build_weight_table;
using paint::c_bitmap;
using paint::c_bitmap_shift;
using paint::c_paper;
using paint::c_pic_view;
using paint::draw_dib_frame;
using paint::view_blits_scope;
using paint::paper_pixel;
using paint::Pic;
using bgr = std::array<int, 3>;

constexpr double pi = 3.141592653589793;

// A framed source: image pixel (x, y) at DIB pixel (x + 1, y + 1) with the given colour, the frame
// grey as the composite's.
std::unique_ptr<c_dib24> framed(int w, int h, const std::function<bgr(int, int)>& colour) {
  auto dib = std::make_unique<c_dib24>();
  dib->create(w + 3, h + 3);
  draw_dib_frame(*dib);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bgr c = colour(x, y);
      unsigned char* p = dib->pixel_address(x + 1, y + 1);
      for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(c[i]);
    }
  return dib;
}

bgr at(const c_dib24& dib, int x, int y) {
  const unsigned char* p = dib.pixel_address(x, y);
  return {p[0], p[1], p[2]};
}

// Blue of a whole target row.
std::vector<int> blue_row(const c_dib24& dib, int y) {
  std::vector<int> out;
  for (int x = 0; x < dib.width; ++x) out.push_back(dib.pixel_address(x, y)[0]);
  return out;
}

std::unique_ptr<c_dib24> target(int w, int h, unsigned char fill = 9) {
  auto t = std::make_unique<c_dib24>();
  t->create(w, h);
  t->fill(fill, fill, fill);
  return t;
}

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

TEST(view_blits, VectorAndPlainBilinearAgreeOnRandomInput) {
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  auto next = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  // Widths whose rows have no padding and some that have, so the top row ends the memory.
  for (int w : {4, 5, 6, 7, 33}) {
    auto src = framed(w, 9, [&](int, int) { return bgr{int(next() & 255), int(next() & 255), int(next() & 255)}; });
    const paint::blit::source_rows rows(*src);
    uint32_t weights[256];
    for (uint32_t& x : weights) x = next() & 255;
    std::vector<unsigned char> a(3 * 200), b(3 * 200);
    for (int trial = 0; trial < 200; ++trial) {
      // Steps and a start that keep every sample inside: indexes 0 .. width - 2 and 0 .. height - 2.
      const int64_t max_u = int64_t{src->width - 1} * 65536 - 1, max_v = int64_t{src->height - 1} * 65536 - 1;
      const int count = 1 + static_cast<int>(next() % 200);
      // Fine steps make long runs; steps of up to two pixels cross rows and columns often.
      const int64_t range = trial % 2 ? 4096 : 4 * 65536;
      const paint::blit::steps s{static_cast<int64_t>(next() % range) - range / 2,
                                 static_cast<int64_t>(next() % range) - range / 2, 0, 0};
      int64_t u = static_cast<int64_t>(next() % static_cast<uint64_t>(max_u + 1));
      int64_t v = static_cast<int64_t>(next() % static_cast<uint64_t>(max_v + 1));
      int usable = count;
      for (int k = 0; k < count; ++k) {
        const int64_t uu = u + k * s.cx, vv = v + k * s.cy;
        if (uu < 0 || vv < 0 || uu > max_u || vv > max_v) {
          usable = k;
          break;
        }
      }
      std::fill(a.begin(), a.end(), 1);
      std::fill(b.begin(), b.end(), 1);
      const paint::blit::weight_vectors& wv = paint::blit::vectors_for(weights);
      paint::blit::bilinear_run_plain(b.data(), rows, u, v, s, usable, weights);
      paint::blit::bilinear_run_sse2(a.data(), rows, u, v, s, usable, wv);
      ASSERT_EQ(a, b) << "SSE2, width " << w << " trial " << trial;
      if (paint::blit::avx2_usable()) {
        std::fill(a.begin(), a.end(), 1);
        paint::blit::bilinear_run_avx2(a.data(), rows, u, v, s, usable, wv);
        ASSERT_EQ(a, b) << "AVX2, width " << w << " trial " << trial;
      }
      std::fill(a.begin(), a.end(), 1);
      std::fill(b.begin(), b.end(), 1);
      paint::blit::nearest_run_plain(b.data(), rows, u, v, s, usable);
      paint::blit::nearest_run(a.data(), rows, u, v, s, usable);
      ASSERT_EQ(a, b) << "nearest, width " << w << " trial " << trial;
      ASSERT_EQ(a[3 * static_cast<size_t>(usable)], 1) << "nothing written past the run";
    }
  }
}

// The supersampled runs' windowed form against the plain mix of every sample and against the
// per-sample AVX-512 form before it, on random images, weights, angles, mirrors and sub-steps:
// both sample counts, every window it takes (three to five rows), runs up to the image's edges,
// and nothing written past the run.
TEST(view_blits, WindowedSupersamplesGiveThePlainBytes) {
  using namespace paint::blit;
  if (!vbmi_usable()) GTEST_SKIP() << "no AVX-512 VBMI and VNNI on this processor";
  uint64_t seed = 0x6A09E667F3BCC908ull;
  auto next = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() % 1000001) / 1e6; };
  int taken[2][6] = {};  // runs the windowed form drew, by sample count and window rows
  for (int trial = 0; trial < 4000; ++trial) {
    const int n = trial % 2 ? 4 : 2, shift = n == 2 ? 2 : 4;
    const int w = 4 + static_cast<int>(next() % 70), h = 4 + static_cast<int>(next() % 50);
    auto fine = framed(w, h, [&](int, int) { return bgr{int(next() & 255), int(next() & 255), int(next() & 255)}; });
    const source_rows rows(*fine);
    // The view's tables, and any table of byte weights.
    uint32_t weights[256];
    build_weight_table(uniform(0.1, 4), weights);
    if (trial % 4 >= 2)
      for (uint32_t& x : weights) x = next() & 255;
    const steps sub = steps_for(uniform(-pi, pi), uniform(0.02, n == 2 ? 2.2 : 1.0), next() % 4 == 0, next() % 4 == 0);
    const steps pixel{sub.cx * n, sub.cy * n, sub.rx * n, sub.ry * n};
    // Runs of random length from random places, until one lies inside (most do not).
    std::vector<unsigned char> a(3 * 32 + 16, 1), b(3 * 32 + 16, 1);
    int count = 0;
    int64_t u = 0, v = 0;
    bool drawn = false;
    for (int attempt = 0; attempt < 20 && !drawn; ++attempt) {
      count = 1 + static_cast<int>(next() % 32);
      u = static_cast<int64_t>(next() % (static_cast<uint64_t>(rows.width) * 65536));
      v = static_cast<int64_t>(next() % (static_cast<uint64_t>(rows.height) * 65536));
      drawn = supersample_window_vbmi(a.data(), rows, u, v, sub, pixel, count, n, shift, vectors_for(weights));
    }
    if (!drawn) continue;
    const int64_t last = n - 1;
    const int64_t reach = std::abs(sub.cy) * last + std::abs(sub.ry) * last;
    ++taken[n / 4][std::min<int64_t>((reach >> 16) + 3, 5)];
    const std::string where = "trial " + std::to_string(trial);
    for (int k = 0; k < count; ++k) {
      uint32_t sums[3] = {0, 0, 0};
      for (int l = 0; l < n; ++l)
        for (int t = 0; t < n; ++t) {
          const int64_t su = u + k * pixel.cx + l * sub.rx + t * sub.cx;
          const int64_t sv = v + k * pixel.cy + l * sub.ry + t * sub.cy;
          unsigned char px[3];
          bilinear_plain(px, rows.pixel(su >> 16, sv >> 16), rows.stride, weights[(su >> 8) & 255],
                         weights[(sv >> 8) & 255]);
          for (int c = 0; c < 3; ++c) sums[c] += px[c];
        }
      for (int c = 0; c < 3; ++c) b[3 * static_cast<size_t>(k) + c] = static_cast<unsigned char>(sums[c] >> shift);
    }
    ASSERT_EQ(a, b) << where << " n " << n;
    std::fill(a.begin(), a.end(), 1);
    ASSERT_TRUE(supersample_inside_avx512(a.data(), rows, u, v, sub, pixel, count, n, shift, vectors_for(weights)))
        << where;
    ASSERT_EQ(a, b) << where << " n " << n << " per-sample AVX-512";
  }
  for (int n : {0, 1})
    for (int r = 3; r <= 5; ++r) EXPECT_GT(taken[n][r], 100) << "sample count " << 2 + 2 * n << ", window rows " << r;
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

// The tinted and supersampled blits against their earlier per-pixel forms, kept here: every pixel
// walked on its own, each mask read through the bounds test and a floor division, each sub-sample
// through the plain sums. Both must give the same bytes on random pictures, masks, angles, zooms,
// mirrors and clipped rectangles, exact zooms and edges included.
namespace earlier {

using namespace paint::blit;

// The tint of a bilinear blit over an untinted one: each pixel inside the source moved by the mask
// under its sample.
void tint_bilinear_blit(c_dib24& t, const c_dib24& source, const c_bitmap_shift<unsigned char>* mask, double angle,
                        double step, const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                        unsigned char hm, unsigned char vm, uint32_t factor) {
  walk g;
  if (!begin_walk(t, angle, step, x, y, 0.5 * step + 0.5, sx, sy, w, h, hm, vm, g)) return;
  const source_rows src(source);
  const mask_reader masks(mask);
  const int64_t f = mask_factor(factor);
  const tint_colour colour = paint::blit::current_tint();
  const int n = g.c.columns();
  int64_t u = g.u, v = g.v;
  for (int row = g.c.y0; row < g.c.y1; ++row, u = sat_add(u, g.s.rx), v = sat_add(v, g.s.ry)) {
    int k0, k1;
    inside_run(u, v, g.s, n, src.width - 2, src.height - 2, k0, k1);
    for (int k = k0; k < k1; ++k) {
      const int64_t uu = u + k * g.s.cx, vv = v + k * g.s.cy;
      const quad_weights q(weights[(uu >> 8) & 255], weights[(vv >> 8) & 255]);
      tint_bilinear(t.pixel_address(g.c.x0 + k, row), colour, mask_bilinear(masks, uu >> 16, vv >> 16, f, 1, q));
    }
  }
}

// The supersampled blit, one pixel at a time.
void supersample_blit(c_dib24& target, const c_dib24& finer, const c_bitmap_shift<unsigned char>* mask,
                      double angle, double step, const uint32_t* weights, double x, double y, int sx, int sy, int w,
                      int h, unsigned char hm, unsigned char vm, uint32_t factor, bool tinted, int n, int shift,
                      int g) {
  const clip c = clip_to(target, sx, sy, w, h);
  if (c.empty()) return;
  const steps sub = steps_for(angle, step * g / n, hm, vm);
  const steps pixel{sub.cx * n, sub.cy * n, sub.rx * n, sub.ry * n};
  const double centre = (n - 1) / 2.0 / 65536.0;
  int64_t u = fixed(g * x + 0.5 - centre * static_cast<double>(sub.cx + sub.rx));
  int64_t v = fixed(g * y + 0.5 - centre * static_cast<double>(sub.cy + sub.ry));
  advance(u, v, pixel, c);
  const source_rows fine(finer);
  const mask_reader masks(tinted ? mask : nullptr);
  const int64_t f = mask_factor(factor);
  const tint_colour colour = paint::blit::current_tint();
  const weight_vectors& wv = vectors_for(weights);
  const uint64_t max_i = static_cast<uint64_t>(fine.width) - 2, max_j = static_cast<uint64_t>(fine.height) - 2;
  const bool too_small = fine.width < 2 || fine.height < 2;
  int64_t ru = u, rv = v;
  for (int row = c.y0; row < c.y1; ++row, ru = sat_add(ru, pixel.rx), rv = sat_add(rv, pixel.ry)) {
    int64_t pu = ru, pv = rv;
    for (int col = c.x0; col < c.x1; ++col, pu = sat_add(pu, pixel.cx), pv = sat_add(pv, pixel.cy)) {
      sample_sums sums(wv);
      int m = 0;
      for (int l = 0; l < n; ++l) {
        int64_t su = pu + l * sub.rx, sv = pv + l * sub.ry;
        for (int k = 0; k < n; ++k, su += sub.cx, sv += sub.cy) {
          const int64_t i = su >> 16, j = sv >> 16;
          if (too_small || static_cast<uint64_t>(i) > max_i || static_cast<uint64_t>(j) > max_j) {
            sums.add_grey();
            continue;
          }
          const unsigned ix = static_cast<unsigned>((su >> 8) & 255), iy = static_cast<unsigned>((sv >> 8) & 255);
          sums.add(fine.pixel(i, j), fine.stride, j == 0, ix, iy);
          if (tinted && l == n - 1 && k == n - 1)
            m = mask_bilinear(masks, i, j, f, g, quad_weights(weights[ix], weights[iy]));
        }
      }
      unsigned char* out = target.pixel_address(col, row);
      sums.store(out, shift);
      if (tinted) tint_bilinear(out, colour, m);
    }
  }
}

}  // namespace earlier

// The blits in forms no wider than the given ones while it lives; the widest the processor runs,
// AVX2, and the plain and SSE2 forms.
using paint::blit::kernel_level;
const kernel_level every_level[] = {kernel_level::avx512_vbmi, kernel_level::avx512, kernel_level::avx2,
                                    kernel_level::plain};
struct kernel_forms {
  explicit kernel_forms(kernel_level widest) { paint::blit::limit_kernels(widest); }
  ~kernel_forms() { paint::blit::limit_kernels(kernel_level::avx512_vbmi); }
};
std::string level_name(kernel_level level) {
  return level == kernel_level::avx512_vbmi ? " widest"
         : level == kernel_level::avx512    ? " AVX-512"
         : level == kernel_level::avx2      ? " AVX2"
                                            : " narrow";
}

TEST(view_blits, TintedAndSupersampledGiveTheEarlierBytes) {
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() % 1000001) / 1e6; };
  g_selection_tint_red = 230, g_selection_tint_green = 40, g_selection_tint_blue = 90;
  struct zoom {
    double angle, step;
  };
  for (int trial = 0; trial < 240; ++trial) {
    // A picture of pw x ph at the source's factor, its source and the finer images.
    const uint32_t factor = 1u << (next() % 4);
    const int sw = 3 + static_cast<int>(next() % 40), sh = 3 + static_cast<int>(next() % 30);
    const int pw = sw * static_cast<int>(factor), ph = sh * static_cast<int>(factor);
    auto noise = [&](int, int) { return bgr{int(next() & 255), int(next() & 255), int(next() & 255)}; };
    auto source = framed(sw, sh, noise);
    auto finer2 = framed(2 * sw, 2 * sh, noise);
    auto finer4 = framed(4 * sw, 4 * sh, noise);
    auto finer8 = framed(8 * sw, 8 * sh, noise);
    // The mask over the picture with a margin: blocks unselected, fully selected and random.
    const int margin = 1 + static_cast<int>(next() % 3);
    auto* bits = new c_bitmap<unsigned char>(pw + 2 * margin, ph + 2 * margin);
    c_bitmap_shift<unsigned char> mask{bits, margin, margin, pw, ph, true};
    for (int y = 0; y < static_cast<int>(bits->height); ++y)
      for (int x = 0; x < static_cast<int>(bits->width); ++x) {
        const int kind = static_cast<int>(((x / 5) * 7 + (y / 4) * 3 + trial) % 4);
        bits->data[static_cast<size_t>(y) * bits->width + x] =
            static_cast<unsigned char>(kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 1 : next() & 255);
      }
    // Now and then one value over the whole mask, or over all of it but one place.
    if (trial % 5 < 2) {
      const size_t size = static_cast<size_t>(bits->width) * bits->height;
      const unsigned char even = trial % 10 < 5 ? static_cast<unsigned char>(next() & 255) : 255;
      std::memset(bits->data, even, size);
      if (trial % 5 == 1) bits->data[next() % size] = static_cast<unsigned char>(even ^ (1 + next() % 255));
    }
    uint32_t weights[256];
    build_weight_table(uniform(0.1, 4), weights);
    // Now and then a table with weights past 255, which the vector forms of the tint leave alone.
    const bool heavy = trial % 8 == 7;
    if (heavy)
      for (int i = 0; i < 256; i += 1 + static_cast<int>(next() % 5)) weights[i] += 256 + static_cast<uint32_t>(next() % 300);
    // Exact zooms unrotated, quarter turns, and random ones.
    const zoom zooms[] = {{0, 1}, {0, 0.5}, {0, 2}, {pi / 2, 1}, {pi, 0.25}, {pi / 6, 0.5}};
    const zoom z = trial % 3 == 0 ? zooms[next() % 6] : zoom{uniform(-pi, pi), uniform(0.05, 3)};
    const double x = uniform(-8, sw + 4), y = uniform(-8, sh + 4);
    // A rectangle partly off the target now and then.
    const int tw = 1 + static_cast<int>(next() % 80), th = 1 + static_cast<int>(next() % 60);
    const int sx = static_cast<int>(next() % 30) - 10, sy = static_cast<int>(next() % 30) - 10;
    const int w = 1 + static_cast<int>(next() % 90), h = 1 + static_cast<int>(next() % 70);
    const unsigned char hm = next() % 4 == 0, vm = next() % 4 == 0;
    const std::string where = "trial " + std::to_string(trial);

    // Bilinear with the tint, in the widest form and in the narrower ones.
    for (kernel_level level : every_level) {
      const kernel_forms forms(level);
      const std::string form = level_name(level);
      auto a = target(tw, th), b = target(tw, th);
      paint::blt_dib_aa(a.get(), source.get(), &mask, z.angle, z.step, weights, x, y, sx, sy, w, h, hm, vm, factor, 1);
      paint::blt_dib_aa(b.get(), source.get(), nullptr, z.angle, z.step, weights, x, y, sx, sy, w, h, hm, vm, factor,
                        0);
      earlier::tint_bilinear_blit(*b, *source, &mask, z.angle, z.step, weights, x, y, sx, sy, w, h, hm, vm, factor);
      for (int r = 0; r < th; ++r)
        ASSERT_EQ(blue_row(*a, r), blue_row(*b, r)) << where << form << " bilinear tint, row " << r;
      ASSERT_EQ(std::memcmp(a->bits, b->bits, static_cast<size_t>(a->stride) * th), 0) << where << form
                                                                                         << " bilinear tint";
    }
    if (heavy) continue;  // the pixel mixes' vector forms take weights up to 255

    // Supersampled, with and without the tint: 2 x 2 from the source itself and from twice its size,
    // 4 x 4, and 8 x 8 (4 x 4 when tinted).
    struct form {
      c_dib24* finer;
      int n, shift, g, which;
    };
    for (unsigned char tint : {0, 1}) {
      const form forms[] = {{source.get(), 2, 2, 1, 2},
                            {finer2.get(), 2, 2, 2, 2},
                            {finer4.get(), 4, 4, 4, 4},
                            {finer8.get(), tint ? 4 : 8, tint ? 4 : 6, 8, 8}};
      for (const form& fm : forms) {
        auto q = target(tw, th);
        earlier::supersample_blit(*q, *fm.finer, &mask, z.angle, z.step, weights, x, y, sx, sy, w, h, hm, vm, factor,
                                  tint != 0, fm.n, fm.shift, fm.g);
        auto blit = fm.which == 2 ? paint::blt_dib_aa_2 : fm.which == 4 ? paint::blt_dib_aa_4 : paint::blt_dib_aa_8;
        for (kernel_level level : every_level) {
          const kernel_forms chosen(level);
          auto p = target(tw, th);
          blit(p.get(), source.get(), &mask, z.angle, z.step, weights, x, y, sx, sy, w, h, hm, vm, factor, tint,
               fm.finer);
          ASSERT_EQ(std::memcmp(p->bits, q->bits, static_cast<size_t>(p->stride) * th), 0)
              << where << " supersampled " << fm.n << " from g " << fm.g << " tint " << int(tint)
              << level_name(level);
        }
      }
    }
  }
}

// A mask of one value but for one place, for every place in turn: the blit must notice the odd
// value wherever a sample reads it, at the edges of what the samples read too.
TEST(view_blits, OneOddMaskValueIsSeenWhereverItLies) {
  uint64_t seed = 0x243F6A8885A308D3ull;
  auto next = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  g_selection_tint_red = 10, g_selection_tint_green = 200, g_selection_tint_blue = 250;
  uint32_t weights[256];
  build_weight_table(0.7, weights);
  struct view {
    uint32_t factor;
    double angle, step, x, y;
  };
  // Views whose samples stay inside the source, and one whose samples reach past it.
  const view views[] = {{1, 0.4, 0.35, 1.2, 1.1}, {2, -0.3, 0.4, 1.5, 1.0}, {2, pi / 2, 0.3, 2.5, 1.5},
                        {1, 0.2, 0.7, -1.5, -0.5}};
  for (const view& vw : views) {
    const int sw = 6, sh = 5, pw = sw * static_cast<int>(vw.factor), ph = sh * static_cast<int>(vw.factor);
    auto source = framed(sw, sh, [&](int, int) { return bgr{int(next() & 255), int(next() & 255), int(next() & 255)}; });
    auto* bits = new c_bitmap<unsigned char>(pw + 2, ph + 2);
    c_bitmap_shift<unsigned char> mask{bits, 1, 1, pw, ph, true};
    const size_t size = static_cast<size_t>(bits->width) * bits->height;
    for (size_t odd = 0; odd < size; ++odd) {
      std::memset(bits->data, 255, size);
      bits->data[odd] = 40;
      for (kernel_level level : every_level) {
        const kernel_forms forms(level);
        auto a = target(10, 8), b = target(10, 8);
        paint::blt_dib_aa(a.get(), source.get(), &mask, vw.angle, vw.step, weights, vw.x, vw.y, 0, 0, 10, 8, 0, 0,
                          vw.factor, 1);
        paint::blt_dib_aa(b.get(), source.get(), nullptr, vw.angle, vw.step, weights, vw.x, vw.y, 0, 0, 10, 8, 0, 0,
                          vw.factor, 0);
        earlier::tint_bilinear_blit(*b, *source, &mask, vw.angle, vw.step, weights, vw.x, vw.y, 0, 0, 10, 8, 0, 0,
                                    vw.factor);
        ASSERT_EQ(std::memcmp(a->bits, b->bits, static_cast<size_t>(a->stride) * 8), 0)
            << "factor " << vw.factor << " odd place " << odd << level_name(level);
      }
    }
  }
}
