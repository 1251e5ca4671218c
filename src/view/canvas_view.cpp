// The canvas view: construction, the pointer entries, the dispatch of presses, drags, releases,
// hovers and keys to the tool owner, the eyedroppers, the wheel and the stabilised tablet feed.

#include "view/canvas_view.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/layer.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/key_state.h"
#include "platform/clock.h"
#include "platform/gui/controls.h"
#include "platform/gui/front_surface.h"
#include "platform/tablet_packets.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/view_services.h"

namespace paint {

namespace {

// The stabilised feed's pass counter and the count of queue samples already drawn; one stroke
// runs at a time, so they are shared.
int g_feed_pass_counter = 0;
int g_feed_drawn_count = 0;

bool is_brush_like(int tool) { return tool == 2 || tool == 3 || tool == 5 || tool == 6; }
bool is_navigation(int tool) {
  switch (tool) {
    case 1: case 9: case 10: case 18: case 19: case 20: case 21: case 22: case 26: case 37: case 38:
      return true;
    default:
      return false;
  }
}

void trace(const char* name) { tool_route_trace(name); }

int brush_slot(c_brush* brush, int id) { return brush ? brush->slots[id].w0 : 0; }

// The current layer as the view's checks see it; null without picture or layer.
Layer* current_layer(Pic* pic) { return pic ? pic->GetCurrentLayer() : nullptr; }

void take_draw_color(uint32_t rgb) { set_draw_color(rgb & 0xFFFFFF); }

}  // namespace

// --- UI modes ---

void c_ui_mode_set_rot_center::left_down(int x, int y, int) { view->rot_symmetry_center = view->ScreenToPic(x, y); }
void c_ui_mode_set_rot_center::left_drag(int x, int y, int) { view->rot_symmetry_center = view->ScreenToPic(x, y); }
void c_ui_mode_set_rot_center::left_up(int, int, int) { view->ui_mode = nullptr; }
void c_ui_mode_set_rot_center::right_up(int, int, int) {
  if (view->pic) view->rot_symmetry_center = Pos2d(view->pic->width / 2, view->pic->height / 2);
  view->ui_mode = nullptr;
}
AnsiString c_ui_mode_set_rot_center::get_hint() {
  return AnsiString("キャンバスをクリックして回転対称の中心を指定します。右クリックでリセットします。");
}

void c_ui_mode_set_mirror::reset() {
  axis = Pos2d(view->pic ? view->pic->width / 2 : 0, 0);
  angle = 0;
}
void c_ui_mode_set_mirror::left_down(int x, int y, int) { axis = view->ScreenToPic(x, y); }
void c_ui_mode_set_mirror::left_up(int x, int y, int) {
  second = view->ScreenToPic(x, y);
  if (second.x != axis.x || second.y != axis.y) {
    const double dx = second.x - axis.x, dy = second.y - axis.y;
    const double length = std::hypot(dx, dy);
    double a = length > 0 ? std::acos(std::clamp(dy / length, -1.0, 1.0)) : 0.0;
    if (dx < 0) a = -a;
    angle = a;
  }
  view->ui_mode = nullptr;
}
void c_ui_mode_set_mirror::right_up(int, int, int) {
  reset();
  view->ui_mode = nullptr;
}
AnsiString c_ui_mode_set_mirror::get_hint() {
  return AnsiString("キャンパスをドラッグして対称軸を指定します。右クリックでリセットします。");
}

// --- life ---

CanvasView::CanvasView(TControl* control_, TCanvas* canvas_, Pic* pic_) : c_pic_view(control_, canvas_, pic_) {
  mirror_mode.reset();
  view_index = register_canvas_view(this);
  tools = new c_ctools(this);
  const c_config_file* cfg = get_main_config();
  antialias = config_get_int(cfg, "n30006", 1) != 0;
  high_quality = config_get_int(cfg, "n30007", 0) != 0;
  high_quality2 = config_get_int(cfg, "n30008", 1) != 0;
}

CanvasView::~CanvasView() {
  delete tools;
  tools = nullptr;
  if (c_config_file* cfg = get_main_config()) {
    cfg->set_int("n30006", antialias ? 1 : 0);
    cfg->set_int("n30007", high_quality ? 1 : 0);
    cfg->set_int("n30008", high_quality2 ? 1 : 0);
  }
  mark_canvas_view_dead(view_index);
  // The tablet object stays for the document view, which deletes it after the view.
  delete ruler_copy;
  ruler_copy = nullptr;
}

void CanvasView::SetPic(Pic* shown) {
  follow_view_picture(this, shown);
  hover_stroke = nullptr;
  c_pic_view::SetPic(shown);
}

void CanvasView::Idle(int& budget_ms, bool& done) { c_pic_view::Idle(budget_ms, done); }

void CanvasView::DrawOverlay(c_dib24* dib) {
  // The highlighted hover stroke may have gone with an undo or a deleted layer since it was
  // picked: only a stroke still on one of the picture's layers is drawn.
  if (!hover_stroke || !pic) return;
  bool found = false;
  for (int i = 0; i < pic->GetLayerCount() && !found; ++i) {
    Layer* layer = pic->GetLayer(i);
    if (!layer) continue;
    for (c_pen_points* s : layer->pen_strokes)
      if (s == hover_stroke) {
        found = true;
        break;
      }
  }
  if (!found) {
    hover_stroke = nullptr;
    return;
  }
  // The stroke's points joined by straight segments, in the highlight colour.
  const ptrvector<c_pen_point>& points = hover_stroke->working_points;
  if (points.size() < 2 || !dib) return;
  SubPath line;
  for (c_pen_point* p : points) {
    const Pos2d at(p->x, p->y);
    line.AddItem(at, at, at, 1.0, 2.0);
  }
  DrawSubPath(dib, &line, 0x0000FF);
}

c_tablet* CanvasView::GetTablet() {
  if (!tablet) tablet = new c_tablet(static_cast<void*>(static_cast<TWinControl*>(dynamic_cast<TWinControl*>(control))));
  return tablet;
}

void CanvasView::MoveFloatBy(int dx, int dy) {
  if (!pic) return;
  pic->SetCurrentCommand(0x8C40, nullptr);
  if (!pic->float_object) pic->LiftSelection();
  pic->MoveFloat(dx, dy);
}

// --- pen-stroke layers: editing lands with its own sources ---

void CanvasView::VecLayerDown(int, int, int) {}
void CanvasView::VecLayerDrag(int, int, int) {}
void CanvasView::VecLayerUp(int, int, int) {}
void CanvasView::VecLayerKeyDown(int) {}
void CanvasView::VecLayerHover(int, int) {}
void CanvasView::ExecViewCommand(int) {}

// --- pointer entries ---

void CanvasView::AbortOpenStroke() {
  if (!tablet_stroke) return;
  tablet_stroke = 0;
  if (tablet) {
    tablet->holding = 0;
    tablet->end();
  }
  if (BrushEngine* engine = get_paint_engine()) {
    try {
      engine->EndPaint();
    } catch (...) {
    }
  }
  if (pic) pic->SetCurrentCommand(0, nullptr);
}

void CanvasView::MouseDown(int button, int, int x, int y) {
  if (!pic || tablet_stroke) return;
  try {
    if (button == 0) {
      left_down = 1;
      LeftDown(x, y, 0);
    } else if (button == 1) {
      if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated()) SetCapture(w->Handle());
      right_down = 1;
      RightDown(x, y, 0);
    }
  } catch (...) {
    AbortOpenStroke();
  }
}

