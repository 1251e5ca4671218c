// The view blits in their vector forms: the vector bilinear against the plain one, the windowed
// supersamples against the plain mix, and the tinted and supersampled blits against the earlier
// per-pixel forms kept below, on random input at every kernel level.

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
using namespace blittest;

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
