// Linear and radial gradient fills. Each picture row is built in the engine's two row buffers (a
// colour and a coverage per column) and combined into the work surface with the gradient kernel.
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

#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "document/compose/blend_simd.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "foundation/config_globals.h"

namespace paint {

namespace {

constexpr int kernel_multiply_setting = 2;
constexpr int kernel_screen_setting = 3;
constexpr int fade_out_setting = 2;
// Band ends within this many pixels of the origin are whole numbers in 64 bits with room for
// their difference; a band reaching farther is wider than any 8.8 step can cross.
constexpr double position_limit = 2305843009213693952.0;  // 2^61

uint16_t word_of(uint32_t rgb, int shift) { return static_cast<uint16_t>(((rgb >> shift) & 255) * 256); }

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
  fixed4 start;
  int64_t step[4];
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

}  // namespace

bool g_gradient_vector = true;

span_kernel gradient_kernel() {
  if (g_setting_10704 == kernel_multiply_setting) return kernel_multiply;
  if (g_setting_10704 == kernel_screen_setting) return kernel_screen;
  return kernel_normal;
}

void gradient_ends(gradient_color& start, gradient_color& end) {
  i_paint_colors* cm = BrushEngine::colors();
  const uint32_t drawing = cm->drawing_color(), background = cm->background_color();
  const uint16_t alpha = static_cast<uint16_t>(std::clamp(g_gradation_opacity, 0, 256) * 255);
  start = {word_of(drawing, 0), word_of(drawing, 8), word_of(drawing, 16), alpha};
  end = {word_of(background, 0), word_of(background, 8), word_of(background, 16), alpha};
  if (g_setting_10703 == fade_out_setting) {
    end = start;
    end.alpha = 0;
  }
}

int BrushEngine::gradient_width() const { return pic_ ? pic_->width : 0; }

void BrushEngine::GradientRowFill(int from, int to, const gradient_color& color) {
  if (!gradient_colors || !gradient_coverage) return;
  from = std::max(0, from);
  to = std::min(to, gradient_width());
  if (from >= to) return;
  // Each entry's four words (blue, green, red, 0) as one 64-bit pattern.
  const uint16_t words[gradient_color_stride] = {color.blue, color.green, color.red, 0};
  uint64_t pattern;
  std::memcpy(&pattern, words, sizeof pattern);
  uint16_t* c = gradient_colors.get() + static_cast<size_t>(from) * gradient_color_stride;
  for (int x = from; x < to; ++x, c += gradient_color_stride) std::memcpy(c, &pattern, sizeof pattern);
  std::fill(gradient_coverage.get() + from, gradient_coverage.get() + to, color.alpha);
}

void BrushEngine::GradientRowLerp(int64_t xs, const gradient_color& start, int64_t xe,
                                  const gradient_color& end) {
  if (!gradient_colors || !gradient_coverage) return;
  const int w = gradient_width();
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
  int x = first;
  if (g_gradient_vector && g_blend_kernel_level >= 2) x = lerp_lanes::run(value, run.step, colours, coverage, x, last);
  for (; x < last; ++x) {
    const gradient_color c = color_of(value);
    uint16_t* out = colours + static_cast<size_t>(x) * gradient_color_stride;
    out[0] = c.blue;
    out[1] = c.green;
    out[2] = c.red;
    out[3] = 0;
    coverage[x] = c.alpha;
    run.advance(value);
  }
  GradientRowFill(last, w, color_of(value));
}

void BrushEngine::CombineGradientRow(int y, int from, int to, span_kernel kernel) {
  Pic* pic = pic_;
  if (!pic || !pic->work || !pic->work->buffer || !kernel || !gradient_colors || !gradient_coverage) return;
  c_paper& paper = *pic->work;
  from = std::max(0, from);
  to = std::min(to, pic->width);
  if (y < 0 || y >= pic->height || from >= to) return;
  uint16_t* coverage = gradient_coverage.get();
  unsigned char* sel = paper.selection ? paper.selection->row(y) : nullptr;
  if (pic->has_selection && sel)
    for (int x = from; x < to; ++x)
      coverage[x] = static_cast<uint16_t>((uint32_t{coverage[x]} * sel[x]) >> 8);
  c_span span;
  InitSpan(span, colors()->drawing_color());
  span.source = gradient_colors.get() + static_cast<size_t>(from) * gradient_color_stride;
  span.source_stride = gradient_color_stride;
  span.coverage = coverage + from;
  span.dest = paper.buffer->row(y) + from;
  span.mask = sel ? sel + from : nullptr;
  span.count = to - from;
  span.x = from;
  span.y = y;
  kernel(&span);
}

namespace {

// The picture a gradient between the two points paints; null without a work surface, or for
// equal or non-finite points.
Pic* gradient_picture(Pic* pic, double x0, double y0, double x1, double y1) {
  const bool finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  if (!pic || !pic->work || !pic->work->buffer || !finite || (x0 == x1 && y0 == y1)) return nullptr;
  return pic;
}

// The engine's row buffers for the length of one gradient.
struct gradient_rows {
  gradient_rows(BrushEngine& e, int width) : engine(e) {
    const size_t n = static_cast<size_t>(std::max(width, 1));
    engine.gradient_colors = std::make_unique<uint16_t[]>(n * BrushEngine::gradient_color_stride);
    engine.gradient_coverage = std::make_unique<uint16_t[]>(n);
  }
  ~gradient_rows() {
    engine.gradient_colors.reset();
    engine.gradient_coverage.reset();
  }
  gradient_rows(const gradient_rows&) = delete;
  gradient_rows& operator=(const gradient_rows&) = delete;
  BrushEngine& engine;
};

}  // namespace

void BrushEngine::LinearGradient(double x0, double y0, double x1, double y1) {
  Pic* pic = gradient_picture(pic_, x0, y0, x1, y1);
  if (!pic) return;
  const int w = pic->width, h = pic->height;
  gradient_color start, end;
  gradient_ends(start, end);
  const span_kernel kernel = gradient_kernel();
  gradient_rows rows(*this, w);
  pic->PrepareRect(0, 0, w, h);

  // The slope of the drag; one too steep for a double is a vertical drag.
  const double m = x0 == x1 ? 0 : (y1 - y0) / (x1 - x0);
  if (x0 == x1 || !std::isfinite(m)) {
    if (!steppable(y0, y1)) {
      for (int r = 0; r < h; ++r) {
        GradientRowFill(0, w, color_at(start, end, (r - static_cast<long double>(y0)) / (y1 - static_cast<long double>(y0))));
        CombineGradientRow(r, 0, w, kernel);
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
        GradientRowFill(0, w, *cs);
      } else if (r >= ye) {
        GradientRowFill(0, w, *ce);
      } else {
        GradientRowFill(0, w, color_of(value));
        run.advance(value);
      }
      CombineGradientRow(r, 0, w, kernel);
    }
    return;
  }
  if (y0 == y1 || m == 0) {
    // Every row is the same run; the selection only scales what is combined.
    if (steppable(x0, x1))
      GradientRowLerp(position(x0), start, position(x1), end);
    else
      GradientRowFill(0, w, color_at(start, end, -static_cast<long double>(x0) / (x1 - static_cast<long double>(x0))));
    std::unique_ptr<uint16_t[]> row(new uint16_t[static_cast<size_t>(w)]);
    std::memcpy(row.get(), gradient_coverage.get(), static_cast<size_t>(w) * sizeof(uint16_t));
    for (int r = 0; r < h; ++r) {
      std::memcpy(gradient_coverage.get(), row.get(), static_cast<size_t>(w) * sizeof(uint16_t));
      CombineGradientRow(r, 0, w, kernel);
    }
    return;
  }
  const long double dx = static_cast<long double>(x1) - x0, dy = static_cast<long double>(y1) - y0;
  for (int r = 0; r < h; ++r) {
    // Where the perpendiculars through the two ends cross row r.
    const double xs = x0 - (r - y0) * m;
    const double xe = x1 - (r - y1) * m;
    if (steppable(xs, xe)) {
      GradientRowLerp(position(xs), start, position(xe), end);
    } else {
      // A band this wide changes by less than a colour level across any picture: the row takes
      // the colour of its first column, projected onto the drag.
      GradientRowFill(0, w, color_at(start, end, (-x0 * dx + (r - y0) * dy) / (dx * dx + dy * dy)));
    }
    CombineGradientRow(r, 0, w, kernel);
  }
}

namespace {

// Four columns of a radial gradient row at a time: the distance of each from the centre, and
// where all four lie inside the circle their colours and coverages, computed with the same double
// operations in the same order as the plain statements (no fused multiply-add), so the words are
// the same. A run of four with any column not inside is left to the plain statements.
struct radial_row {
  double x0, dy, radius;
  gradient_color start, end;
  uint16_t* colours;
  uint16_t* coverage;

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
  gradient_rows rows(*this, w);
  pic->PrepareRect(0, top, w, bottom - top);

