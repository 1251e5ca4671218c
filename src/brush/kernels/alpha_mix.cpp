#include "brush/kernels/alpha_mix.h"

#include <algorithm>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_pixels.h"

namespace paint {

void alpha_mix_state::update_running() {
  if (count <= 0) return;
  const int64_t mean = sum / count;
  running = static_cast<int>((int64_t{running} * 26 + mean * 5 + int64_t{mix_a1} * mix_a2) / 32);
  sum = 0;
  count = 0;
}

void kernel_alpha_mix(c_span* span, const alpha_mix_state& state, alpha_mix_sums& sums) {
  const int64_t a2 = state.mix_a2;
  const int64_t running = state.running;
  int64_t sum = 0;
  dab::each_pixel(span, [&](paper_pixel& p, uint32_t c) {
    const int64_t a = p.a;
    sum += a;
    const int64_t b = (c * a2) >> 16;
    // Mix a2 reaches 1024, so b passes 256 and the mix overshoots the running value, and the
    // running value itself can pass 65535: either would wrap the 16-bit alpha, so it is held in
    // range.
    const int64_t mixed = (a * (256 - b) + running * b) / 256;
    p.a = static_cast<uint16_t>(std::clamp<int64_t>(mixed, 0, 65535));
  });
  sums.sum += sum;
  if (span->count > 0) sums.count += span->count;
}

}  // namespace paint
