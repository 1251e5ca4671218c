// The program as quorvalin starts it, reporting on stdout what scripts/windows_e2e.sh cannot see
// for itself: once start-up is over, and again whenever it changes, one line
//   "groups ID:FOLD:X:Y:W:H ..."
// naming every group that window 0's shown panel columns show (its catalogue id, 1 when folded to
// its header, and the screen rectangle of its header and controls inside the column).

#include <cstdio>
#include <string>

#include "app/qv_pages.h"
#include "app/quorvalin_form.h"
#include "driven_app.h"
#include "panels/panel_column.h"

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

}  // namespace

int main(int argc, char** argv) {
  std::string last;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&last] {
    const std::string line = groups_line();
    if (line == last) return;
    last = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
}
