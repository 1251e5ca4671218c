#pragma once
// Kernels that blend two transparent layers: a child into its folder's tile, a layer merged down
// onto a transparent one, and plain source-over for composed tiles. Pixels are 4 bytes, blue,
// green, red, alpha; output may be the same buffer as lower. Each pixel reads a = lower table
// [lower alpha] and b = upper table [upper alpha]; where b is 0 the output keeps the lower colour
// with alpha a.

#include <cstddef>
#include <cstdint>

#include "document/compose/blend_mode.h"

void blend_layer_normal(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                        const uint8_t* lower_table, const uint8_t* upper_table);
void blend_layer_multiply(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                          const uint8_t* lower_table, const uint8_t* upper_table);
void blend_layer_screen(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                        const uint8_t* lower_table, const uint8_t* upper_table);
void blend_layer_add(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                     const uint8_t* lower_table, const uint8_t* upper_table);

// Merge down onto a transparent layer: the kernels above with each layer's opacity table.
void merge_normal(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                  const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer);
void merge_screen(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                  const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer);
void merge_add(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
               const paint::layer_blend& lower_layer, const paint::layer_blend& upper_layer);
// Multiply for merge down, in floating point (folders use the integer form).
void merge_multiply_float(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count,
                          const paint::layer_blend& lower_layer,
                          const paint::layer_blend& upper_layer);

// Source-over of upper onto lower with the pixels' own alphas (no opacity tables).
void blend_normal_256(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t count);
