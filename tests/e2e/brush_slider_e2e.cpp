// The program as quorvalin runs it (the pictures named on the command line open in window 0, the
// "quorvalin: started" line), reporting on stdout what a script dragging the size slider of the
// left panel column cannot see for itself (scripts/brush_slider_e2e.sh), each line when it first
// holds or changes:
//   "header0 X Y"       the screen point of the brush group's header in window 0's left column,
//                       once it has held for a quarter second;
//   "slider X Y W"      the screen point of the left end of the brush group's size slider (2049)
//                       at its middle height, and its width, once it has held for a quarter second;
//   "size V"            the current brush's size;
//   "circle N"          1 while the active canvas view shows the brush-size circle, else 0;
//   "view Z L T R B"    the active canvas view's zoom and the screen points of the picture's
//                       top-left and bottom-right corners.
// It runs until it is ended like the program (SIGTERM).

#include <cmath>
#include <cstdio>
#include <string>

#include "app/qv_pages.h"
#include "brush/library/brush_mgr.h"
#include "driven_app.h"
#include "panels/panel_column.h"
#include "platform/gui/controls.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "widgets/brush_param_ctrls.h"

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

struct c_watch {
  e2e::c_steady header_steady, steady;
  std::string header_line, slider_line, size_line, circle_line, view_line;

  static void say(std::string& last_line, const std::string& line) {
    if (line == last_line) return;
    last_line = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void poll() {
    char text[200];
    TControl* header = column_control(0, paint::kGroupHeaderId);
    if (header_line.empty() && shown(header)) {
      const TPoint p = header->Parent()->ClientToScreen(TPoint(header->Left() + header->Width() / 2,
                                                               header->Top() + header->Height() / 2));
      if (header_steady.held(QPoint(p.x, p.y))) {
        std::snprintf(text, sizeof text, "header0 %d %d", p.x, p.y);
        say(header_line, text);
      }
    }
    auto* slider = dynamic_cast<paint::TBrushSlider2*>(column_control(0, 2049));
    if (slider_line.empty() && shown(slider) && slider->Width() > 20) {
      const TPoint p = slider->Parent()->ClientToScreen(TPoint(slider->Left(), slider->Top() + slider->Height() / 2));
      if (steady.held(QPoint(p.x, p.y))) {
        std::snprintf(text, sizeof text, "slider %d %d %d", p.x, p.y, slider->Width());
        say(slider_line, text);
      }
    }
    if (paint::c_brush* brush = paint::get_cur_brush()) {
      std::snprintf(text, sizeof text, "size %.6g", brush->size);
      say(size_line, text);
    }
    paint::c_view* active = paint::get_active_view();
    paint::CanvasView* view = active ? active->canvas_view() : nullptr;
    if (view) {
      std::snprintf(text, sizeof text, "circle %d", view->size_circle.shown ? 1 : 0);
      say(circle_line, text);
    }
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
