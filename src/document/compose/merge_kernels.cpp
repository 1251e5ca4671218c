#include "document/compose/merge_kernels.h"

// g++ 12's 512-bit shift and widening intrinsics start from an undefined register, which its
// flow analysis reports as used uninitialized (or maybe so) wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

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
  bool stream;  // the merged pixels go straight to memory (out starts on a 64-byte line)
};

// Whole vectors straight to memory, p on a line of their width.
inline void stream_store(void* p, __m128i v) { _mm_stream_si128(static_cast<__m128i*>(p), v); }
QV_AVX2 inline void stream_store(void* p, __m256i v) { _mm256_stream_si256(static_cast<__m256i*>(p), v); }

// Each alpha pair's multipliers for normal merges of runs of one pair, one 16-byte entry per pair
// (a, b) at a << 8 | b: u / k's and w / k's 16-bit multipliers each twice over a 32-bit word, and
// normal's alpha in the top byte of a third, so that each is spread over the lanes by a load
// alone. Pairs without multipliers (a = 0, b = 0 or b = 255) keep a zero entry. A row (one lower
// alpha a) is made whole on first use; each entry is written once, its first word last, so a
// reader that finds the first word set reads the rest without a lock, and one that finds it zero
// takes the line the long way, which makes the row.
// Every member starts at 0 in the declaration, so that the table is zero memory of the program
// image rather than memory a start-up routine writes (which made every process fault in 1 MiB
// before main).
struct alignas(16) line_entry {
  std::atomic<uint32_t> mu2{0};
  uint32_t mw2 = 0, alpha = 0, unused = 0;
};
line_entry g_line_entries[65536];
std::atomic<bool> g_line_row_made[256];
std::mutex g_line_row_mutex;

__attribute__((noinline)) void make_line_row(uint32_t a) {
  const std::lock_guard<std::mutex> lock(g_line_row_mutex);
  if (g_line_row_made[a].load(std::memory_order_relaxed)) return;
  if (a != 0)
    for (uint32_t b = 1; b < 255; ++b) {
      const uint64_t m = blend_simd::pair_multipliers(a, b);
      line_entry& e = g_line_entries[a << 8 | b];
      e.mw2 = static_cast<uint32_t>(m >> 16 & 0xFFFF) * 0x10001u;
      e.alpha = static_cast<uint32_t>(m >> 40 & 0xFF) << 24;
      e.mu2.store(static_cast<uint32_t>(m & 0xFFFF) * 0x10001u, std::memory_order_release);
    }
  g_line_row_made[a].store(true, std::memory_order_release);
}

QV_ALWAYS_INLINE const line_entry& made_line_entry(uint32_t a, uint32_t b) {
  if (!g_line_row_made[a].load(std::memory_order_acquire)) make_line_row(a);
  return g_line_entries[a << 8 | b];
}

#define QV_SIMD_BODY "document/compose/merge_kernels_simd.inc"
#define QV_SIMD_WITH_AVX512VL
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_WITH_AVX512VL
#undef QV_SIMD_BODY

