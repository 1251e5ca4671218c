#include "brush/tips/area_resample.h"

// g++ 12's 512-bit widening and narrowing intrinsics start from an undefined register, which its
// flow analysis reports as used uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <algorithm>
#include <cstring>

#include "brush/kernels/dab_simd.h"

namespace paint {

namespace {

// One source pixel of width h (1/256 of an output cell) starting at position t adds v x its
// overlap with every cell it covers. A reduction (h <= 256) touches at most two cells; an
// enlargement spreads over all of them, so that every cell a source pixel covers gets a full
// weight and no weight passes 256.
template <typename Add>
void spread(uint32_t t, uint32_t h, Add add) {
  uint32_t cell = t >> 8;
  const uint32_t f = t & 255;
  uint32_t first = std::min<uint32_t>(h, 256 - f);
  add(cell, first);
  uint32_t left = h - first;
  while (left > 0) {
    const uint32_t w = std::min<uint32_t>(left, 256);
    add(++cell, w);
    left -= w;
  }
}

// The reduction's two cells (h <= 256): the element starting at t adds to cell t / 256 and, when
// it reaches past it, to the next one (with a weight of 0 when it ends exactly there).
template <typename Add>
void reduce(uint32_t t, uint32_t h, Add add) {
  const uint32_t cell = t >> 8, f = t & 255;
  if (f + h < 256) {
    add(cell, h);
  } else {
    add(cell, 256 - f);
    add(cell + 1, f + h - 256);
  }
}

// One source row across into acc for a reduction.
inline void reduce_row(const uint16_t* in, int s, uint32_t start, uint32_t h, unsigned int* acc) {
  uint32_t t = start;
  for (int i = 0; i < s; ++i, t += h) {
    const uint32_t v = in[i];
    reduce(t, h, [&](uint32_t cell, uint32_t w) { acc[cell] += v * w; });
  }
}

#define QV_SIMD_BODY "brush/tips/area_resample_simd.inc"
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_BODY

// The lines form in 512-bit registers, with every line summed in registers; the turns over stay
// the 256-bit form's.
namespace avx512 {

QV_AVX512 inline __m512i widened(const uint16_t* p, __mmask16 m) {
  return _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(m, p));
}
QV_AVX512 inline __m512i widened(const uint32_t* p, __mmask16 m) { return _mm512_maskz_loadu_epi32(m, p); }

// Lines 0 .. count - 1 (line(l) gives one, n elements) summed into rows 0 .. rows - 1 of out, in
// strips of 64 elements: the row being summed and the next one stay in registers, and each row
// is stored once, whole, when the lines have moved past it. The same products and wrapping sums
// as adding line by line into cleared rows; rows no line reaches come out 0.
template <typename In, typename Line>
QV_AVX512 void stream_lines(Line line, int count, int n, uint32_t start, uint32_t h, int rows, uint32_t* out,
                            size_t out_stride) {
  constexpr int regs = 4, strip = regs * 16;
  for (int x0 = 0; x0 < n; x0 += strip) {
    __mmask16 m[regs];
    for (int k = 0; k < regs; ++k) {
      const int left = std::clamp(n - x0 - 16 * k, 0, 16);
      m[k] = static_cast<__mmask16>((1u << left) - 1);
    }
    __m512i cur[regs], next[regs];
    for (int k = 0; k < regs; ++k) cur[k] = next[k] = _mm512_setzero_si512();
    int y = 0;
    auto store_and_move = [&]() QV_AVX512 {
      if (y < rows) {
        uint32_t* o = out + static_cast<size_t>(y) * out_stride + x0;
        for (int k = 0; k < regs; ++k) _mm512_mask_storeu_epi32(o + 16 * k, m[k], cur[k]);
      }
      for (int k = 0; k < regs; ++k) {
        cur[k] = next[k];
        next[k] = _mm512_setzero_si512();
      }
      ++y;
    };
    uint32_t t = start;
    for (int l = 0; l < count; ++l, t += h) {
      while (y < static_cast<int>(t >> 8)) store_and_move();
      const uint32_t f = t & 255, a = std::min<uint32_t>(h, 256 - f);
      const __m512i first = _mm512_set1_epi32(static_cast<int>(a)), second = _mm512_set1_epi32(static_cast<int>(h - a));
      const In* src = line(l) + x0;
      for (int k = 0; k < regs; ++k) {
        const __m512i v = widened(src + 16 * k, m[k]);
        cur[k] = _mm512_add_epi32(cur[k], _mm512_mullo_epi32(v, first));
        next[k] = _mm512_add_epi32(next[k], _mm512_mullo_epi32(v, second));
      }
    }
    while (y < rows) store_and_move();
  }
}

// The lines form with every line summed in registers (stream_lines).
QV_AVX512 void resample_streamed(const resample_job& job, c_bitmap<unsigned int>& acc_h, c_bitmap<unsigned int>& acc_v,
                                 BrushBitmap& out) {
  const BrushBitmap* from = job.from;
  const int s = from->size, cells = job.len + 1;
  uint32_t* h_data = acc_h.row(0);
  uint32_t* v_data = acc_v.row(0);
  const size_t h_stride = acc_h.width, v_stride = acc_v.width;
  stream_lines<uint16_t>([from](int l) { return from->row(l); }, s, s, job.y_start, job.h, cells, h_data, h_stride);
  avx2::turn_over(h_data, h_stride, cells, s, v_data, v_stride);
  stream_lines<uint32_t>([v_data, v_stride](int l) { return v_data + static_cast<size_t>(l) * v_stride; }, s, cells,
                         job.x_start, job.h, cells, h_data, h_stride);
  avx2::write_tip(h_data, h_stride, job.len, out);
}
}  // namespace avx512

}  // namespace

