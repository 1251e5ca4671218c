// The linear gradient fill.
//
// Linear gradients run in 8.8 fixed point: where a row's band starts (xs) and ends (xe), truncated
// to columns, give a step of ((end - start) x 256) / (xe - xs) per channel, and each column of the
// band is one step on from the one before. Band ends come in as doubles that may lie far outside
// the picture (a nearly vertical drag puts them millions of pixels away), so everything runs in 64
// bits from the true ends, only the columns inside the picture are visited, and the value where
// the picture cuts into a band is its count of truncated steps, multiplied out rather than walked.
// A band of zero width is a hard edge: the start colour before it, the end colour from it on.

#include "brush/gradient/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/gradient/gradient_rows.h"

namespace paint {

namespace {

// Band ends within this many pixels of the origin are whole numbers in 64 bits with room for
// their difference; a band reaching farther is wider than any 8.8 step can cross.
constexpr double position_limit = 2305843009213693952.0;  // 2^61

// Puts one pixel's colour into the colour row (blue, green, red, 0) and its alpha into coverage.
inline void put_gradient_color(uint16_t* colours, uint16_t* coverage, int x, gradient_color c) {
  uint16_t* out = colours + static_cast<size_t>(x) * BrushEngine::gradient_color_stride;
  out[0] = c.blue;
  out[1] = c.green;
  out[2] = c.red;
  out[3] = 0;
  coverage[x] = c.alpha;
}

bool near_origin(double v) { return std::fabs(v) <= position_limit; }

// A band wider than this has no step of a whole 8.8 unit even from black to white
// (65280 x 256 < 2^24): stepped, it would show its start colour throughout. Only a nearly
// vertical or horizontal drag makes one; it takes the projected colour instead.
constexpr double widest_stepped_band = 16777216.0;  // 2^24

// Both ends near the origin and close enough together to be stepped.
bool steppable(double a, double b) {
  return near_origin(a) && near_origin(b) && std::fabs(std::trunc(b) - std::trunc(a)) <= widest_stepped_band;
}

// A position that is near_origin, truncated.
int64_t position(double v) { return static_cast<int64_t>(v); }

// The four channels in 8.8 fixed point: blue, green, red, alpha.
struct fixed4 {
  int64_t v[4];
};

fixed4 fixed_of(const gradient_color& c) {
  return {{int64_t{c.blue} * 256, int64_t{c.green} * 256, int64_t{c.red} * 256, int64_t{c.alpha} * 256}};
}

gradient_color color_of(const fixed4& f) {
  auto word = [](int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v / 256, 0, 65535)); };
  gradient_color c;
  c.blue = word(f.v[0]);
  c.green = word(f.v[1]);
  c.red = word(f.v[2]);
  c.alpha = word(f.v[3]);
  return c;
}

// The run from s (at position 0) to e (at position d > 0): the per-position step of each channel
// (truncated) and the value at position 0 <= k <= d, k of those steps on, taken in one
// multiplication rather than k additions.
struct fixed_run {
  fixed_run() = default;
  fixed_run(const gradient_color& s, const gradient_color& e, int64_t d) : start(fixed_of(s)) {
    const fixed4 end = fixed_of(e);
    for (int i = 0; i < 4; ++i) step[i] = (end.v[i] - start.v[i]) / d;
  }
  fixed4 at(int64_t k) const {
    fixed4 f;
    for (int i = 0; i < 4; ++i) f.v[i] = start.v[i] + static_cast<int64_t>(static_cast<__int128>(step[i]) * k);
    return f;
  }
  void advance(fixed4& f) const {
    for (int i = 0; i < 4; ++i) f.v[i] += step[i];
  }
  fixed4 start{};
  int64_t step[4]{};
};

// The colour a fraction t of the way from s to e (t clamped to 0..1), in 8.8 fixed point.
gradient_color color_at(const gradient_color& s, const gradient_color& e, long double t) {
  if (!(t > 0)) return s;
  if (t >= 1) return e;
  const fixed4 a = fixed_of(s), b = fixed_of(e);
  fixed4 f;
  for (int i = 0; i < 4; ++i) f.v[i] = a.v[i] + static_cast<int64_t>((b.v[i] - a.v[i]) * t);
  return color_of(f);
}

