// The program as quorvalin starts it (the pictures named on the command line, the
// "quorvalin: started" line), reporting on stdout what a script driving it cannot see for itself
// (scripts/ruler_e2e.sh), one line each time it changes:
//   "view Z L T R B"      the active canvas view's zoom and the screen points of the picture's
//                         top-left (L, T) and bottom-right (R, B) corners, once the canvas shows;
//   "brush S"             the current brush's size in picture pixels;
//   "ruler K X1 Y1 X2 Y2" the brush engine's ruler kind and line.

#include <cmath>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/brush_engine_ref.h"
#include "document/pic.h"
#include "platform/gui/controls.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "driven_app.h"

namespace {

struct c_watch {
  std::string view_line, brush_line, ruler_line;

  static void say(std::string& last, const std::string& line) {
    if (line == last) return;
    last = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void poll() {
    char text[200];
    paint::c_view* active = paint::get_active_view();
    paint::CanvasView* view = active ? active->canvas_view() : nullptr;
    if (view && view->pic && view->control && view->client_width > 0) {
      const paint::Pos2d a = view->PicToScreen(0, 0), b = view->PicToScreen(view->pic->width, view->pic->height);
      const TPoint sa = view->control->ClientToScreen(TPoint(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y))));
      const TPoint sb = view->control->ClientToScreen(TPoint(static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))));
      std::snprintf(text, sizeof text, "view %.6g %d %d %d %d", view->zoom, sa.x, sa.y, sb.x, sb.y);
      say(view_line, text);
    }
    if (paint::c_brush* brush = paint::get_cur_brush()) {
      std::snprintf(text, sizeof text, "brush %.6g", brush->size);
      say(brush_line, text);
    }
    if (paint::CBrushEngine* engine = paint::get_brush_engine()) {
      std::snprintf(text, sizeof text, "ruler %d %.6f %.6f %.6f %.6f", engine->ruler_kind, engine->ruler_x1,
                    engine->ruler_y1, engine->ruler_x2, engine->ruler_y2);
      say(ruler_line, text);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_watch watch;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&watch] { watch.poll(); });
}
