// The lasso: a freehand outline of the pointer's (or the pen's) path while the button is held,
// whose area is filled or erased (sub-mode 1) or selected or deselected (sub-mode 2) at the
// release. A click that never leaves 5 window pixels of the press deselects instead.
//
// Each point added shows only the overlay cells between the previous point and the new one, so
// a long outline costs one copy of the path per point but no full redraw.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "platform/gui/controls.h"
#include "tools/area_operation.h"
#include "tools/figure_helpers.h"
#include "tools/tablet.h"

namespace paint {

namespace {

// The lasso moves once the pointer is farther than this from the press (window pixels).
constexpr double click_radius = 5;

// The outline goes: hidden, dropped, the view's copy cleared and the command ended.
void drop_lasso_path(c_ctools& t) {
  Pic* pic = t.pic;
  if (pic->tool_sub_path) pic->ShowSubPath(pic->tool_sub_path, -2, 1);
  pic->ResetToolPath();
  t.view->ClearOutlinePath();
  t.view->RefreshOverlay();
  pic->SetCurrentCommand(0, nullptr);
}

void lasso_area(c_ctools& t, SubPath* sub) {
  c_fill_path_data fill(t.view);
  fill.add_sub_path(sub);
  const bool invert = g_tool_flag_b != 0;
  area_request r;
  r.antialias = g_lasso_aa ? 1 : 0;
  r.texture = figure::texture_option(10304);
  r.path = sub;
  if (g_lasso_mode == 1) {
    r.op = invert ? area_op::erase : area_op::fill;
    r.opacity = invert ? g_lasso_erase_opacity : g_lasso_fill_opacity;
  } else if (g_lasso_mode == 2) {
    r.op = invert ? area_op::deselect : area_op::select;
    r.opacity = 256;
    r.replace = invert || g_lasso_add || g_key_state.shift ? 0 : 1;
  } else {
    return;
  }
  run_area_operation(fill, r);
}

}  // namespace

void c_ctools::lasso_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  pic->SetCurrentCommand(cmd_tool_lasso, nullptr);
  SubPath* sub = figure::tool_sub_path(pic);
  lasso_start_x = x;
  lasso_start_y = y;
  lasso_moved = 0;
  const Pos2d p = to_picture(x, y);
  sub->AddItem(p, p, p, 1.0, 2.0);
  figure::show_last_segment(pic, sub);
  c_tablet* tablet = view->GetTablet();
  tablet->read_packets(x, y);
  tablet->begin();
  tablet->holding = 1;
}

void c_ctools::lasso_drag(int x, int y, int /*extra*/) {
  if (!pic || !view || !pic->tool_sub_path) return;
  c_tablet* tablet = view->GetTablet();
  tablet->read_packets(x, y);
  if (!view->pen_near) {
    lasso_add_point(x, y);
    return;
  }
  const TPoint origin = view->control ? view->control->ClientToScreen(TPoint(0, 0)) : TPoint(0, 0);
  // The raw samples, one by one: the stabiliser has no say in an outline.
  while (tablet->c_tablet_base::next_packet())
    if (static_cast<int>(tablet->pressure) > 0)
      lasso_add_point(static_cast<int>(tablet->x) - origin.x, static_cast<int>(tablet->y) - origin.y);
}

void c_ctools::lasso_add_point(int x, int y) {
  SubPath* sub = pic ? pic->tool_sub_path : nullptr;
  if (!sub || !view) return;
  if (std::hypot(x - lasso_start_x, y - lasso_start_y) > click_radius) lasso_moved = 1;
  Pos2d last(x, y);
  if (!sub->items.empty()) last = view->PicToScreen(sub->items.back()->anchor.x, sub->items.back()->anchor.y);
  const Pos2d p = to_picture(x, y);
  sub->AddItem(p, p, p, 1.0, 2.0);
  figure::show_last_segment(pic, sub);
  view->ClearOutlinePath();
  view->AddOutlinePath(sub->Clone());
  const int lx = static_cast<int>(last.x), ly = static_cast<int>(last.y);
  view->InvalidateOverlayRect(std::min(lx, x), std::min(ly, y), std::abs(lx - x) + 1, std::abs(ly - y) + 1);
}

void c_ctools::lasso_up(int x, int y, int extra) {
  if (!pic || !view) return;
  lasso_drag(x, y, extra);
  c_tablet* tablet = view->GetTablet();
  tablet->holding = 0;
  tablet->end();
  if (!lasso_moved) {
    drop_lasso_path(*this);
    exec_command(cmd_select_deselect);
    return;
  }
  SubPath* sub = pic->tool_sub_path;
  if (!sub || sub->items.size() <= 1) {
    pic->SetCurrentCommand(0, nullptr);
    return;
  }
  // The outline goes whatever the area operation does.
  try {
    lasso_area(*this, sub);
  } catch (...) {
    drop_lasso_path(*this);
    throw;
  }
  drop_lasso_path(*this);
}

}  // namespace paint
