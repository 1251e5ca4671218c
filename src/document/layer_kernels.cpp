#include "document/layer_kernels.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class layer_op { normal, normal_256, multiply, screen, add };

// The colour channels are weighted by b/255 and a/255 throughout, so that an opaque upper pixel
// replaces the lower one exactly and an opaque lower pixel under a transparent upper one keeps its
// value; only the alpha of add and of plain source-over is kept in steps of 1/256.
template <layer_op Op>
inline void blend_pixel(uint8_t* o, const uint8_t* d, const uint8_t* s, uint32_t a, uint32_t b) {
  if (b == 0) {
    o[0] = d[0];
    o[1] = d[1];
    o[2] = d[2];
    o[3] = static_cast<uint8_t>(a);
    return;
  }
  const uint32_t k = 255 * a + 255 * b - a * b;  // > 0 because b > 0
  const uint32_t lower_weight = 255 * a - a * b;
  for (int c = 2; c >= 0; --c) {
    const uint32_t dc = d[c];
    const uint32_t sc = s[c];
    uint32_t v;
    if constexpr (Op == layer_op::normal || Op == layer_op::normal_256) {
      v = (255 * b * sc + lower_weight * dc) / k;
    } else if constexpr (Op == layer_op::multiply) {
      v = (b * ((255 - a) * sc + ((a * sc * 257 + 255) >> 16) * dc) + dc * lower_weight) / k;
    } else if constexpr (Op == layer_op::screen) {
      const uint32_t g = 255 - (((255 - sc) * (255 - dc) * 257 + 255) >> 16);
      v = (b * (a * g + (255 - a) * sc) + dc * lower_weight) / k;
    } else {
      v = std::min<uint32_t>(255, (255 * b * sc + 255 * a * dc) / k);
    }
    o[c] = static_cast<uint8_t>(v);
  }
  if constexpr (Op == layer_op::add || Op == layer_op::normal_256)
    o[3] = static_cast<uint8_t>((256 * (a + b) - a * b) >> 8);
  else
    o[3] = static_cast<uint8_t>((k * 257 + 255) >> 16);
}

#if defined(__SSE2__)

// Four pixels at once, one pixel per 32-bit lane. Every numerator is an integer below 2^24 and
// every divisor k one of at most 65025, so single precision holds them exactly, and the correctly
// rounded quotient never crosses the integer above the true one: the fraction of a quotient that
// is not whole lies at least 1 / k away from either integer, more than half a unit in the last
// place of any quotient below 512. The truncated float quotient is therefore the integer one.
inline __m128i channel(__m128i px, int c) {
  return _mm_and_si128(_mm_srli_epi32(px, 8 * c), _mm_set1_epi32(0xFF));
}
// x y for lanes holding values below 256 (the product fits the low 16 bits of the lane).
inline __m128i mul8(__m128i x, __m128i y) { return _mm_mullo_epi16(x, y); }
// (x x 257 + 255) >> 16 per 32-bit lane, x <= 65025.
inline __m128i scale257_32(__m128i x) {
  return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(x, 8), x), _mm_set1_epi32(255)),
                        16);
}
inline __m128 to_float(__m128i x) { return _mm_cvtepi32_ps(x); }

template <layer_op Op>
inline __m128i blend4(__m128i lower, __m128i upper, __m128i a, __m128i b) {
  const __m128i c255 = _mm_set1_epi32(255);
  const __m128 f255 = _mm_set1_ps(255.0f);
  const __m128i ab = mul8(a, b);
  const __m128 af = to_float(a), bf = to_float(b), abf = to_float(ab);
  const __m128i sum = _mm_add_epi32(a, b);
  const __m128i k = _mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(sum, 8), sum), ab);
  const __m128 divisor = to_float(k);
  const __m128i out_alpha = Op == layer_op::add || Op == layer_op::normal_256
                                ? _mm_srli_epi32(_mm_sub_epi32(_mm_slli_epi32(sum, 8), ab), 8)
                                : scale257_32(k);
  // Lanes with a = b = 0 divide by 1 here and take the lower pixel below.
  const __m128 safe_divisor = _mm_max_ps(divisor, _mm_set1_ps(1.0f));
  const __m128 lower_weight = _mm_sub_ps(_mm_mul_ps(f255, af), abf);
  const __m128 upper_weight = _mm_mul_ps(f255, bf);
  __m128i out = _mm_slli_epi32(out_alpha, 24);
  for (int c = 0; c < 3; ++c) {
    const __m128i s = channel(upper, c), d = channel(lower, c);
    const __m128 df = to_float(d);
    __m128 n;
    if constexpr (Op == layer_op::normal || Op == layer_op::normal_256) {
      n = _mm_add_ps(_mm_mul_ps(upper_weight, to_float(s)), _mm_mul_ps(lower_weight, df));
    } else if constexpr (Op == layer_op::multiply) {
      const __m128i t = scale257_32(mul8(a, s));
      const __m128i inner = _mm_add_epi32(mul8(_mm_sub_epi32(c255, a), s), mul8(t, d));
      n = _mm_add_ps(_mm_mul_ps(bf, to_float(inner)), _mm_mul_ps(lower_weight, df));
    } else if constexpr (Op == layer_op::screen) {
      const __m128i g =
          _mm_sub_epi32(c255, scale257_32(mul8(_mm_sub_epi32(c255, s), _mm_sub_epi32(c255, d))));
      const __m128i inner = _mm_add_epi32(mul8(a, g), mul8(_mm_sub_epi32(c255, a), s));
      n = _mm_add_ps(_mm_mul_ps(bf, to_float(inner)), _mm_mul_ps(lower_weight, df));
    } else {
      // 255 (b s + a d) / k, saturated at 255: a numerator of 256 k or more gives 255 either way,
      // so it is held below 256 k, where it stays an exact single.
      const __m128i m = _mm_add_epi32(mul8(b, s), mul8(a, d));
      const __m128 cap = _mm_sub_ps(_mm_mul_ps(divisor, _mm_set1_ps(256.0f)), _mm_set1_ps(1.0f));
      n = _mm_min_ps(_mm_mul_ps(to_float(m), f255), cap);
    }
    const __m128i q = _mm_and_si128(_mm_cvttps_epi32(_mm_div_ps(n, safe_divisor)), c255);
    out = _mm_or_si128(out, _mm_slli_epi32(q, 8 * c));
  }
  // Where b is 0 the output is the lower colour with alpha a.
  const __m128i keep = _mm_cmpeq_epi32(b, _mm_setzero_si128());
  const __m128i lower_out =
      _mm_or_si128(_mm_and_si128(lower, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(a, 24));
  return _mm_or_si128(_mm_and_si128(keep, lower_out), _mm_andnot_si128(keep, out));
}