  const double cx = std::clamp(std::trunc(x0), -1.0, static_cast<double>(w));
  const int xr = static_cast<int>(std::clamp(cx, 0.0, static_cast<double>(w)));
  const int xl = static_cast<int>(std::clamp(cx, 0.0, static_cast<double>(w - 1)));
  uint16_t* colours = gradient_colors.get();
  uint16_t* coverage = gradient_coverage.get();
  auto shade = [&](int x, double f) {
    const double g = 1 - f;
    uint16_t* c = colours + static_cast<size_t>(x) * gradient_color_stride;
    c[3] = 0;
    c[0] = static_cast<uint16_t>(start.blue * g + end.blue * f);
    c[1] = static_cast<uint16_t>(start.green * g + end.green * f);
    c[2] = static_cast<uint16_t>(start.red * g + end.red * f);
    coverage[x] = static_cast<uint16_t>(start.alpha * g + end.alpha * f);
  };
  // A centre on a whole or half pixel makes each row and each column pair mirror images: the
  // offsets x - x0 and (2 x0 - x) - x0 are exact negatives, so their squares, distances and colours
  // are the same bits. Such a pair is worked once, and the row buffers of a row serve its mirror
  // row too (the selection scales the coverage in place, so it is put back in between).
  const bool vector = g_gradient_vector && g_blend_kernel_level >= 2;
  auto half_step = [](double v) { return std::fabs(v) < 1e12 && 2 * v == std::floor(2 * v); };
  const bool mirror_x = g_gradient_vector && half_step(x0), mirror_y = g_gradient_vector && half_step(y0);
  const int64_t twice_x0 = mirror_x ? static_cast<int64_t>(2 * x0) : 0;
  const int64_t twice_y0 = mirror_y ? static_cast<int64_t>(2 * y0) : 0;
  auto in_circle_rows = [&](int64_t i) { return !(i < reach_top || i > reach_bottom); };
  // The row below the centre that mirrors row i, or -1.
  auto mirror_row = [&](int i) -> int64_t {
    if (!mirror_y || !in_circle_rows(i)) return -1;
    const int64_t m = twice_y0 - i;
    return m >= top && m < bottom && in_circle_rows(m) ? m : -1;
  };
  std::unique_ptr<uint16_t[]> kept_coverage;
  if (mirror_y) kept_coverage = std::make_unique<uint16_t[]>(static_cast<size_t>(w));
  for (int i = top; i < bottom; ++i) {
    if (i < reach_top || i > reach_bottom) {
      if (end.alpha == 0) continue;
      GradientRowFill(0, w, end);
      CombineGradientRow(i, 0, w, kernel);
      continue;
    }
    const int64_t below = mirror_row(i);
    if (below >= 0 && below < i) continue;  // painted with the row it mirrors
    const double dy = i - y0;
    // Outwards from the centre's column to the right, then to the left; past the circle every
    // column is the end colour. Runs of four columns wholly inside go the vector way.
    const radial_row row{x0, dy, radius, start, end, colours, coverage};
    int x = xr;
    if (vector) x = row.run(x, w, 4);
    for (; x < w; ++x) {
      const double d = std::sqrt((x - x0) * (x - x0) + dy * dy);
      if (!(d < radius)) break;
      shade(x, d / radius);
    }
    const int right_end = x;
    GradientRowFill(x, w, end);
    x = xl;
    if (mirror_x) {
      for (; x >= 0; --x) {
        const int64_t m = twice_x0 - x;
        if (m < xr || m >= right_end) break;
        std::memcpy(colours + static_cast<size_t>(x) * gradient_color_stride,
                    colours + static_cast<size_t>(m) * gradient_color_stride, gradient_color_stride * sizeof(uint16_t));
        coverage[x] = coverage[m];
      }
    }
    if (vector) x = row.run(x, w, -4);
    for (; x >= 0; --x) {
      const double d = std::sqrt((x - x0) * (x - x0) + dy * dy);
      if (!(d < radius)) break;
      shade(x, d / radius);
    }
    GradientRowFill(0, x + 1, end);
    if (below > i) {
      std::memcpy(kept_coverage.get(), coverage, static_cast<size_t>(w) * sizeof(uint16_t));
      CombineGradientRow(i, 0, w, kernel);
      std::memcpy(coverage, kept_coverage.get(), static_cast<size_t>(w) * sizeof(uint16_t));
      CombineGradientRow(static_cast<int>(below), 0, w, kernel);
    } else {
      CombineGradientRow(i, 0, w, kernel);
    }
  }
}

}  // namespace paint
