#pragma once
// Kernels that blend a layer's run of pixels onto the opaque composite. Pixels are 4 bytes, blue,
// green, red, alpha; the destination alpha is never changed. The coverage m of pixel i is
// alpha[i x alpha_step]: the source's own alpha bytes (alpha = source + 3, step 4) or a packed
// array of opacity-table values (step 1).

#include <cstddef>
#include <cstdint>

void composite_multiply(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                        size_t count);
void composite_screen(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count);
void composite_overlay(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                       size_t count);
void composite_add(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                   size_t count);
// Normal: the compositor's masked blend, blend_by_mask.
void composite_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count);