void area_resample_plain(const resample_job& job, c_bitmap<unsigned int>& acc_h, c_bitmap<unsigned int>& acc_v,
                         BrushBitmap& out) {
  const BrushBitmap* from = job.from;
  const int s = from->size, len = job.len;
  const uint32_t h = job.h;
  // Horizontal pass: every source row into acc_h, columns in output cells.
  for (int m = 0; m <= s; ++m) std::fill(acc_h.row(m), acc_h.row(m) + len + 1, 0u);
  for (int m = 0; m < s; ++m) {
    const uint16_t* in = from->row(m);
    unsigned int* acc = acc_h.row(m);
    uint32_t t = job.x_start;
    if (h <= 256) {
      reduce_row(in, s, t, h, acc);
    } else {
      for (int i = 0; i < s; ++i, t += h) {
        const uint32_t v = in[i];
        spread(t, h, [&](uint32_t cell, uint32_t w) { acc[cell] += v * w; });
      }
    }
  }
  // Vertical pass: acc_h rows into acc_v rows, both in output cells.
  for (int r = 0; r <= len; ++r) std::fill(acc_v.row(r), acc_v.row(r) + len + 1, 0u);
  uint32_t u = job.y_start;
  for (int p = 0; p < s; ++p, u += h) {
    const unsigned int* in = acc_h.row(p);
    auto add_row = [&](uint32_t cell, uint32_t w) {
      unsigned int* o = acc_v.row(static_cast<int>(cell));
      for (int c = 0; c <= len; ++c) o[c] += w * in[c];
    };
    if (h <= 256)
      reduce(u, h, add_row);
    else
      spread(u, h, add_row);
  }
  for (int y = 0; y < len; ++y) {
    const unsigned int* in = acc_v.row(y);
    uint16_t* row = out.row(y);
    for (int x = 0; x < len; ++x) row[x] = static_cast<uint16_t>(in[x] >> 16);
  }
}