void CanvasView::MouseMove(int, int x, int y) {
  if (!pic) return;
  try {
    if (get_current_tool() == 26) tools->center_rotate_hover(x, y);
    if (!left_down) {
      mouse_x = x;
      mouse_y = y;
    }
    UpdateCursorCircle(x, y);
    if (left_down)
      LeftDrag(x, y, 0);
    else if (right_down)
      RightDrag(x, y, 0);
    else
      Hover(x, y, 0);
  } catch (...) {
    AbortOpenStroke();
  }
}

void CanvasView::MouseUp(int button, int, int x, int y) {
  if (!pic) return;
  try {
    if (button == 0) {
      left_down = 0;
      LeftUp(x, y, 0);
    } else if (button == 1) {
      ReleaseCapture();
      right_down = 0;
      RightUp(x, y, 0);
    }
  } catch (...) {
    AbortOpenStroke();
    press_tool = 0;
  }
}

void CanvasView::UpdateCursorCircle(int x, int y) {
  if (hand_scroll_active || popup_active) return;
  c_brush* brush = get_cur_brush();
  const Pos2d centre = ScreenToPic(x + 0.5, y + 0.5);
  const double r = brush ? brush->size / 2 : 0;
  const double big_r = ToScreenLength(r) + 3;
  if (cursor_path) {
    ClearCursorPath();
    InvalidateOverlayRect(cursor_rect[0], cursor_rect[1], cursor_rect[2], cursor_rect[3]);
  }
  if (!brush || brush_slot(brush, bp_brush_circle) == 0) return;
  // A closed ellipse of four Bezier quarters through the box centre +- r.
  constexpr double k = 0.5522847498;
  auto* sub = new SubPath;
  const double cx = centre.x, cy = centre.y, h = r * k;
  const Pos2d pts[5] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}, {cx + r, cy}};
  const Pos2d ins[5] = {{cx + r, cy - h}, {cx + h, cy + r}, {cx - r, cy + h}, {cx - h, cy - r}, {cx + r, cy - h}};
  const Pos2d outs[5] = {{cx + r, cy + h}, {cx - h, cy + r}, {cx - r, cy - h}, {cx + h, cy - r}, {cx + r, cy + h}};
  for (int i = 0; i < 5; ++i) sub->AddItem(ins[i], pts[i], outs[i], 1.0, 2.0);
  AddCursorPath(sub);
  cursor_rect[0] = static_cast<int>(x - big_r);
  cursor_rect[1] = static_cast<int>(y - big_r);
  cursor_rect[2] = static_cast<int>(2 * big_r);
  cursor_rect[3] = static_cast<int>(2 * big_r);
  InvalidateOverlayRect(cursor_rect[0], cursor_rect[1], cursor_rect[2], cursor_rect[3]);
}

