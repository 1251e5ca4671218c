// The canvas view's tool dispatch: presses, drags, releases, hovers and keys handed to the tool
// owner by the current tool and its sub-mode.

#include "view/canvas_view.h"

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/command_ids.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "foundation/config.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "platform/clock.h"
#include "platform/tablet_packets.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "tools/tool_routes.h"
#include "tools/tool_services.h"
#include "view/canvas_view_detail.h"
#include "view/view_services.h"

namespace paint {

using namespace canvas_view_detail;

namespace {

void trace(const char* name) { tool_route_trace(name); }

// Whether the layer checks of a tool refuse a press on the layer.
bool refused_by(unsigned refusals, Layer* layer) {
  // Having no current layer refuses nothing, so such a press goes on to the tool. The refusals are
  // separate bits and add up; the pass-through bit is the narrow one, stopping a press on a folder
  // only when that folder also has pass_through set.
  if (!layer) return false;
  if ((refusals & refuse_hidden_layer) && !layer->visible) return true;
  if ((refusals & refuse_folder) && layer->IsFolder()) return true;
  return (refusals & refuse_pass_through_folder) && layer->IsFolder() && layer->pass_through;
}

// A step without a name counts as absent and is skipped even if it carries a handler or an action.
// A handler on the tool owner wins over a view action, and of the two only the handler receives
// the flags.
void run_step(const tool_step& step, CanvasView& view, c_ctools& t, int x, int y, int flags) {
  if (!step.name) return;
  trace(step.name);
  if (step.handler)
    (t.*step.handler)(x, y, flags);
  else if (step.action)
    step.action(view, x, y);
}

// The route of the gesture in progress: the tool and brush sub-mode taken at the press.
const tool_route* press_route(const CanvasView& view) {
  // For brush tools the sub-mode saved in press_mode is used, so changing the brush mode in
  // mid-stroke cannot send the drag and the release down another route. Other tools have their
  // sub-mode asked anew here.
  const uint16_t tool = view.press_tool;
  return find_tool_route(tool, is_brush_tool(tool) ? view.press_mode : tool_sub_mode(tool));
}

void fill_at(CanvasView& view, int x, int y, int tool) {
  Pic* pic = view.pic;
  const Pos2d p = view.ScreenToPic(x, y);
  BrushEngine* engine = get_paint_engine();
  // The command number stands on the picture for the whole fill and goes back to 0 on both ways
  // out. Without an engine it is merely set and reset, and nothing is painted.
  pic->SetCurrentCommand(tool == tool_id::magic_wand ? cmd_tool_magic_wand : cmd_tool_bucket, nullptr);
  if (engine) {
    engine->BeginPaint(pic, &view, tool);
    try {
      if (tool == tool_id::magic_wand)
        engine->MagicWand(static_cast<int>(p.x), static_cast<int>(p.y));
      else
        engine->Bucket(static_cast<int>(p.x), static_cast<int>(p.y));
    } catch (...) {
      // A fill that failed half way leaves nothing: no pixels, no selection, no undo step.
      engine->AbortPaint();
      // AbortPaint has already closed the paint here, so EndPaint is not reached; the command is
      // reset before the error travels on, or later work would run under the fill's number.
      pic->SetCurrentCommand(0, nullptr);
      throw;
    }
    engine->EndPaint();
  }
  pic->SetCurrentCommand(0, nullptr);
}

// Client coordinates become picture coordinates and are cut to whole pixels, so 12.7 picks in
// column 12. The result may be null when nothing is found, and both callers handle that.
Layer* layer_under(CanvasView& view, int x, int y, bool raster_only) {
  const Pos2d p = view.ScreenToPic(x, y);
  const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
  return raster_only ? view.pic->PickRasterLayerAt(px, py, 10) : view.pic->PickLayerAt(px, py, 10);
}

// The press: the layer under the point shows in the held popup and becomes current.
void pick_layer_at(CanvasView& view, int x, int y, bool raster_only) {
  Pic* pic = view.pic;
  Layer* layer = current_layer(pic);
  Layer* picked = layer_under(view, x, y, raster_only);
  c_layer_popup& popup = view.layer_popup;
  hide_layer_popup(&popup);
  // A press over nothing must not bring back the layer an earlier pick showed.
  popup.layer = nullptr;
  show_layer_popup(&popup, picked, x, y);
  // The popup stays marked as held until view_pick_layer_up clears the mark and stamps the time of
  // release.
  popup.held = 1;
  if (picked && picked != layer) pic->SetCurrentLayer(picked);
}

// The drag: another layer under the pointer takes the popup's place there and becomes current.
void pick_layer_drag(CanvasView& view, int x, int y, bool raster_only) {
  Pic* pic = view.pic;
  Layer* picked = layer_under(view, x, y, raster_only);
  // Over empty ground, or still over the current layer, the popup is left where it stands. This
  // test also keeps a drag within one layer from hiding and showing the popup at every move.
  if (!picked || picked == current_layer(pic)) return;
  hide_layer_popup(&view.layer_popup);
  show_layer_popup(&view.layer_popup, picked, x, y);
  pic->SetCurrentLayer(picked);
}

}  // namespace

// These wrappers have the view, x, y shape that run_step calls as a step's action; they fix the
// tool or the raster-only choice that the shared helpers above take as an argument.
void view_magic_wand(CanvasView& view, int x, int y) { fill_at(view, x, y, tool_id::magic_wand); }
void view_bucket(CanvasView& view, int x, int y) { fill_at(view, x, y, tool_id::bucket); }
void view_spuit(CanvasView& view, int x, int y) { view.Spuit(x, y); }
void view_pick_layer(CanvasView& view, int x, int y) { pick_layer_at(view, x, y, false); }
void view_pick_raster_layer(CanvasView& view, int x, int y) { pick_layer_at(view, x, y, true); }
void view_pick_layer_drag(CanvasView& view, int x, int y) { pick_layer_drag(view, x, y, false); }
void view_pick_raster_layer_drag(CanvasView& view, int x, int y) { pick_layer_drag(view, x, y, true); }
void view_pick_layer_up(CanvasView& view, int, int) {
  view.layer_popup.held = 0;
  view.layer_popup.hide_time = timeGetTime();
}

// A press is settled in order: a pen-stroke layer takes it whole, then the layer checks may refuse
// it, then held modifiers, then the route table choose the handler. The choice is kept in
// press_tool, press_mode and tools->current, which PointerDrag and PointerUp read to stay with the
// same tool.
void CanvasView::PointerDown(int x, int y, int flags) {
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    trace("VecLayerDown");
    VecLayerDown(x, y, flags);
    return;
  }
  hide_layer_popup(&layer_popup);
  hide_size_circle(&size_circle);
  press_tool = get_current_tool();
  if (BrushEngine* engine = get_paint_engine()) engine->tool_number = static_cast<int16_t>(press_tool);
  // The adapter of the last gesture is still set at this point. Left in place, it would receive
  // this press below whenever the new tool activates none of its own.
  tools->current = nullptr;
  c_ctools& t = *tools;
  const uint16_t tool = press_tool;
  if (refused_by(tool_press_refusals(tool), layer)) {
    // With the tool at 0 and no adapter active, the drags and the release that follow do not look
    // up the refused tool's route.
    press_tool = 0;
    trace("refused");
    return;
  }
  const bool brush = is_brush_tool(tool);
  if (brush) press_mode = static_cast<unsigned char>(get_brush_mode());
  // Held modifier keys choose first in the brush's freehand and curve sub-modes.
  if (brush && press_mode == brush_sub_mode::freehand && layer && layer->vector &&
      (match_modifier_keys("shift") || match_modifier_keys("ctrl"))) {
    // Shift is asked first, so mode 0 wins if both keys match; ctrl alone gives mode 1.
    t.vec_brush_move->mode = match_modifier_keys("shift") ? 0 : 1;
    t.activate(t.vec_brush_move);
  } else if (brush && press_mode == brush_sub_mode::curve && match_modifier_keys("ctrl") && !pic->tool_sub_path) {
    t.activate(t.freehand_tool);
  } else if (const tool_route* route = find_tool_route(tool, brush ? press_mode : tool_sub_mode(tool))) {
    // A route may have both an adapter and a press step. The adapter is activated first, the step
    // runs next, and the adapter's own down comes last, after the whole choice.
    if (route->adapter) t.activate(route->adapter(t));
    run_step(route->press, *this, t, x, y, flags);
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
  const tool_route* route = press_route(*this);
  // Routes marked route_open_stroke_only get drags just while tablet_stroke is set; PointerUp
  // applies the same test to the release step.
  if (!route || ((route->flags & route_open_stroke_only) && !tablet_stroke)) return;
  run_step(route->drag, *this, t, x, y, flags);
}

void CanvasView::PointerUp(int x, int y, int flags) {
  // This comes before the picture check, so a release lifts the suspension even when the picture
  // has gone since the press.
  edge_anim_suspended = 0;
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerUp(x, y, flags);
    press_tool = 0;
    return;
  }
  c_ctools& t = *tools;
  if (t.current) {
    trace("adapter_up");
    t.current->up(x, y, flags);
  } else if (const tool_route* route = press_route(*this)) {
    if (!(route->flags & route_open_stroke_only) || tablet_stroke) run_step(route->release, *this, t, x, y, flags);
  }
  // tools->current is not cleared along with press_tool: the adapter stays active after the
  // release, PointerHover goes on feeding it, and the next press drops it.
  press_tool = 0;
}

