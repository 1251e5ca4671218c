// What the driver programs under tests/e2e share. Each starts the real program as quorvalin does
// and reports on stdout, one line each, the screen points a script driving it with the X test
// extension cannot know for itself ("what X Y"); the script reads them with `line_of`
// (scripts/e2e_common.sh).

#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "commands/quor_menu.h"
#include "document/pic.h"
#include "foundation/config.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"
#include "platform/hook.h"
#include "platform/language.h"
#include "platform/process_setup.h"

namespace e2e {

// How often the drivers look at the program.
constexpr int kPollMs = 50;

inline void say(const char* what, QPoint p) {
  std::printf("%s %d %d\n", what, p.x(), p.y());
  std::fflush(stdout);
}

inline TMenuItem* child_with_tag(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
  return nullptr;
}

// A point is said once it has held for a quarter second: windows may still be placed from their
// saved bounds right after they first show.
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

// Window 0's menu bar, or null before it exists.
inline QMenuBar* main_menu_bar() {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  QWidget* frame = form ? form->window_widget() : nullptr;
  return frame ? frame->findChild<QMenuBar*>() : nullptr;
}

// Window 0's main menu, or null before it exists.
inline paint::TQuorMenu* main_menu() {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  return form ? form->menu.get() : nullptr;
}

// The screen point of `menu`'s title in window 0's menu bar once the window shows and the point
// has held (see c_steady); false until then.
inline bool menu_title_point(TMenuItem* menu, c_steady& steady, QPoint& out) {
  QMenuBar* bar = main_menu_bar();
  if (!menu || !bar) return false;
  QWidget* frame = bar->window();
  QWindow* window = frame->windowHandle();
  if (!frame->isVisible() || !window || !window->isExposed()) return false;
  const QRect r = bar->actionGeometry(menu->action());
  if (r.isEmpty()) return false;
  out = bar->mapToGlobal(r.center());
  return steady.held(out);
}

// The screen point of `item` in `menu`'s list while the list is open; false while it is shut.
inline bool open_item_point(TMenuItem* menu, TMenuItem* item, QPoint& out) {
  QMenu* list = menu ? menu->submenu() : nullptr;
  if (!item || !list || !list->isVisible()) return false;
  const QRect r = list->actionGeometry(item->action());
  if (r.isEmpty()) return false;
  out = list->mapToGlobal(r.center());
  return true;
}

struct c_start {
  // Menus and captions in Japanese, as a person of the program's first language reads them.
  bool japanese = false;
  // A new picture of this size once start-up is over (none when zero).
  int new_width = 0, new_height = 0;
  // Told the new picture before the loop starts.
  std::function<void(paint::Pic*)> on_new_picture;
  // The pictures named on the command line are opened, as quorvalin opens them.
  bool open_arguments = true;
  // The "quorvalin: started" line at the first idle pass, as quorvalin says it.
  bool announce = true;
};

// Runs the program as quorvalin's own main does, calling `poll` every kPollMs once start-up is
// over, until the message loop ends. Returns main's status.
inline int run_driven(int argc, char** argv, const c_start& start, std::function<void()> poll) {
  process_setup();
  if (start.japanese) g_language_english = 0;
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
    if (start.open_arguments)
      for (int i = 1; i < argc; ++i) pictures.emplace_back(argv[i]);
    paint::open_start_pictures(pictures);
    if (start.new_width > 0) {
      paint::c_paint_app* paint_app = paint::get_app();
      paint::Pic* pic =
          paint_app ? paint_app->new_picture(start.new_width, start.new_height, 72, "") : nullptr;
      if (!pic) {
        std::printf("fault no picture\n");
        std::fflush(stdout);
        return 1;
      }
      if (start.on_new_picture) start.on_new_picture(pic);
    }
    TIdleEvent idle = app.OnIdle;
    bool announced = !start.announce;
    app.OnIdle = [&](TObject* sender, bool& done) {
      if (!announced) {
        announced = true;
        std::printf("quorvalin: started\n");
        std::fflush(stdout);
      }
      if (idle) idle(sender, done);
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&poll] { poll(); });
    timer.start(kPollMs);
    app.Run();
  } catch (...) {
    app.HandleException(&app);
  }
  return 0;
}

}  // namespace e2e
