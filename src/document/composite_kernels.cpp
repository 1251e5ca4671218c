#include "document/composite_kernels.h"

#include <algorithm>
#include <cstring>

namespace {

enum class comp_op { normal, multiply, screen, overlay, add };

// Two 16-bit forms of the statements below. Where they serve, the vectoriser works on twice the
// channels at once; each agrees with its 32-bit statement over the whole range given.
// floor(y / 255) for y <= 65152.
inline uint16_t div255(uint16_t y) { return static_cast<uint16_t>((y + 1 + (y >> 8)) >> 8); }
// (x x 257 + 255) >> 16 for x <= 65025.
inline uint16_t scale257(uint16_t x) { return static_cast<uint16_t>((x + ((x + 255) >> 8)) >> 8); }

template <comp_op Op>
inline uint8_t blend_channel(uint32_t d, uint32_t s, uint32_t m) {
  if constexpr (Op == comp_op::multiply) {
    return static_cast<uint8_t>(((m * d * s / 255 + (255 - m) * d) * 257 + 255) >> 16);
  } else if constexpr (Op == comp_op::screen) {
    const uint32_t id = 255 - d;
    return static_cast<uint8_t>(
        255 - (((m * id * (255 - s) / 255 + (255 - m) * id) * 257 + 255) >> 16));
  } else if constexpr (Op == comp_op::overlay) {
    // o = 2 y / 255 with y = d s (dark half) or (255 - d)(255 - s) (light half, inverted); with
    // y = 255 q + r that is 2 q, plus 1 when 2 r reaches 255, so every step stays in 16 bits.
    const bool light = d >= 128;
    const uint16_t y = static_cast<uint16_t>(light ? (255 - d) * (255 - s) : d * s);
    const uint16_t q = div255(y);
    const uint16_t t = static_cast<uint16_t>(2 * q + (y - 255 * q >= 128 ? 1 : 0));
    const uint16_t o = light ? static_cast<uint16_t>(255 - t) : t;
    return static_cast<uint8_t>(scale257(static_cast<uint16_t>((255 - m) * d + m * o)));
  } else if constexpr (Op == comp_op::add) {
    const uint16_t v = static_cast<uint16_t>(d + scale257(static_cast<uint16_t>(s * m)));
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  } else {
    const int x = (static_cast<int>(s) - static_cast<int>(d)) * 257 * static_cast<int>(m) + 256;
    return static_cast<uint8_t>(static_cast<int>(d) + (x >> 16));
  }
}

// Every kernel maps m = 0 to d, so the kernels run as one flat loop over all bytes of a run with
// a coverage byte per byte that is 0 on the alpha bytes: the destination alpha stays, and the
// loop has the plain contiguous shape the compiler vectorises.
constexpr size_t chunk_pixels = 256;

// Coverage bytes m, m, m, 0 for each pixel, built as one little-endian word so the loop stays
// a plain vectorisable word loop.
template <size_t Step>
inline void spread_coverage(uint8_t* coverage, const uint8_t* alpha, size_t step, size_t count) {
  if constexpr (Step != 0) step = Step;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t m = alpha[i * step];
    const uint32_t v = m | m << 8 | m << 16;
    std::memcpy(coverage + i * 4, &v, 4);
  }
}

// The same for a run's own alpha bytes: the top byte of each pixel word.
inline void spread_own_alpha(uint8_t* coverage, const uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t p;
    std::memcpy(&p, pixels + i * 4, 4);
    const uint32_t m = p >> 24;
    const uint32_t v = m | m << 8 | m << 16;
    std::memcpy(coverage + i * 4, &v, 4);
  }
}

template <comp_op Op>
void composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
               size_t count) {
  const size_t step = static_cast<size_t>(alpha_step);
  uint8_t coverage[chunk_pixels * 4];
  for (size_t done = 0; done < count; done += chunk_pixels) {
    const size_t n = std::min(chunk_pixels, count - done);
    if (step == 4)
      spread_own_alpha(coverage, alpha - 3 + done * 4, n);
    else if (step == 1)
      spread_coverage<1>(coverage, alpha + done, 1, n);
    else
      spread_coverage<0>(coverage, alpha + done * step, step, n);
    uint8_t* d = dst + done * 4;
    const uint8_t* s = src + done * 4;
    for (size_t j = 0; j < n * 4; ++j) d[j] = blend_channel<Op>(d[j], s[j], coverage[j]);
  }
}

}  // namespace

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

void composite_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count) {
  composite<comp_op::normal>(dst, src, alpha, alpha_step, count);
}