namespace {

constexpr int small_side = 16;

// The plain statements of a reduction for a source under 8 elements: the same sums, in
// accumulators on the stack whose rows lie back to back, so that clearing them is one short fill
// rather than a call per row of the shared buffers. False (nothing written) when the tip would not
// fit them or an element would reach past the last cell.
bool resample_small(const resample_job& job, BrushBitmap& out) {
  const BrushBitmap* from = job.from;
  const int s = from->size, len = job.len, w = len + 1;
  const uint32_t h = job.h;
  if (h > 256 || s + 1 > small_side || w > small_side) return false;
  const uint64_t reach = uint64_t{h} * static_cast<uint64_t>(s), end = uint64_t{256} * static_cast<uint64_t>(len);
  if (job.x_start + reach > end || job.y_start + reach > end) return false;
  uint32_t across[small_side * small_side], down[small_side * small_side];
  std::fill(across, across + s * w, 0u);
  for (int m = 0; m < s; ++m) reduce_row(from->row(m), s, job.x_start, h, across + m * w);
  std::fill(down, down + w * w, 0u);
  uint32_t u = job.y_start;
  for (int p = 0; p < s; ++p, u += h) {
    const uint32_t* in = across + p * w;
    auto add_row = [&](uint32_t cell, uint32_t weight) {
      uint32_t* o = down + cell * static_cast<uint32_t>(w);
      for (int c = 0; c < w; ++c) o[c] += weight * in[c];
    };
    reduce(u, h, add_row);
  }
  for (int y = 0; y < len; ++y) {
    const uint32_t* in = down + y * w;
    uint16_t* row = out.row(y);
    for (int x = 0; x < len; ++x) row[x] = static_cast<uint16_t>(in[x] >> 16);
  }
  return true;
}

// The reduction of a source under 8 elements into a tip of at most 8 elements a side, in 256-bit
// registers: down first (each source row, its elements in the lanes, into the two output rows it
// lands on), then across, each output row the sum over the source columns of that column's sum
// times its weights in the output columns (in the lanes). The same products and wrapping sums as
// the plain statements, in another order, which changes nothing modulo 2^32. False (nothing
// written) when the job does not fit or an element would reach past the last cell.
QV_AVX2 bool resample_small_avx2(const resample_job& job, BrushBitmap& out) {
  constexpr int lanes = 8;
  const BrushBitmap* from = job.from;
  const int s = from->size, len = job.len;
  const uint32_t h = job.h;
  // Width 0 could start an element on the cell past the last.
  if (h == 0 || h > 256 || s >= lanes || len > lanes || len < 1) return false;
  const uint64_t reach = uint64_t{h} * static_cast<uint64_t>(s), end = uint64_t{256} * static_cast<uint64_t>(len);
  if (job.x_start + reach > end || job.y_start + reach > end) return false;
  // Every element lands on cells 0 .. len - 1 and, with weight 0 at most, on cell len. Cleared
  // whole, store by store: a loop would become a string operation, slow to start.
  alignas(32) uint32_t down[lanes + 1][lanes];
  const __m256i zero = _mm256_setzero_si256();
  __m256i* rows = reinterpret_cast<__m256i*>(down);
  _mm256_store_si256(rows + 0, zero);
  _mm256_store_si256(rows + 1, zero);
  _mm256_store_si256(rows + 2, zero);
  _mm256_store_si256(rows + 3, zero);
  _mm256_store_si256(rows + 4, zero);
  _mm256_store_si256(rows + 5, zero);
  _mm256_store_si256(rows + 6, zero);
  _mm256_store_si256(rows + 7, zero);
  _mm256_store_si256(rows + 8, zero);
  uint32_t t = job.y_start;
  for (int m = 0; m < s; ++m, t += h) {
    // Lanes from s on are never used: from 3 elements a side, 8 words from any row stay inside the
    // tip's buffer (its frame below holds at least 2 x 5 more), smaller tips take their elements
    // one by one.
    const uint16_t* in = from->row(m);
    const __m256i row = s >= 3 ? _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)))
                               : _mm256_setr_epi32(in[0], s > 1 ? in[1] : 0, 0, 0, 0, 0, 0, 0);
    const uint32_t cell = t >> 8, f = t & 255, a = std::min<uint32_t>(h, 256 - f);
    const uint32_t weight[2] = {a, h - a};
    for (uint32_t k = 0; k < 2; ++k) {
      __m256i* d = reinterpret_cast<__m256i*>(down[cell + k]);
      const __m256i product = _mm256_mullo_epi32(row, _mm256_set1_epi32(static_cast<int>(weight[k])));
      _mm256_store_si256(d, _mm256_add_epi32(_mm256_load_si256(d), product));
    }
  }
  // Source column i's weights in output columns (lanes) cell and cell + 1.
  __m256i across[lanes];
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  t = job.x_start;
  for (int i = 0; i < s; ++i, t += h) {
    const uint32_t cell = t >> 8, f = t & 255, a = std::min<uint32_t>(h, 256 - f);
    const __m256i at = _mm256_cmpeq_epi32(lane, _mm256_set1_epi32(static_cast<int>(cell)));
    const __m256i next = _mm256_cmpeq_epi32(lane, _mm256_set1_epi32(static_cast<int>(cell + 1)));
    across[i] = _mm256_or_si256(_mm256_and_si256(at, _mm256_set1_epi32(static_cast<int>(a))),
                                _mm256_and_si256(next, _mm256_set1_epi32(static_cast<int>(h - a))));
  }
  // A tip allocated for 8 elements or more takes whole rows of 8: no weight reaches the columns
  // past its size, which come out 0, as its frame reads.
  const bool wide_rows = out.capacity() >= lanes;
  for (int y = 0; y < len; ++y) {
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < s; ++i)
      sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(down[y][i])), across[i]));
    sum = _mm256_srli_epi32(sum, 16);
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    if (wide_rows) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out.row(y)), words);
    } else {
      alignas(16) uint16_t kept[lanes];
      _mm_store_si128(reinterpret_cast<__m128i*>(kept), words);
      std::memcpy(out.row(y), kept, static_cast<size_t>(len) * sizeof(uint16_t));
    }
  }
  return true;
}

