// Placeholders until the overlays arrive: the view's own overlay only, and no marching ants.

#include "view/pic_view.h"

namespace paint {

void c_pic_view::DrawOverlays() { DrawOverlay(screen_buffer()); }

void c_pic_view::DrawSelectEdgeInto(c_dib24* dib, int x, int y, int w, int h) {
  (void)dib, (void)x, (void)y, (void)w, (void)h;
}

}  // namespace paint
