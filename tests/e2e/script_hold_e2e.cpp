// The program as quorvalin runs it (the pictures named on the command line open in window 0, the
// "quorvalin: started" line), reporting on stdout what scripts/script_hold_e2e.sh cannot see for
// itself, one line each:
//   "title X Y"   the Script menu's title in window 0's menu bar, once it has held;
//   "item X Y"    the menu's first entry, the first time its list is open;
//   "ran TEXT"    once a script has run and none runs or waits: the console's last line, after
//                 "held N", what the scripts still hold of the engine (script_hold.h), and
//                 "console WIN", the console's X window.
// It runs until it is ended like the program (SIGTERM).

#include <cstdio>
#include <string>

#include "commands/command_ids.h"
#include "driven_app.h"
#include "platform/gui/stdctrls.h"
#include "script/script_form.h"
#include "script/script_hold.h"
#include "script/script_host.h"

namespace {

struct c_run {
  bool title_said = false, item_said = false, ran_said = false;
  e2e::c_steady title;

  void poll() {
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* script = menu ? menu->script_menu : nullptr;
    if (!script || ran_said) return;
    QPoint q;
    if (!title_said && e2e::menu_title_point(script, title, q)) {
      title_said = true;
      e2e::say("title", q);
    }
    if (!item_said && e2e::open_item_point(script, e2e::child_with_tag(script, paint::cmd_script_first), q)) {
      item_said = true;
      e2e::say("item", q);
    }
    paint::vsk::q_angel_script* host = paint::vsk::script_host;
    paint::vsk::TScriptForm* console = host ? host->console(false) : nullptr;
    if (!item_said || !console || host->busy()) return;
    console->flush_output();
    TStrings* lines = console->output_memo->Lines();
    for (int i = lines->Count() - 1; i >= 0; --i) {
      const std::string line = lines->Strings(i);
      if (line.rfind("[INFO]", 0) == 0) continue;
      ran_said = true;
      std::printf("held %zu\nconsole %llu\nran %s\n", paint::vsk::script_held(),
                  static_cast<unsigned long long>(console->window_widget()->winId()), line.c_str());
      std::fflush(stdout);
      return;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
