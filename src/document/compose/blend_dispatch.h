#pragma once
// Which kernel blends a layer: onto the opaque composite (top-level and clipped layers) or into
// its folder's transparent tile. A layer with a plug-in record is blended by the plug-in.

#include <cstddef>
#include <cstdint>

#include "document/compose/blend_mode.h"

// Blends count of the layer's pixels onto an opaque composite run; the destination alpha is kept.
// alpha / alpha_step as for the composite kernels. Safe to call from worker threads on disjoint
// runs. Keys without a kernel ("pass" on a layer that is no folder, unknown keys) draw nothing.
void blend_onto_composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                          size_t count, const paint::layer_blend& layer);

// Blends count of a child's pixels into its folder's tile in place, the child's alpha through its
// opacity table. Overlay, pass and plug-ins without merge (whatever the key) blend as normal
// here.
void blend_into_folder(uint8_t* folder, const uint8_t* src, size_t count,
                       const paint::layer_blend& child);
// The same with the folder's pixels read from lower and the result written to folder.
void blend_into_folder(uint8_t* folder, const uint8_t* lower, const uint8_t* src, size_t count,
                       const paint::layer_blend& child);