// --- hover ---

void CanvasView::Hover(int x, int y, int flags) {
  if (pic && pic->ruler_shown) RulerHover(x, y);
  PointerHover(x, y, flags);
}

void CanvasView::PointerHover(int x, int y, int flags) {
  if (!pic) return;
  // The tool in force is remembered because the tablet part at the end may change it; the cursor
  // is updated only if the two differ.
  const int tool_before = get_current_tool();
  bool eraser = false;
  if (tablet) {
    tablet->begin();
    const int before = tablet->packet_count();
    tablet->read_packets(x, y);
    // The pen's end is judged only when this read brought new packets. Otherwise eraser_end keeps
    // its last value, so a hover without fresh packets does not flip the tool.
    if (tablet->packet_count() > before) tablet->eraser_end = (tablet->status & tablet_status_eraser) ? 1 : 0;
    tablet->end();
    eraser = tablet->eraser_end != 0;
  }
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerHover(x, y);
  } else {
    const tool_route* route = find_tool_route(tool_before, tool_sub_mode(tool_before));
    c_pen_points* stroke = nullptr;
    if (route && (route->flags & route_picks_hover_stroke)) {
      // Shift freezes the highlighted stroke while the pointer moves on. A route without the flag
      // leaves stroke null, which removes a highlight left by another tool.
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
    if (route && route->hover) (t.*route->hover)(x, y);
  }
  (void)flags;
  if (!tablet) return;
  c_tool_data* data = get_tool_data();
  if (!data) return;
  c_brush* brush = get_cur_brush();
  // For a brush whose bp_type is 201 the pen's altitude switches the chosen tool itself, not a
  // temporary one: 651 gives the eraser, 650 the brush. Tools other than these two are left alone.
  if (brush && brush_slot(brush, bp_type) == 201 && (data->tool == tool_id::brush || data->tool == tool_id::eraser))
    data->tool = tablet->altitude > 650 ? tool_id::eraser : tool_id::brush;
  // Held keys still choose first; the pen's end only stands in when no key does.
  data->resolve_temporary_tool(
      eraser ? (data->tool == tool_id::selection_brush ? tool_id::selection_eraser : tool_id::eraser) : tool_id::none);
  if (get_current_tool() != tool_before) tool_services().update_tool_cursor();
}

