// Supersampled runs with AVX-512 VBMI and VNNI. The samples of one destination pixel fall in a
// small window of the finer image, a few rows of a few pixels; the window is read once, a row of
// sixteen bytes per 128-bit lane, and each sample's pixel pairs are picked out of it by a byte
// permute, the two rows' bytes side by side. The weights come out of a byte table by permutes too,
// sixteen samples at a time. The arithmetic gives the bytes of the other forms:
//   rows: (255 - wy)(upper - 128) + wy (lower - 128) = row mix - 128 x 255, one multiply-add of
//         unsigned weights by signed bytes; the weights sum to 255, so the result lies within
//         255 x [-128, 127] and never saturates;
//   columns: (255 - wx) r_left + wx r_right, one multiply-add of the row mixes by (255 - wx, wx)
//         added to 128 x 255 x 255, which makes up for the rows' offset exactly;
// and each sample's mix shifted down by 16 before the sums, as everywhere.

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "view/blit_kernels.h"

// GCC's AVX-512 headers start some results from an undefined vector, which its optimiser then
// reports as used uninitialised; every lane of those is written.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace paint::blit {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define QV_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni,avx2")))

// The byte permutes' indexes. Sixteen samples make a group (one vector of 32-bit positions); the
// four vectors q = 0..3 of sample pairs hold its samples 4q .. 4q + 3, sixteen bytes each.
struct permutes {
  // Byte 16 s + b of vector q: the low byte of lane 4 q + s of a 32-bit vector.
  alignas(64) unsigned char spread[4][64];
  // Byte 16 s + b: where within the window, from the sample's top-left pixel, sample byte b comes
  // from: the upper row's byte and the lower row's (a row further, sixteen bytes on) side by side,
  // for left blue, right blue, left green, right green, left red, right red.
  alignas(64) unsigned char within[64];
  // The row weights of vector q as bytes (255 - wy, wy) from the tables (w, 255 - w): the fraction
  // weights of the group lie at bytes 0-15 (column) and 16-31 (row) of w.
  alignas(64) unsigned char rows[4][64];
  // The column weights of vector q as 16-bit pairs (255 - wx, wx); their high bytes are zeroed.
  alignas(64) unsigned char columns[4][64];
  // The fraction indexes of a group's columns (bytes 0-15) and rows (bytes 16-31): byte 1 of each
  // 32-bit position.
  alignas(64) unsigned char fractions[64];
  // The bytes of four pixels' means from the 16-bit halves of lanes 0 (pixels 0 and 1) and 2 (2 and
  // 3): blue, green and red of each pixel in a row.
  alignas(64) unsigned char means[64];
  permutes() {
    const unsigned char side_by_side[16] = {0, 16, 3, 19, 1, 17, 4, 20, 2, 18, 5, 21, 0, 0, 0, 0};
    for (int q = 0; q < 4; ++q)
      for (int s = 0; s < 4; ++s) {
        const int sample = 4 * q + s;
        for (int b = 0; b < 16; ++b) {
          spread[q][16 * s + b] = static_cast<unsigned char>(4 * sample);
          rows[q][16 * s + b] = static_cast<unsigned char>(b % 2 == 0 ? 64 + 16 + sample : 16 + sample);
          columns[q][16 * s + b] = static_cast<unsigned char>(b % 4 == 0 ? 64 + sample : sample);
        }
      }
    for (int b = 0; b < 64; ++b) {
      const int p = b / 3 % 4, c = b % 3;
      means[b] = static_cast<unsigned char>(32 * (p / 2) + 4 * c + 2 * (p % 2));
      within[b] = side_by_side[b % 16];
      fractions[b] = static_cast<unsigned char>(b < 16 ? 4 * b + 1 : b < 32 ? 64 + 4 * (b - 16) + 1 : 0);
    }
  }
};

const permutes& the_permutes() {
  static const permutes p;
  return p;
}

// Bytes 4c and 4c + 2 of each sixteen, c = 0..2: the low bytes of the column weight pairs.
constexpr __mmask64 column_bytes = 0x0555055505550555ull;

