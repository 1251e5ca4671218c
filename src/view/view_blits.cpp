/*
 * Supplies what the blit kernels share, the tint colour and a per-thread vector form of the weight
 * table, and hooks the blits into the global dispatch objects.
 */
#include "view/view_blits.h"

#include <algorithm>

#include "document/pic_view.h"
#include "foundation/config_globals.h"
#include "view/blit_kernels.h"

namespace paint {

namespace blit {

// Blue comes first, as in a 24-bit DIB pixel; a setting of 300 gives 255.
tint_colour current_tint() {
  return {{std::clamp(g_selection_tint_blue, 0, 255), std::clamp(g_selection_tint_green, 0, 255),
           std::clamp(g_selection_tint_red, 0, 255)}};
}

// The reference is to this thread's single entry, so a later call with different weights
// overwrites what an earlier caller still holds.
const weight_vectors& vectors_for(const uint32_t* weights) {
  thread_local weight_vectors v = [] {
    weight_vectors fresh;
    std::memset(fresh.table, 0xff, sizeof fresh.table);  // no table holds these weights
    return fresh;
  }();
  if (std::memcmp(v.table, weights, sizeof v.table) == 0) return v;
  std::memcpy(v.table, weights, sizeof v.table);
  // Weights past 255 lose their high bits in `bytes` (256 becomes 0), and `small` records whether
  // that happened.
  v.small = std::all_of(weights, weights + 256, [](uint32_t w) { return w <= 255; });
  for (int i = 0; i < 256; ++i) v.bytes[i] = static_cast<unsigned char>(weights[i]);
#if defined(__SSE2__)
  for (int i = 0; i < 256; ++i) {
    const short w = static_cast<short>(weights[i]), keep = static_cast<short>(255 - weights[i]);
    v.keep[i] = _mm_set1_epi16(keep);
    v.take[i] = _mm_set1_epi16(w);
    // Weight 64 gives 191, 191, 191, 64, 64, 64, 0, 0: two neighbouring three-byte pixels, with
    // the last two lanes zeroed.
    v.columns[i] = _mm_setr_epi16(keep, keep, keep, w, w, w, 0, 0);
    v.pairs[i] = _mm_setr_epi16(keep, w, keep, w, keep, w, keep, w);
  }
#endif
  return v;
}

}  // namespace blit

// `::` names the global dispatch object; the bare argument resolves to the function in `paint`.
void install_view_blits() {
  ::blt_dib_1to1.install(blt_dib_1to1);
  ::blt_dib_nn.install(blt_dib_nn);
  ::blt_dib_aa.install(blt_dib_aa);
  ::blt_dib_aa_2.install(blt_dib_aa_2);
  ::blt_dib_aa_4.install(blt_dib_aa_4);
  ::blt_dib_aa_8.install(blt_dib_aa_8);
  ::blt_paper_nn.install(blt_paper_nn);
  ::blt_paper_aa.install(blt_paper_aa);
}

}  // namespace paint