// Four columns of a linear band at a time: the 8.8 values of columns x .. x + 3 (each one step on
// from the one before, so value + k x step), their words clamped as color_of clamps them. 64-bit
// lanes, as the plain statements' values are.
struct lerp_lanes {
  // Each lane's value / 256 within 0 .. 65535; a negative value (whose quotient is 0 or below)
  // gives 0.
  QV_AVX2 static __m256i words(__m256i v) {
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), v);
    const __m256i q = _mm256_srli_epi64(_mm256_andnot_si256(negative, v), 8);
    const __m256i top = _mm256_set1_epi64x(65535);
    return _mm256_blendv_epi8(q, top, _mm256_cmpgt_epi64(q, top));
  }

  // Writes columns x .. while four remain before last; value ends as the value at the column
  // returned.
  QV_AVX2 static int run(fixed4& value, const int64_t* step, uint16_t* colours, uint16_t* coverage, int x, int last) {
    if (x + 4 > last) return x;
    __m256i v[4], ahead[4];
    for (int c = 0; c < 4; ++c) {
      v[c] = _mm256_set_epi64x(value.v[c] + 3 * step[c], value.v[c] + 2 * step[c], value.v[c] + step[c], value.v[c]);
      ahead[c] = _mm256_set1_epi64x(4 * step[c]);
    }
    // The low 16 bits of each 64-bit lane, four to a 64-bit word.
    const __m256i low_words = _mm256_setr_epi8(0, 1, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               0, 1, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (; x + 4 <= last; x += 4) {
      const __m256i blue = words(v[0]), green = words(v[1]), red = words(v[2]), alpha = words(v[3]);
      const __m256i pixel = _mm256_or_si256(_mm256_or_si256(blue, _mm256_slli_epi64(green, 16)), _mm256_slli_epi64(red, 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours + static_cast<size_t>(x) * BrushEngine::gradient_color_stride), pixel);
      const __m256i packed = _mm256_shuffle_epi8(alpha, low_words);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(coverage + x),
                       _mm_unpacklo_epi32(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
      for (int c = 0; c < 4; ++c) v[c] = _mm256_add_epi64(v[c], ahead[c]);
    }
    for (int c = 0; c < 4; ++c) value.v[c] = _mm256_extract_epi64(v[c], 0);
    return x;
  }
};

// Sixteen columns of a linear band at a time in 32-bit lanes. Inside a band every value lies
// between its two ends' (each step is the truncated share of their difference, taken at most d
// times), so within 0 .. 65280 x 256: the lanes hold them exactly, their words are value >> 8 and
// color_of's clamp never bites.
struct lerp_lanes16 {
  // Writes columns x .. while sixteen remain before last, value being the value at x and step
  // each channel's step; returns the first column not written.
  QV_AVX512VL static int run(const fixed4& value, const int64_t* step, uint16_t* colours, uint16_t* coverage, int x,
                             int last) {
    if (x + 16 > last) return x;
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i v[4], ahead[4];
    for (int c = 0; c < 4; ++c) {
      const __m512i s = _mm512_set1_epi32(static_cast<int32_t>(step[c]));
      v[c] = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(value.v[c])), _mm512_mullo_epi32(lane, s));
      ahead[c] = _mm512_slli_epi32(s, 4);
    }
    // Pixel k of a register's eight: its blue | green << 16 word pair, then its red (and 0).
    const __m512i low_pixels = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i high_pixels = _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    for (; x + 16 <= last; x += 16) {
      const __m512i blue = _mm512_srli_epi32(v[0], 8), green = _mm512_srli_epi32(v[1], 8);
      const __m512i red = _mm512_srli_epi32(v[2], 8), alpha = _mm512_srli_epi32(v[3], 8);
      const __m512i bg = _mm512_or_si512(blue, _mm512_slli_epi32(green, 16));
      auto* out = colours + static_cast<size_t>(x) * BrushEngine::gradient_color_stride;
      _mm512_storeu_si512(out, _mm512_permutex2var_epi32(bg, low_pixels, red));
      _mm512_storeu_si512(out + 32, _mm512_permutex2var_epi32(bg, high_pixels, red));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(coverage + x), _mm512_cvtepi32_epi16(alpha));
      for (int c = 0; c < 4; ++c) v[c] = _mm512_add_epi32(v[c], ahead[c]);
    }
    return x;
  }
};