// --- left button ---

void CanvasView::LeftDown(int x, int y, int flags) {
  if (pick_pending) {
    picked_pos = ScreenToPic(x, y);
    return;
  }
  if (ui_mode) {
    ui_mode->left_down(x, y, flags);
    return;
  }
  PointerDown(x, y, flags);
}

void CanvasView::LeftDrag(int x, int y, int flags) {
  if (pick_pending) return;
  if (ui_mode) {
    ui_mode->left_drag(x, y, flags);
    return;
  }
  PointerDrag(x, y, flags);
}

void CanvasView::LeftUp(int x, int y, int flags) {
  if (pick_pending) {
    pick_pending = 0;
    pick_text = AnsiString();
    pick_result = 1;
    resume_script_hook();
    return;
  }
  if (ui_mode) {
    ui_mode->left_up(x, y, flags);
    return;
  }
  PointerUp(x, y, flags);
}

void CanvasView::PointerDown(int x, int y, int flags) {
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    trace("VecLayerDown");
    VecLayerDown(x, y, flags);
    return;
  }
  press_tool = get_current_tool();
  if (BrushEngine* engine = get_paint_engine()) engine->tool_number = static_cast<int16_t>(press_tool);
  tools->current = nullptr;
  c_ctools& t = *tools;
  const int tool = press_tool;
  if (is_brush_like(tool)) {
    if ((tool == 2 || tool == 3) && layer && (!layer->visible || layer->IsFolder())) {
      press_tool = 0;
      trace("refused");
      return;
    }
    press_mode = static_cast<unsigned char>(get_brush_mode());
    switch (press_mode) {
      case 1:
        if (layer && layer->vector && (match_modifier_keys("shift") || match_modifier_keys("ctrl"))) {
          t.vec_brush_move->mode = match_modifier_keys("shift") ? 0 : 1;
          t.activate(t.vec_brush_move);
        } else {
          trace("freehand_down");
          t.freehand_down(x, y, flags);
        }
        break;
      case 2: trace("line_down"); t.line_down(x, y, flags); break;
      case 3: trace("polyline_down"); t.polyline_down(x, y, flags); break;
      case 4:
        t.activate(match_modifier_keys("ctrl") && !pic->tool_sub_path ? static_cast<c_ctool*>(t.freehand_tool)
                                                                       : static_cast<c_ctool*>(t.curve_tool));
        break;
      case 5: t.activate(t.circle_tool); break;
      case 6: t.activate(t.rect_tool); break;
      case 7: trace("bezier_down"); t.bezier_down(x, y, flags); break;
      case 8: trace("trace_bezier_down"); t.trace_bezier_down(x, y, flags); break;
      case 9: t.activate(t.rect2_tool); break;
      default: break;
    }
  } else if (tool == 29) {
    trace("koma_guide_down");
    t.koma_guide_down(x, y, flags);
  } else if (tool == 1002) {
    trace("delete_stroke_down");
    t.delete_stroke_down(x, y, flags);
  } else if (tool == 15) {
    switch (g_shape_mode) {
      case 1: case 2: t.activate(t.circle_tool); break;
      case 3: case 4: t.activate(t.rect_tool); break;
      case 5: case 6: t.activate(t.curve_tool); break;
      case 7: case 8: t.activate(t.poly_tool); break;
      case 9: case 10: t.activate(t.vec_trace_tool); break;
      default: break;
    }
  } else if (tool == 16) {
    switch (g_vector_mode) {
      case 2: t.activate(t.circle_tool); break;
      case 4: t.activate(t.rect_tool); break;
      case 6: t.activate(t.vec_curve_tool); break;
      case 7: t.activate(t.vec_freehand_tool); break;
      case 20: trace("vec_point_edit_down"); t.vec_point_edit_down(x, y, flags); break;
      default: break;
    }
  } else if (tool == 12) {
    trace("path_down");
    t.path_down(x, y, flags);
  } else if (tool == 13) {
    trace("lasso_down");
    t.lasso_down(x, y, flags);
  } else if (tool == 7 || tool == 8) {
    if (tool == 8 && layer && !layer->visible) {
      press_tool = 0;
      trace("refused");
      return;
    }
    trace(tool == 7 ? "magic_wand" : "bucket");
    const Pos2d p = ScreenToPic(x, y);
    BrushEngine* engine = get_paint_engine();
    pic->SetCurrentCommand(tool == 7 ? 0x8C21 : 0x8C20, nullptr);
    if (engine) {
      engine->BeginPaint(pic, this, tool);
      try {
        if (tool == 7)
          engine->MagicWand(static_cast<int>(p.x), static_cast<int>(p.y));
        else
          engine->Bucket(static_cast<int>(p.x), static_cast<int>(p.y));
      } catch (...) {
        engine->EndPaint();
        pic->SetCurrentCommand(0, nullptr);
        throw;
      }
      engine->EndPaint();
    }
    pic->SetCurrentCommand(0, nullptr);
  } else if (tool == 17) {
    trace("gradation_down");
    t.gradation_down(x, y, flags);
  } else if (is_navigation(tool)) {
    switch (tool) {
      case 1: trace("hand_down"); t.hand_down(x, y, flags); break;
      case 10: trace("rotate_down"); t.rotate_down(x, y, flags); break;
      case 18: trace("pivot_rotate_down"); t.pivot_rotate_down(x, y, flags); break;
      case 20: trace("tilt_rotate_down"); t.tilt_rotate_down(x, y, flags); break;
      case 26: trace("center_rotate_down"); t.center_rotate_down(x, y, flags); break;
      case 22: trace("tilt_rotate_zoom_down"); t.tilt_rotate_zoom_down(x, y, flags); break;
      case 21: trace("tilt_zoom_down"); t.tilt_zoom_down(x, y, flags); break;
      case 19: trace("center_view_down"); t.center_view_down(x, y, flags); break;
      case 9: trace("zoom_down"); t.zoom_down(x, y, flags); break;
      case 37: trace("zoom_rect_down"); t.zoom_rect_down(x, y, flags); break;
      case 38: trace("zoom_out_down"); t.zoom_out_down(x, y, flags); break;
      default: break;
    }
  } else if (tool == 4) {
    if (layer && layer->IsFolder() && layer->pass_through) {
      press_tool = 0;
      trace("refused");
      return;
    }
    trace("move_down");
    t.move_down(x, y, flags);
  } else if (tool == 11) {
    trace("spuit");
    Spuit(x, y);
  } else if (tool == 35 || tool == 1100) {
    trace(tool == 35 ? "pick_layer" : "pick_raster_layer");
    const Pos2d p = ScreenToPic(x, y);
    Layer* picked = tool == 35 ? pic->PickLayerAt(static_cast<int>(p.x), static_cast<int>(p.y), 10)
                               : pic->PickRasterLayerAt(static_cast<int>(p.x), static_cast<int>(p.y), 10);
    if (picked && picked != layer) pic->SetCurrentLayer(picked);
  }
  if (t.current) {
    trace("adapter_down");
    t.current->down(x, y, flags);
  }
}