template <layer_op Op>
void blend_run(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
               const uint8_t* lower_table, const uint8_t* upper_table) {
  const size_t groups = count / 4;
  for (size_t g = 0; g < groups; ++g) {
    const size_t o = g * 16;
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + o));
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + o));
    const __m128i a = _mm_setr_epi32(lower_table[lower[o + 3]], lower_table[lower[o + 7]],
                                     lower_table[lower[o + 11]], lower_table[lower[o + 15]]);
    const __m128i b = _mm_setr_epi32(upper_table[upper[o + 3]], upper_table[upper[o + 7]],
                                     upper_table[upper[o + 11]], upper_table[upper[o + 15]]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), blend4<Op>(l, u, a, b));
  }
  for (size_t i = groups * 16; i < count * 4; i += 4)
    blend_pixel<Op>(out + i, lower + i, upper + i, lower_table[lower[i + 3]],
                    upper_table[upper[i + 3]]);
}

#else

template <layer_op Op>
void blend_run(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
               const uint8_t* lower_table, const uint8_t* upper_table) {
  for (size_t i = 0; i < count * 4; i += 4)
    blend_pixel<Op>(out + i, lower + i, upper + i, lower_table[lower[i + 3]],
                    upper_table[upper[i + 3]]);
}

#endif

}  // namespace

void blend_layer_normal(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                        const uint8_t* lower_table, const uint8_t* upper_table) {
  blend_run<layer_op::normal>(out, lower, upper, count, lower_table, upper_table);
}

void blend_layer_multiply(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                          const uint8_t* lower_table, const uint8_t* upper_table) {
  blend_run<layer_op::multiply>(out, lower, upper, count, lower_table, upper_table);
}

void blend_layer_screen(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                        const uint8_t* lower_table, const uint8_t* upper_table) {
  blend_run<layer_op::screen>(out, lower, upper, count, lower_table, upper_table);
}

void blend_layer_add(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                     const uint8_t* lower_table, const uint8_t* upper_table) {
  blend_run<layer_op::add>(out, lower, upper, count, lower_table, upper_table);
}

void merge_normal(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                  const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer) {
  blend_layer_normal(out, lower, upper, count, lower_layer.opacity_table,
                     upper_layer.opacity_table);
}

void merge_screen(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                  const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer) {
  blend_layer_screen(out, lower, upper, count, lower_layer.opacity_table,
                     upper_layer.opacity_table);
}

void merge_add(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
               const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer) {
  blend_layer_add(out, lower, upper, count, lower_layer.opacity_table, upper_layer.opacity_table);
}

void merge_multiply_float(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                          const paint::layer_blend& lower_layer,
                          const paint::layer_blend& upper_layer) {
  for (size_t i = 0; i < count * 4; i += 4) {
    const double u = upper_layer.opacity_table[upper[i + 3]] / 255.0;
    const double l = lower_layer.opacity_table[lower[i + 3]] / 255.0;
    if (u == 0) {
      out[i] = lower[i];
      out[i + 1] = lower[i + 1];
      out[i + 2] = lower[i + 2];
      out[i + 3] = static_cast<uint8_t>(l * 255);
      continue;
    }
    const double c = u + l - u * l;
    for (int ch = 2; ch >= 0; --ch) {
      const double s = upper[i + ch] / 255.0;
      const double d = lower[i + ch] / 255.0;
      const double v = (u * ((1 - l) * s + l * s * d) - d * u * l + l * d) / c * 255;
      out[i + ch] = static_cast<uint8_t>(v);
    }
    out[i + 3] = static_cast<uint8_t>(c * 255);
  }
}

void blend_normal_256(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count) {
  const uint8_t* identity = paint::identity_alpha_table();
  blend_run<layer_op::normal_256>(out, lower, upper, count, identity, identity);
}