// A window of `rows` rows (up to eight) of sixteen bytes from p on (row r at p - r stride, a row
// further down the image), rows 0-3 in lanes of a and 4-7 in lanes of b, each byte less 128 (as a
// signed byte).
template <int rows>
struct window {
  QV_VBMI window(const unsigned char* p, int64_t stride) {
    auto row = [&](int r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - r * stride)); };
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    __m512i w = _mm512_zextsi128_si512(row(0));
    if constexpr (rows > 1) w = _mm512_inserti32x4(w, row(1), 1);
    if constexpr (rows > 2) w = _mm512_inserti32x4(w, row(2), 2);
    if constexpr (rows > 3) w = _mm512_inserti32x4(w, row(3), 3);
    a = _mm512_xor_si512(w, flip);
    if constexpr (rows > 4) {
      __m512i x = _mm512_zextsi128_si512(row(4));
      if constexpr (rows > 5) x = _mm512_inserti32x4(x, row(5), 1);
      if constexpr (rows > 6) x = _mm512_inserti32x4(x, row(6), 2);
      if constexpr (rows > 7) x = _mm512_inserti32x4(x, row(7), 3);
      b = _mm512_xor_si512(x, flip);
    }
  }
  QV_VBMI __m512i pick(__m512i index) const {
    if constexpr (rows > 4)
      return _mm512_permutex2var_epi8(a, index, b);
    else
      return _mm512_permutexvar_epi8(index, a);
  }
  __m512i a, b;
};

// The lane offsets of a group and how far a pixel's samples reach, kept per thread for the last
// steps, as a blit asks for them run after run.
struct grid {
  int64_t key[7];
  int64_t u_lo, u_hi, v_lo, v_hi;  // the reach of a pixel's samples from its first sample
  int columns, rows;               // the window a pixel's samples read
  // Lane s: the sample's offset from the first sample of the group's first pixel, and its pixel's
  // top-left reach.
  alignas(64) int32_t du[16], dv[16], corner_u[16], corner_v[16];
};

const grid& grid_for(const steps& sub, const steps& pixel, int n) {
  thread_local grid kept{{INT64_MIN, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}};
  const int64_t key[7] = {sub.cx, sub.cy, sub.rx, sub.ry, pixel.cx, pixel.cy, n};
  if (std::equal(key, key + 7, kept.key)) return kept;
  std::copy(key, key + 7, kept.key);
  const int64_t last = n - 1;
  kept.u_lo = kept.v_lo = INT64_MAX, kept.u_hi = kept.v_hi = INT64_MIN;
  for (const int64_t l : {int64_t{0}, last})
    for (const int64_t t : {int64_t{0}, last}) {
      const int64_t du = l * sub.rx + t * sub.cx, dv = l * sub.ry + t * sub.cy;
      kept.u_lo = std::min(kept.u_lo, du), kept.u_hi = std::max(kept.u_hi, du);
      kept.v_lo = std::min(kept.v_lo, dv), kept.v_hi = std::max(kept.v_hi, dv);
    }
  // A sample lies at most (reach >> 16) + 1 pixels from the corner's pixel, and reads one further.
  const int64_t wide = ((kept.u_hi - kept.u_lo) >> 16) + 3, tall = ((kept.v_hi - kept.v_lo) >> 16) + 3;
  kept.columns = static_cast<int>(std::min<int64_t>(wide, 1000));
  kept.rows = static_cast<int>(std::min<int64_t>(tall, 1000));
  const int per_pixel = n * n;
  for (int s = 0; s < 16; ++s) {
    const int64_t p = s / per_pixel, l = s % per_pixel / n, t = s % n;
    kept.du[s] = static_cast<int32_t>(p * pixel.cx + l * sub.rx + t * sub.cx);
    kept.dv[s] = static_cast<int32_t>(p * pixel.cy + l * sub.ry + t * sub.cy);
    kept.corner_u[s] = static_cast<int32_t>(p * pixel.cx + kept.u_lo);
    kept.corner_v[s] = static_cast<int32_t>(p * pixel.cy + kept.v_lo);
  }
  return kept;
}