// Which source columns start in each output column, and their weights, every lane at once.
// Column i starts at x_start + i h; before output column x start c(x) = ceil((256 x - x_start) / h)
// of them (at least 0, at most s), worked out in single precision: the quotient of integers under
// 2^13 by one of 1 .. 256 is either whole or at least 1/256 from one, far more than its rounding.
struct across_weights {
  static constexpr int most_per_cell = 4;
  __m512i w_first, w_second;
  __m512i from_here[most_per_cell], from_before[most_per_cell];
  __mmask16 here[most_per_cell], before[most_per_cell];
  int per_cell = 0;
  __mmask16 columns;

  // False when an output column would take more than four source columns (h under 64).
  QV_AVX512 bool make(const resample_job& job) {
    const int s = job.from->size;
    const uint32_t h = job.h;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i hv = _mm512_set1_epi32(static_cast<int>(h)), start = _mm512_set1_epi32(static_cast<int>(job.x_start));
    const __m512i sv = _mm512_set1_epi32(s);
    columns = static_cast<__mmask16>((1u << s) - 1);
    const __m512i begins = _mm512_add_epi32(start, _mm512_mullo_epi32(lane, hv));
    const __m512i first_part = _mm512_min_epu32(
        hv, _mm512_sub_epi32(_mm512_set1_epi32(256), _mm512_and_si512(begins, _mm512_set1_epi32(255))));
    w_first = _mm512_maskz_mov_epi32(columns, first_part);
    w_second = _mm512_maskz_mov_epi32(columns, _mm512_sub_epi32(hv, first_part));
    const __m512i cell_start = _mm512_slli_epi32(lane, 8);
    const __m512i ahead = _mm512_max_epi32(_mm512_sub_epi32(cell_start, start), zero);
    const __m512 quotient = _mm512_div_ps(
        _mm512_cvtepi32_ps(_mm512_add_epi32(ahead, _mm512_sub_epi32(hv, _mm512_set1_epi32(1)))), _mm512_cvtepi32_ps(hv));
    const __m512i before_cell = _mm512_min_epi32(
        _mm512_cvttps_epi32(_mm512_roundscale_ps(quotient, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)), sv);
    const __m512i cell_end = _mm512_add_epi32(cell_start, _mm512_set1_epi32(256));
    const __m512i shift_one = _mm512_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    per_cell = 0;
    for (int k = 0; k <= most_per_cell; ++k) {
      // Column c(x) + k starts in x when it exists and starts before the next cell.
      const __m512i i = _mm512_add_epi32(before_cell, _mm512_set1_epi32(k));
      const __mmask16 in = _mm512_cmplt_epi32_mask(i, sv) &
                           _mm512_cmplt_epu32_mask(_mm512_add_epi32(start, _mm512_mullo_epi32(i, hv)), cell_end);
      if (in == 0) break;
      if (k == most_per_cell) return false;
      from_here[k] = i;
      from_before[k] = _mm512_permutexvar_epi32(shift_one, i);
      here[k] = in;
      before[k] = static_cast<__mmask16>(in << 1);
      per_cell = k + 1;
    }
    return true;
  }

