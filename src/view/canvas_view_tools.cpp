// The canvas view's tool dispatch: presses, drags, releases, hovers and keys handed to the tool
// owner by the current tool and its sub-mode.

#include "view/canvas_view.h"

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/layer.h"
#include "document/pic.h"
#include "foundation/key_state.h"
#include "platform/tablet_packets.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view_detail.h"
#include "view/view_services.h"

namespace paint {

using namespace canvas_view_detail;

namespace {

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

}  // namespace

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

}  // namespace paint
