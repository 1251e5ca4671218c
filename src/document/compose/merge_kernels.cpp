#include "document/compose/merge_kernels.h"

// g++ 12's 512-bit shift and widening intrinsics start from an undefined register, which its
// flow analysis reports as used uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <cstring>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_dispatch.h"
#include "document/compose/blend_simd.h"
#include "document/compose/layer_kernels.h"
#include "foundation/blend_by_mask.h"

namespace {

using blend_simd::comp_op;
using blend_simd::layer_op;

// The three tables a merge reads and how each is made (see table_alpha).
struct merge_tables {
  const uint8_t* lower;
  const uint8_t* upper;
  const uint8_t* coverage;
  int lower_opacity, upper_opacity, coverage_opacity;
  merge_ahead ahead;
};

#define QV_SIMD_BODY "document/compose/merge_kernels_simd.inc"
#define QV_SIMD_WITH_AVX512VL
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_WITH_AVX512VL
#undef QV_SIMD_BODY

// Normal merge down sixteen pixels (one 64-byte line of each layer) at a time in 512-bit
// registers, for the common case of lines whose pixels share one alpha pair: the same
// division-free arithmetic as uniform_normal, with each 16-bit lane's two channels multiplied in
// place (the odd channel as t x 256, whose product's high byte is the channel's quotient), so the
// bytes are never widened and packed again. Lines of other kinds go to the 256-bit body in
// stretches. Returns the pixels done (whole lines).
namespace avx512 {

struct pair_line {
  int a = -1, b = -1;
  __m512i mu{}, mw{}, alpha{};
};

QV_AVX512VL QV_ALWAYS_INLINE __m512i uniform_line(__m512i lower, __m512i upper, const pair_line& p) {
  const __m512i mx = _mm512_max_epu8(upper, lower), mn = _mm512_min_epu8(upper, lower);
  const __m512i t = _mm512_sub_epi8(mx, mn);
  const __mmask64 upper_larger = _mm512_cmpeq_epi8_mask(mx, upper);
  const __m512i even = _mm512_set1_epi16(0x00FF), odd = _mm512_set1_epi16(static_cast<short>(0xFF00));
  const __m512i te = _mm512_and_si512(t, even), to = _mm512_and_si512(t, odd);
  // a | (b & c)
  const __m512i qu = _mm512_ternarylogic_epi32(_mm512_mulhi_epu16(te, p.mu), _mm512_mulhi_epu16(to, p.mu), odd, 0xF8);
  const __m512i qw = _mm512_ternarylogic_epi32(_mm512_mulhi_epu16(te, p.mw), _mm512_mulhi_epu16(to, p.mw), odd, 0xF8);
  const __m512i colour = _mm512_add_epi8(mn, _mm512_mask_blend_epi8(upper_larger, qw, qu));
  return _mm512_mask_blend_epi8(0x8888888888888888ull, colour, p.alpha);
}

using avx512vl::ask_ahead;

// The compositor's normal (composite_group) of a line with one coverage m, 0 < m < 255: the
// colour channels d (255 - m) + s m, the alpha channel 255 d, each x rounded as
// (x + ((x + 256) >> 8)) >> 8.
QV_AVX512VL QV_ALWAYS_INLINE __m512i composite_half(__m512i d, __m512i s, __m512i dm, __m512i sm) {
  const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(d, dm), _mm512_mullo_epi16(s, sm));
  return _mm512_srli_epi16(_mm512_add_epi16(x, _mm512_srli_epi16(_mm512_add_epi16(x, _mm512_set1_epi16(256)), 8)), 8);
}

QV_AVX512VL QV_ALWAYS_INLINE __m512i composite_line(__m512i lower, __m512i upper, uint32_t m) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i sm = _mm512_set1_epi64(static_cast<long long>(m * 0x0000000100010001ull));
  const __m512i dm = _mm512_set1_epi64(static_cast<long long>((255 - m) * 0x0000000100010001ull | 255ull << 48));
  return _mm512_packus_epi16(
      composite_half(_mm512_unpacklo_epi8(lower, zero), _mm512_unpacklo_epi8(upper, zero), dm, sm),
      composite_half(_mm512_unpackhi_epi8(lower, zero), _mm512_unpackhi_epi8(upper, zero), dm, sm));
}

