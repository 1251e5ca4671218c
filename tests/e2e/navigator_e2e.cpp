// The program as quorvalin starts it with a new 4000 x 3000 picture, reporting on stdout what a
// script driving the navigator of the right column (scripts/navigator_e2e.sh) cannot see:
//   "navi X Y W H Z"    the navigator control's screen rectangle and its view's zoom, once it
//                       shows the picture and has held still for a quarter second (said once);
//   "frame X Y"         the screen point of the main view's centre in the navigator (said with it);
//   "canvas X Y W H"    the screen point of the canvas control's middle and the control's size
//                       (said once);
//   "centre X Y"        the main view's centre in picture pixels, each time it changes;
//   "angle T S"         the main view's angle in tenths of a degree and the rotation slider's
//                       value, each time either changes.
// It runs on until it is ended, like the program.

#include <cmath>
#include <cstdio>
#include <string>

#include "app/qv_pages.h"
#include "driven_app.h"
#include "panels/panel_column.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/navi_view.h"
#include "widgets/navi_ctrls.h"

namespace {

void say_point(const char* what, TPoint p) { e2e::say(what, QPoint(p.x, p.y)); }

// A control of the navigator group in window 0's columns, null while none shows.
template <typename T>
T* navigator_control(int id) {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  if (!form || !form->pages) return nullptr;
  for (paint::TQVPanel2* column : form->pages->columns) {
    paint::c_ctrl_list* group = column->find_group(30);
    paint::c_ctrl_info* entry = group ? group->find_entry(id) : nullptr;
    if (auto* c = entry ? dynamic_cast<T*>(entry->control) : nullptr; c && c->Visible()) return c;
  }
  return nullptr;
}

struct c_run {
  bool navi_said = false, canvas_said = false;
  e2e::c_steady navi_steady, canvas_steady;
  std::string centre_line, angle_line;

  static void say_changed(std::string& last, const std::string& line) {
    if (line == last) return;
    last = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void poll() {
    paint::c_view* active = paint::get_active_view();
    paint::CanvasView* main = active ? active->canvas_view() : nullptr;
    if (!main || !main->pic) return;
    if (!canvas_said && active->control && active->control->Width() > 0) {
      const TPoint c = active->control->ClientToScreen(TPoint(active->control->Width() / 2, active->control->Height() / 2));
      if (canvas_steady.held(QPoint(c.x, c.y))) {
        canvas_said = true;
        std::printf("canvas %d %d %d %d\n", c.x, c.y, active->control->Width(), active->control->Height());
        std::fflush(stdout);
      }
    }
    TNaviCtrl* navi = navigator_control<TNaviCtrl>(4353);
    if (!navi_said && navi && navi->view && navi->view->main_view == main && navi->Width() > 0) {
      const TPoint origin = navi->ClientToScreen(TPoint(0, 0));
      if (navi_steady.held(QPoint(origin.x, origin.y))) {
        navi_said = true;
        std::printf("navi %d %d %d %d %.9g\n", origin.x, origin.y, navi->Width(), navi->Height(), navi->view->zoom);
        const paint::Pos2d f = navi->view->PicToScreen(main->center_x, main->center_y);
        say_point("frame", navi->ClientToScreen(TPoint(static_cast<int>(f.x), static_cast<int>(f.y))));
      }
    }
    char text[160];
    std::snprintf(text, sizeof text, "centre %.3f %.3f", main->center_x, main->center_y);
    say_changed(centre_line, text);
    paint::TNaviRotCtrl* row = navigator_control<paint::TNaviRotCtrl>(4355);
    std::snprintf(text, sizeof text, "angle %d %s", main->GetAngleTenths(),
                  row ? row->rotation->ValueText(row->rotation->value).c_str() : "none");
    say_changed(angle_line, text);
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.new_width = 4000;
  start.new_height = 3000;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
