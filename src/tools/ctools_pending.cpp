// Handlers of the tool families still to come: each does nothing until its family lands.

#include "tools/ctools.h"

namespace paint {

void c_ctools::freehand_down(int, int, int) {}
void c_ctools::freehand_drag(int, int, int) {}
void c_ctools::freehand_up(int, int, int) {}
void c_ctools::line_down(int, int, int) {}
void c_ctools::line_drag(int, int, int) {}
void c_ctools::line_up(int, int, int) {}
void c_ctools::polyline_down(int, int, int) {}
void c_ctools::polyline_drag(int, int, int) {}
void c_ctools::polyline_up(int, int, int) {}
void c_ctools::polyline_hover(int, int) {}
void c_ctools::polyline_key_down(int) {}
void c_ctools::curve_down(int, int, int) {}
void c_ctools::curve_drag(int, int, int) {}
void c_ctools::curve_up(int, int, int) {}
void c_ctools::curve_hover(int, int) {}
void c_ctools::curve_key_down(int) {}
void c_ctools::bezier_down(int, int, int) {}
void c_ctools::bezier_drag(int, int, int) {}
void c_ctools::bezier_up(int, int, int) {}
void c_ctools::rect2_down(int, int, int) {}
void c_ctools::rect2_hover(int, int) {}
void c_ctools::curve_ruler_down(int, int, int) {}
void c_ctools::curve_ruler_drag(int, int, int) {}
void c_ctools::curve_ruler_up(int, int, int) {}
void c_ctools::curve_ruler_hover(int, int) {}
void c_ctools::curve_ruler_key_up(int) {}
void c_ctools::update_segment_handles(int, bool) {}
void c_ctools::preview_last_segment(int, int) {}
void c_ctools::preview_ruler_segment(int, int) {}
void c_ctools::trace_bezier_down(int, int, int) {}
void c_ctools::trace_bezier_drag(int, int, int) {}
void c_ctools::trace_bezier_key_down(int) {}
void c_ctools::vec_curve_down(int, int, int) {}
void c_ctools::vec_freehand_down(int, int, int) {}
void c_ctools::vec_freehand_drag(int, int, int) {}
void c_ctools::vec_freehand_up(int, int, int) {}
void c_ctools::vec_point_edit_down(int, int, int) {}
void c_ctools::move_stroke_down(int, int, int) {}
void c_ctools::move_stroke_drag(int, int, int) {}
void c_ctools::move_stroke_up(int, int, int) {}
void c_ctools::vec_brush_move_key_up(int) {}
void c_ctools::delete_stroke_down(int, int, int) {}
void c_ctools::ellipse_down(int, int, int) {}
void c_ctools::ellipse_drag(int, int, int) {}
void c_ctools::ellipse_up(int, int, int) {}
void c_ctools::rect_down(int, int, int) {}
void c_ctools::rect_drag(int, int, int) {}
void c_ctools::rect_up(int, int, int) {}
void c_ctools::poly_down(int, int, int) {}
void c_ctools::poly_drag(int, int, int) {}
void c_ctools::poly_up(int, int, int) {}
void c_ctools::poly_key_down(int) {}
void c_ctools::trace_down(int, int, int) {}
void c_ctools::trace_drag(int, int, int) {}
void c_ctools::vec_trace_key_down(int) {}
void c_ctools::lasso_down(int, int, int) {}
void c_ctools::lasso_drag(int, int, int) {}
void c_ctools::lasso_up(int, int, int) {}
void c_ctools::path_down(int, int, int) {}
void c_ctools::path_drag(int, int, int) {}
void c_ctools::path_up(int, int, int) {}
void c_ctools::path_key_down(int) {}
void c_ctools::move_down(int, int, int) {}
void c_ctools::move_drag(int, int, int) {}
void c_ctools::gradation_down(int, int, int) {}
void c_ctools::gradation_drag(int, int, int) {}
void c_ctools::gradation_up(int, int, int) {}
void c_ctools::koma_guide_down(int, int, int) {}
void c_ctools::koma_guide_drag(int, int, int) {}
void c_ctools::koma_guide_up(int, int, int) {}
void c_ctools::snap_koma_guide(int&, int&) {}
void c_ctools::hand_down(int, int, int) {}
void c_ctools::hand_drag(int, int, int) {}
void c_ctools::hand_up(int, int, int) {}
void c_ctools::zoom_down(int, int, int) {}
void c_ctools::zoom_drag(int, int, int) {}
void c_ctools::rotate_down(int, int, int) {}
void c_ctools::rotate_drag(int, int, int) {}
void c_ctools::rotate_up(int, int, int) {}
void c_ctools::pivot_rotate_down(int, int, int) {}
void c_ctools::pivot_rotate_up(int, int, int) {}
void c_ctools::center_view_down(int, int, int) {}
void c_ctools::tilt_rotate_down(int, int, int) {}
void c_ctools::tilt_rotate_drag(int, int, int) {}
void c_ctools::tilt_rotate_up(int, int, int) {}
void c_ctools::tilt_zoom_down(int, int, int) {}
void c_ctools::tilt_zoom_drag(int, int, int) {}
void c_ctools::tilt_zoom_up(int, int, int) {}
void c_ctools::tilt_rotate_zoom_down(int, int, int) {}
void c_ctools::tilt_rotate_zoom_drag(int, int, int) {}
void c_ctools::tilt_rotate_zoom_up(int, int, int) {}
void c_ctools::center_rotate_down(int, int, int) {}
void c_ctools::center_rotate_drag(int, int, int) {}
void c_ctools::center_rotate_up(int, int, int) {}
void c_ctools::center_rotate_hover(int, int) {}
void c_ctools::zoom_rect_down(int, int, int) {}
void c_ctools::zoom_rect_drag(int, int, int) {}
void c_ctools::zoom_rect_up(int, int, int) {}
void c_ctools::zoom_out_down(int, int, int) {}

void c_curve_command::on_command_change(int) {}
void c_curve_command::commit() {}

c_koma_guide_data* new_koma_guide_data(c_ctools*) { return nullptr; }
void delete_koma_guide_data(c_koma_guide_data*) {}
void delete_airbrush_timer(c_airbrush_timer*) {}

}  // namespace paint