// The alpha pair key (lower alpha in bits 0-7, upper alpha in bits 8-15) of a line whose sixteen
// pixels all have the same one; -1 otherwise.
QV_AVX512VL QV_ALWAYS_INLINE int line_pair(__m512i l, __m512i u) {
  const __m512i key = _mm512_or_si512(_mm512_srli_epi32(l, 24), _mm512_and_si512(_mm512_srli_epi32(u, 16),
                                                                                    _mm512_set1_epi32(0xFF00)));
  const int first = _mm_cvtsi128_si32(_mm512_castsi512_si128(key));
  return _mm512_cmpneq_epi32_mask(key, _mm512_set1_epi32(first)) ? -1 : first;
}

template <bool Comp, bool Identity>
QV_AVX512VL size_t merge_normal_lines(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                                      const merge_tables& t, bool opaque_lower) {
  const size_t lines = count / 16, bytes = lines * 64;
  merge_tables stretch = t;
  stretch.ahead = {};
  pair_line pair;
  size_t i = 0, stretch_lines = 8;
  while (i < lines) {
    const size_t o = i * 64;
    ask_ahead(out, lower, upper, o, bytes, t.ahead);
    const __m512i l = _mm512_loadu_si512(lower + o), u = _mm512_loadu_si512(upper + o);
    const int key = line_pair(l, u);
    if (key >= 0 && opaque_lower && (key & 0xFF) == 255) {
      // Opaque lower pixels: the upper ones blended onto them the compositor's way.
      const uint32_t m = Comp ? t.coverage[key >> 8] : 0;
      _mm512_storeu_si512(out + o, m == 0     ? l
                                   : m == 255 ? _mm512_mask_blend_epi8(0x7777777777777777ull, l, u)
                                              : composite_line(l, u, m));
      stretch_lines = 8;
      ++i;
      continue;
    }
    if (key >= 0) {
      const uint32_t a = Identity ? key & 0xFF : t.lower[key & 0xFF], b = Identity ? key >> 8 : t.upper[key >> 8];
      __m512i r;
      if (pair.a == static_cast<int>(a) && pair.b == static_cast<int>(b)) {
        r = uniform_line(l, u, pair);
      } else if (b == 0) {
        r = _mm512_or_si512(_mm512_and_si512(l, _mm512_set1_epi32(0x00FFFFFF)),
                            _mm512_set1_epi32(static_cast<int>(a << 24)));
      } else if (b == 255) {
        r = _mm512_or_si512(u, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
      } else if (a == 0) {
        r = _mm512_or_si512(_mm512_and_si512(u, _mm512_set1_epi32(0x00FFFFFF)),
                            _mm512_set1_epi32(static_cast<int>(b << 24)));
      } else {
        // The entry's bytes 0-1, 2-3 and 5 spread over the lanes.
        const __m512i m = _mm512_set1_epi64(static_cast<long long>(blend_simd::pair_multipliers(a, b)));
        pair.a = static_cast<int>(a);
        pair.b = static_cast<int>(b);
        pair.mu = _mm512_shuffle_epi8(m, _mm512_set1_epi32(0x01000100));
        pair.mw = _mm512_shuffle_epi8(m, _mm512_set1_epi32(0x03020302));
        pair.alpha = _mm512_shuffle_epi8(m, _mm512_set1_epi32(static_cast<int>(0x05808080u)));
        r = uniform_line(l, u, pair);
      }
      _mm512_storeu_si512(out + o, r);
      stretch_lines = 8;
      ++i;
      continue;
    }
    // Lines whose alphas vary seldom come alone: this one and the next ones go to the 256-bit
    // body together, twice as many each time until a line of one pair comes again.
    const size_t end = std::min(lines, i + stretch_lines);
    stretch_lines = std::min<size_t>(stretch_lines * 2, 64);
    for (size_t j = i + 1; j < end; ++j) ask_ahead(out, lower, upper, j * 64, bytes, t.ahead);
    avx512vl::merge_down_groups<layer_op::normal, comp_op::normal, Comp, Identity>(
        out + o, lower + o, upper + o, (end - i) * 16, stretch, opaque_lower);
    i = end;
  }
  return lines * 16;
}

}  // namespace avx512