// One row of a linear gradient as GradientRowLerp fills it (xs, xe, colours and width as it takes
// them), for any range of its columns: one colour, a hard edge, or a band from column first to
// last (clipped to the picture) with the colour before it that the band has at first and the end
// colour after it.
struct linear_row {
  enum class shape { flat, edge, band };
  linear_row(int64_t xs, const gradient_color& start, int64_t xe, const gradient_color& end, int w) {
    const gradient_color* cs = &start;
    const gradient_color* ce = &end;
    if (xe < xs) {
      std::swap(xs, xe);
      std::swap(cs, ce);
    }
    before = *cs;
    if (xs >= w) return;
    if (xe <= 0) {
      before = *ce;
      return;
    }
    after = *ce;
    if (xs == xe) {
      kind = shape::edge;
      first = static_cast<int>(xs);
      return;
    }
    kind = shape::band;
    origin = xs;
    run = fixed_run(*cs, *ce, xe - xs);
    first = static_cast<int>(std::max<int64_t>(0, xs));
    last = static_cast<int>(std::min<int64_t>(w, xe));
    before = color_of(run.at(first - xs));
  }

  // The columns [from, to) of the engine's row buffers.
  void fill(BrushEngine& e, int from, int to, int level) const {
    if (kind == shape::flat) {
      e.GradientRowFill(from, to, before);
      return;
    }
    e.GradientRowFill(from, std::min(to, first), before);
    if (kind == shape::band) {
      const int b = std::min(to, last);
      int x = std::max(from, first);
      if (x < b) {
        uint16_t* colours = e.gradient_colors.get();
        uint16_t* coverage = e.gradient_coverage.get();
        fixed4 value = run.at(x - origin);
        if (level >= 3) {
          x = lerp_lanes16::run(value, run.step, colours, coverage, x, b);
          value = run.at(x - origin);
        }
        if (level >= 2) x = lerp_lanes::run(value, run.step, colours, coverage, x, b);
        for (; x < b; ++x) {
          put_gradient_color(colours, coverage, x, color_of(value));
          run.advance(value);
        }
      }
    }
    e.GradientRowFill(std::max(from, kind == shape::band ? last : first), to, after);
  }

  shape kind = shape::flat;
  gradient_color before, after;
  int first = 0, last = 0;  // edge: first is the edge's column
  int64_t origin = 0;       // band: xs
  fixed_run run;
};

}  // namespace

void BrushEngine::GradientRowLerp(int64_t xs, const gradient_color& start, int64_t xe,
                                  const gradient_color& end) {
  if (!gradient_colors || !gradient_coverage) return;
  const int w = gradient_width();
  if (const int level = lane_level()) {
    linear_row(xs, start, xe, end, w).fill(*this, 0, w, level);
    return;
  }
  const gradient_color* cs = &start;
  const gradient_color* ce = &end;
  if (xe < xs) {
    std::swap(xs, xe);
    std::swap(cs, ce);
  }
  if (xs >= w) {
    GradientRowFill(0, w, *cs);
    return;
  }
  if (xe <= 0) {
    GradientRowFill(0, w, *ce);
    return;
  }
  if (xs == xe) {
    GradientRowFill(0, static_cast<int>(xs), *cs);
    GradientRowFill(static_cast<int>(xs), w, *ce);
    return;
  }
  const fixed_run run(*cs, *ce, xe - xs);
  const int first = static_cast<int>(std::max<int64_t>(0, xs));
  const int last = static_cast<int>(std::min<int64_t>(w, xe));
  fixed4 value = run.at(first - xs);
  GradientRowFill(0, first, color_of(value));
  uint16_t* colours = gradient_colors.get();
  uint16_t* coverage = gradient_coverage.get();
  for (int x = first; x < last; ++x) {
    put_gradient_color(colours, coverage, x, color_of(value));
    run.advance(value);
  }
  // Past the band the end colour itself: the truncated steps fall short of it (white would end
  // at 65279, a level below white).
  GradientRowFill(last, w, *ce);
}