  // The output columns' sums of one row of sums by source column: each output column gathers
  // with permutes the products of the source columns that start in it (first weight) and in the
  // column before it (second weight).
  QV_AVX512 __m512i across(__m512i down) const {
    const __m512i p = _mm512_mullo_epi32(down, w_first), q = _mm512_mullo_epi32(down, w_second);
    __m512i sum = _mm512_setzero_si512();
    for (int j = 0; j < per_cell; ++j) {
      sum = _mm512_add_epi32(sum, _mm512_maskz_permutexvar_epi32(here[j], from_here[j], p));
      sum = _mm512_add_epi32(sum, _mm512_maskz_permutexvar_epi32(before[j], from_before[j], q));
    }
    return sum;
  }
};

// The job's limits for the 512-bit forms, in one direction: sides and width, and no element past
// the last cell.
bool fits_small(const resample_job& job, uint32_t start) {
  const int s = job.from->size, len = job.len;
  const uint32_t h = job.h;
  if (h == 0 || h > 256 || s < 1 || s > 16 || len < 1 || len > 16) return false;
  const uint64_t reach = uint64_t{h} * static_cast<uint64_t>(s), end = uint64_t{256} * static_cast<uint64_t>(len);
  return start + reach <= end;
}

// Every source row across: its elements times their weights, gathered into the output columns.
QV_AVX512 bool resample_across_avx512(const resample_job& job, across_rows& out) {
  resample_job wide = job;
  wide.len = 16;  // the columns across do not depend on the tip's side
  if (!fits_small(wide, job.x_start)) return false;
  across_weights w;
  if (!w.make(job)) return false;
  const int s = job.from->size;
  __m512i rows[16];
  __mmask16 past_words = 0;
  for (int m = 0; m < s; ++m) {
    rows[m] = w.across(_mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(w.columns, job.from->row(m))));
    past_words |= _mm512_cmpgt_epu32_mask(rows[m], _mm512_set1_epi32(0xFFFF));
  }
  out.narrow = past_words == 0;
  for (int m = 0; m < s; ++m)
    if (out.narrow)
      _mm256_store_si256(reinterpret_cast<__m256i*>(out.words[m]), _mm512_cvtepi32_epi16(rows[m]));
    else
      _mm512_store_si512(out.rows[m], rows[m]);
  return true;
}

// Row m of the rows across, in 32-bit lanes.
template <bool narrow>
QV_AVX512 inline __m512i across_row(const across_rows& across, int m) {
  if constexpr (narrow)
    return _mm512_cvtepu16_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(across.words[m])));
  else
    return _mm512_load_si512(across.rows[m]);
}

// The rows down: output row y sums the rows across of the source rows that start in it, each
// times its first part, and the second part of the one before that reaches into it. Without a
// branch on where each source row starts: the row being summed and the next one stay in
// registers, and each source row that starts a cell further on stores the first (under a mask
// that is all or nothing) and moves on.
template <bool narrow>
QV_AVX512 void down_streamed_avx512(const resample_job& job, const across_rows& across, BrushBitmap& out,
                                    uint32_t scale) {
  const int s = job.from->size, len = job.len;
  const uint32_t h = job.h;
  const __m256i times = _mm256_set1_epi16(static_cast<short>(scale));
  const __mmask16 written = static_cast<__mmask16>((1u << len) - 1);
  auto words = [&](__m512i sum) QV_AVX512 {
    return _mm256_mullo_epi16(_mm512_cvtepi32_epi16(_mm512_srli_epi32(sum, 16)), times);
  };
  __m512i cur = _mm512_setzero_si512(), next = cur;
  int y = 0;
  uint32_t t = job.y_start;
  for (int m = 0; m < s; ++m, t += h) {
    const int moves = static_cast<int>(t >> 8) - y;  // 0 or 1: a row spans at most 256
    const __mmask16 on = static_cast<__mmask16>(-moves);
    _mm256_mask_storeu_epi16(out.row(y), written & on, words(cur));
    cur = _mm512_mask_mov_epi32(cur, on, next);
    next = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~on), next);
    y += moves;
    const uint32_t f = t & 255, a = std::min<uint32_t>(h, 256 - f);
    const __m512i r = across_row<narrow>(across, m);
    cur = _mm512_add_epi32(cur, _mm512_mullo_epi32(r, _mm512_set1_epi32(static_cast<int>(a))));
    next = _mm512_add_epi32(next, _mm512_mullo_epi32(r, _mm512_set1_epi32(static_cast<int>(h - a))));
  }
  for (; y < len; ++y) {
    _mm256_mask_storeu_epi16(out.row(y), written, words(cur));
    cur = next;
    next = _mm512_setzero_si512();
  }
}

