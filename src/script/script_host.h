#pragma once
// The script host: the one engine of the running program with the script API registered, the
// script menu read from its list files, the start-up script "script/qv.vsk" compiled, and the
// console window. The application makes it last at start-up and deletes it first at shutdown.

#include <memory>
#include <string_view>
#include <vector>

#include "script/angel_script.h"

namespace paint::vsk {

class TScriptForm;

class q_angel_script : public c_angel_script {
 public:
  q_angel_script();
  ~q_angel_script() override;

  // The console, made on first use.
  TScriptForm* console(bool create);
  void print(const AnsiString& text) override;

 private:
  std::unique_ptr<TScriptForm> console_;
};

// The host while the program runs, else null; every entry point below does nothing without it.
extern q_angel_script* script_host;

void create_script_host();
void delete_script_host();

// Continues the script that waits for a click on a view.
void resume_script();
// Runs the script-menu entry of that command id.
void exec_script_menu_command(int command_id);
// The captions of the script menu's entries in order; false without a host.
bool script_menu_captions(std::vector<AnsiString>& captions);
// Makes the console when there is none, shows it and brings it to the front.
void show_script_window();
// A line in the console's output, making and showing the console when needed.
void script_print(const AnsiString& text);
// A line in the console's output when there is a console; nothing otherwise.
void script_puts(std::string_view text);

}  // namespace paint::vsk
