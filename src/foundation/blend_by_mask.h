#pragma once
// The masked pixel blend of the compositor: destination pixels move toward source pixels by the
// mask byte. Pixels are 4 bytes, blue, green, red, alpha; the destination's alpha byte never
// changes. The scalar and the SSE2 form round differently and each path keeps its own form, so
// a composite can differ by one between machines with and without SSE2 (or SIMD level < 4).

#include <cstddef>

// The SIMD level setting: the SSE2 form runs at 4 and above. Defaults to 4 when the processor
// has SSE2, else 0.
extern int g_simd_level;

// Whether the processor executes SSE2 instructions; probed once.
bool has_sse2();

// Blends n pixels, reading mask[i * mask_step] for pixel i. The SSE2 form is used when available
// and enabled; its aligned variant when both pixel pointers are on 16-byte boundaries.
void blend_by_mask(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step, int n);
void blend_by_mask_unaligned(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step,
                             int n);

// The two forms themselves. scalar: d + (((s - d) * 257 * m + 256) >> 16), flooring.
// sse2: (257 * (d * (255 - m) + s * m) + 256) >> 16; a tail of fewer than four pixels is done with
// the same formula one pixel at a time.
void blend_by_mask_scalar(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step,
                          int n);
void blend_by_mask_sse2(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step, int n,
                        bool aligned);