void CanvasView::PointerDrag(int x, int y, int flags) {
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerDrag(x, y, flags);
    return;
  }
  c_ctools& t = *tools;
  if (t.current) {
    trace("adapter_drag");
    t.current->drag(x, y, flags);
    return;
  }
  const int tool = press_tool;
  if (is_brush_like(tool)) {
    switch (press_mode) {
      case 1:
        if (tablet_stroke) {
          trace("freehand_drag");
          t.freehand_drag(x, y, flags);
        }
        return;
      case 2: trace("line_drag"); t.line_drag(x, y, flags); return;
      case 3: trace("polyline_drag"); t.polyline_drag(x, y, flags); return;
      case 7: trace("bezier_drag"); t.bezier_drag(x, y, flags); return;
      case 8: trace("trace_bezier_drag"); t.trace_bezier_drag(x, y, flags); return;
      default: return;
    }
  }
  switch (tool) {
    case 29: trace("koma_guide_drag"); t.koma_guide_drag(x, y, flags); break;
    case 12: trace("path_drag"); t.path_drag(x, y, flags); break;
    case 13: trace("lasso_drag"); t.lasso_drag(x, y, flags); break;
    case 17: trace("gradation_drag"); t.gradation_drag(x, y, flags); break;
    case 1: trace("hand_drag"); t.hand_drag(x, y, flags); break;
    case 10: trace("rotate_drag"); t.rotate_drag(x, y, flags); break;
    case 18: trace("pivot_rotate_drag"); break;
    case 20: trace("tilt_rotate_drag"); t.tilt_rotate_drag(x, y, flags); break;
    case 26: trace("center_rotate_drag"); t.center_rotate_drag(x, y, flags); break;
    case 22: trace("tilt_rotate_zoom_drag"); t.tilt_rotate_zoom_drag(x, y, flags); break;
    case 21: trace("tilt_zoom_drag"); t.tilt_zoom_drag(x, y, flags); break;
    case 9: trace("zoom_drag"); t.zoom_drag(x, y, flags); break;
    case 37: trace("zoom_rect_drag"); t.zoom_rect_drag(x, y, flags); break;
    case 4: trace("move_drag"); t.move_drag(x, y, flags); break;
    case 11: trace("spuit"); Spuit(x, y); break;
    case 35:
    case 1100: {
      trace(tool == 35 ? "pick_layer" : "pick_raster_layer");
      const Pos2d p = ScreenToPic(x, y);
      Layer* picked = tool == 35 ? pic->PickLayerAt(static_cast<int>(p.x), static_cast<int>(p.y), 10)
                                 : pic->PickRasterLayerAt(static_cast<int>(p.x), static_cast<int>(p.y), 10);
      if (picked && picked != layer) pic->SetCurrentLayer(picked);
      break;
    }
    default: break;
  }
}

