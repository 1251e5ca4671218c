#include "script/script_host.h"

#include <angelscript.h>

#include <optional>
#include <string>

#include "commands/command_ids.h"
#include "foundation/start_file_report.h"
#include "foundation/string_list.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/stdctrls.h"
#include "platform/text_encoding.h"
#include "script/script_api.h"
#include "script/script_form.h"
#include "script/script_menu.h"
#include "view/view_services.h"

using namespace AngelScript;

namespace paint::vsk {

q_angel_script* script_host = nullptr;

namespace {

// Not a static owner: a process that ends through exit() (Qt's answer to a display that went
// away) must not delete windows after Qt is gone; the application deletes the host at its end.
q_angel_script* g_host = nullptr;

}  // namespace

q_angel_script::q_angel_script() {
  script_host = this;
  try {
    load_script_menu();
    register_script_api(*this);
    c_module* start = get_module("qv");
    const AnsiString start_file = script_folder() + "qv.vsk";
    // A start-up script that cannot be read is passed over: the menu and the console still work.
    if (const std::optional<std::string> bytes = read_start_script(start_file, "qv.vsk")) {
      add_section(start, "test.vsk", script_text_of(*bytes));
      build_module(start);
    }
    create_context();
  } catch (...) {
    script_host = nullptr;
    throw;
  }
  resume_script_hook.install([] { paint::vsk::resume_script(); });
  end_request_hook.install([](int signo) { return script_host && script_host->stop_for_end_request(signo); });
}

q_angel_script::~q_angel_script() {
  end_request_hook.reset();
  resume_script_hook.reset();
  console_.reset();
  script_host = nullptr;
}

TScriptForm* q_angel_script::console(bool create) {
  if (!console_ && create) console_ = std::make_unique<TScriptForm>(*this);
  return console_.get();
}

void q_angel_script::print(const AnsiString& text) {
  TScriptForm* form = console(true);
  form->add_output(text);
  // Shown once: showing a shown window raises it, which is not asked for here, and a build's
  // thousands of lines would raise it thousands of times.
  if (!form->Visible()) form->Show();
}

void create_script_host() {
  if (!g_host) g_host = new q_angel_script();
}

void delete_script_host() {
  delete g_host;
  g_host = nullptr;
}

void resume_script() {
  if (script_host) script_host->resume();
}

void exec_script_menu_command(int command_id) {
  if (script_host) script_host->run_menu_script(command_id - cmd_script_first);
}

bool script_menu_captions(std::vector<AnsiString>& captions) {
  if (!script_host) return false;
  for (const auto& entry : script_host->menu_entries()) captions.push_back(entry->caption);
  return true;
}

void show_script_window() {
  if (!script_host) return;
  TScriptForm* form = script_host->console(true);
  // A minimised console comes back as it was; a shown one is raised. Either way it takes the
  // keys, in its text area: left with the window that was active, they would act on a picture.
  if (form->WindowState() == wsMinimized) form->SetWindowState(wsNormal);
  form->Show();
  form->BringToFront();
  form->script_memo->SetFocus();
}

void script_print(const AnsiString& text) {
  if (script_host) script_host->print(text);
}

void script_puts(std::string_view text) {
  if (!script_host) return;
  if (TScriptForm* form = script_host->console(false)) form->add_output(text);
}

}  // namespace paint::vsk