// Normal merge down sixteen pixels (one 64-byte line of each layer) at a time in 512-bit
// registers, for the common case of lines whose pixels share one alpha pair: the same
// division-free arithmetic as uniform_normal, with each 16-bit lane's two channels multiplied in
// place (the odd channel as t x 256, whose product's high byte is the channel's quotient), so the
// bytes are never widened and packed again. Such lines run in a tight loop that reads each pair's
// multipliers from a table by the line's key; lines of other kinds leave it for a call of their
// own (lines whose alphas vary going to the 256-bit body in stretches).
namespace avx512 {

// The constants of a line's merge, made before a run of lines and held in registers over it: the
// compiler would otherwise make them afresh for each line, or keep them on the stack over the
// calls between runs and read them from there.
struct line_constants {
  __m512i even, odd, key_bits;
  __mmask64 alpha_bytes;
  QV_AVX512VL line_constants()
      : even(_mm512_set1_epi16(0x00FF)),
        odd(_mm512_set1_epi16(static_cast<short>(0xFF00))),
        key_bits(_mm512_set1_epi32(0xFF00)),
        alpha_bytes(0x8888888888888888ull) {
    asm volatile("" : "+v"(even), "+v"(odd), "+v"(key_bits), "+k"(alpha_bytes));
  }
};

QV_AVX512VL QV_ALWAYS_INLINE __m512i uniform_line(__m512i lower, __m512i upper, __m512i mu, __m512i mw,
                                                  __m512i alpha, const line_constants& c) {
  const __m512i mx = _mm512_max_epu8(upper, lower), mn = _mm512_min_epu8(upper, lower);
  const __m512i t = _mm512_sub_epi8(mx, mn);
  const __mmask64 upper_larger = _mm512_cmpeq_epi8_mask(mx, upper);
  const __m512i te = _mm512_and_si512(t, c.even), to = _mm512_and_si512(t, c.odd);
  // a | (b & c)
  const __m512i qu = _mm512_ternarylogic_epi32(_mm512_mulhi_epu16(te, mu), _mm512_mulhi_epu16(to, mu), c.odd, 0xF8);
  const __m512i qw = _mm512_ternarylogic_epi32(_mm512_mulhi_epu16(te, mw), _mm512_mulhi_epu16(to, mw), c.odd, 0xF8);
  // The colour bytes mn + q, the alpha bytes the pair's alpha.
  return _mm512_mask_add_epi8(alpha, ~c.alpha_bytes, mn, _mm512_mask_blend_epi8(upper_larger, qw, qu));
}

using avx512vl::ask_ahead;
using avx512vl::merge_prefetch_bytes;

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

// The alpha pair key (lower alpha in bits 8-15, upper alpha in bits 0-7) of each pixel of a line.
QV_AVX512VL QV_ALWAYS_INLINE __m512i line_keys(__m512i l, __m512i u, const line_constants& c) {
  // (l >> 16 & 0xFF00) | u >> 24
  return _mm512_ternarylogic_epi32(_mm512_srli_epi32(l, 16), c.key_bits, _mm512_srli_epi32(u, 24), 0xEA);
}

// A line whose pixels do not all share one alpha pair with multipliers, or whose lower pixels are
// opaque: returns false for lines whose alphas vary, writing nothing.
template <bool Comp, bool Identity>
QV_AVX512VL bool merge_other_line(uint8_t* out, __m512i l, __m512i u, const merge_tables& t, bool opaque_lower) {
  const line_constants c;
  const __m512i keys = line_keys(l, u, c);
  const uint32_t key = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(keys)));
  if (_mm512_cmpneq_epi32_mask(keys, _mm512_set1_epi32(static_cast<int>(key)))) return false;
  __m512i r;
  if (opaque_lower && key >> 8 == 255) {
    // Opaque lower pixels: the upper ones blended onto them the compositor's way.
    const uint32_t m = Comp ? t.coverage[key & 0xFF] : 0;
    r = m == 0     ? l
        : m == 255 ? _mm512_mask_blend_epi8(0x7777777777777777ull, l, u)
                   : composite_line(l, u, m);
  } else {
    const uint32_t a = Identity ? key >> 8 : t.lower[key >> 8], b = Identity ? key & 0xFF : t.upper[key & 0xFF];
    if (b == 0) {
      r = _mm512_or_si512(_mm512_and_si512(l, _mm512_set1_epi32(0x00FFFFFF)),
                          _mm512_set1_epi32(static_cast<int>(a << 24)));
    } else if (b == 255) {
      r = _mm512_or_si512(u, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
    } else if (a == 0) {
      r = _mm512_or_si512(_mm512_and_si512(u, _mm512_set1_epi32(0x00FFFFFF)),
                          _mm512_set1_epi32(static_cast<int>(b << 24)));
    } else {
      const line_entry& e = made_line_entry(a, b);
      r = uniform_line(l, u, _mm512_set1_epi32(static_cast<int>(e.mu2.load(std::memory_order_relaxed))),
                       _mm512_set1_epi32(static_cast<int>(e.mw2)), _mm512_set1_epi32(static_cast<int>(e.alpha)), c);
    }
  }
  _mm512_storeu_si512(out, r);
  return true;
}

// The last stretch of lines whose alphas vary: where it ended and how many lines it had.
struct varying_stretch {
  size_t end = SIZE_MAX, lines = 8;
};