void CanvasView::PointerUp(int x, int y, int flags) {
  edge_anim_suspended = 0;
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerUp(x, y, flags);
    press_tool = 0;
    return;
  }
  c_ctools& t = *tools;
  const int tool = press_tool;
  if (t.current) {
    trace("adapter_up");
    t.current->up(x, y, flags);
  } else if (is_brush_like(tool)) {
    switch (press_mode) {
      case 1:
        if (tablet_stroke) {
          trace("freehand_up");
          t.freehand_up(x, y, flags);
        }
        break;
      case 2: trace("line_up"); t.line_up(x, y, flags); break;
      case 3: trace("polyline_up"); t.polyline_up(x, y, flags); break;
      case 7: trace("bezier_up"); t.bezier_up(x, y, flags); break;
      default: break;
    }
  } else {
    switch (tool) {
      case 29: trace("koma_guide_up"); t.koma_guide_up(x, y, flags); break;
      case 12: trace("path_up"); t.path_up(x, y, flags); break;
      case 13: trace("lasso_up"); t.lasso_up(x, y, flags); break;
      case 17: trace("gradation_up"); t.gradation_up(x, y, flags); break;
      case 1: trace("hand_up"); t.hand_up(x, y, flags); break;
      case 10: trace("rotate_up"); t.rotate_up(x, y, flags); break;
      case 18: trace("pivot_rotate_up"); t.pivot_rotate_up(x, y, flags); break;
      case 20: trace("tilt_rotate_up"); t.tilt_rotate_up(x, y, flags); break;
      case 26: trace("center_rotate_up"); t.center_rotate_up(x, y, flags); break;
      case 22: trace("tilt_rotate_zoom_up"); t.tilt_rotate_zoom_up(x, y, flags); break;
      case 21: trace("tilt_zoom_up"); t.tilt_zoom_up(x, y, flags); break;
      case 37: trace("zoom_rect_up"); t.zoom_rect_up(x, y, flags); break;
      default: break;
    }
  }
  press_tool = 0;
}

