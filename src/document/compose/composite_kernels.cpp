/*
 * Blends a run of 4-byte source pixels onto a destination in place, weighted by one coverage byte
 * per pixel, with one entry point per blend operation. Four of them go straight to a shared
 * template that lets the widest enabled vector code do whole groups and finishes the rest with
 * plain arithmetic. The normal blend takes that route only under extra conditions and otherwise
 * hands the run to blend_by_mask in slices. Coverage bytes lie alpha_step apart, so they can be
 * read from inside the pixels or from a packed array.
 */
#include "document/compose/composite_kernels.h"

#include <cstring>

#include "document/compose/blend_simd.h"
#include "foundation/blend_by_mask.h"

namespace {

using blend_simd::comp_op;

// The plain per-channel statements. They blend the tail of a run that is no whole vector group,
// and whole runs at kernel level 0.
template <comp_op Op>
inline uint8_t blend_channel(uint32_t d, uint32_t s, uint32_t m) {
  // Multiplying by 257, adding 255 and shifting by 16 divides by 255 without a division. The 255
  // matters at the top: 65025 * 257 + 255 is exactly 255 << 16, and any less would turn full white
  // into 254. For d 200, s 128, m 255 the sum is 25600 and the result 100; with m 0 d comes back
  // unchanged.
  if constexpr (Op == comp_op::multiply) {
    return static_cast<uint8_t>(((m * d * s / 255 + (255 - m) * d) * 257 + 255) >> 16);
  } else if constexpr (Op == comp_op::screen) {
    // Screen is multiply on inverted values: d 200, s 128, m 255 gives 55 * 127 = 6985, scaled to
    // 27, and 255 - 27 = 228.
    const uint32_t id = 255 - d;
    return static_cast<uint8_t>(
        255 - (((m * id * (255 - s) / 255 + (255 - m) * id) * 257 + 255) >> 16));
  } else if constexpr (Op == comp_op::overlay) {
    // The destination picks the branch, and either stays within a byte: at full coverage with s
    // 128, d 200 gives 201 and d 100 gives 100.
    const uint32_t o = d >= 128 ? 255 - (2 * (255 - d) * (255 - s)) / 255 : (2 * d * s) / 255;
    return static_cast<uint8_t>((((255 - m) * d + m * o) * 257 + 255) >> 16);
  } else if constexpr (Op == comp_op::add) {
    // The sum can pass 255 and must be clamped before the cast, which would wrap it: d 220 with s
    // 100 at m 128 adds 50, and 270 becomes 255.
    const uint32_t v = d + ((s * m * 257 + 255) >> 16);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  } else {
    return static_cast<uint8_t>((257 * (d * (255 - m) + s * m) + 256) >> 16);
  }
}

template <comp_op Op>
void composite_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t step,
                     size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t m = alpha[i * step];
    // Only the first three bytes are written; the destination's fourth stays as it was.
    for (size_t c = 0; c < 3; ++c) dst[i * 4 + c] = blend_channel<Op>(dst[i * 4 + c], src[i * 4 + c], m);
  }
}

#define QV_SIMD_BODY "document/compose/composite_kernels_simd.inc"
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_BODY

template <comp_op Op>
void composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
               size_t count) {
  const size_t step = static_cast<size_t>(alpha_step);
  size_t done = 0;
  // done counts pixels, not bytes, so it is scaled by 4 for the pixels and by step for the
  // coverage. If 96 of 100 pixels are done, the plain loop takes the last 4.
  if (g_blend_kernel_level >= 2)
    done = avx2::composite_groups<Op>(dst, src, alpha, step, count);
  else if (g_blend_kernel_level == 1)
    done = sse2::composite_groups<Op>(dst, src, alpha, step, count);
  composite_plain<Op>(dst + done * 4, src + done * 4, alpha + done * step, step, count - done);
}

}  // namespace

// Here and in the next three functions the operation is a template argument, so it is chosen once
// per call and not per pixel.
void composite_multiply(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                        size_t count) {
  composite<comp_op::multiply>(dst, src, alpha, alpha_step, count);
}

void composite_screen(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count) {
  composite<comp_op::screen>(dst, src, alpha, alpha_step, count);
}

void composite_overlay(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                       size_t count) {
  composite<comp_op::overlay>(dst, src, alpha, alpha_step, count);
}

void composite_add(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                   size_t count) {
  composite<comp_op::add>(dst, src, alpha, alpha_step, count);
}

// Normal is the masked blend. Where that takes its SSE2 form, these kernels compute the same
// form in their own vector widths; elsewhere it runs itself.
void composite_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count) {
  if (g_blend_kernel_level >= 1 && has_sse2() && g_simd_level >= 4)
    return composite<comp_op::normal>(dst, src, alpha, alpha_step, count);
  // blend_by_mask takes an int count; runs longer than that go in slices.
  constexpr size_t slice = size_t{1} << 30;
  const size_t step = static_cast<size_t>(alpha_step);
  for (size_t done = 0; done < count; done += slice) {
    // A count of 2^30 + 5 makes two calls, of 2^30 and 5 pixels, and a count of zero makes none.
    const size_t n = count - done < slice ? count - done : slice;
    blend_by_mask(dst + done * 4, src + done * 4, alpha + done * step, alpha_step,
                  static_cast<int>(n));
  }
}
