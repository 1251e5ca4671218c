// A driven run of the script console on a real display: the program starts as quorvalin does,
// shows window 0 with a new picture and reports on stdout, one line each, for a script that
// clicks and types with the X test extension (scripts/script_console_e2e.sh):
//   "title X Y"   the screen point of the Script title in the menu bar, once the window is shown;
//   "item X Y"    the screen point of the shipped console entry, once the Script list is open;
//   "memo X Y"    a point in the console's text area, once the console is shown;
//   "run X Y"     the point of its 実行 button;
//   "output TEXT" the console's last output line, once there is one or the wait is over.
// It runs until SIGTERM.

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "commands/command_ids.h"
#include "commands/quor_menu.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "platform/process_setup.h"
#include "script/script_form.h"
#include "script/script_host.h"

namespace {

constexpr int kPollMs = 50;
constexpr int kMaxPolls = 180 * 1000 / kPollMs;

void say(const char* what, QPoint p) {
  std::printf("%s %d %d\n", what, p.x(), p.y());
  std::fflush(stdout);
}

TMenuItem* child_with_tag(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
  return nullptr;
}

QPoint centre_of(TWinControl* control) {
  QWidget* w = control->window_widget();
  return w->mapToGlobal(w->rect().center());
}

struct c_run {
  int polls = 0;
  bool title_said = false, item_said = false, console_said = false, done = false;
  QPoint title_point{-1, -1};
  int title_polls = 0;

  void poll() {
    if (done) return;
    ++polls;
    paint::TQuorvalinForm* form = paint::main_form_at(0);
    paint::TQuorMenu* menu = form ? form->menu.get() : nullptr;
    TMenuItem* script = menu ? menu->script_menu : nullptr;
    QWidget* frame = form ? form->window_widget() : nullptr;
    QMenuBar* bar = frame ? frame->findChild<QMenuBar*>() : nullptr;
    if (!script || !bar) return finish("the window has no Script menu");
    if (!title_said) {
      QWindow* window = frame->windowHandle();
      if (!frame->isVisible() || !window || !window->isExposed()) return;
      const QRect r = bar->actionGeometry(script->action());
      if (r.isEmpty()) return;
      const QPoint p = bar->mapToGlobal(r.center());
      if (p != title_point) {
        title_point = p;
        title_polls = 0;
        return;
      }
      if (++title_polls < 5) return;
      title_said = true;
      say("title", p);
    }
    if (!item_said && script->submenu()->isVisible()) {
      TMenuItem* item = child_with_tag(script, paint::cmd_script_first);
      if (!item) return finish("the Script menu has no console entry");
      const QRect r = script->submenu()->actionGeometry(item->action());
      if (r.isEmpty()) return;
      item_said = true;
      say("item", script->submenu()->mapToGlobal(r.center()));
    }
    paint::vsk::TScriptForm* console = paint::vsk::script_host ? paint::vsk::script_host->console(false) : nullptr;
    if (!console_said && console && console->Visible()) {
      QWindow* window = console->window_widget()->windowHandle();
      if (!window || !window->isExposed()) return;
      console_said = true;
      say("memo", centre_of(console->script_memo));
      say("run", centre_of(console->run_button));
    }
    if (console_said && console->output_memo->Lines()->Count() > 0) {
      TStrings* lines = console->output_memo->Lines();
      std::printf("output %s\n", lines->Strings(lines->Count() - 1).c_str());
      std::fflush(stdout);
      done = true;
    }
    if (polls >= kMaxPolls) finish("no console output within three minutes");
  }

  void finish(const char* fault) {
    std::printf("fault %s\n", fault);
    std::fflush(stdout);
    done = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  process_setup();
  g_language_english = 0;
  TApplication app(argc, argv);
  try {
    app.Initialize();
    app.ShowMainForm = false;
    TMainForm* form = nullptr;
    app.CreateForm(form);
    paint::open_start_pictures({});
    paint::c_paint_app* paint_app = paint::get_app();
    if (!paint_app || !paint_app->new_picture(320, 240, 72, "")) {
      std::printf("fault no picture\n");
      return 1;
    }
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
