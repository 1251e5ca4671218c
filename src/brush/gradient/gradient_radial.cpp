// The radial gradient fill: each row outwards from the centre's column, in chunks of columns with
// vector lanes where the blend kernel level allows (gradient.cpp tells how rows are chunked).

#include "brush/gradient/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/gradient/gradient_rows.h"

namespace paint {

namespace {

// A column clamped to lo .. hi from a position that may be far off, infinite or not a number.
int column_near(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (!(v <= hi)) return hi;
  return static_cast<int>(std::floor(v));
}

// A radial gradient's colours for the columns of one row: the distance of each from the centre,
// and from it the colour and coverage, by the plain statements (shade) or four or eight columns at
// a time with the same double operations in the same order (no fused multiply-add), so the words
// are the same.
struct radial_row {
  double x0, dy, radius;
  gradient_color start, end;
  uint16_t* colours;
  uint16_t* coverage;

  double distance(int x) const { return std::sqrt((x - x0) * (x - x0) + dy * dy); }
  bool inside(int x) const { return distance(x) < radius; }

  void shade(int x, double f) const {
    const double g = 1 - f;
    uint16_t* c = colours + static_cast<size_t>(x) * BrushEngine::gradient_color_stride;
    c[3] = 0;
    c[0] = static_cast<uint16_t>(start.blue * g + end.blue * f);
    c[1] = static_cast<uint16_t>(start.green * g + end.green * f);
    c[2] = static_cast<uint16_t>(start.red * g + end.red * f);
    coverage[x] = static_cast<uint16_t>(start.alpha * g + end.alpha * f);
  }

  // Columns [a, b), every one inside the circle.
  void shade_range(int a, int b, int level) const {
    int x = a;
    if (level >= 3) x = run8(x, b);
    if (level >= 2) x = run(x, b, 4);
    for (; x < b; ++x) shade(x, distance(x) / radius);
  }

  // a x g + b x f, truncated.
  QV_AVX2 static __m128i mix(__m256d a, __m256d b, __m256d g, __m256d f) {
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(a, g), _mm256_mul_pd(b, f)));
  }

  // Works runs of four columns from x on while all four lie inside the circle: rightwards (step
  // 4, the run starting at x) or leftwards (step -4, the run ending at x). Returns the first
  // column not worked.
  QV_AVX2 int run(int x, int w, int step) const {
    const __m256d centre = _mm256_set1_pd(x0), dy2 = _mm256_set1_pd(dy * dy), r = _mm256_set1_pd(radius);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d sb = _mm256_set1_pd(start.blue), eb = _mm256_set1_pd(end.blue);
    const __m256d sg = _mm256_set1_pd(start.green), eg = _mm256_set1_pd(end.green);
    const __m256d sr = _mm256_set1_pd(start.red), er = _mm256_set1_pd(end.red);
    const __m256d sa = _mm256_set1_pd(start.alpha), ea = _mm256_set1_pd(end.alpha);
    for (;;) {
      const int first = step > 0 ? x : x - 3;
      if (first < 0 || first + 4 > w) return x;
      const __m256d xs = _mm256_set_pd(first + 3, first + 2, first + 1, first);
      const __m256d t = _mm256_sub_pd(xs, centre);
      const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(t, t), dy2));
      if (_mm256_movemask_pd(_mm256_cmp_pd(d, r, _CMP_LT_OQ)) != 15) return x;
      const __m256d f = _mm256_div_pd(d, r);
      const __m256d g = _mm256_sub_pd(one, f);
      const __m128i blue = mix(sb, eb, g, f), green = mix(sg, eg, g, f);
      const __m128i red = mix(sr, er, g, f), alpha = mix(sa, ea, g, f);
      // Each pixel's words blue, green, red, 0: two 32-bit words, blue | green << 16 and red.
      const __m128i bg = _mm_or_si128(blue, _mm_slli_epi32(green, 16));
      auto* out = reinterpret_cast<__m128i*>(colours + static_cast<size_t>(first) * BrushEngine::gradient_color_stride);
      _mm_storeu_si128(out, _mm_unpacklo_epi32(bg, red));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(bg, red));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(coverage + first), _mm_packus_epi32(alpha, alpha));
      x += step;
    }
  }

  QV_AVX512VL static __m256i mix8(__m512d a, __m512d b, __m512d g, __m512d f) {
    return _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(a, g), _mm512_mul_pd(b, f)));
  }

  // Columns x .. in runs of eight while eight remain before b, all inside the circle; returns the
  // first column not worked.
  QV_AVX512VL int run8(int x, int b) const {
    if (x + 8 > b) return x;
    const __m512d centre = _mm512_set1_pd(x0), dy2 = _mm512_set1_pd(dy * dy), r = _mm512_set1_pd(radius);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d sb = _mm512_set1_pd(start.blue), eb = _mm512_set1_pd(end.blue);
    const __m512d sg = _mm512_set1_pd(start.green), eg = _mm512_set1_pd(end.green);
    const __m512d sr = _mm512_set1_pd(start.red), er = _mm512_set1_pd(end.red);
    const __m512d sa = _mm512_set1_pd(start.alpha), ea = _mm512_set1_pd(end.alpha);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Pixel k: its blue | green << 16 word pair, then its red (and 0).
    const __m512i pixels = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    for (; x + 8 <= b; x += 8) {
      const __m512d xs = _mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(x), lane));
      const __m512d t = _mm512_sub_pd(xs, centre);
      const __m512d d = _mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(t, t), dy2));
      const __m512d f = _mm512_div_pd(d, r);
      const __m512d g = _mm512_sub_pd(one, f);
      const __m256i blue = mix8(sb, eb, g, f), green = mix8(sg, eg, g, f);
      const __m256i red = mix8(sr, er, g, f), alpha = mix8(sa, ea, g, f);
      const __m256i bg = _mm256_or_si256(blue, _mm256_slli_epi32(green, 16));
      _mm512_storeu_si512(colours + static_cast<size_t>(x) * BrushEngine::gradient_color_stride,
                          _mm512_permutex2var_epi32(_mm512_castsi256_si512(bg), pixels, _mm512_castsi256_si512(red)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coverage + x), _mm256_cvtepi32_epi16(alpha));
    }
    return x;
  }
};

}  // namespace

