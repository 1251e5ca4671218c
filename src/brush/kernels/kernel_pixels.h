#pragma once
// Per-pixel steps shared by several dab kernels (inline: they sit in the kernels' inner loops).

#include <algorithm>
#include <cstdint>

#include "brush/kernels/kernel_math.h"
#include "brush/kernels/span.h"
#include "document/paint/paper.h"

namespace paint::dab {

// f(pixel, coverage) for every pixel of the span.
template <class F>
inline void each_pixel(const c_span* span, F&& f) {
  const uint16_t* cov = span->coverage;
  paper_pixel* p = span->dest;
  for (int i = 0; i < span->count; ++i) f(p[i], uint32_t{cov[i]});
}

// f(pixel, coverage, source words) for every pixel of the span; the source row moves on by its
// stride at every pixel, covered or not.
template <class F>
inline void each_pixel_with_source(const c_span* span, F&& f) {
  const uint16_t* cov = span->coverage;
  uint16_t* src = span->source;
  const int stride = span->source_stride;
  paper_pixel* p = span->dest;
  for (int i = 0; i < span->count; ++i, src += stride) f(p[i], uint32_t{cov[i]}, src);
}

// n / q rounded down, exactly as the integer division, for 32-bit n and q > 0: one reciprocal
// for the three channels of a pixel instead of three divisions. The product is within one of the
// quotient (its error is far below 1 for values this size) and the integer check corrects it.
struct exact_divider {
  explicit exact_divider(uint32_t divisor) : q(divisor), reciprocal(1.0 / divisor) {}
  uint32_t operator()(uint32_t n) const {
    uint64_t t = static_cast<uint64_t>(static_cast<double>(n) * reciprocal);
    if (t * q > n)
      --t;
    else if ((t + 1) * q <= n)
      ++t;
    return static_cast<uint32_t>(t);
  }
  uint64_t q;
  double reciprocal;
};

// A colour in the work pixel's channel order.
struct bgr {
  uint32_t b, g, r;
};

inline bgr read_bgr(const uint16_t* s) { return {s[0], s[1], s[2]}; }

// Paint over on a pixel whose k8(coverage) k is above 0: the new colour into out (the pixel is not
// written) and the new alpha as the result.
inline uint32_t normal_over(const paper_pixel& p, uint32_t c, uint32_t k, bgr s, bgr& out) {
  const uint32_t a = p.a;
  const uint32_t ka = k8(a);
  const uint32_t alpha = union16(a, c);
  out = {p.b, p.g, p.r};
  if (ka == 0) {
    out = s;
  } else if (alpha != 0) {
    const uint32_t m = (ka * k * 257u + 128u) >> 8;
    const uint32_t q = (ka + k) * 256u - m;
    if (q != 0) {  // never 0 for coverage and alpha in range; no input may divide by zero
      const uint32_t fs = 256u * k;
      const uint32_t fd = 256u * ka - m;
      const exact_divider div(q);
      out.b = static_cast<uint16_t>(div(fs * s.b + fd * out.b + 65534u));
      out.g = static_cast<uint16_t>(div(fs * s.g + fd * out.g + 65534u));
      out.r = static_cast<uint16_t>(div(fs * s.r + fd * out.r + 65534u));
    }
  }
  return alpha;
}

inline void write_bgr(paper_pixel& p, bgr c) {
  p.b = static_cast<uint16_t>(c.b);
  p.g = static_cast<uint16_t>(c.g);
  p.r = static_cast<uint16_t>(c.r);
}

// The per-channel blend values of the blend-then-over kernels, S and D on the 0..65280 scale.
struct blend_multiply {
  static uint32_t blend(uint32_t s, uint32_t d) { return ((((s >> 8) * (d >> 8)) * 257u + 255u) >> 16) * 256u; }
};
struct blend_screen {
  static uint32_t blend(uint32_t s, uint32_t d) { return 65280u - n16((65280u - s) * (65280u - d)); }
};
struct blend_linear_burn {
  static uint32_t blend(uint32_t s, uint32_t d) {
    const int32_t t = static_cast<int32_t>(s + d) - 65280;
    return t > 0 ? static_cast<uint32_t>(t) : 0u;
  }
};
struct blend_darken {
  static uint32_t blend(uint32_t s, uint32_t d) { return std::min(s, d); }
};
struct blend_lighten {
  static uint32_t blend(uint32_t s, uint32_t d) { return std::max(s, d); }
};
struct blend_difference {
  static uint32_t blend(uint32_t s, uint32_t d) { return d > s ? d - s : s - d; }
};
struct blend_add {
  static uint32_t blend(uint32_t s, uint32_t d) { return std::min(65280u, s + d); }
};
struct blend_overlay {
  static uint32_t blend(uint32_t s, uint32_t d) {
    return d > 32639u ? 65280u - 2u * n16((65280u - d) * (65280u - s)) : 2u * n16(s * d);
  }
};
struct blend_hard_light {
  static uint32_t blend(uint32_t s, uint32_t d) {
    return s > 32639u ? 65280u - 2u * n16((65280u - d) * (65280u - s)) : 2u * n16(s * d);
  }
};
struct blend_linear_light {
  static uint32_t blend(uint32_t s, uint32_t d) {
    const int64_t si = s, di = d;
    if (si > 32639 && di >= 130560 - 2 * si) return 65280u;
    if (si <= 32639 && di < 65280 - 2 * si) return 0u;
    return static_cast<uint32_t>(di + 2 * si - 65280);
  }
};
struct blend_pin_light {
  static uint32_t blend(uint32_t s, uint32_t d) {
    return s > 32639u ? std::max(2u * s - 65280u, d) : std::min(2u * s, d);
  }
};

// Blend-then-over on a pixel with coverage c above 0: the new colour into out and the new alpha
// as the result. The alpha never drops below the pixel's own: the plain union of an opaque pixel
// with full coverage would be one step short of opaque.
template <class B>
inline uint32_t blend_over(const paper_pixel& p, uint32_t c, bgr s, bgr& out) {
  const uint32_t a = p.a;
  const uint32_t alpha = std::max(union255(a, c), a);
  out = {p.b, p.g, p.r};
  if (a == 0) {
    out = s;
  } else {
    const uint32_t m = n16(a * c);
    const uint32_t q = c + a - m;
    if (q != 0) {  // as above
      const uint32_t fs = 65280u - a;
      const uint32_t fd = a - m;
      auto channel = [&](uint32_t sv, uint32_t dv) {
        const uint32_t x = n16(sv * fs + B::blend(sv, dv) * a + 65280u);
        return static_cast<uint16_t>((c * x + fd * dv) / q);
      };
      out.b = channel(s.b, out.b);
      out.g = channel(s.g, out.g);
      out.r = channel(s.r, out.r);
    }
  }
  return alpha;
}

// The erase rule: alpha a lowered by coverage c; below 256 it is 0.
inline uint16_t erased_alpha(uint32_t a, uint32_t c) {
  const uint32_t v = 65535u - union16(65535u - a, c);
  return static_cast<uint16_t>(v < 256u ? 0u : v);
}

}  // namespace paint::dab
