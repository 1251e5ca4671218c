// Ruler editing on the canvas: the Shift gestures that define the ruler of each kind, the hover
// previews, the axis change and the right-button move, rotation and scaling. Every change keeps
// three things in step: the picture's ruler path (what the user sees), the view's tool guide
// overlay and the brush engine's ruler record (what strokes snap to).

#include <cmath>
#include <numbers>

#include "document/brush_engine_ref.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "tools/ctools.h"
#include "vector/grid.h"
#include "vector/path_shapes.h"
#include "view/canvas_view.h"
#include "view/picture_grid.h"
#include "view/view_commands.h"

namespace paint {

namespace {

// Values of press_tool while the right button works on the ruler. RulerRightDown stores one of
// them and RulerRightDrag branches on it, ignoring other values.
constexpr int ruler_rotate = 23, ruler_move = 24, ruler_scale = 25;

int ruler_kind() { return g_setting_30501; }
bool shift_only() { return match_modifier_keys("shift"); }

// The kind passed in can differ from the selected one: the engine gets 1 for kind 2 and 4 for kind
// 9, since what a stroke follows there is one line or one circle.
void set_engine_ruler_kind(int kind) {
  if (CBrushEngine* engine = get_brush_engine()) engine->ruler_kind = kind;
}

// Both handles sit on the anchor, so the item is a corner and two of them give a straight segment.
void add_ruler_item(SubPath* sub, const Pos2d& p) { sub->AddItem(p, p, p, shape_item_pressure, 2); }

void set_item(c_path_item* item, const Pos2d& p) { item->in_handle = item->anchor = item->out_handle = p; }

bool same_point(const Pos2d& a, const Pos2d& b) { return a.x == b.x && a.y == b.y; }

// The picture keeps its grid in its keepsake slot.
struct kept_grid : c_pic_keepsake {
  explicit kept_grid(std::unique_ptr<Grid> g) : grid(std::move(g)) {}
  std::unique_ptr<Grid> grid;
};

}  // namespace

// Null when there is no picture, the slot is empty or it holds another type of keepsake. The
// picture keeps ownership, so the pointer is good only until set_picture_grid replaces the grid.
Grid* picture_grid(const Pic* pic) {
  auto* kept = pic ? dynamic_cast<kept_grid*>(pic->perspective_grid.get()) : nullptr;
  return kept ? kept->grid.get() : nullptr;
}

// Takes ownership and frees whatever the slot held before; a null grid empties the slot.
void set_picture_grid(Pic* pic, std::unique_ptr<Grid> grid) {
  if (!pic) return;
  pic->perspective_grid = grid ? std::make_unique<kept_grid>(std::move(grid)) : nullptr;
}

// --- showing and clearing ---

namespace {

// The guide gets its own clone, so later edits to the sub-path do not reach the overlay until the
// shape is shown again.
void show_ruler_shape(CanvasView& v, SubPath* sub) {
  v.ClearToolGuidePath();
  v.pic->ShowSubPath(sub, 2, 1);
  v.AddToolGuidePath(sub->Clone());
  v.RefreshOverlay();
}

void clear_ruler(CanvasView& v) {
  Pic* pic = v.pic;
  if (!pic->ruler_sub_path) return;
  v.ClearToolGuidePath();
  // Must come before the reset, while the sub-path and its points still describe what was shown.
  pic->ShowSubPath(pic->ruler_sub_path, -2, 0);
  pic->ResetRulerPath();
}

// The ruler sub-path's second item (or a new one) takes the point.
void set_second_point(CanvasView& v, SubPath* sub, const Pos2d& p) {
  if (sub->items.size() > 1) {
    // The old segment is taken away before its end point changes; afterwards its former position
    // would be lost.
    v.pic->ShowSubPath(sub, -2, 0);
    set_item(sub->items[1], p);
  } else {
    add_ruler_item(sub, p);
  }
}

}  // namespace

// --- left button ---

bool CanvasView::RulerLeftDown(int x, int y) {
  // True means the ruler has taken the press; false leaves it to the current tool.
  const Pos2d p = ScreenToPic(x, y);
  switch (ruler_kind()) {
    case 1:
    case 2:
      if (!shift_only()) return false;
      ruler_a = p;
      ruler_dragging = 1;
      clear_ruler(*this);
      pic->NewRulerSubPath();
      add_ruler_item(pic->ruler_sub_path, ruler_a);
      return true;
    case 9:
      if (!shift_only()) return false;
      // Only the centre is stored. The circle appears on the next hover, and ruler_dragging is not
      // set because no drag is needed.
      ruler_a = p;
      return true;
    case 4:
    case 6:
      if (!shift_only()) return false;
      ruler_a = p;
      ruler_dragging = 1;
      clear_ruler(*this);
      return true;
    case 3:
      // Set before the Shift test, so that a plain press, which goes on to the tool, also finds
      // the engine on this kind. The hover updates only the end of the ray, not the kind.
      set_engine_ruler_kind(3);
      if (!shift_only()) return false;
      ruler_a = p;
      set_engine_ruler_line(ruler_a, ruler_b);
      return true;
    case 5:
      set_engine_ruler_kind(5);
      // Shift is needed only to start a curve; while one is being edited, plain presses go to it
      // too.
      if (!tools->curve_ruler_editing && !shift_only()) return false;
      clear_ruler(*this);
      tools->curve_ruler_down(x, y);
      return true;
    case 7:
    case 8:
      return grid_click(p);
    default:
      return false;
  }
}

// Collects the four corner points over four presses, with grid_clicks counting those already taken
// (0 to 3). Only the first needs Shift; the following ones are taken whatever the modifiers, and
// the fourth builds the grid and returns the count to 0.
bool CanvasView::grid_click(const Pos2d& p) {
  switch (grid_clicks) {
    case 0:
      if (!shift_only()) return false;
      // Only the old lines go here. The old grid object stays in the picture until the fourth
      // press, so picture_grid still returns it in between.
      if (pic->ruler_path && pic->ruler_path->sub_paths.size() > 0) {
        pic->ShowPath(pic->ruler_path, -2, 0);
        pic->ResetRulerPath();
      }
      ruler_a = p;
      grid_clicks = 1;
      return true;
    case 1:
      ruler_b = p;
      grid_clicks = 2;
      return true;
    case 2:
      grid_c = p;
      grid_clicks = 3;
      return true;
    default:
      break;
  }
  grid_d = p;
  grid_clicks = 0;
  std::unique_ptr<Grid> grid = ruler_kind() == 7 ? build_one_point_grid(ruler_a, ruler_b, grid_c, grid_d)
                                                 : build_two_point_grid(ruler_a, ruler_b, grid_c, grid_d);
  // The raw pointer outlives the move below: ownership passes to the picture, but the Grid object
  // stays where it is.
  Grid* shown = grid.get();
  pic->ShowPath(shown->display, 2, 1);
  if (pic->ruler_path) pic->ruler_path->AppendCopies(*shown->display);
  // The grid it replaces goes: only the current grid is ever snapped to or drawn.
  set_picture_grid(pic, std::move(grid));
  ClearToolGuidePath();
  for (SubPath* line : shown->display->sub_paths) AddToolGuidePath(line->Clone());
  RefreshOverlay();
  return true;
}

bool CanvasView::RulerLeftDrag(int x, int y) {
  const Pos2d p = ScreenToPic(x, y);
  const int kind = ruler_kind();
  if (ruler_dragging && (kind == 1 || kind == 2)) {
    ruler_b = p;
    SubPath* sub = pic->ruler_sub_path;
    if (!sub) {
      pic->NewRulerSubPath();
      sub = pic->ruler_sub_path;
      add_ruler_item(sub, ruler_a);
    }
    set_second_point(*this, sub, ruler_b);
    show_ruler_shape(*this, sub);
    return true;
  }
  if (ruler_dragging && (kind == 4 || kind == 6)) {
    SubPath* sub = pic->ruler_sub_path;
    if (sub) {
      ClearToolGuidePath();
      pic->ShowSubPath(sub, -2, 0);
    } else {
      pic->NewRulerSubPath();
      sub = pic->ruler_sub_path;
    }
    if (kind == 4) {
      // The press is the centre and the pointer lies on the circle: press (50, 50) and pointer
      // (80, 50) give radius 30 and a box from (20, 20) to (80, 80).
      const double r = std::hypot(p.x - ruler_a.x, p.y - ruler_a.y);
      SetEllipse(sub, ruler_a.x - r, ruler_a.y - r, ruler_a.x + r, ruler_a.y + r);
    } else {
      // The press is the centre, so the opposite corner of the box is the pointer mirrored through
      // it: press (50, 50) and pointer (70, 60) give (30, 40).
      SetEllipse2(sub, p.x, p.y, 2 * ruler_a.x - p.x, 2 * ruler_a.y - p.y);
    }
    show_ruler_shape(*this, sub);
    return true;
  }
  // Reached only if the ruler kind changed during the drag; the move is still kept from the tool.
  if (ruler_dragging) return true;
  if (kind == 5 && tools->curve_ruler_editing) {
    tools->curve_ruler_drag(x, y);
    return true;
  }
  return false;
}

bool CanvasView::RulerLeftUp(int x, int y) {
  const int kind = ruler_kind();
  if (ruler_dragging && (kind == 1 || kind == 2)) {
    ruler_dragging = 0;
    // Kind 2 is also handed over as 1: to the engine a parallel ruler is a line, which the hover
    // then shifts.
    set_engine_ruler_kind(1);
    set_engine_ruler_line(ruler_a, ScreenToPic(x, y));
    return true;
  }
  if (ruler_dragging) {
    set_engine_ruler_kind(kind);
    ruler_dragging = 0;
    return true;
  }
  if (kind == 5 && tools->curve_ruler_editing) {
    tools->curve_ruler_up(x, y);
    return true;
  }
  return false;
}

// --- hover ---

void CanvasView::RulerHover(int x, int y) {
  const Pos2d p = ScreenToPic(x, y);
  switch (ruler_kind()) {
    case 2: {
      // A segment without length has no direction, and the division below would be by zero.
      if (same_point(ruler_a, ruler_b)) return;
      clear_ruler(*this);
      pic->NewRulerSubPath();
      SubPath* sub = pic->ruler_sub_path;
      // The segment a-b moved along its normal until its line passes through p: the offset is the
      // component of p - a across the segment, exact for every direction of the segment.
      const double dx = ruler_b.x - ruler_a.x, dy = ruler_b.y - ruler_a.y;
      // The offset is measured in segment lengths. With a (0, 0), b (100, 0) and p (50, 30), t is
      // 30 * 100 / 10000 = 0.3, the offset is (0, 30) and the line runs from (0, 30) to (100, 30).
      const double t = ((p.x - ruler_a.x) * -dy + (p.y - ruler_a.y) * dx) / (dx * dx + dy * dy);
      const double ox = -dy * t, oy = dx * t;
      // ruler_a and ruler_b stay as drawn, so every hover starts from the original segment and no
      // error builds up.
      const Pos2d a2(ruler_a.x + ox, ruler_a.y + oy), b2(ruler_b.x + ox, ruler_b.y + oy);
      add_ruler_item(sub, a2);
      set_engine_ruler_line(a2, b2);
      if (sub->items.size() < 2) {
        add_ruler_item(sub, b2);
        show_ruler_shape(*this, sub);
      }
      return;
    }
    case 9: {
      ClearToolGuidePath();
      clear_ruler(*this);
      pic->NewRulerSubPath();
      SubPath* sub = pic->ruler_sub_path;
      const double r = std::hypot(p.x - ruler_a.x, p.y - ruler_a.y);
      SetEllipse(sub, ruler_a.x - r, ruler_a.y - r, ruler_a.x + r, ruler_a.y + r);
      show_ruler_shape(*this, sub);
      set_engine_ruler_kind(4);
      return;
    }
    case 3: {
      ruler_b = p;
      if (CBrushEngine* engine = get_brush_engine()) {
        // The engine's line ends at the pointer while the shown ray runs on to the edge; both have
        // the same direction.
        engine->ruler_x2 = p.x;
        engine->ruler_y2 = p.y;
      }
      // Every move of the pointer turns the ray: only the cells under the old and the new ray are
      // shown again, not the whole client.
      bool changed = FlagOverlayAlong(tool_guide_path.get());
      // The old ray had to be flagged first, because this drops the guide path it was read from.
      clear_ruler(*this);
      pic->NewRulerSubPath();
      SubPath* sub = pic->ruler_sub_path;
      add_ruler_item(sub, ruler_a);
      // With the pointer on the focus there is no direction, so the sub-path keeps its single
      // point and the old ray simply disappears.
      if (!same_point(p, ruler_a) && sub->items.size() < 2) {
        add_ruler_item(sub, focus_ray_end(ruler_a, p, pic->width, pic->height));
        ClearToolGuidePath();
        pic->ShowSubPath(sub, 2, 1);
        AddToolGuidePath(sub->Clone());
        // The call stands left of the || so that it runs even when changed is already true;
        // swapped, the new ray's cells would be skipped.
        changed = FlagOverlayAlong(sub) || changed;
      }
      if (changed) Paint();
      return;
    }
    case 5:
      if (tools->curve_ruler_editing) tools->curve_ruler_hover(x, y);
      return;
    case 7:
    case 8:
      // Between the first and fourth press the old grid is still stored, but its lines are gone,
      // so nothing snaps to it.
      if (grid_clicks == 0) {
        // The snapped line is the outline overlay: only the cells under the old and the new line
        // are shown again, not the whole client with every line of the grid.
        struct changed_cells_only : CCanvasUI {
          CanvasView& v;
          bool changed = false;
          explicit changed_cells_only(CanvasView& view) : v(view) {}
          void ClearOutlinePath() override {
            // Flagged before the clearing, while the old line still exists to be followed.
            changed = v.FlagOverlayAlong(v.outline_path.get()) || changed;
            v.ClearOutlinePath();
          }
          void AddOutlinePath(SubPath* sub) override {
            v.AddOutlinePath(sub);
            changed = v.FlagOverlayAlong(sub) || changed;
          }
          void RefreshOverlay() override {
            if (changed) v.Paint();
            changed = false;
          }
        } ui(*this);
        grid_snap_to_nearest_line(picture_grid(pic), pic, get_brush_engine(), &ui, p);
      }
      return;
    default:
      return;
  }
}

// --- axis change ---

void CanvasView::ChangeRulerAxis() {
  if (!pic) return;
  const int kind = ruler_kind();
  if (kind == 1 || kind == 2) {
    // Turns b a quarter about a and keeps the length: a (0, 0) and b (10, 0) give b (0, 10), then
    // (-10, 0) on the next change.
    const double vx = ruler_a.x - ruler_b.x, vy = ruler_a.y - ruler_b.y;
    ruler_b = Pos2d(ruler_a.x + vy, ruler_a.y - vx);
    if (SubPath* sub = pic->ruler_sub_path) {
      ClearToolGuidePath();
      set_second_point(*this, sub, ruler_b);
      show_ruler_shape(*this, sub);
    }
    set_engine_ruler_kind(1);
    set_engine_ruler_line(ruler_a, ruler_b);
  } else if (kind == 7 || kind == 8) {
    // The size test also keeps the modulo from dividing by zero. Nothing is redrawn; the next
    // hover snaps within the new group.
    if (Grid* grid = picture_grid(pic); grid && grid->groups.size() > 0)
      grid->active_group = (grid->active_group + 1) % grid->groups.size();
  }
}

// --- right button ---

void CanvasView::RulerRightDown(int x, int y, int mode) {
  press_tool = static_cast<uint16_t>(mode);
  right_x = x;
  right_y = y;
  // A move shifts the ruler step by step from the last pointer position, so it needs neither a
  // fixed centre nor a copy.
  if (mode == ruler_move) return;
  ruler_press_pos = ScreenToPic(x, y);
  ruler_angle = 0;
  delete ruler_copy;
  ruler_copy = nullptr;
  if (pic && pic->ruler_sub_path) ruler_copy = pic->ruler_sub_path->Clone();
}

void CanvasView::RulerRightDrag(int x, int y) {
  const int kind = ruler_kind();
  SubPath* sub = pic->ruler_sub_path;
  // The hover rebuilds kinds 2, 3 and 9 from their stored points, so changes to their items would
  // not last.
  const bool shaped = kind != 2 && kind != 3 && kind != 9;
  auto show_guide = [&] {
    ClearToolGuidePath();
    AddToolGuidePath(sub->Clone());
    RefreshOverlay();
  };
  auto each_point = [&](auto f) {
    for (int i = 0; i < sub->items.size(); ++i) {
      c_path_item* item = sub->items[static_cast<unsigned>(i)];
      // Scaling and rotation start from the copy taken at the press and apply the total change, so
      // rounding does not pile up over many moves.
      const c_path_item* from = ruler_copy ? ruler_copy->items[static_cast<unsigned>(i)] : item;
      item->in_handle = f(from->in_handle);
      item->anchor = f(from->anchor);
      item->out_handle = f(from->out_handle);
    }
  };
  const bool copy_matches = sub && ruler_copy && ruler_copy->items.size() == sub->items.size();
  if (press_tool == ruler_move) {
    if (shaped && sub) {
      // Both positions are converted to picture coordinates, so the ruler keeps up with the
      // pointer at any zoom.
      const Pos2d now = ScreenToPic(x, y), before = ScreenToPic(right_x, right_y);
      const double dx = now.x - before.x, dy = now.y - before.y;
      for (c_path_item* item : sub->items) {
        for (Pos2d* q : {&item->in_handle, &item->anchor, &item->out_handle}) {
          q->x += dx;
          q->y += dy;
        }
      }
      show_guide();
    }
    right_x = x;
    right_y = y;
  } else if (press_tool == ruler_scale) {
    if (!shaped || !sub || !ruler_copy) return;
    double factor = 1;
    // right_y stays at the press here, so the factor covers the whole distance. Ten pixels down
    // give (1 / 0.99)^10 = 1.1057, which puts a point 50 from the press at 55.29; moving up
    // shrinks.
    if (y <= right_y)
      for (int i = 0; i < right_y - y; ++i) factor *= 0.99;
    else
      for (int i = 0; i < y - right_y; ++i) factor *= 1 / 0.99;
    const Pos2d c = ruler_press_pos;
    if (copy_matches)
      each_point([&](const Pos2d& q) { return Pos2d(c.x + factor * (q.x - c.x), c.y + factor * (q.y - c.y)); });
    show_guide();
  } else if (press_tool == ruler_rotate) {
    if (shaped && sub && ruler_copy) {
      // Half a degree per pixel, so 180 pixels down make a quarter turn. The angle is summed over
      // the moves, which is why right_y advances below, unlike in scaling.
      ruler_angle += (y - right_y) * std::numbers::pi / 360;
      const double cs = std::cos(ruler_angle), sn = std::sin(ruler_angle);
      const Pos2d c = ruler_press_pos;
      if (copy_matches)
        each_point([&](const Pos2d& q) {
          return Pos2d(c.x + cs * (q.x - c.x) - sn * (q.y - c.y), c.y + sn * (q.x - c.x) + cs * (q.y - c.y));
        });
      show_guide();
    }
    right_x = x;
    right_y = y;
  } else {
    return;
  }
  // The engine holds its own end points for a line, so they must be passed on after each change.
  if (kind == 1 && sub && sub->items.size() >= 2) set_engine_ruler_line(sub->items[0]->anchor, sub->items[1]->anchor);
}

}  // namespace paint
