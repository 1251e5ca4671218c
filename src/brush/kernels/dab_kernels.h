#pragma once
// The dab kernels. Each combines one span's paint into its work pixels (alpha, blue, green, red
// words, the 8-bit value times 256) by the exact integer rule of its blend mode; a pixel whose
// coverage is too small for the mode is left alone. Kernels allocate nothing and call no other
// kernel, except that the wet-mixing kernels hand a span without a brush to the normal kernel.
//
// Work pixel bytes the kernels own: acc0 is the border's inner accumulator, acc1 the border
// accumulator (both 0 after loading), tag the stroke serial.

#include <cstdint>

#include "brush/kernels/alpha_mix.h"
#include "brush/kernels/span.h"

namespace paint {

// Paint over: the source colour laid over the pixel by coverage.
void kernel_normal(c_span* span);
// kernel_normal, then kernel_serial_stamp: one pass over the pixels where the processor allows.
void kernel_normal_stamped(c_span* span);
// The source colour where the coverage reaches the pixel; alpha the union with the coverage.
void kernel_flat(c_span* span);
// The source colour; coverage added to the alpha, up to 65535.
void kernel_alpha_add(c_span* span);
void kernel_none(c_span* span);
// Paint over, then the border rim: alpha above the inner accumulator's reach shows as a rim of
// the border opacity.
void kernel_border(c_span* span);
// Only grows the inner accumulator (the inner dab of the border brush).
void kernel_border_inner(c_span* span);

// Blend the source with the pixel's colour by the mode, then lay the result over the pixel.
// Alpha becomes the union of alpha and coverage, never less than before.
void kernel_multiply(c_span* span);
void kernel_screen(c_span* span);
void kernel_linear_burn(c_span* span);
void kernel_darken(c_span* span);
void kernel_lighten(c_span* span);
void kernel_difference(c_span* span);
void kernel_linear_light(c_span* span);
void kernel_add(c_span* span);
void kernel_overlay(c_span* span);
void kernel_hard_light(c_span* span);
void kernel_pin_light(c_span* span);

// Mixes hue, saturation and value of source and pixel, weighted by coverage and alpha.
void kernel_hsv(c_span* span);

// Lowers alpha by the coverage; colour stays. Alpha below 256 becomes 0.
void kernel_erase(c_span* span);
// The erase kernel on the pixels whose tag is the line eraser's target serial.
void kernel_line_eraser(c_span* span);
// Erase by an amount from the erase pressure table: the coverage is scaled by the table value
// (coverage x 8 x value / 4096, at most 65535) and the erased alpha is weighed in by the brush's
// erase strength (0..256).
void kernel_partial_erase(c_span* span, uint32_t table_value, uint32_t strength);

// Stamps the current stroke serial into the tag of every covered pixel.
void kernel_serial_stamp(c_span* span);
// Add the coverage's high byte to the selection mask bytes (up to 255), or take it away (down
// to 0); work pixels are not touched.
void kernel_selection_add(c_span* span);
void kernel_selection_subtract(c_span* span);

// Pulls every pixel's alpha toward the running value by coverage x mix a2, within 0..65535; adds
// the alpha it passes to the row's sums.
void kernel_alpha_mix(c_span* span, const alpha_mix_state& state, alpha_mix_sums& sums);

// Wet mixing: the source row is the paint the brush carries (blue, green, red, alpha per pixel).
// Paint over (normal: with the span's colour; multiply, screen: with the carried colour), weigh it
// in by the supplement, then exchange paint between pixel and brush by the mix.
void kernel_mix5_normal(c_span* span);
void kernel_mix5_multiply(c_span* span);
void kernel_mix5_screen(c_span* span);

}  // namespace paint
