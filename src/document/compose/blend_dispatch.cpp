#include "document/compose/blend_dispatch.h"

#include <algorithm>
#include <cstring>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_plugin.h"
#include "document/compose/composite_kernels.h"
#include "document/compose/layer_kernels.h"

void blend_onto_composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                          size_t count, const paint::layer_blend& layer) {
  if (layer.plugin) {
    layer.plugin->blend(dst, src, alpha, 4, alpha_step, 3, static_cast<int>(count),
                        layer.plugin->index);
    return;
  }
  switch (layer.key) {
    case paint::blend_key_multiply: return composite_multiply(dst, src, alpha, alpha_step, count);
    case paint::blend_key_add: return composite_add(dst, src, alpha, alpha_step, count);
    case paint::blend_key_normal:
    case paint::blend_key_plugin: return composite_normal(dst, src, alpha, alpha_step, count);
    case paint::blend_key_screen: return composite_screen(dst, src, alpha, alpha_step, count);
    case paint::blend_key_overlay: return composite_overlay(dst, src, alpha, alpha_step, count);
  }
}

void blend_into_folder(uint8_t* folder, const uint8_t* src, size_t count,
                       const paint::layer_blend& child) {
  blend_into_folder(folder, folder, src, count, child);
}

void blend_into_folder(uint8_t* folder, const uint8_t* lower, const uint8_t* src, size_t count,
                       const paint::layer_blend& child) {
  const uint8_t* identity = paint::identity_alpha_table();
  if (child.plugin) {
    if (!child.plugin->merge)
      return blend_layer_normal(folder, lower, src, count, identity, child.opacity_table);
    // The merge works in place.
    if (folder != lower) std::memcpy(folder, lower, count * 4);
    // The merge reads the child's scaled alpha every fourth byte, as it reads the folder's own.
    uint8_t upper_alpha[tile_pixel_count * 4];
    for (size_t done = 0; done < count;) {
      const size_t n = std::min(count - done, tile_pixel_count);
      uint8_t* f = folder + done * 4;
      const uint8_t* s = src + done * 4;
      scale_alpha_strided(child.opacity_table, upper_alpha, s + 3, 4, n);
      child.plugin->merge(f, s, f, upper_alpha, f + 3, 4, 4, 4, 3, static_cast<int>(n),
                          child.plugin->index);
      done += n;
    }
    return;
  }
  switch (child.key) {
    case paint::blend_key_multiply:
      return blend_layer_multiply(folder, lower, src, count, identity, child.opacity_table);
    case paint::blend_key_add:
      return blend_layer_add(folder, lower, src, count, identity, child.opacity_table);
    case paint::blend_key_screen:
      return blend_layer_screen(folder, lower, src, count, identity, child.opacity_table);
  }
  blend_layer_normal(folder, lower, src, count, identity, child.opacity_table);
}