// One group of sixteen samples whose first pixel's first sample lies at (u, v): each sample's place
// in its pixel's window (row times sixteen plus column times three, in the low byte of its 32-bit
// lane), and its weights: the fractions' weights w at bytes 0-15 (columns) and 16-31 (rows) and
// 255 - w beside them in the second vector.
struct group {
  QV_VBMI group(int64_t u, int64_t v, const grid& g, const permutes& pm, const __m512i* table) {
    const __m512i uk = _mm512_set1_epi32(static_cast<int>(u)), vk = _mm512_set1_epi32(static_cast<int>(v));
    const __m512i uu = _mm512_add_epi32(uk, _mm512_load_si512(g.du));
    const __m512i vv = _mm512_add_epi32(vk, _mm512_load_si512(g.dv));
    const __m512i i0 = _mm512_srli_epi32(_mm512_add_epi32(uk, _mm512_load_si512(g.corner_u)), 16);
    const __m512i j0 = _mm512_srli_epi32(_mm512_add_epi32(vk, _mm512_load_si512(g.corner_v)), 16);
    const __m512i di = _mm512_sub_epi32(_mm512_srli_epi32(uu, 16), i0);
    const __m512i dj = _mm512_sub_epi32(_mm512_srli_epi32(vv, 16), j0);
    place = _mm512_add_epi32(_mm512_slli_epi32(dj, 4), _mm512_add_epi32(di, _mm512_add_epi32(di, di)));
    const __m512i index = _mm512_permutex2var_epi8(uu, _mm512_load_si512(pm.fractions), vv);
    const __m512i low = _mm512_permutex2var_epi8(table[0], index, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], index, table[3]);
    weight = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
    rest = _mm512_xor_si512(weight, _mm512_set1_epi8(-1));
  }
  // The bilinear mixes of the samples of vector q read from the window, not yet shifted down by
  // 16: their blue, green and red in 32-bit lanes 0-2 of each 128-bit lane.
  template <int rows>
  QV_VBMI __m512i mixes(int q, const window<rows>& win, const permutes& pm) const {
    const __m512i at = _mm512_add_epi8(_mm512_permutexvar_epi8(_mm512_load_si512(pm.spread[q]), place),
                                       _mm512_load_si512(pm.within));
    const __m512i pairs = win.pick(at);
    const __m512i down = _mm512_permutex2var_epi8(weight, _mm512_load_si512(pm.rows[q]), rest);
    const __m512i across = _mm512_maskz_permutex2var_epi8(column_bytes, weight, _mm512_load_si512(pm.columns[q]), rest);
    const __m512i mixed = _mm512_maddubs_epi16(down, pairs);
    return _mm512_dpwssd_epi32(_mm512_set1_epi32(128 * 255 * 255), mixed, across);
  }
  __m512i place, weight, rest;
};

// The window of the pixel whose first sample lies at (pu, pv).
template <int rows>
QV_VBMI inline window<rows> window_at(const unsigned char* top, int64_t stride, const grid& g, int64_t pu, int64_t pv) {
  return window<rows>(top - ((pv + g.v_lo) >> 16) * stride + ((pu + g.u_lo) >> 16) * 3, stride);
}

// The means of `here` pixels (at most four) from the one whose first sample lies at (u, v) on: a
// byte each, blue, green and red of each pixel in a row. The samples' mixes are at most 255 and a
// pixel's sums at most 16 x 255, so the sums of two pixels share 32-bit lanes, the second pixel's
// in the high halves (its samples' mixes not shifted down but masked, their low bits dropped).
template <int n, int rows, int here>
QV_VBMI __attribute__((always_inline)) inline __m128i four_pixels(int64_t u, int64_t v, const steps& pixel,
                                                                  const unsigned char* top, int64_t stride,
                                                                  const grid& g, const permutes& pm,
                                                                  const __m512i* table, __m128i mean_shift) {
  const __m512i high_halves = _mm512_set1_epi32(static_cast<int>(0xffff0000u));
  auto keep = [&](int p, __m512i mix) QV_VBMI {
    return p % 2 == 0 ? _mm512_srli_epi32(mix, 16) : _mm512_and_si512(mix, high_halves);
  };
  __m512i sums[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                     _mm512_setzero_si512()};
  if constexpr (n == 2) {
    // One group holds the four pixels; positions of pixels past the run's end are never read.
    const group gr(u, v, g, pm, table);
    for (int p = 0; p < here; ++p)
      sums[p] = keep(p, gr.mixes(p, window_at<rows>(top, stride, g, u + p * pixel.cx, v + p * pixel.cy), pm));
  } else {
    for (int p = 0; p < here; ++p) {
      const int64_t pu = u + p * pixel.cx, pv = v + p * pixel.cy;
      const group gr(pu, pv, g, pm, table);
      const window<rows> win = window_at<rows>(top, stride, g, pu, pv);
      sums[p] = _mm512_add_epi32(_mm512_add_epi32(keep(p, gr.mixes(0, win, pm)), keep(p, gr.mixes(1, win, pm))),
                                 _mm512_add_epi32(keep(p, gr.mixes(2, win, pm)), keep(p, gr.mixes(3, win, pm))));
    }
  }
  // Pixels 0 and 1 share a vector, and 2 and 3; their four lanes summed into lanes 0 and 2.
  const __m512i first = _mm512_add_epi32(sums[0], sums[1]), second = _mm512_add_epi32(sums[2], sums[3]);
  const __m512i halves = _mm512_add_epi32(_mm512_shuffle_i32x4(first, second, 0x44),
                                          _mm512_shuffle_i32x4(first, second, 0xee));
  const __m512i totals = _mm512_add_epi32(halves, _mm512_shuffle_i32x4(halves, halves, 0xb1));
  const __m512i means = _mm512_srl_epi16(totals, mean_shift);
  return _mm512_castsi512_si128(_mm512_permutexvar_epi8(_mm512_load_si512(pm.means), means));
}

