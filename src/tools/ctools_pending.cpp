// Handlers of the tool families still to come that the adapters or the view already call: each
// does nothing until its family lands.

#include "tools/ctools.h"

namespace paint {

void c_ctools::vec_curve_down(int, int, int) {}
void c_ctools::vec_freehand_down(int, int, int) {}
void c_ctools::vec_freehand_drag(int, int, int) {}
void c_ctools::vec_freehand_up(int, int, int) {}
void c_ctools::move_stroke_down(int, int, int) {}
void c_ctools::move_stroke_drag(int, int, int) {}
void c_ctools::move_stroke_up(int, int, int) {}
void c_ctools::vec_brush_move_key_up(int) {}
void c_ctools::center_rotate_hover(int, int) {}

}  // namespace paint
