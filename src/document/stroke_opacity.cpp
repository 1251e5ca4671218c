#include "document/stroke_opacity.h"

namespace paint {

hook<stroke_brush()> current_stroke_brush([] { return stroke_brush{}; });
hook<bool()> transparent_color_on([] { return false; });

namespace {

// Where neither the stroke (after opacity) nor the prior pixel has any alpha, every formula's
// divisor is 0: the result is transparent, which is what its alpha term gives.
inline void normal_pixel(unsigned char* p, const unsigned char* o, int opacity) {
  const int b = o[3], c = p[3] * opacity >> 8;
  const int d = b * c, e = 255 * b + 255 * c - d;
  if (e == 0) {
    p[3] = 0;
    return;
  }
  for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((255 * c * p[k] + 255 * b * o[k] - d * o[k]) / e);
  p[3] = static_cast<unsigned char>((e * 257 + 255) >> 16);
}

template <dab_blend Blend>
inline void blend_pixel(unsigned char* p, const unsigned char* o, int opacity) {
  const int h = (opacity * p[3] * 257 + 255) >> 16, b = o[3];
  const int c = 255 * (b + h) - b * h;
  if (c == 0) {
    p[3] = 0;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const int pv = p[k], ov = o[k];
    int mixed;
    if constexpr (Blend == dab_blend::multiply)
      mixed = ((b * pv * 257 + 255) >> 16) * ov;
    else
      mixed = b * (255 - (((255 - ov) * (255 - pv) * 257 + 255) >> 16));
    p[k] = static_cast<unsigned char>((h * (pv * (255 - b) + mixed - b * ov) + 255 * b * ov) / c);
  }
  p[3] = static_cast<unsigned char>((c * 257 + 255) >> 16);
}

template <dab_blend Blend>
void blend_run(unsigned char* p, const unsigned char* o, int opacity, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 4, o += 4) blend_pixel<Blend>(p, o, opacity);
}

}  // namespace

void stroke_over_prior(unsigned char* p, const unsigned char* o, int opacity, dab_blend blend, size_t pixels) {
  switch (blend) {
    case dab_blend::multiply:
      blend_run<dab_blend::multiply>(p, o, opacity, pixels);
      return;
    case dab_blend::screen:
      blend_run<dab_blend::screen>(p, o, opacity, pixels);
      return;
    case dab_blend::normal:
      break;
  }
  for (size_t i = 0; i < pixels; ++i, p += 4, o += 4) normal_pixel(p, o, opacity);
}

void stroke_over_empty(unsigned char* p, int opacity, dab_blend blend, size_t pixels) {
  if (blend != dab_blend::normal) {
    static const unsigned char clear[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < pixels; ++i, p += 4)
      blend == dab_blend::multiply ? blend_pixel<dab_blend::multiply>(p, clear, opacity)
                                   : blend_pixel<dab_blend::screen>(p, clear, opacity);
    return;
  }
  for (size_t i = 0; i < pixels; ++i, p += 4) p[3] = static_cast<unsigned char>(p[3] * opacity >> 8);
}

void copy_alpha(unsigned char* p, const unsigned char* o, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 4) p[3] = o ? o[i * 4 + 3] : 0;
}

}  // namespace paint
