// Paint-over kernels: normal, flat, alpha add, none and the two border passes.

#include <algorithm>
#include <cstddef>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/kernel_pixels.h"
#include "brush/kernels/kernels_avx512.h"
#include "brush/kernels/stroke_tags.h"

namespace paint {

using namespace dab;

namespace {

#define QV_SIMD_BODY "brush/kernels/normal_kernels_simd.inc"
#include "document/compose/blend_simd_widths.inc"
#undef QV_SIMD_BODY

// The plain statements: the reference of the vector forms and the tail of every span.
void normal_plain(c_span* span) {
  each_pixel_with_source(span, [](paper_pixel& p, uint32_t c, const uint16_t* src) {
    const uint32_t k = k8(c);
    if (k == 0) return;
    bgr out;
    const uint32_t alpha = normal_over(p, c, k, read_bgr(src), out);
    write_bgr(p, out);
    p.a = static_cast<uint16_t>(alpha);
  });
}

}  // namespace

void kernel_normal(c_span* span) {
  const bool vector_source = span->source_stride == 0 || span->source_stride == 4;
  // Spans shorter than one 512-bit group (the rows of a small brush) go through the masked
  // group too, down to one pixel: with the stamp in the same pass, it beats the scalar division
  // and a separate stamp even there (the 30-second replay at size 5 runs 2-3% faster).
  if (vector_source && g_dab_kernel_level >= 3 && span->count >= 1)
    normal_groups_avx512(span);
  else if (vector_source && g_dab_kernel_level == 2)
    avx2::normal_groups(span);
  else if (vector_source && g_dab_kernel_level == 1)
    sse2::normal_groups(span);
  else
    normal_plain(span);
}

void kernel_normal_stamped(c_span* span) {
  const bool vector_source = span->source_stride == 0 || span->source_stride == 4;
  if (vector_source && g_dab_kernel_level >= 3 && span->count >= 1) {
    normal_stamp_groups_avx512(span, static_cast<uint8_t>(g_stroke_tags.serial));
    return;
  }
  kernel_normal(span);
  kernel_serial_stamp(span);
}

void kernel_flat(c_span* span) {
  each_pixel_with_source(span, [](paper_pixel& p, uint32_t c, const uint16_t* src) {
    if (k8(c) == 0) return;
    write_bgr(p, read_bgr(src));
    p.a = static_cast<uint16_t>(union16(p.a, c));
  });
}

void kernel_alpha_add(c_span* span) {
  each_pixel_with_source(span, [](paper_pixel& p, uint32_t c, const uint16_t* src) {
    if (k8(c) == 0) return;
    write_bgr(p, read_bgr(src));
    p.a = static_cast<uint16_t>(std::min(65535u, p.a + c));
  });
}

void kernel_none(c_span*) {}

void kernel_border(c_span* span) {
  // Alpha is capped below the rim strength inside, and the rim (where the border accumulator
  // runs ahead of the inner one) adds up to the strength on top.
  const int w = span->brush ? span->settings.border_opacity : 140;
  const int cap = ((256 - w) * 65535) / 256;
  each_pixel_with_source(span, [w, cap](paper_pixel& p, uint32_t c, const uint16_t* src) {
    const uint32_t k = k8(c);
    if (k == 0) return;
    bgr out;
    const uint32_t alpha = normal_over(p, c, k, read_bgr(src), out);
    write_bgr(p, out);
    p.acc1 = static_cast<uint8_t>(union16(uint32_t{p.acc1} * 256u, c) >> 8);
    const int e = std::max(0, int{p.acc1} - int{p.acc0});
    p.a = static_cast<uint16_t>(std::min(cap, static_cast<int>(alpha)) + e * w);
  });
}

void kernel_border_inner(c_span* span) {
  each_pixel(span, [](paper_pixel& p, uint32_t c) {
    if (k8(c) != 0) p.acc0 = static_cast<uint8_t>(union16(uint32_t{p.acc0} * 256u, c) >> 8);
  });
}

}  // namespace paint
