// The program as quorvalin starts it, reporting on stdout what scripts/windows_e2e.sh cannot see
// for itself: once start-up is over, and again whenever it changes, one line
//   "groups ID:FOLD:X:Y:W:H ..."
// naming every group that window 0's shown panel columns show (its catalogue id, 1 when folded to
// its header, and the screen rectangle of its header and controls inside the column). While the
// brush window shows, also
//   "border X Y W H VALUE SLOT"
// for its last row, the border slider: its screen rectangle, the current brush's border value
// as the brush stores it and that brush's place among the tool brushes (the "brush[<SLOT>]" of
// brush.cfg).

#include <cstdio>
#include <string>
#include <utility>

#include "app/qv_pages.h"
#include "app/quorvalin_form.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "driven_app.h"
#include "panels/brush_ctrl1.h"
#include "panels/panel_column.h"
#include "panels/tool_form.h"
#include "widgets/slider.h"

namespace {

std::string groups_line() {
  std::string line = "groups";
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  if (!form || !form->pages) return line;
  for (paint::TQVPanel2* column : form->pages->columns) {
    if (!column->Showing()) continue;
    const TRect inside(0, 0, column->ClientWidth(), column->ClientHeight());
    for (paint::c_ctrl_list* group : column->groups) {
      TRect r;
      bool any = false;
      for (paint::c_ctrl_info* entry : group->controls) {
        TControl* c = entry->control;
        if (!c || !c->Visible() || c->Parent() != column) continue;
        const TRect b = c->BoundsRect();
        r = any ? TRect(std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                        std::max(r.Bottom, b.Bottom))
                : b;
        any = true;
      }
      if (!any) continue;
      r = r.Intersect(inside);
      if (r.IsEmpty()) continue;
      const TPoint p = column->ClientToScreen(TPoint(r.Left, r.Top));
      char text[100];
      std::snprintf(text, sizeof text, " %d:%d:%d:%d:%d:%d", group->group_id, group->fold ? 1 : 0, p.x, p.y,
                    r.Width(), r.Height());
      line += text;
    }
  }
  return line;
}

std::string border_line() {
  TToolForm* window = paint::find_tool_form("brush_form");
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  paint::c_brush* brush = paint::get_cur_brush();
  if (!window || !window->Visible() || !window->brush_object || !mgr || !brush) return "";
  TControl* row = window->brush_object->border_slider;
  const TPoint p = row->ClientToScreen(TPoint(0, 0));
  int slot = -1;
  for (int i = 0; i < mgr->tool_brushes.size(); ++i)
    if (mgr->tool_brushes[i] == brush) slot = i;
  char text[100];
  std::snprintf(text, sizeof text, "border %d %d %d %d %d %d", p.x, p.y, row->Width(), row->Height(),
                brush->slots[paint::bp_border_opacity].w1, slot);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string last_groups, last_border;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&] {
    for (auto [line, last] : {std::pair{groups_line(), &last_groups}, std::pair{border_line(), &last_border}}) {
      if (line.empty() || line == *last) continue;
      *last = line;
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  });
}
