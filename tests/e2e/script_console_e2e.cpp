// A driven run of the script console on a real display: the program starts as quorvalin does,
// shows window 0 with a new picture and reports on stdout, one line each, for a script that
// clicks and types with the X test extension (scripts/script_console_e2e.sh):
//   "title X Y"   the screen point of the Script title in the menu bar, once the window is shown;
//   "item X Y"    the screen point of the shipped console entry, once the Script list is open;
//   "memo X Y"    a point in the console's text area, once the console is shown;
//   "run X Y"     the point of its 実行 button;
//   "output TEXT" each line of the console's output, as it comes (the first within three minutes).
// It runs until SIGTERM.

#include <cstdio>

#include "commands/command_ids.h"
#include "platform/gui/stdctrls.h"
#include "script/script_form.h"
#include "script/script_host.h"
#include "driven_app.h"

namespace {

constexpr int kMaxPolls = 180 * 1000 / e2e::kPollMs;

QPoint centre_of(TWinControl* control) {
  QWidget* w = control->window_widget();
  return w->mapToGlobal(w->rect().center());
}

struct c_run {
  int polls = 0;
  int lines_said = 0;
  bool title_said = false, item_said = false, console_said = false, done = false;
  e2e::c_steady title;

  void poll() {
    if (done) return;
    ++polls;
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* script = menu ? menu->script_menu : nullptr;
    if (!script || !e2e::main_menu_bar()) return finish("the window has no Script menu");
    QPoint p;
    if (!title_said) {
      if (!e2e::menu_title_point(script, title, p)) return;
      title_said = true;
      e2e::say("title", p);
    }
    if (!item_said && script->submenu()->isVisible()) {
      TMenuItem* item = e2e::child_with_tag(script, paint::cmd_script_first);
      if (!item) return finish("the Script menu has no console entry");
      if (!e2e::open_item_point(script, item, p)) return;
      item_said = true;
      e2e::say("item", p);
    }
    paint::vsk::TScriptForm* console = paint::vsk::script_host ? paint::vsk::script_host->console(false) : nullptr;
    if (!console_said && console && console->Visible()) {
      QWindow* window = console->window_widget()->windowHandle();
      if (!window || !window->isExposed()) return;
      console_said = true;
      e2e::say("memo", centre_of(console->script_memo));
      e2e::say("run", centre_of(console->run_button));
    }
    if (console_said) {
      console->flush_output();
      TStrings* lines = console->output_memo->Lines();
      for (; lines_said < lines->Count(); ++lines_said) std::printf("output %s\n", lines->Strings(lines_said).c_str());
      std::fflush(stdout);
    }
    if (lines_said == 0 && polls >= kMaxPolls) finish("no console output within three minutes");
  }

  void finish(const char* fault) {
    std::printf("fault %s\n", fault);
    std::fflush(stdout);
    done = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  start.new_width = 320;
  start.new_height = 240;
  start.open_arguments = false;
  start.announce = false;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
