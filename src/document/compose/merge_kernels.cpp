#include "document/compose/merge_kernels.h"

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
};

#define QV_SIMD_BODY "document/compose/merge_kernels_simd.inc"
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_BODY

// The definition, run by run: where the lower pixels are opaque, the lower pixels with the upper
// ones blended onto them by the compositor's kernel; elsewhere the merge kernel.
void merge_down_runs(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                     const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer,
                     const uint8_t* coverage_table, bool opaque_lower) {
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
                const uint8_t* coverage_table, bool opaque_lower) {
  size_t done = 0;
  if (g_blend_kernel_level >= 1) {
    const merge_tables t{lower_layer.opacity_table, upper_layer.opacity_table, coverage_table,
                         table_opacity(lower_layer.opacity_table), table_opacity(upper_layer.opacity_table),
                         table_opacity(coverage_table)};
    const bool identity = t.lower_opacity == 255 && t.upper_opacity == 255 && t.coverage_opacity == 255;
    const auto groups = g_blend_kernel_level >= 2
                            ? (identity ? avx2::merge_down_groups<Merge, Composite, Comp, true>
                                        : avx2::merge_down_groups<Merge, Composite, Comp, false>)
                            : (identity ? sse2::merge_down_groups<Merge, Composite, Comp, true>
                                        : sse2::merge_down_groups<Merge, Composite, Comp, false>);
    done = groups(out, lower, upper, count, t, opaque_lower);
  }
  merge_down_runs(out + done * 4, lower + done * 4, upper + done * 4, count - done, lower_layer, upper_layer,
                  coverage_table, opaque_lower);
}

}  // namespace

bool merge_down_pixels(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                       const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer,
                       const uint8_t* coverage_table, bool opaque_lower) {
  if (upper_layer.plugin) return false;
  const auto run = [&](auto kernel) {
    kernel(out, lower, upper, count, lower_layer, upper_layer, coverage_table, opaque_lower);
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
