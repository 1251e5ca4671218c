#include "view/view_blits.h"

#include "document/pic_view.h"
#include "foundation/config_globals.h"
#include "view/blit_support.h"

namespace paint {

namespace blit {

tint_colour current_tint() {
  return {{std::clamp(g_selection_tint_blue, 0, 255), std::clamp(g_selection_tint_green, 0, 255),
           std::clamp(g_selection_tint_red, 0, 255)}};
}

}  // namespace blit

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
