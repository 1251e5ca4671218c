// The program as quorvalin runs it (the pictures named on the command line open in window 0),
// reporting on stdout the points a script driving it with the X test extension cannot know
// (scripts/transform_e2e.sh), one line each, once each:
//   "quorvalin: started"     as the program says it;
//   "edit X Y"               the screen point of the Edit title in window 0's menu bar;
//   "item X Y"               the screen point of the free-transform item, once the Edit list is open;
//   "canvas X Y ZOOM"        the centre of the transform window's picture view and its zoom, once
//                            the window shows;
//   "ok X Y"                 the screen point of its OK button, at the same time;
//   "closed"                 once the transform window has gone again.
// It runs until it is ended like the program (SIGTERM).
//
// Run as "qv_transform_e2e --clipboard" it is another X client reading the clipboard instead:
// it prints "clipboard W H" with the size of the picture the X server's clipboard offers (0 0 for
// none) and ends.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "tools/transform_window.h"
#include "driven_app.h"

namespace {

constexpr int kTransform = 0x8324;

struct c_run {
  int said = 0;  // lines said so far after "started"
  e2e::c_steady title, window;

  void say(const char* what, QPoint p) {
    e2e::say(what, p);
    ++said;
  }

  void poll() {
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* edit = menu ? menu->edit_menu : nullptr;
    if (!edit || !e2e::main_menu_bar()) return;
    QPoint p;
    if (said == 0) {
      if (e2e::menu_title_point(edit, title, p)) say("edit", p);
      return;
    }
    if (said == 1) {
      if (e2e::open_item_point(edit, e2e::child_with_tag(edit, kTransform), p)) say("item", p);
      return;
    }
    paint::c_paint_app* app = paint::get_app();
    paint::TModalForm* modal = app ? app->running_modal : nullptr;
    if (said == 2) {
      if (!modal) return;
      QWidget* client = modal->ctrl->client_widget();
      QWidget* ok = modal->ok_btn->client_widget();
      QWindow* w = modal->window_widget() ? modal->window_widget()->windowHandle() : nullptr;
      if (!client || !ok || !client->isVisible() || !w || !w->isExposed()) return;
      const QPoint centre = client->mapToGlobal(client->rect().center());
      if (!window.held(centre)) return;
      std::printf("canvas %d %d %g\n", centre.x(), centre.y(), modal->ctrl->view->zoom);
      say("ok", ok->mapToGlobal(ok->rect().center()));
      return;
    }
    if (said == 3 && !modal) {
      std::printf("closed\n");
      std::fflush(stdout);
      ++said;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--clipboard") {
    QGuiApplication reader(argc, argv);
    const QImage picture = QGuiApplication::clipboard()->image();
    std::printf("clipboard %d %d\n", picture.width(), picture.height());
    return 0;
  }
  c_run run;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&run] { run.poll(); });
}
