#pragma once
// Small helpers the closed-figure, path and area tools share: the tool a handler paints with,
// the texture options of the shape and lasso settings, showing segments of a sub-path, and the
// view's outline copy of the tool sub-path.

#include "document/path.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "vector/fill_path.h"
#include "vector/sub_path_geometry.h"
#include "view/canvas_view.h"

namespace paint::figure {

// The tool a handler paints with: the one the view took at the press, else the tool in force.
inline int paint_tool(const c_ctools& t) {
  if (t.view && t.view->press_tool) return t.view->press_tool;
  return get_current_tool();
}

// A texture setting (10304 lasso, 10604 shape); no texture without a settings file.
inline AnsiString texture_option(int id) {
  return get_main_config() ? get_string_param(id, no_texture_option) : AnsiString(no_texture_option);
}

inline void show_segment(Pic* pic, const SubPath* sub, int i, int mode) { ShowSubPathSegment(pic, sub, i, mode, 1); }

inline void show_last_segment(Pic* pic, const SubPath* sub) {
  if (sub) show_segment(pic, sub, sub->items.size() - 2, 2);
}

// The tool sub-path, made when the picture has none.
inline SubPath* tool_sub_path(Pic* pic) {
  if (!pic->tool_sub_path) pic->NewToolSubPath();
  return pic->tool_sub_path;
}

// The view's outline shows a copy of the tool sub-path.
inline void redraw_outline(c_ctools& t) {
  if (!t.view || !t.pic->tool_sub_path) return;
  t.view->ClearOutlinePath();
  t.view->AddOutlinePath(t.pic->tool_sub_path->Clone());
  t.view->RefreshOverlay();
}

}  // namespace paint::figure
