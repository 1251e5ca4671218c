#include "document/paint/stroke_opacity.h"

#include <cstring>

namespace paint {

hook<stroke_brush()> current_stroke_brush([] { return stroke_brush{}; });
hook<bool()> transparent_color_on([] { return false; });

namespace {

// A pixel the stroke does not reach: the prior pixel comes through, or a transparent one when
// there is none (the formulas' own results).
inline void pass_prior(unsigned char* p, const unsigned char* o) {
  if (o[3] == 0)
    p[3] = 0;
  else
    std::memcpy(p, o, 4);
}

// Where neither the stroke (after opacity) nor the prior pixel has any alpha, every formula's
// divisor is 0: the pixel becomes transparent, which is what the formula's alpha term gives.
inline void normal_pixel(unsigned char* p, const unsigned char* o, int opacity) {
  const int b = o[3], c = p[3] * opacity >> 8;
  // Shortcuts that give the formula's own results: outside the stroke the prior pixel comes
  // through, over nothing the stroke does, and over opaque pixels the divisor is a constant.
  if (c == 0) {
    pass_prior(p, o);
    return;
  }
  if (b == 0) {
    p[3] = static_cast<unsigned char>(c);
    return;
  }
  const int d = b * c;
  if (b == 255) {
    for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((255 * c * p[k] + (65025 - d) * o[k]) / 65025);
    p[3] = 255;
    return;
  }
  const int e = 255 * b + 255 * c - d;
  for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((255 * c * p[k] + 255 * b * o[k] - d * o[k]) / e);
  p[3] = static_cast<unsigned char>((e * 257 + 255) >> 16);
}

template <dab_blend Blend>
inline void blend_pixel(unsigned char* p, const unsigned char* o, int opacity) {
  const int h = (opacity * p[3] * 257 + 255) >> 16, b = o[3];
  const int c = 255 * (b + h) - b * h;
  if (h == 0) {
    pass_prior(p, o);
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
