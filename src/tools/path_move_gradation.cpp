// Three simple tools of the tool owner: the path tool, which draws Bezier anchors into the
// picture's current named path; the move tool, which lifts the selected pixels of the current
// layer into the floating object and drags it; and the gradation tool, which draws a linear or
// circular gradient between two points.

#include <cmath>

#include "brush/engine/brush_engine.h"
#include "commands/command_ids.h"
#include "document/cmd_scope.h"
#include "document/image_object.h"
#include "foundation/tool_kinds.h"
#include "tools/figure_helpers.h"

namespace paint {

namespace {

constexpr int key_ctrl = 17;
// The paint mode of a gradient.
constexpr int gradation_paint_mode = 33;

}  // namespace

// Path.

void c_ctools::path_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (!pic->current_sub_path) pic->BeginSubPath();
  SubPath* sub = pic->current_sub_path;
  const Pos2d p = to_picture(x, y);
  sub->AddItem(p, p, p, 1.0, 2.0);
  figure::show_last_segment(pic, sub);
}

void c_ctools::path_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  SubPath* sub = pic->current_sub_path;
  if (!sub || sub->items.empty()) return;
  const int last = sub->items.size() - 2;
  figure::show_segment(pic, sub, last, -2);
  c_path_item* item = sub->items.back();
  const Pos2d p = to_picture(x, y);
  item->out_handle = p;
  item->in_handle = Pos2d(2 * item->anchor.x - p.x, 2 * item->anchor.y - p.y);
  figure::show_segment(pic, sub, last, 2);
}

void c_ctools::path_up(int, int, int) {}

void c_ctools::path_key_down(int key) {
  // The finished sub-path stays in the path; the next press starts another.
  if (key == key_ctrl && pic) pic->current_sub_path = nullptr;
}

// Move.

void c_ctools::move_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (is_layer_edit(view->press_tool) && !is_current_layer_visible(pic)) {
    view->press_tool = 0;
    return;
  }
  pic->SetCurrentCommand(cmd_tool_move, nullptr);
  if (!pic->float_object) pic->LiftSelection();
  if (pic->float_object) {
    float_origin_x = pic->float_object->x;
    float_origin_y = pic->float_object->y;
    move_start = to_picture(x, y);
  }
}

void c_ctools::move_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (pic->float_object) {
    const Pos2d p = to_picture(x, y);
    pic->MoveFloat(static_cast<int>(float_origin_x + p.x - move_start.x),
                   static_cast<int>(float_origin_y + p.y - move_start.y));
  }
  pic->SetCurrentCommand(0, nullptr);
}

// Gradation. The press leaves the end point of the last drag: a release where nothing was
// dragged is caught by comparing the two picture points the gradient would run between.

void c_ctools::gradation_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  start_x = x;
  start_y = y;
  start_point = to_picture(x, y);
  guide_drawn = 0;
}

void c_ctools::gradation_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  snap_to_45_degrees(static_cast<int>(start_x), static_cast<int>(start_y), x, y);
  hide_guide_line();
  end_point = to_picture(x, y);
  show_guide_line();
}

void c_ctools::gradation_up(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  snap_to_45_degrees(static_cast<int>(start_x), static_cast<int>(start_y), x, y);
  hide_guide_line();
  if (start_point.x == end_point.x && start_point.y == end_point.y) return;
  c_pic_set_cmd command(pic, cmd_brush_mode_line);
  const Pos2d a = view->ScreenToPic(start_x, start_y);
  const Pos2d b = view->ScreenToPic(x, y);
  if (std::trunc(a.x) == std::trunc(b.x) && std::trunc(a.y) == std::trunc(b.y)) return;
  BrushEngine* e = get_paint_engine();
  if (!e) return;
  const bool circular = g_gradation_mode == 2;
  run_paint_pass(e, pic, view, gradation_paint_mode, [&] {
    if (circular)
      e->RadialGradient(a.x, a.y, b.x, b.y);
    else
      e->LinearGradient(a.x, a.y, b.x, b.y);
  });
  e->UpdatePic();
}

}  // namespace paint
