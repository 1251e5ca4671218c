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
//
// The vector forms work each row in chunks of columns: a chunk's colours are made in the row
// buffers and blended into the work surface straight away, while both are in the nearest cache,
// and the next chunk's work pixels are asked of memory first, so that they arrive while this
// chunk is computed. Every column gets the value the plain statements give it (the row buffers
// of the whole row then the blend, kept as the reference), by the same integer or double
// operations in the same order; the blend kernels work pixel by pixel, so where a row is cut
// changes nothing.

#include "brush/gradient/gradient.h"

// g++ 12's 512-bit shift intrinsics start from an undefined register, which its flow analysis
// reports as used uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/kernel_math.h"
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

// Puts one pixel's colour into the colour row (blue, green, red, 0) and its alpha into coverage.
inline void put_gradient_color(uint16_t* colours, uint16_t* coverage, int x, gradient_color c) {
  uint16_t* out = colours + static_cast<size_t>(x) * BrushEngine::gradient_color_stride;
  out[0] = c.blue;
  out[1] = c.green;
  out[2] = c.red;
  out[3] = 0;
  coverage[x] = c.alpha;
}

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

// How the rows are worked: 0 the plain statements over whole rows; else in chunks, 1 with plain
// statements, 2 with the AVX2 lanes, 3 with the AVX-512 ones.
int lane_level() {
  if (!g_gradient_vector) return 0;
  if (g_blend_kernel_level < 2) return 1;
  return g_dab_kernel_level >= 3 ? 3 : 2;
}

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

// Columns per chunk: the chunk's row-buffer entries and work pixels (10 and 12 bytes a column)
// stay in the nearest cache between being made and being blended.
constexpr int chunk_columns = 128;

// The work pixels of columns [from, to) of a row, asked for ahead of their use.
void fetch_ahead(const paper_pixel* row, int from, int to) {
  const char* p = reinterpret_cast<const char*>(row + from);
  const char* end = reinterpret_cast<const char*>(row + to);
  for (; p < end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
}

// How many chunks ahead of the one being worked its work pixels are asked for: enough to keep
// memory busy while a chunk's colours are computed.
constexpr int chunks_ahead = 1;

// Works work-surface row y chunk by chunk: fill (from, to) makes the row buffers' entries of the
// chunk's columns, which are blended at once. Chunks go from the one holding column `centre` to
// the right end, then from there to the left end (a radial row is worked outwards from its
// centre); the work pixels of the chunk chunks_ahead on in that order are asked for before, into
// the same order of row next_row (the row the caller works next, -1 for none) past the end.
template <class Fill>
void chunked_row(BrushEngine& e, const be_bitmap& buffer, int y, int next_row, int w, int centre, span_kernel kernel,
                 Fill&& fill) {
  const int chunks = (w + chunk_columns - 1) / chunk_columns;
  const int first = std::clamp(centre / chunk_columns, 0, chunks - 1);
  auto chunk = [&](int k) { return k < chunks - first ? first + k : first - 1 - (k - (chunks - first)); };
  auto from_of = [](int c) { return c * chunk_columns; };
  auto to_of = [&](int c) { return std::min(w, c * chunk_columns + chunk_columns); };
  for (int k = 0; k < chunks; ++k) {
    const int ahead = k + chunks_ahead;
    if (ahead < chunks) {
      fetch_ahead(buffer.row(y), from_of(chunk(ahead)), to_of(chunk(ahead)));
    } else if (next_row >= 0 && next_row < buffer.height && ahead - chunks < chunks) {
      fetch_ahead(buffer.row(next_row), from_of(chunk(ahead - chunks)), to_of(chunk(ahead - chunks)));
    }
    const int c = chunk(k);
    fill(from_of(c), to_of(c));
    e.CombineGradientRow(y, from_of(c), to_of(c), kernel);
  }
}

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

namespace {

// The normal kernel weighs the fullest coverage (255 x 256) as 255 parts of 256, as every
// coverage from 65025 up, and keeps a trace of the old colour: a word just short of a level comes
// out a level higher over white than over black. Where a gradient covers that fully, its colour
// replaces the old one and the alpha is the kernel's.
constexpr uint16_t full_coverage = 65025;
constexpr int gradient_color_words = BrushEngine::gradient_color_stride;
static_assert(gradient_color_words == 4 && offsetof(paper_pixel, a) == 0 && offsetof(paper_pixel, b) == 2);

// Pixels the gradient covers fully, every one: its colour words and the kernel's alpha. A
// pixel's first eight bytes are its alpha, blue, green and red words; an entry's are blue, green,
// red and 0: moved up one word, with the new alpha below.
void replace_fully_covered(paper_pixel* p, const uint16_t* src, const uint16_t* cov, int n) {
  for (int i = 0; i < n; ++i, src += gradient_color_words) {
    uint64_t colour;
    std::memcpy(&colour, src, sizeof colour);
    const uint64_t head = colour << 16 | dab::union16(p[i].a, cov[i]);
    std::memcpy(&p[i], &head, sizeof head);
  }
}

// The same, four pixels at a time; returns how many it did.
QV_AVX2 int replace_fully_covered_avx2(paper_pixel* p, const uint16_t* src, const uint16_t* cov, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const auto* entries = reinterpret_cast<const __m256i*>(src + static_cast<size_t>(i) * gradient_color_words);
    const __m256i colours = _mm256_slli_epi64(_mm256_loadu_si256(entries), 16);
    const __m128i a = _mm_setr_epi32(p[i].a, p[i + 1].a, p[i + 2].a, p[i + 3].a);
    const __m128i c = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cov + i)));
    // union16 in 32-bit lanes, wrapping as it does.
    const __m128i alpha =
        _mm_srli_epi32(_mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(a, c), 16), _mm_mullo_epi32(a, c)), 16);
    alignas(32) uint64_t heads[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(heads), _mm256_or_si256(colours, _mm256_cvtepu32_epi64(alpha)));
    for (int k = 0; k < 4; ++k) std::memcpy(&p[i + k], &heads[k], sizeof heads[k]);
  }
  return i;
}

// The normal kernel over the span, with the colours the gradient covers fully put in exactly. A
// span covered fully throughout (a gradient at full opacity without a selection) needs no kernel.
void gradient_normal(c_span& span) {
  const uint16_t* cov = span.coverage;
  const int n = span.count;
  uint16_t least = 65535;
  for (int i = 0; i < n; ++i) least = std::min(least, cov[i]);
  paper_pixel* p = span.dest;
  const uint16_t* src = span.source;
  const int stride = span.source_stride;
  if (least >= full_coverage && stride == gradient_color_words) {
    const int done = g_blend_kernel_level >= 2 ? replace_fully_covered_avx2(p, src, cov, n) : 0;
    replace_fully_covered(p + done, src + static_cast<size_t>(done) * gradient_color_words, cov + done, n - done);
    return;
  }
  kernel_normal(&span);
  for (int i = 0; i < n; ++i, src += stride)
    if (cov[i] >= full_coverage) std::memcpy(&p[i].b, src, 3 * sizeof(uint16_t));
}

}  // namespace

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
  if (kernel == kernel_normal)
    gradient_normal(span);
  else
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

namespace {

// A column clamped to lo .. hi from a position that may be far off, infinite or not a number.
int column_near(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (!(v <= hi)) return hi;
  return static_cast<int>(std::floor(v));
}

}  // namespace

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

namespace {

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