QV_AVX512 void resample_down_streamed_avx512(const resample_job& job, const across_rows& across, BrushBitmap& out,
                                             uint32_t scale) {
  if (across.narrow)
    down_streamed_avx512<true>(job, across, out, scale);
  else
    down_streamed_avx512<false>(job, across, out, scale);
}

// Which source rows every output row takes (the lanes), as the columns across are worked out:
// term 0 the last row that starts in the output row before, with its second part (weight 0 where
// no row starts there), then the rows that start in it, with their first parts; a term an output
// row does not have takes row 0 with weight 0. False when an output row would take more than
// three rows starting in it (h under 86).
QV_AVX512 bool make_down_rows_avx512(const resample_job& job, down_rows& plan) {
  resample_job down = job;
  down.x_start = job.y_start;
  down.len = 16;  // the rows down do not depend on the tip's side
  if (!fits_small(down, down.x_start)) return false;
  across_weights w;
  if (!w.make(down) || w.per_cell + 1 > down_rows::most_terms) return false;
  // Output row y has a row before it when a row starts in y - 1: more rows start before y than
  // before y - 1.
  const __m512i first = w.from_here[0];
  const __mmask16 has_before = _mm512_cmpgt_epi32_mask(first, w.from_before[0]) & static_cast<__mmask16>(~1u);
  const __m512i before = _mm512_maskz_sub_epi32(has_before, first, _mm512_set1_epi32(1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(plan.row[0]), _mm512_cvtepi32_epi8(before));
  _mm512_store_si512(plan.weight[0], _mm512_maskz_permutexvar_epi32(has_before, before, w.w_second));
  for (int k = 0; k < w.per_cell; ++k) {
    const __m512i rows = _mm512_maskz_mov_epi32(w.here[k], w.from_here[k]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(plan.row[k + 1]), _mm512_cvtepi32_epi8(rows));
    _mm512_store_si512(plan.weight[k + 1], _mm512_maskz_permutexvar_epi32(w.here[k], rows, w.w_first));
  }
  plan.terms = w.per_cell + 1;
  return true;
}

// The rows down by output row: each output row the sum of its terms' rows across times their
// weights. The same products as the streamed form (the rows that end inside their own cell add
// nothing more to the next) and their wrapping sums.
template <int terms, bool narrow>
QV_AVX512 void down_by_rows_avx512(int len, const across_rows& across, const down_rows& plan, BrushBitmap& out,
                                   uint32_t scale) {
  const __m256i times = _mm256_set1_epi16(static_cast<short>(scale));
  const __mmask16 written = static_cast<__mmask16>((1u << len) - 1);
  uint16_t* const base = out.row(0);
  const ptrdiff_t stride = out.stride;
  for (int y = 0; y < len; ++y) {
    __m512i sum = _mm512_mullo_epi32(across_row<narrow>(across, plan.row[0][y]),
                                     _mm512_set1_epi32(static_cast<int>(plan.weight[0][y])));
    for (int k = 1; k < terms; ++k)
      sum = _mm512_add_epi32(sum, _mm512_mullo_epi32(across_row<narrow>(across, plan.row[k][y]),
                                                     _mm512_set1_epi32(static_cast<int>(plan.weight[k][y]))));
    _mm256_mask_storeu_epi16(base + y * stride, written,
                             _mm256_mullo_epi16(_mm512_cvtepi32_epi16(_mm512_srli_epi32(sum, 16)), times));
  }
}

QV_AVX512 void resample_down_rows_avx512(int len, const across_rows& across, const down_rows& plan, BrushBitmap& out,
                                         uint32_t scale) {
  const bool narrow = across.narrow;
  switch (plan.terms) {
    case 2:
      narrow ? down_by_rows_avx512<2, true>(len, across, plan, out, scale)
             : down_by_rows_avx512<2, false>(len, across, plan, out, scale);
      break;
    case 3:
      narrow ? down_by_rows_avx512<3, true>(len, across, plan, out, scale)
             : down_by_rows_avx512<3, false>(len, across, plan, out, scale);
      break;
    default:
      narrow ? down_by_rows_avx512<4, true>(len, across, plan, out, scale)
             : down_by_rows_avx512<4, false>(len, across, plan, out, scale);
      break;
  }
}

// The reduction of a source of at most 16 elements a side into a tip of at most 16, in 512-bit
// registers: every source row across, then the rows down. Every product and wrapping sum of the
// plain statements, in another order. False (nothing written) when the job does not fit, an
// element would reach past the last cell, or an output column would take more than four source
// columns.
QV_AVX512 bool resample_small_avx512(const resample_job& job, BrushBitmap& out) {
  if (!fits_small(job, job.x_start) || !fits_small(job, job.y_start) || job.len > out.capacity()) return false;
  across_rows rows;
  if (!resample_across_avx512(job, rows)) return false;
  resample_down_streamed_avx512(job, rows, out, 1);
  return true;
}

}  // namespace