// --- keys ---

void CanvasView::ToolKeyDown(int key) {
  if (!pic) return;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerKeyDown(key);
    return;
  }
  const uint16_t tool = get_current_tool();
  const tool_route* route = find_tool_route(tool, tool_sub_mode(tool));
  // The name decides whether the route has a key step at all; a named step without a handler is
  // traced and does nothing else.
  if (route && route->key_down.name) {
    trace(route->key_down.name);
    if (route->key_down.handler) (tools->*route->key_down.handler)(key);
  }
  // The brush tool's key held shows the floating size slider until its release.
  if (c_config* config = get_config()) {
    c_key_combo combo(key);
    combo.ctrl = g_key_state.ctrl;
    combo.shift = g_key_state.shift;
    combo.alt = g_key_state.alt;
    if (config->find_command_by_key(combo) == cmd_tool_brush) {
      key_ctrls.show();
      shown_key_ctrl = &key_ctrls;
    }
  }
}

// Returns 0 only when there is no picture. The size slider goes at the release of whichever key
// comes up first, since the key is not compared with the one that showed it.
int CanvasView::ToolKeyUp(int key) {
  if (!pic) return 0;
  Layer* layer = current_layer(pic);
  if (layer && layer->pen_stroke) {
    VecLayerKeyUp(key);
    return 1;
  }
  if (tools->current == tools->vec_brush_move) tools->vec_brush_move_key_up(key);
  if (shown_key_ctrl) {
    shown_key_ctrl->hide();
    shown_key_ctrl = nullptr;
  }
  return 1;
}

}  // namespace paint