// The lines from i on that merge_uniform_lines leaves, as far as they are of the same kind: lines of
// one alpha pair without multipliers or over opaque lower pixels one at a time; lines whose
// alphas vary, which seldom come alone, with the next ones to the 256-bit body, twice as many
// each time until a line of one pair comes again. Returns the next line.
template <bool Comp, bool Identity>
QV_AVX512VL __attribute__((noinline)) size_t merge_other_lines(uint8_t* out, const uint8_t* lower,
                                                               const uint8_t* upper, size_t i, size_t lines,
                                                               const merge_tables& t, bool opaque_lower,
                                                               varying_stretch& stretch) {
  const size_t o = i * 64, bytes = lines * 64;
  if (merge_other_line<Comp, Identity>(out + o, _mm512_loadu_si512(lower + o), _mm512_loadu_si512(upper + o), t,
                                       opaque_lower))
    return i + 1;
  stretch.lines = i == stretch.end ? std::min<size_t>(stretch.lines * 2, 64) : 8;
  const size_t end = std::min(lines, i + stretch.lines);
  stretch.end = end;
  for (size_t j = i + 1; j < end; ++j) ask_ahead(out, lower, upper, j * 64, bytes, t.ahead, t.stream);
  merge_tables here = t;
  here.ahead = {};  // asked for above
  avx512vl::merge_down_groups<layer_op::normal, comp_op::normal, Comp, Identity>(
      out + o, lower + o, upper + o, (end - i) * 16, here, opaque_lower);
  return end;
}

// The multipliers of a line whose pixels share one alpha pair with multipliers and whose lower
// pixels are not opaque (opaque_keys being 0xFF00 where those go to the compositor's blend); null
// for other lines.
template <bool Identity>
QV_AVX512VL QV_ALWAYS_INLINE const line_entry* uniform_entry(__m512i l, __m512i u, uint32_t opaque_keys,
                                                             const merge_tables& t, const line_constants& c,
                                                             uint32_t& mu2) {
  const __m512i keys = line_keys(l, u, c);
  const uint32_t key = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(keys)));
  if (_mm512_cmpneq_epi32_mask(keys, _mm512_set1_epi32(static_cast<int>(key))) || key >= opaque_keys) return nullptr;
  const line_entry* e =
      &g_line_entries[Identity ? key : static_cast<uint32_t>(t.lower[key >> 8]) << 8 | t.upper[key & 0xFF]];
  mu2 = e->mu2.load(std::memory_order_acquire);
  return mu2 ? e : nullptr;
}

template <bool Stream>
QV_AVX512VL QV_ALWAYS_INLINE void store_uniform_line(uint8_t* out, __m512i l, __m512i u, const line_entry* e,
                                                     uint32_t mu2, const line_constants& c) {
  const __m512i r = uniform_line(l, u, _mm512_set1_epi32(static_cast<int>(mu2)),
                                 _mm512_set1_epi32(static_cast<int>(e->mw2)),
                                 _mm512_set1_epi32(static_cast<int>(e->alpha)), c);
  if (Stream)
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out), r);
  else
    _mm512_storeu_si512(out, r);
}

// Asks for the lines at the given addresses (out's too unless the lines go straight to memory).
// In assembly of its own: g++ 12's dead-code pass drops the built-in prefetches of
// merge_uniform_lines' loops.
template <bool Stream>
QV_ALWAYS_INLINE void ask_at(uintptr_t lower, uintptr_t upper, uintptr_t out) {
  if (Stream)
    asm volatile("prefetcht0 (%0)\n\tprefetcht0 (%1)" : : "r"(upper), "r"(lower));
  else
    asm volatile("prefetcht0 (%0)\n\tprefetcht0 (%1)\n\tprefetcht0 (%2)" : : "r"(upper), "r"(lower), "r"(out));
}

