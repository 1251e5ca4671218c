// The HSV kernel mixes in hue, saturation and value instead of red, green and blue; it works at
// 8 bits per channel through the colour controls' integer conversions.

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_pixels.h"
#include "foundation/color_helpers.h"

namespace paint {

namespace {

Hsv hsv_of(uint32_t b, uint32_t g, uint32_t r) { return rgb_to_hsv((r >> 8) | (g >> 8) << 8 | (b >> 8) << 16); }

}  // namespace

void kernel_hsv(c_span* span) {
  dab::each_pixel_with_source(span, [](paper_pixel& p, uint32_t c, const uint16_t* src) {
    // Uncovered pixels stay exactly as they are: the 8-bit round trip would change them.
    if (c == 0) return;
    const uint32_t a = p.a;
    const uint32_t alpha = a + c - ((a * (c + 1)) >> 16);
    if (alpha == 0) return;
    const Hsv s = hsv_of(src[0], src[1], src[2]);
    const Hsv d = hsv_of(p.b, p.g, p.r);
    int hs = s.h, hd = d.h;
    if (hs - hd > 180)
      hd += 360;
    else if (hd - hs > 180)
      hs += 360;
    const int wc = static_cast<int>(c), wa = static_cast<int>(a), w = wc + wa;
    Hsv mixed;
    mixed.h = (wc * hs + wa * hd) / w;
    if (mixed.h >= 360) mixed.h -= 360;
    mixed.s = static_cast<unsigned char>((wc * s.s + wa * d.s) / w);
    mixed.v = static_cast<unsigned char>((wc * s.v + wa * d.v) / w);
    const Rgb rgb = hsv_to_rgb_360(mixed);
    p.b = static_cast<uint16_t>(rgb.b << 8);
    p.g = static_cast<uint16_t>(rgb.g << 8);
    p.r = static_cast<uint16_t>(rgb.r << 8);
    p.a = static_cast<uint16_t>(alpha);
  });
}

}  // namespace paint