void BrushEngine::LinearGradient(double x0, double y0, double x1, double y1) {
  Pic* pic = gradient_picture(pic_, x0, y0, x1, y1);
  if (!pic) return;
  const int w = pic->width, h = pic->height;
  gradient_color start, end;
  gradient_ends(start, end);
  const span_kernel kernel = gradient_kernel();
  const int level = lane_level();
  gradient_rows rows(*this, w);
  // The coverage row a horizontal drag combines into every row, taken before any tile is touched.
  std::unique_ptr<uint16_t[]> kept(new uint16_t[static_cast<size_t>(w)]);
  pic->PrepareRect(0, 0, w, h);
  const be_bitmap& buffer = *pic->work->buffer;
  // Row r in chunks, each filled by fill (from, to), or whole with the plain statements.
  auto paint_row = [&](int r, auto&& fill) {
    if (level) {
      chunked_row(*this, buffer, r, r + 1, w, 0, kernel, fill);
    } else {
      fill(0, w);
      CombineGradientRow(r, 0, w, kernel);
    }
  };
  auto flat = [&](const gradient_color& c) { return [this, &c](int from, int to) { GradientRowFill(from, to, c); }; };

  // The slope of the drag; one too steep for a double is a vertical drag.
  const double m = x0 == x1 ? 0 : (y1 - y0) / (x1 - x0);
  if (x0 == x1 || !std::isfinite(m)) {
    if (!steppable(y0, y1)) {
      for (int r = 0; r < h; ++r) {
        const gradient_color c = color_at(start, end, (r - static_cast<long double>(y0)) / (y1 - static_cast<long double>(y0)));
        paint_row(r, flat(c));
      }
      return;
    }
    int64_t ys = position(y0), ye = position(y1);
    const gradient_color* cs = &start;
    const gradient_color* ce = &end;
    if (ys > ye) {
      std::swap(ys, ye);
      std::swap(cs, ce);
    }
    // Rows of the band take the value their step count from ys reaches; rows above the picture
    // count without being written.
    const fixed_run run(*cs, *ce, std::max<int64_t>(1, ye - ys));
    fixed4 value = run.at(std::max<int64_t>(0, -ys));
    for (int r = 0; r < h; ++r) {
      if (r < ys) {
        paint_row(r, flat(*cs));
      } else if (r >= ye) {
        paint_row(r, flat(*ce));
      } else {
        const gradient_color c = color_of(value);
        paint_row(r, flat(c));
        run.advance(value);
      }
    }
    return;
  }
  if (y0 == y1 || m == 0) {
    // Every row is the same run; the selection only scales what is combined.
    if (steppable(x0, x1))
      GradientRowLerp(position(x0), start, position(x1), end);
    else
      GradientRowFill(0, w, color_at(start, end, -static_cast<long double>(x0) / (x1 - static_cast<long double>(x0))));
    std::memcpy(kept.get(), gradient_coverage.get(), static_cast<size_t>(w) * sizeof(uint16_t));
    for (int r = 0; r < h; ++r)
      paint_row(r, [&](int from, int to) {
        std::memcpy(gradient_coverage.get() + from, kept.get() + from, static_cast<size_t>(to - from) * sizeof(uint16_t));
      });
    return;
  }
  const long double dx = static_cast<long double>(x1) - x0, dy = static_cast<long double>(y1) - y0;
  for (int r = 0; r < h; ++r) {
    // Where the perpendiculars through the two ends cross row r.
    const double xs = x0 - (r - y0) * m;
    const double xe = x1 - (r - y1) * m;
    if (steppable(xs, xe)) {
      if (level) {
        const linear_row row(position(xs), start, position(xe), end, w);
        paint_row(r, [&](int from, int to) { row.fill(*this, from, to, level); });
      } else {
        paint_row(r, [&](int, int) { GradientRowLerp(position(xs), start, position(xe), end); });
      }
    } else {
      // A band this wide changes by less than a colour level across any picture: the row takes
      // the colour of its first column, projected onto the drag.
      const gradient_color c = color_at(start, end, (-x0 * dx + (r - y0) * dy) / (dx * dx + dy * dy));
      paint_row(r, flat(c));
    }
  }
}

}  // namespace paint