void BrushEngine::RadialGradient(double x0, double y0, double x1, double y1) {
  Pic* pic = gradient_picture(pic_, x0, y0, x1, y1);
  if (!pic) return;
  const int w = pic->width, h = pic->height;
  gradient_color start, end;
  gradient_ends(start, end);
  const span_kernel kernel = gradient_kernel();
  const double radius = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
  if (!(radius > 0)) return;
  const double reach_top = std::floor(y0 - radius), reach_bottom = std::ceil(y0 + radius);
  int top = 0, bottom = h;
  if (end.alpha == 0) {
    // A fading gradient leaves the rows the circle does not reach alone.
    top = static_cast<int>(std::clamp(reach_top, 0.0, static_cast<double>(h)));
    bottom = std::max(top, static_cast<int>(std::clamp(reach_bottom, 0.0, static_cast<double>(h))));
  }
  const int level = lane_level();
  gradient_rows rows(*this, w);
  // A row's coverage as made, for the columns and the row that mirror it (taken before any tile is
  // touched).
  std::unique_ptr<uint16_t[]> kept(new uint16_t[static_cast<size_t>(w)]);
  pic->PrepareRect(0, top, w, bottom - top);
  const be_bitmap& buffer = *pic->work->buffer;

  const double cx = std::clamp(std::trunc(x0), -1.0, static_cast<double>(w));
  const int xr = static_cast<int>(std::clamp(cx, 0.0, static_cast<double>(w)));
  const int xl = static_cast<int>(std::clamp(cx, 0.0, static_cast<double>(w - 1)));
  uint16_t* colours = gradient_colors.get();
  uint16_t* coverage = gradient_coverage.get();
  auto in_circle_rows = [&](int64_t i) { return !(i < reach_top || i > reach_bottom); };

  if (!level) {
    for (int i = top; i < bottom; ++i) {
      if (!in_circle_rows(i)) {
        if (end.alpha == 0) continue;
        GradientRowFill(0, w, end);
        CombineGradientRow(i, 0, w, kernel);
        continue;
      }
      // Outwards from the centre's column to the right, then to the left; past the circle every
      // column is the end colour.
      const radial_row row{x0, i - y0, radius, start, end, colours, coverage};
      int x = xr;
      for (; x < w; ++x) {
        const double d = std::sqrt((x - x0) * (x - x0) + row.dy * row.dy);
        if (!(d < radius)) break;
        row.shade(x, d / radius);
      }
      GradientRowFill(x, w, end);
      for (x = xl; x >= 0; --x) {
        const double d = std::sqrt((x - x0) * (x - x0) + row.dy * row.dy);
        if (!(d < radius)) break;
        row.shade(x, d / radius);
      }
      GradientRowFill(0, x + 1, end);
      CombineGradientRow(i, 0, w, kernel);
    }
    return;
  }

  // The columns a row's scans shade are one run, [lo, hi): rightwards from xr the offsets from the
  // centre grow from xr + 1 on (xr itself may lie left of a centre between pixels), leftwards from
  // xl they grow throughout, and a distance grows with its offset, rounded or not. So each end is
  // found from its estimate by a few distances, each the very one the scan would compute.
  //
  // A centre on a whole or half pixel makes each row and each column pair mirror images: the
  // offsets x - x0 and (2 x0 - x) - x0 are exact negatives, so their squares, distances and colours
  // are the same bits. Such a pair is worked once, and the row buffers of a row serve its mirror
  // row too (the selection scales the coverage in place, so it is put back in between).
  auto half_step = [](double v) { return std::fabs(v) < 1e12 && 2 * v == std::floor(2 * v); };
  const bool mirror_x = half_step(x0), mirror_y = half_step(y0);
  const int64_t twice_x0 = mirror_x ? static_cast<int64_t>(2 * x0) : 0;
  const int64_t twice_y0 = mirror_y ? static_cast<int64_t>(2 * y0) : 0;
  // The row below the centre that mirrors row i, or -1.
  auto mirror_row = [&](int i) -> int64_t {
    if (!mirror_y || !in_circle_rows(i)) return -1;
    const int64_t m = twice_y0 - i;
    return m >= top && m < bottom && in_circle_rows(m) ? m : -1;
  };
  for (int i = top; i < bottom; ++i) {
    if (!in_circle_rows(i)) {
      if (end.alpha != 0) chunked_row(*this, buffer, i, i + 1, w, xr, kernel, [&](int from, int to) { GradientRowFill(from, to, end); });
      continue;
    }
    const int64_t below = mirror_row(i);
    if (below >= 0 && below < i) continue;  // painted with the row it mirrors
    const radial_row row{x0, i - y0, radius, start, end, colours, coverage};
    const double half_chord = std::sqrt(std::max(0.0, radius * radius - row.dy * row.dy));
    int hi = w;
    if (xr < w) {
      if (!row.inside(xr)) {
        hi = xr;
      } else {
        hi = column_near(x0 + half_chord, xr + 1, w);
        while (hi > xr + 1 && !row.inside(hi - 1)) --hi;
        while (hi < w && row.inside(hi)) ++hi;
      }
    }
    int lo = xl + 1;
    if (row.inside(xl)) {
      lo = column_near(x0 - half_chord, 0, xl);
      while (lo > 0 && row.inside(lo - 1)) --lo;
      while (lo < xl && !row.inside(lo)) ++lo;
    }
    // The columns from xr up to done_right have their colours in this row's buffers.
    int done_right = xr;
    chunked_row(*this, buffer, i, below > i ? static_cast<int>(below) : i + 1, w, xr, kernel, [&](int from, int to) {
      GradientRowFill(from, std::min(to, lo), end);
      GradientRowFill(std::max(from, hi), to, end);
      int a = std::max({from, lo, xr}), b = std::min(to, hi);
      if (a < b) {
        row.shade_range(a, b, level);
        done_right = std::max(done_right, b);
      }
      a = std::max(from, lo);
      b = std::min({to, hi, xr});
      if (a < b) {
        if (mirror_x) {
          // Columns whose mirror twice_x0 - x lies in [xr, done_right) take its entries: its
          // coverage as made, from the kept row once its chunk is blended (the selection scales
          // it in place).
          const int c0 = static_cast<int>(std::clamp<int64_t>(twice_x0 - done_right + 1, a, b));
          const int c1 = static_cast<int>(std::clamp<int64_t>(twice_x0 - xr + 1, c0, b));
          row.shade_range(a, c0, level);
          for (int x = c0; x < c1; ++x) {
            const int64_t m = twice_x0 - x;
            std::memcpy(colours + static_cast<size_t>(x) * gradient_color_stride,
                        colours + static_cast<size_t>(m) * gradient_color_stride, gradient_color_stride * sizeof(uint16_t));
            coverage[x] = m < to ? coverage[m] : kept[static_cast<size_t>(m)];
          }
          row.shade_range(c1, b, level);
        } else {
          row.shade_range(a, b, level);
        }
      }
      if (mirror_x || below > i)
        std::memcpy(kept.get() + from, coverage + from, static_cast<size_t>(to - from) * sizeof(uint16_t));
    });
    if (below > i)
      chunked_row(*this, buffer, static_cast<int>(below), i + 1, w, xr, kernel, [&](int from, int to) {
        std::memcpy(coverage + from, kept.get() + from, static_cast<size_t>(to - from) * sizeof(uint16_t));
      });
  }
}

}  // namespace paint
