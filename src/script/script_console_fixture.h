#pragma once
// A script host for the tests of what scripts do with their arrays and objects: scripts typed
// into the console or run from a Script menu file of a fresh data root, the console's lines they
// leave, and what the scripts hold (script_hold.h, script_string.h) as they see it.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/stdctrls.h"
#include "script/script_form.h"
#include "script/script_hold.h"
#include "script/script_host.h"
#include "script/script_string.h"
#include "test_support.h"

namespace scripttest {

inline double held_now() { return static_cast<double>(paint::vsk::script_held()); }
inline double bytes_now() { return static_cast<double>(paint::vsk::script_memory_in_use()); }

// The line of a script stopped for changing an array in use, at a row and column of its file.
inline std::string in_use_line(const std::string& file, int row, int column) {
  return "[エラー ] " + file + "(" + std::to_string(row) + ", " + std::to_string(column) +
         "): an array cannot change its length or order while it is being sorted, searched or compared, or while its "
         "elements are made, copied or destroyed; the script was stopped";
}

class script_console_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder() + "menu");
  }
  void TearDown() override {
    paint::vsk::delete_script_host();
    std::filesystem::remove_all(folder());
  }
  static std::string folder() { return qvtest::data_root() + "/script/"; }
  // The host, made on first use with held() and bytes() for the scripts, and what a test adds.
  paint::vsk::q_angel_script& host() {
    using paint::vsk::script_host;
    if (!script_host) {
      paint::vsk::create_script_host();
      script_host->register_function("double held()", asFUNCTION(held_now));
      script_host->register_function("double bytes()", asFUNCTION(bytes_now));
      register_more(*script_host);
    }
    return *script_host;
  }
  virtual void register_more(paint::vsk::q_angel_script&) {}
  // The console's lines from now on, without the engine's information lines and the notes of a
  // clean run.
  std::vector<std::string> lines_of(const std::function<void()>& run) {
    paint::vsk::TScriptForm* form = host().console(true);
    form->flush_output();
    form->output_memo->Lines()->Clear();
    run();
    form->flush_output();
    std::vector<std::string> lines;
    for (int i = 0; i < form->output_memo->Lines()->Count(); ++i) {
      const std::string line = form->output_memo->Lines()->Strings(i);
      if (line.rfind("[INFO]", 0) != 0 && line.rfind("[ok] ", 0) != 0 && line.rfind("[OK] ", 0) != 0)
        lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> console_run(const std::string& body) {
    return lines_of([&] {
      paint::vsk::TScriptForm* form = host().console(true);
      form->script_memo->SetText(body);
      form->RunClick();
    });
  }
  // Runs `void go()` of a Script menu file with that text.
  std::vector<std::string> menu_run(const std::string& file, const std::string& text) {
    qvtest::write_file(folder() + "menu/" + file, text);
    host().add_menu_entry(file, "go", file);
    const int entry = static_cast<int>(host().menu_entries().size()) - 1;
    return lines_of([&] { host().run_menu_script(entry); });
  }
};

}  // namespace scripttest
