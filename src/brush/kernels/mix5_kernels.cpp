// Wet mixing ("fine2"): the brush carries paint per pixel of the dab square. A pixel is painted
// over, the result is weighed in by the supplement, and then pixel and brush exchange paint by
// the mix, so the brush picks up the canvas as it goes.

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_pixels.h"

namespace paint {

using namespace dab;

namespace {

// Steps after the paint-over: the painted colour and alpha (nc, na) weighed against the pixel's
// own by the supplement, then the exchange with the carried paint w (blue, green, red, alpha).
inline void supplement_and_pick_up(paper_pixel& p, uint16_t* w, uint32_t c, bgr nc, uint32_t na,
                                   uint32_t mix, uint32_t sp) {
  const uint32_t sq = 256u - sp;
  uint32_t v[4] = {(nc.b * sp + p.b * sq) >> 8, (nc.g * sp + p.g * sq) >> 8,
                   (nc.r * sp + p.r * sq) >> 8, (na * sp + p.a * sq) >> 8};
  const uint32_t t = (mix * c) >> 16;
  const uint32_t u = 256u - t;
  for (int ch = 0; ch < 4; ++ch) {
    const uint32_t carried = w[ch];
    w[ch] = static_cast<uint16_t>((carried * u + v[ch] * t) / 256u);
    v[ch] = (carried * t + v[ch] * u) / 256u;
  }
  p.b = static_cast<uint16_t>(v[0]);
  p.g = static_cast<uint16_t>(v[1]);
  p.r = static_cast<uint16_t>(v[2]);
  p.a = static_cast<uint16_t>(v[3]);
}

// paint_over(pixel, coverage, carried, colour out, alpha out) is false for a pixel it leaves alone.
template <class PaintOver>
void mix5_span(c_span* span, PaintOver paint_over) {
  if (!span->brush) {
    kernel_normal(span);
    return;
  }
  const uint32_t mix = span->settings.mix, sp = span->settings.supplement;
  each_pixel_with_source(span, [&](paper_pixel& p, uint32_t c, uint16_t* w) {
    bgr nc;
    uint32_t na;
    if (paint_over(p, c, w, nc, na)) supplement_and_pick_up(p, w, c, nc, na, mix, sp);
  });
}

template <class B>
void mix5_blend_over(c_span* span) {
  mix5_span(span, [](const paper_pixel& p, uint32_t c, const uint16_t* w, bgr& nc, uint32_t& na) {
    if (c == 0) return false;
    na = blend_over<B>(p, c, read_bgr(w), nc);
    return true;
  });
}

}  // namespace

void kernel_mix5_normal(c_span* span) {
  const bgr colour{span->blue, span->green, span->red};
  mix5_span(span, [colour](const paper_pixel& p, uint32_t c, const uint16_t*, bgr& nc, uint32_t& na) {
    const uint32_t k = k8(c);
    if (k == 0) return false;
    na = normal_over(p, c, k, colour, nc);
    return true;
  });
}

void kernel_mix5_multiply(c_span* span) { mix5_blend_over<blend_multiply>(span); }
void kernel_mix5_screen(c_span* span) { mix5_blend_over<blend_screen>(span); }

}  // namespace paint