// --- hover ---

void CanvasView::Hover(int x, int y, int flags) { PointerHover(x, y, flags); }

void CanvasView::PointerHover(int x, int y, int flags) {
  if (!pic) return;
  const int tool_before = get_current_tool();
  bool eraser = false;
  if (tablet) {
    tablet->begin();
    const int before = tablet->packet_count();
    tablet->read_packets(x, y);
    if (tablet->packet_count() > before) tablet->eraser_end = (tablet->status & tablet_status_eraser) ? 1 : 0;
    tablet->end();
    eraser = tablet->eraser_end != 0;
  }
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerHover(x, y);
  } else {
    c_pen_points* stroke = nullptr;
    if (tool_before == 15 && (g_shape_mode == 9 || g_shape_mode == 10)) {
      if (g_key_state.shift) {
        stroke = hover_stroke;
      } else {
        const Pos2d p = ScreenToPic(x, y);
        stroke = pic->FindNearestPenStroke(p.x, p.y);
      }
    }
    if (stroke != hover_stroke) {
      hover_stroke = stroke;
      InvalidateAll();
    }
    c_ctools& t = *tools;
    if (t.current) t.current->hover(x, y);
    c_tool_data* data = get_tool_data();
    if (data && data->is_curve_mode(static_cast<uint16_t>(tool_before)))
      t.curve_hover(x, y);
    else if (data && data->is_polyline_mode(static_cast<uint16_t>(tool_before)))
      t.polyline_hover(x, y);
    else if (tool_before == 26)
      t.center_rotate_hover(x, y);
  }
  (void)flags;
  if (!tablet) return;
  c_tool_data* data = get_tool_data();
  if (!data) return;
  c_brush* brush = get_cur_brush();
  if (brush && brush_slot(brush, bp_type) == 201 && (data->tool == 2 || data->tool == 3))
    data->tool = tablet->altitude > 650 ? 3 : 2;
  // Held keys still choose first; the pen's end only stands in when no key does.
  data->resolve_temporary_tool(eraser ? (data->tool == 5 ? 6 : 3) : 0);
  if (get_current_tool() != tool_before) set_tool_cursor(get_current_tool());
}

// --- keys ---

void CanvasView::KeyDown(int key) {
  if (pick_pending && key == 27) {
    pick_pending = 0;
    pick_text = AnsiString();
    pick_result = 0;
    resume_script_hook();
  }
  ToolKeyDown(key);
}

void CanvasView::KeyUp(int key) {
  if (pic && pic->ruler_shown && config_get_int(get_main_config(), "n30501", 0) == 5 && tools->curve_ruler_editing &&
      key == 16) {
    tools->curve_ruler_key_up(key);
    return;
  }
  ToolKeyUp(key);
}

void CanvasView::ToolKeyDown(int key) {
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerKeyDown(key);
    return;
  }
  const int tool = get_current_tool();
  c_tool_data* data = get_tool_data();
  c_ctools& t = *tools;
  if (data && data->is_curve_mode(static_cast<uint16_t>(tool))) {
    trace("curve_key_down");
    t.curve_key_down(key);
  } else if (is_brush_like(tool) && get_brush_mode() == 8) {
    trace("trace_bezier_key_down");
    t.trace_bezier_key_down(key);
  } else if (tool == 15 && (g_shape_mode == 7 || g_shape_mode == 8)) {
    trace("poly_key_down");
    t.poly_key_down(key);
  } else if (tool == 15 && (g_shape_mode == 9 || g_shape_mode == 10)) {
    trace("vec_trace_key_down");
    t.vec_trace_key_down(key);
  } else if (data && data->is_polyline_mode(static_cast<uint16_t>(tool))) {
    trace("polyline_key_down");
    t.polyline_key_down(key);
  } else if (tool == 12) {
    trace("path_key_down");
    t.path_key_down(key);
  }
}

