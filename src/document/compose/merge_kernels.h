#pragma once
// Merging a layer down onto a lower layer that may be partly opaque, in one pass over the pixels.
// Where the lower pixel is opaque (alpha 255) and opaque_lower is set, the upper pixel is blended
// onto it the compositor's way (blend_onto_composite with coverage = coverage_table [upper
// alpha]; the lower alpha stays); everywhere else the merge kernel of the upper layer's key
// combines the two transparent pixels (merge_multiply_float for multiply, merge_add, merge_screen,
// merge_normal for every other key). out may not overlap the inputs.

#include <cstddef>
#include <cstdint>

#include "document/compose/blend_mode.h"

// How a merge that is one of many moves through memory. A merge of a whole layer goes from block
// to block: given where the caller's next merge will read and write (null: nothing known), the
// kernel asks for the next blocks' first bytes while it finishes this one, so that the memory
// keeps streaming across the jump. With stream set, the merged pixels may go straight to memory
// past the caches (where out starts on a 64-byte line), which saves reading each line of out
// before it is written: for merges too large for the caches to keep their result. Streamed pixels
// are fenced (made visible to other threads) by the series' last merge, the one given no next
// blocks; the merging thread reads them back as it wrote them either way.
struct merge_ahead {
  const uint8_t* lower = nullptr;
  const uint8_t* upper = nullptr;
  uint8_t* out = nullptr;
  bool stream = false;
};

// Returns false, writing nothing, for an upper layer with a plug-in record, whose blend and merge
// functions the caller runs itself.
bool merge_down_pixels(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                       const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer,
                       const uint8_t* coverage_table, bool opaque_lower, const merge_ahead& ahead = {});