void area_resample(const resample_job& job, c_bitmap<unsigned int>& acc_h, c_bitmap<unsigned int>& acc_v,
                   BrushBitmap& out) {
  // A source narrower than a register has no whole vector to add: the plain statements are
  // quicker there, in their small form where it fits.
  if (job.h > 256 || g_dab_kernel_level < 1)
    area_resample_plain(job, acc_h, acc_v, out);
  else if (g_dab_kernel_level >= 3 && resample_small_avx512(job, out))
    return;
  else if (job.from->size < 8) {
    if (!(g_dab_kernel_level >= 2 && resample_small_avx2(job, out)) && !resample_small(job, out))
      area_resample_plain(job, acc_h, acc_v, out);
  } else if (g_dab_kernel_level >= 3)
    avx512::resample_streamed(job, acc_h, acc_v, out);
  else if (g_dab_kernel_level >= 2)
    avx2::resample_lines(job, acc_h, acc_v, out);
  else
    sse2::resample_lines(job, acc_h, acc_v, out);
}

bool resample_across(const resample_job& job, across_rows& out) {
  return g_dab_kernel_level >= 3 && job.from && resample_across_avx512(job, out);
}

bool resample_down(const resample_job& job, const across_rows& across, BrushBitmap& out, uint32_t scale,
                   down_form form) {
  // The source columns reached only as far as 16 output columns; the tip's must hold them too.
  if (g_dab_kernel_level < 3 || !job.from || !fits_small(job, job.x_start) || !fits_small(job, job.y_start) ||
      job.len > out.capacity())
    return false;
  down_rows plan;
  if (form == down_form::by_output_row && make_down_rows_avx512(job, plan))
    resample_down_rows_avx512(job.len, across, plan, out, scale);
  else
    resample_down_streamed_avx512(job, across, out, scale);
  return true;
}

bool resample_down_rows(const resample_job& job, down_rows& plan) {
  return g_dab_kernel_level >= 3 && job.from && make_down_rows_avx512(job, plan);
}

bool resample_down(const resample_job& job, const across_rows& across, const down_rows& plan, BrushBitmap& out,
                   uint32_t scale) {
  if (g_dab_kernel_level < 3 || !job.from || !fits_small(job, job.x_start) || !fits_small(job, job.y_start) ||
      job.len > out.capacity() || plan.terms < 1 || plan.terms > down_rows::most_terms)
    return false;
  resample_down_rows_avx512(job.len, across, plan, out, scale);
  return true;
}

}  // namespace paint