// The lines from i up to end that uniform_entry takes, two a step, each line asking for the
// bytes at ask_* + its offset; Stream: out starts on a 64-byte line and the lines go straight to
// memory. Returns the first line not done.
template <bool Identity, bool Stream>
QV_AVX512VL QV_ALWAYS_INLINE size_t merge_uniform_lines(uint8_t* out, const uint8_t* lower, const uint8_t* upper,
                                                        size_t i, size_t end, uintptr_t ask_lower,
                                                        uintptr_t ask_upper, uintptr_t ask_out,
                                                        uint32_t opaque_keys, const merge_tables& t) {
  const line_constants c;
  const auto ask = [=](size_t o) { ask_at<Stream>(ask_lower + o, ask_upper + o, ask_out + o); };
  for (;;) {
    for (; i + 2 <= end; i += 2) {
      const size_t o = i * 64;
      ask(o);
      ask(o + 64);
      const __m512i l0 = _mm512_loadu_si512(lower + o), u0 = _mm512_loadu_si512(upper + o);
      const __m512i l1 = _mm512_loadu_si512(lower + o + 64), u1 = _mm512_loadu_si512(upper + o + 64);
      uint32_t mu0, mu1;
      const line_entry* e0 = uniform_entry<Identity>(l0, u0, opaque_keys, t, c, mu0);
      const line_entry* e1 = uniform_entry<Identity>(l1, u1, opaque_keys, t, c, mu1);
      if (!e0 || !e1) break;
      store_uniform_line<Stream>(out + o, l0, u0, e0, mu0, c);
      store_uniform_line<Stream>(out + o + 64, l1, u1, e1, mu1, c);
    }
    // A line the step left, on its own.
    if (i == end) return i;
    const size_t o = i * 64;
    ask(o);
    const __m512i l = _mm512_loadu_si512(lower + o), u = _mm512_loadu_si512(upper + o);
    uint32_t mu;
    const line_entry* e = uniform_entry<Identity>(l, u, opaque_keys, t, c, mu);
    if (!e) return i;
    store_uniform_line<Stream>(out + o, l, u, e, mu, c);
    ++i;
  }
}

// Returns the pixels done (whole lines).
template <bool Comp, bool Identity>
QV_AVX512VL size_t merge_normal_lines(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                                      const merge_tables& t, bool opaque_lower) {
  const size_t lines = count / 16, bytes = lines * 64;
  // Keys from here up have opaque lower pixels, which the compositor's blend takes.
  const uint32_t opaque_keys = opaque_lower ? 0xFF00 : 0x10000;
  // Each line asks for the bytes merge_prefetch_bytes further on: in these blocks up to the line
  // ask_line, in the next ones (if any) from there.
  const size_t ask_line = bytes > merge_prefetch_bytes ? (bytes - merge_prefetch_bytes) / 64 : 0;
  const auto at = [](const void* p, size_t offset) { return reinterpret_cast<uintptr_t>(p) + offset; };
  const bool stream = t.stream;
  varying_stretch stretch;
  size_t i = 0;
  while (i < lines) {
    const bool here = i < ask_line;
    const size_t end = here ? ask_line : lines;
    const bool next = !here && t.ahead.lower;
    const uintptr_t ask_lower = here ? at(lower, merge_prefetch_bytes)
                                : next ? at(t.ahead.lower, merge_prefetch_bytes) - bytes
                                       : at(lower, 0);
    const uintptr_t ask_upper = here ? at(upper, merge_prefetch_bytes)
                                : next ? at(t.ahead.upper, merge_prefetch_bytes) - bytes
                                       : at(upper, 0);
    const uintptr_t ask_out = here ? at(out, merge_prefetch_bytes)
                              : next ? at(t.ahead.out, merge_prefetch_bytes) - bytes
                                     : at(out, 0);
    while (i < end) {
      i = stream ? merge_uniform_lines<Identity, true>(out, lower, upper, i, end, ask_lower, ask_upper, ask_out,
                                                       opaque_keys, t)
                 : merge_uniform_lines<Identity, false>(out, lower, upper, i, end, ask_lower, ask_upper, ask_out,
                                                        opaque_keys, t);
      if (i < end) i = merge_other_lines<Comp, Identity>(out, lower, upper, i, lines, t, opaque_lower, stretch);
    }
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
  // Normal merges are quick enough for the memory to hold them back; the other kernels gain
  // nothing by streaming.
  const bool stream_merged = ahead.stream && Merge == layer_op::normal;
  if (g_blend_kernel_level >= 1) {
    const merge_tables t{lower_layer.opacity_table,
                         upper_layer.opacity_table,
                         coverage_table,
                         table_opacity(lower_layer.opacity_table),
                         table_opacity(upper_layer.opacity_table),
                         table_opacity(coverage_table),
                         ahead,
                         stream_merged && reinterpret_cast<uintptr_t>(out) % 64 == 0};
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
  // Streamed pixels are ordered before whatever follows the last merge of a series (another thread
  // reading the blocks): a merge that knows of no next one fences. The thread's own reads see
  // them without.
  if (stream_merged && !ahead.lower) _mm_sfence();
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