int CanvasView::ToolKeyUp(int key) {
  if (!pic) return 0;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerKeyUp(key);
    return 1;
  }
  if (tools->current == tools->vec_brush_move) tools->vec_brush_move_key_up(key);
  return 1;
}

// --- right button ---

void CanvasView::RightDown(int x, int y, int flags) {
  if (ui_mode) {
    ui_mode->right_down(x, y, flags);
    return;
  }
  if (match_modifier_keys("alt") || match_modifier_keys("space")) return;  // ruler rotation and move
  if (!g_key_state.ctrl) {
    Spuit(x, y);
    return;
  }
  if (pic && !pic->ruler_shown) {
    const Pos2d p = ScreenToPic(x, y);
    std::vector<Layer*> layers;
    for (int i = pic->GetLayerCount() - 1; i >= 0; --i) {
      Layer* layer = pic->GetLayer(i);
      if (!layer || layer->IsFolder() || layer->IsFolderEnd()) continue;
      unsigned char rgba[4] = {0, 0, 0, 0};
      layer_pixel_at(layer, static_cast<int>(p.x), static_cast<int>(p.y), rgba);
      if (rgba[3] >= 1) layers.push_back(layer);
    }
    TPoint screen(x, y);
    if (control) screen = control->ClientToScreen(TPoint(x, y));
    right_down = 0;
    show_layer_popup(this, layers, screen.x, screen.y);
  }
}

void CanvasView::RightDrag(int x, int y, int flags) {
  if (ui_mode) {
    ui_mode->right_drag(x, y, flags);
    return;
  }
  if (!g_key_state.ctrl) Spuit(x, y);
}

void CanvasView::RightUp(int x, int y, int flags) {
  if (ui_mode) ui_mode->right_up(x, y, flags);
}

// --- wheel ---

void CanvasView::Wheel(int, int, int delta) {
  // Touchpads send many small deltas: they add up to whole notches of 120, each one zoom step.
  if (wheel_rest != 0 && (wheel_rest > 0) != (delta > 0)) wheel_rest = 0;
  wheel_rest += delta;
  if (delta == 0) {
    ZoomOut();
    return;
  }
  while (wheel_rest >= 120) {
    wheel_rest -= 120;
    ZoomIn();
  }
  while (wheel_rest <= -120) {
    wheel_rest += 120;
    ZoomOut();
  }
}

// --- eyedropper ---

