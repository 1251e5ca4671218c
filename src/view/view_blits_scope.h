#pragma once
// For tests: the real view blits installed in the document's blit dispatch for the scope's life,
// and nothing installed again afterwards, so tests that check the uninstalled state still can.

#include "document/pic_view.h"
#include "view/view_blits.h"

namespace paint {

struct view_blits_scope {
  view_blits_scope() { install_view_blits(); }
  ~view_blits_scope() {
    ::blt_dib_1to1.reset();
    ::blt_dib_nn.reset();
    ::blt_dib_aa.reset();
    ::blt_dib_aa_2.reset();
    ::blt_dib_aa_4.reset();
    ::blt_dib_aa_8.reset();
    ::blt_paper_nn.reset();
    ::blt_paper_aa.reset();
  }
  view_blits_scope(const view_blits_scope&) = delete;
  view_blits_scope& operator=(const view_blits_scope&) = delete;
};

}  // namespace paint
