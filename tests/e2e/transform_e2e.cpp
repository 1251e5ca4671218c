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
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "commands/quor_menu.h"
#include "foundation/config.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"
#include "platform/process_setup.h"
#include "tools/transform_window.h"

namespace {

constexpr int kTransform = 0x8324;
constexpr int kPollMs = 50;

TMenuItem* child_with_tag(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
  return nullptr;
}

// A point is said once it has held for a quarter second: windows may still be placed right
// after they first show.
struct c_steady {
  QPoint last{-1, -1};
  int polls = 0;
  bool held(QPoint p) {
    if (p != last) {
      last = p;
      polls = 0;
      return false;
    }
    return ++polls >= 5;
  }
};

struct c_run {
  int said = 0;  // lines said so far after "started"
  c_steady title, window;

  void say(const char* what, QPoint p) {
    std::printf("%s %d %d\n", what, p.x(), p.y());
    std::fflush(stdout);
    ++said;
  }

  void poll() {
    paint::TQuorvalinForm* form = paint::main_form_at(0);
    paint::TQuorMenu* menu = form ? form->menu.get() : nullptr;
    TMenuItem* edit = menu ? menu->edit_menu : nullptr;
    QWidget* frame = form ? form->window_widget() : nullptr;
    QMenuBar* bar = frame ? frame->findChild<QMenuBar*>() : nullptr;
    if (!edit || !bar) return;
    if (said == 0) {
      QWindow* w = frame->windowHandle();
      if (!frame->isVisible() || !w || !w->isExposed()) return;
      const QRect r = bar->actionGeometry(edit->action());
      if (r.isEmpty()) return;
      const QPoint p = bar->mapToGlobal(r.center());
      if (title.held(p)) say("edit", p);
      return;
    }
    if (said == 1) {
      TMenuItem* item = child_with_tag(edit, kTransform);
      QMenu* list = edit->submenu();
      if (!item || !list || !list->isVisible()) return;
      const QRect r = list->actionGeometry(item->action());
      if (!r.isEmpty()) say("item", list->mapToGlobal(r.center()));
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
  process_setup();
  TApplication app(argc, argv);
  hook_scope<decltype(screen_size_hook)> screen_size(screen_size_hook, [] {
    return c_screen_size{Screen ? Screen->Width() : 0, Screen ? Screen->Height() : 0};
  });
  try {
    app.Initialize();
    app.ShowMainForm = false;
    TMainForm* form = nullptr;
    app.CreateForm(form);
    std::vector<AnsiString> pictures;
    for (int i = 1; i < argc; ++i) pictures.emplace_back(argv[i]);
    paint::open_start_pictures(pictures);
    TIdleEvent idle = app.OnIdle;
    bool announced = false;
    app.OnIdle = [&](TObject* sender, bool& done) {
      if (!announced) {
        announced = true;
        std::printf("quorvalin: started\n");
        std::fflush(stdout);
      }
      if (idle) idle(sender, done);
    };
    c_run run;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&run] { run.poll(); });
    timer.start(kPollMs);
    app.Run();
  } catch (...) {
    app.HandleException(&app);
  }
  return 0;
}