void CanvasView::Spuit(int x, int y) {
  if (!pic) return;
  const Pos2d p = ScreenToPic(x, y);
  // Truncated like every picture position, so the half pixel left of and above the picture
  // still picks its first column and row.
  const int px = static_cast<int>(std::trunc(p.x)), py = static_cast<int>(std::trunc(p.y));
  const bool inside = pic->Contains(px, py);
  auto screen_at = [&]() -> uint32_t {
    TPoint s(x, y);
    if (control) s = control->ClientToScreen(TPoint(x, y));
    return get_screen_pixel(s.x, s.y);
  };
  switch (g_eyedropper_source) {
    case 1:
      if (inside) {
        unsigned char rgb[3];
        pic->GetCompositeColor(px, py, rgb);
        take_draw_color(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
      }
      break;
    case 2:
      if (inside) SpuitLayerSelectColor(p);
      break;
    case 3: {
      TPoint s(x, y);
      if (control) s = control->ClientToScreen(TPoint(x, y));
      spuit_screen_select_color(s.x, s.y);
      break;
    }
    case 4: {
      const bool in_control = !control || (x >= 0 && y >= 0 && x < control->ClientWidth() && y < control->ClientHeight());
      const uint32_t s = screen_at();
      if (in_control && inside) {
        unsigned char rgb[3];
        pic->GetCompositeColor(px, py, rgb);
        const int sr = s & 0xFF, sg = (s >> 8) & 0xFF, sb = (s >> 16) & 0xFF;
        if (std::abs(rgb[0] - sr) <= 3 && std::abs(rgb[1] - sg) <= 3 && std::abs(rgb[2] - sb) <= 3)
          take_draw_color(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
        else
          take_draw_color(s);
      } else {
        take_draw_color(s);
      }
      break;
    }
    default:
      break;
  }
}

void CanvasView::SpuitLayerSelectColor(const Pos2d& p) {
  Layer* layer = current_layer(pic);
  if (!layer) return;
  unsigned char rgba[4] = {0, 0, 0, 0};
  layer_pixel_at(layer, static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)), rgba);
  if (rgba[3] != 0) take_draw_color(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

void CanvasView::SpuitLayerBackColor(const Pos2d& p) {
  Layer* layer = current_layer(pic);
  if (!layer) return;
  unsigned char rgba[4] = {0, 0, 0, 0};
  layer_pixel_at(layer, static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)), rgba);
  if (rgba[3] != 0) set_back_color(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

uint32_t get_screen_pixel(int x, int y) {
  const COLORREF c = screen_pixel_color(x, y);
  if (c == CLR_INVALID) return 0;
  return c & 0xFFFFFF;
}
void spuit_screen_select_color(int x, int y) { take_draw_color(get_screen_pixel(x, y)); }
void spuit_screen_back_color(int x, int y) { set_back_color(get_screen_pixel(x, y)); }

// --- tablet feed ---

int& feed_pass_counter() { return g_feed_pass_counter; }

int preview_interval_for(int level, double zoom, int quality) {
  if (quality == 10) return 0;
  int interval = static_cast<int>(level / (2 * std::min(1.0, zoom)));
  if (quality == 5) interval /= 2;
  return interval;
}

void CanvasView::FeedTabletPackets() {
  if (!tablet_stroke) return;
  c_tablet* tab = GetTablet();
  BrushEngine* engine = get_paint_engine();
  if (!engine) return;
  c_brush* brush = engine->GetBrush();
  tab->preview_interval = preview_interval_for(tab->get_level(), zoom, brush_slot(brush, bp_correct_level));
  TPoint origin(0, 0);
  if (control) origin = control->ClientToScreen(TPoint(0, 0));
  bool fed = false;
  // The light way hands the pen's whole pressure steps on; the stabiliser's samples carry the
  // smoothed pressure as it is, so the faint tail of a stroke (below 1) is drawn too.
  bool whole_steps = true;
  auto feed = [&](const c_packet& s) {
    const double pressure = whole_steps ? std::trunc(s.pressure) : s.pressure;
    if (!(pressure > 0)) return;
    const Pos2d p = ScreenToPic(s.x - origin.x, s.y - origin.y);
    engine->StrokeMove(p.x, p.y, pressure, s.time);
    last_fed_pos = p;
    last_fed_pressure = static_cast<int32_t>(s.pressure);
    fed = true;
  };
  if (!brush || brush_slot(brush, bp_stroke_correct) == 0) {
    while (tab->next_packet()) {
      if (static_cast<int>(tab->pressure) <= 0) continue;
      engine->tablet_status = tab->status;
      engine->tablet_azimuth = tab->azimuth;
      engine->tablet_altitude = tab->altitude;
      c_packet s;
      s.x = tab->x;
      s.y = tab->y;
      s.pressure = tab->pressure;
      s.time = tab->time;
      feed(s);
    }
  } else {
    whole_steps = false;
    ++g_feed_pass_counter;
    if (g_feed_pass_counter > tab->preview_interval || engine->final_pass) {
      g_feed_pass_counter = 0;
      engine->RestoreStrokeState();
      engine->RevertTentative();
      tab->collect_settled_and_tentative();
      for (c_packet* s : tab->settled.list) feed(*s);
      engine->SaveStrokeState();
      for (c_packet* s : tab->tentative.list) feed(*s);
      engine->RestoreStrokeState();
      g_feed_drawn_count = tab->read_index;
    } else {
      tab->correct_whole_queue();
      engine->SaveStrokeState();
      const int n = tab->queue.list.size();
      // A count beyond the queue is left from an earlier stroke.
      if (g_feed_drawn_count > n) g_feed_drawn_count = 0;
      for (int i = std::max(0, g_feed_drawn_count); i < n; ++i) feed(*tab->queue.list[i]);
      g_feed_drawn_count = n;
    }
  }
  if (fed) engine->UpdatePic();
}

// --- services ---

void canvas_view_resize(CanvasView* view, int width, int height) {
  if (view) view->Resize(width, height);
}
void canvas_view_key_down(CanvasView* view, uint16_t key) {
  if (view) view->KeyDown(key);
}
void canvas_view_key_up(CanvasView* view, uint16_t key) {
  if (view) view->KeyUp(key);
}

}  // namespace paint
