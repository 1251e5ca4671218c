#include "document/compose/layer_kernels.h"

#include <algorithm>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_simd.h"

namespace {

using blend_simd::layer_op;

// Merge down's multiply in floating point, as the layers' fractions: u = b / 255, l = a / 255.
inline void multiply_float_pixel(uint8_t* o, const uint8_t* lower, const uint8_t* upper, uint32_t a, uint32_t b) {
  const double u = b / 255.0;
  const double l = a / 255.0;
  if (u == 0) {
    o[0] = lower[0];
    o[1] = lower[1];
    o[2] = lower[2];
    o[3] = static_cast<uint8_t>(l * 255);
    return;
  }
  const double c = u + l - u * l;
  for (int ch = 2; ch >= 0; --ch) {
    const double s = upper[ch] / 255.0;
    const double d = lower[ch] / 255.0;
    const double v = (u * ((1 - l) * s + l * s * d) - d * u * l + l * d) / c * 255;
    o[ch] = static_cast<uint8_t>(v);
  }
  o[3] = static_cast<uint8_t>(c * 255);
}

// The colour channels are weighted by b/255 and a/255 throughout, so that an opaque upper pixel
// replaces the lower one exactly and an opaque lower pixel under a transparent upper one keeps its
// value; only the alpha of add and of plain source-over is kept in steps of 1/256.
template <layer_op Op>
inline void blend_pixel(uint8_t* o, const uint8_t* d, const uint8_t* s, uint32_t a, uint32_t b) {
  if constexpr (Op == layer_op::multiply_float) return multiply_float_pixel(o, d, s, a, b);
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

#define QV_SIMD_BODY "document/compose/layer_kernels_simd.inc"
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_BODY

template <layer_op Op>
void blend_run(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
               const uint8_t* lower_table, const uint8_t* upper_table) {
  size_t done = 0;
  if (g_blend_kernel_level >= 1) {
    const int lower_opacity = table_opacity(lower_table), upper_opacity = table_opacity(upper_table);
    if (g_blend_kernel_level >= 2)
      done = avx2::blend_groups<Op>(out, lower, upper, count, lower_table, upper_table,
                                    lower_opacity, upper_opacity);
    else
      done = sse2::blend_groups<Op>(out, lower, upper, count, lower_table, upper_table,
                                    lower_opacity, upper_opacity);
  }
  for (size_t i = done * 4; i < count * 4; i += 4)
    blend_pixel<Op>(out + i, lower + i, upper + i, lower_table[lower[i + 3]],
                    upper_table[upper[i + 3]]);
}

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
  blend_run<layer_op::multiply_float>(out, lower, upper, count, lower_layer.opacity_table,
                                      upper_layer.opacity_table);
}

void blend_normal_256(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count) {
  const uint8_t* identity = paint::identity_alpha_table();
  blend_run<layer_op::normal_256>(out, lower, upper, count, identity, identity);
}
