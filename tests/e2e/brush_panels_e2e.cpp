// The program as quorvalin runs it (the pictures named on the command line open in window 0, the
// "quorvalin: started" line), reporting on stdout what a script driving the left panel column
// cannot see for itself (scripts/brush_panels_e2e.sh), each line when it first holds or changes:
//   "header<G> X Y"     the screen point of the header of group G (51 the simple brush panel, 40
//                       the colour group, 9 the sample brushes) in window 0's left column, once
//                       it has held for a quarter second;
//   "row5 X Y"          the screen point of the fifth sample row, once the list shows it;
//   "size V"            the size shown by the simple brush panel's size slider;
//   "view Z L T R B"    the active canvas view's zoom and the screen points of the picture's
//                       top-left and bottom-right corners.
// It runs until it is ended like the program (SIGTERM).

#include <cmath>
#include <cstdio>
#include <string>

#include "app/qv_pages.h"
#include "driven_app.h"
#include "panels/panel_column.h"
#include "platform/gui/controls.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "widgets/param_controls.h"
#include "widgets/sample_brushes.h"
#include "widgets/simple_panel.h"

namespace {

TControl* column_control(int group, int id) {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  paint::TQVPages* pages = form ? form->pages : nullptr;
  if (!pages || pages->columns.empty()) return nullptr;
  paint::c_ctrl_list* g = pages->columns[0]->find_group(group);
  paint::c_ctrl_info* e = g ? g->find_entry(id) : nullptr;
  return e ? e->control : nullptr;
}

bool shown(TControl* c) {
  for (TControl* p = c; p; p = p->Parent())
    if (!p->Visible()) return false;
  return c != nullptr;
}

TPoint centre_on_screen(TControl* c) {
  const TPoint local(c->Width() / 2, c->Height() / 2);
  if (auto* w = dynamic_cast<TWinControl*>(c)) return w->ClientToScreen(local);
  return c->Parent()->ClientToScreen(TPoint(c->Left() + local.x, c->Top() + local.y));
}

struct c_watch {
  struct c_header {
    int group;
    std::string line;
    e2e::c_steady steady;
  };
  c_header headers[3] = {{51, {}, {}}, {40, {}, {}}, {9, {}, {}}};
  std::string row_line, size_line, view_line;

  static void say(std::string& last_line, const std::string& line) {
    if (line == last_line) return;
    last_line = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void poll() {
    char text[200];
    for (c_header& h : headers) {
      TControl* header = column_control(h.group, paint::kGroupHeaderId);
      if (!h.line.empty() || !shown(header)) continue;
      const TPoint p = centre_on_screen(header);
      if (!h.steady.held(QPoint(p.x, p.y))) continue;
      std::snprintf(text, sizeof text, "header%d %d %d", h.group, p.x, p.y);
      say(h.line, text);
    }
    auto* list = dynamic_cast<paint::TBrushSampleList*>(column_control(9, 2580));
    if (list && list->children.size() > 4) {
      sgui::TWinControl2* row = list->children[4];
      if (shown(row) && row->Top() >= 0 && row->Width() > 0) {
        const TPoint p = row->ClientToScreen(TPoint(40, row->Height() / 2));
        std::snprintf(text, sizeof text, "row5 %d %d", p.x, p.y);
        say(row_line, text);
      }
    }
    auto* panel = dynamic_cast<paint::TSimplePanel1B*>(column_control(51, 7684));
    if (panel && !panel->sliders.empty()) {
      std::snprintf(text, sizeof text, "size %.6g", panel->sliders[0]->value);
      say(size_line, text);
    }
    paint::c_view* active = paint::get_active_view();
    paint::CanvasView* view = active ? active->canvas_view() : nullptr;
    if (view && view->pic && view->control && view->client_width > 0) {
      const paint::Pos2d a = view->PicToScreen(0, 0), b = view->PicToScreen(view->pic->width, view->pic->height);
      const TPoint sa = view->control->ClientToScreen(TPoint(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y))));
      const TPoint sb = view->control->ClientToScreen(TPoint(static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))));
      std::snprintf(text, sizeof text, "view %.6g %d %d %d %d", view->zoom, sa.x, sa.y, sb.x, sb.y);
      say(view_line, text);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_watch watch;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&watch] { watch.poll(); });
}