// The definition, run by run: where the lower pixels are opaque, the lower pixels with the upper
// ones blended onto them by the compositor's kernel; elsewhere the merge kernel.
void merge_down_runs(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                     const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer,
                     const uint8_t* coverage_table, bool opaque_lower, const merge_ahead&) {
  alignas(16) uint8_t coverage[tile_pixel_count];
  size_t i = 0;
  while (i < count) {
    const bool opaque = opaque_lower && lower[i * 4 + 3] == 255;
    size_t end = i + 1;
    while (end < count && end - i < tile_pixel_count && (opaque_lower && lower[end * 4 + 3] == 255) == opaque)
      ++end;
    const size_t n = end - i;
    uint8_t* o = out + i * 4;
    const uint8_t* d = lower + i * 4;
    const uint8_t* s = upper + i * 4;
    if (opaque) {
      std::memcpy(o, d, n * 4);
      if (coverage_table == paint::identity_alpha_table()) {
        blend_onto_composite(o, s, s + 3, 4, n, upper_layer);
      } else {
        scale_alpha(coverage_table, coverage, s + 3, 4, n);
        blend_onto_composite(o, s, coverage, 1, n, upper_layer);
      }
    } else {
      switch (upper_layer.key) {
        case paint::blend_key_multiply: merge_multiply_float(o, d, s, n, lower_layer, upper_layer); break;
        case paint::blend_key_add: merge_add(o, d, s, n, lower_layer, upper_layer); break;
        case paint::blend_key_screen: merge_screen(o, d, s, n, lower_layer, upper_layer); break;
        default: merge_normal(o, d, s, n, lower_layer, upper_layer);
      }
    }
    i = end;
  }
}

template <layer_op Merge, comp_op Composite, bool Comp>
void merge_down(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer,
                const uint8_t* coverage_table, bool opaque_lower, const merge_ahead& ahead) {
  size_t done = 0;
  if (g_blend_kernel_level >= 1) {
    const merge_tables t{lower_layer.opacity_table, upper_layer.opacity_table, coverage_table,
                         table_opacity(lower_layer.opacity_table), table_opacity(upper_layer.opacity_table),
                         table_opacity(coverage_table), ahead};
    const bool identity = t.lower_opacity == 255 && t.upper_opacity == 255 && t.coverage_opacity == 255;
    const auto groups = g_blend_kernel_level >= 3
                            ? (identity ? avx512vl::merge_down_groups<Merge, Composite, Comp, true>
                                        : avx512vl::merge_down_groups<Merge, Composite, Comp, false>)
                        : g_blend_kernel_level == 2
                            ? (identity ? avx2::merge_down_groups<Merge, Composite, Comp, true>
                                        : avx2::merge_down_groups<Merge, Composite, Comp, false>)
                            : (identity ? sse2::merge_down_groups<Merge, Composite, Comp, true>
                                        : sse2::merge_down_groups<Merge, Composite, Comp, false>);
    if constexpr (Merge == layer_op::normal && Composite == comp_op::normal) {
      if (g_blend_kernel_level >= 4)
        done = identity ? avx512::merge_normal_lines<Comp, true>(out, lower, upper, count, t, opaque_lower)
                        : avx512::merge_normal_lines<Comp, false>(out, lower, upper, count, t, opaque_lower);
    }
    done += groups(out + done * 4, lower + done * 4, upper + done * 4, count - done, t, opaque_lower);
  }
  merge_down_runs(out + done * 4, lower + done * 4, upper + done * 4, count - done, lower_layer, upper_layer,
                  coverage_table, opaque_lower, ahead);
}

}  // namespace

bool merge_down_pixels(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                       const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer,
                       const uint8_t* coverage_table, bool opaque_lower, const merge_ahead& ahead) {
  if (upper_layer.plugin) return false;
  const auto run = [&](auto kernel) {
    kernel(out, lower, upper, count, lower_layer, upper_layer, coverage_table, opaque_lower, ahead);
    return true;
  };
  switch (upper_layer.key) {
    case paint::blend_key_multiply:
      return run(merge_down<layer_op::multiply_float, comp_op::multiply, true>);
    case paint::blend_key_add: return run(merge_down<layer_op::add, comp_op::add, true>);
    case paint::blend_key_screen: return run(merge_down<layer_op::screen, comp_op::screen, true>);
    case paint::blend_key_overlay: return run(merge_down<layer_op::normal, comp_op::overlay, true>);
    case paint::blend_key_normal:
    case paint::blend_key_plugin:
      // The compositor's normal is the masked blend, whose vector form the composite kernels
      // compute; without it the definition runs as it is.
      if (has_sse2() && g_simd_level >= 4) return run(merge_down<layer_op::normal, comp_op::normal, true>);
      return run(merge_down_runs);
    default:
      // Keys the compositor draws nothing for ("pass" on a layer, unknown keys).
      return run(merge_down<layer_op::normal, comp_op::normal, false>);
  }
}