// The run four pixels at a time, and the last one to three; see supersample_window_vbmi.
template <int n, int rows>
QV_VBMI void window_run(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& pixel,
                        int count, int shift, const grid& g, const __m512i* table) {
  const permutes& pm = the_permutes();
  const unsigned char* const top = fine.top;
  const int64_t stride = fine.stride;
  const __m128i mean_shift = _mm_cvtsi32_si128(shift);
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i bytes =
        four_pixels<n, rows, 4>(u + k * pixel.cx, v + k * pixel.cy, pixel, top, stride, g, pm, table, mean_shift);
    unsigned char* o = out + 3 * k;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
    const uint32_t last = static_cast<uint32_t>(_mm_extract_epi32(bytes, 2));
    std::memcpy(o + 8, &last, 4);
  }
  const int here = count - k;
  if (here == 0) return;
  const int64_t uk = u + k * pixel.cx, vk = v + k * pixel.cy;
  const __m128i bytes =
      here == 1   ? four_pixels<n, rows, 1>(uk, vk, pixel, top, stride, g, pm, table, mean_shift)
      : here == 2 ? four_pixels<n, rows, 2>(uk, vk, pixel, top, stride, g, pm, table, mean_shift)
                  : four_pixels<n, rows, 3>(uk, vk, pixel, top, stride, g, pm, table, mean_shift);
  alignas(16) unsigned char some[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(some), bytes);
  std::memcpy(out + 3 * k, some, static_cast<size_t>(3 * here));
}

template <int n>
QV_VBMI void window_run_rows(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& pixel,
                             int count, int shift, const grid& g, const __m512i* table) {
  switch (g.rows) {
    case 3: return window_run<n, 3>(out, fine, u, v, pixel, count, shift, g, table);
    case 4: return window_run<n, 4>(out, fine, u, v, pixel, count, shift, g, table);
    default: return window_run<n, 5>(out, fine, u, v, pixel, count, shift, g, table);
  }
}

QV_VBMI bool window_inside(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                           const steps& pixel, int count, int n, int shift, const weight_vectors& wv) {
  if (n != 2 && n != 4) return false;
  // Positions inside the image fit 31 bits, and so do offsets from its top row.
  if (fine.width >= 32768 || fine.height >= 32768 || fine.stride * fine.height >= (int64_t{1} << 31)) return false;
  const grid& g = grid_for(sub, pixel, n);
  // A window row is sixteen bytes, five pixels. The samples' reach down equals their reach across
  // but for the steps' truncation, so windows of five columns have at most five rows, and no more
  // are taken.
  if (g.columns > 5 || g.rows > 5) return false;
  // The samples lie on a grid, so the corners of the run's first and last pixels bound them all.
  // Every window row must be one of rows 1 .. height - 1 of the finer image: a window reads sixteen
  // bytes a row, which may pass the row's end into the row above it (the next in memory; row 0 is
  // last), and its rows may reach below the samples' own.
  const int64_t u_end = u + (count - 1) * pixel.cx, v_end = v + (count - 1) * pixel.cy;
  const int64_t i_lo = (std::min(u, u_end) + g.u_lo) >> 16, i_hi = (std::max(u, u_end) + g.u_hi) >> 16;
  const int64_t j_lo = (std::min(v, v_end) + g.v_lo) >> 16, j_hi = (std::max(v, v_end) + g.v_hi) >> 16;
  const int64_t window_bottom = ((std::max(v, v_end) + g.v_lo) >> 16) + g.rows - 1;
  if (i_lo < 0 || i_hi > fine.width - 2 || j_lo < 1 || j_hi > fine.height - 2 || window_bottom > fine.height - 1)
    return false;
  __m512i table[4];
  for (int t = 0; t < 4; ++t) table[t] = _mm512_load_si512(wv.bytes + 64 * t);
  if (n == 2)
    window_run_rows<2>(out, fine, u, v, pixel, count, shift, g, table);
  else
    window_run_rows<4>(out, fine, u, v, pixel, count, shift, g, table);
  return true;
}

}  // namespace

bool supersample_window_vbmi(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                             const steps& pixel, int count, int n, int shift, const weight_vectors& wv) {
  return wv.small && window_inside(out, fine, u, v, sub, pixel, count, n, shift, wv);
}

bool vbmi_usable() {
  __builtin_cpu_init();
  return avx512_usable() && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
}

#else

bool supersample_window_vbmi(unsigned char*, const source_rows&, int64_t, int64_t, const steps&, const steps&, int,
                             int, int, const weight_vectors&) {
  return false;
}

bool vbmi_usable() { return false; }

#endif

}  // namespace paint::blit
