#include "document/composite_kernels.h"

#include <algorithm>

namespace {

enum class comp_op { normal, multiply, screen, overlay, add };

template <comp_op Op>
inline uint8_t blend_channel(uint32_t d, uint32_t s, uint32_t m) {
  if constexpr (Op == comp_op::multiply) {
    return static_cast<uint8_t>(((m * d * s / 255 + (255 - m) * d) * 257 + 255) >> 16);
  } else if constexpr (Op == comp_op::screen) {
    const uint32_t id = 255 - d;
    return static_cast<uint8_t>(
        255 - (((m * id * (255 - s) / 255 + (255 - m) * id) * 257 + 255) >> 16));
  } else if constexpr (Op == comp_op::overlay) {
    const uint32_t o = d >= 128 ? 255 - 2 * (255 - d) * (255 - s) / 255 : 2 * d * s / 255;
    return static_cast<uint8_t>((((255 - m) * d + m * o) * 257 + 255) >> 16);
  } else if constexpr (Op == comp_op::add) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, d + ((s * m * 257 + 255) >> 16)));
  } else {
    const int diff = static_cast<int>(s) - static_cast<int>(d);
    return static_cast<uint8_t>(static_cast<int>(d) + ((diff * 257 * static_cast<int>(m) + 256) >> 16));
  }
}

// The step is a template argument so that each loop has fixed strides the compiler can vectorise.
template <comp_op Op, size_t Step>
void composite_run(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t m = alpha[i * Step];
    uint8_t* d = dst + i * 4;
    const uint8_t* s = src + i * 4;
    d[2] = blend_channel<Op>(d[2], s[2], m);
    d[1] = blend_channel<Op>(d[1], s[1], m);
    d[0] = blend_channel<Op>(d[0], s[0], m);
  }
}

template <comp_op Op>
void composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
               size_t count) {
  switch (alpha_step) {
    case 1: return composite_run<Op, 1>(dst, src, alpha, count);
    case 4: return composite_run<Op, 4>(dst, src, alpha, count);
  }
  for (size_t i = 0; i < count; ++i)
    composite_run<Op, 1>(dst + i * 4, src + i * 4, alpha + i * static_cast<size_t>(alpha_step), 1);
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
