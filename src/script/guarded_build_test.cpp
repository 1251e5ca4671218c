// A script text on which the engine itself fails while compiling (the system's engine keeps its
// assertions: `array<int> a = {0=0};` asserts in its compiler) is one console line naming the
// script, here from the start-up script; the next script compiles and runs. Every other way the
// compile checker can fail ends the same way.

#include <angelscript.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/stdctrls.h"
#include "platform/hook.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "script/guarded_build.h"
#include "script/script_form.h"
#include "script/script_host.h"
#include "test_support.h"

using namespace paint::vsk;
using namespace AngelScript;

namespace guarded_build_test {

std::vector<double> g_seen;
void seen(double x) { g_seen.push_back(x); }

// What the worker does before it compiles the module "m"; nothing when empty.
std::function<void()> g_fault;

std::string script_folder_of_test() { return qvtest::data_root() + "/script/"; }

void write(const std::string& relative, const std::string& text) {
  qvtest::write_file(script_folder_of_test() + relative, text);
}

// The console's lines but the engine's information lines.
std::vector<std::string> console_lines() {
  std::vector<std::string> lines;
  if (TScriptForm* form = script_host ? script_host->console(false) : nullptr) {
    form->flush_output();
    for (int i = 0; i < form->output_memo->Lines()->Count(); ++i) {
      const std::string line = form->output_memo->Lines()->Strings(i);
      if (line.rfind("[INFO]", 0) != 0) lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::string> console_run(const std::string& body) {
  TScriptForm* form = script_host->console(true);
  form->script_memo->SetText(body);
  form->RunClick();
  return console_lines();
}

std::string last_line() {
  const std::vector<std::string> lines = console_lines();
  return lines.empty() ? "" : lines.back();
}

class GuardedBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(script_folder_of_test());
    std::filesystem::create_directories(script_folder_of_test() + "menu");
    g_seen.clear();
  }
  void TearDown() override {
    delete_script_host();
    std::filesystem::remove_all(script_folder_of_test());
  }
};

// The start-up script: its line, and the program starts; the console runs the next script. (The
// console and the Script menu, with a picture open: ScriptWorld.AScriptTheEngineFailsOn...)
TEST_F(GuardedBuild, AStartUpScriptTheEngineFailsOnIsALineAndTheHostStarts) {
  qvtest::language_scope english(1);
  write("qv.vsk", "array<int> a = {0=0};");
  create_script_host();
  script_host->register_function("void seen(double)", asFUNCTION(seen));
  EXPECT_EQ(console_lines(), std::vector<std::string>{"[error] test.vsk: the script engine failed while compiling this "
                                                      "script (SIGABRT); it was not run."});
  console_run("seen(1);");
  EXPECT_EQ(g_seen, std::vector<double>{1});
  EXPECT_EQ(last_line(), "[ok] This run ended without an error; the error lines above are from earlier runs.");
}

// The program forks the keeper once; a worker the engine ends is replaced by a fork of the keeper,
// not of the program; a function registered later makes the program fork a keeper that knows it.
TEST_F(GuardedBuild, AFailureReplacesOnlyTheWorkerAndANewFunctionANewKeeper) {
  create_script_host();
  q_angel_script& host = *script_host;
  host.register_function("void seen(double)", asFUNCTION(seen));
  console_run("seen(1);");
  const pid_t keeper = host.checker().keeper();
  ASSERT_GT(keeper, 0);
  console_run("array<int> a = {0=0};");
  console_run("seen(2);");
  EXPECT_EQ(host.checker().keeper(), keeper);
  host.register_function("void seen_again(double)", asFUNCTION(seen));
  console_run("seen_again(3);");
  EXPECT_NE(host.checker().keeper(), keeper);
  EXPECT_EQ(g_seen, (std::vector<double>{1, 2, 3}));
}

// Every way a check can fail is one line naming the script; nothing of it runs. A check that could
// not be made (too slow, Esc, no process) is made again by the module's next run; one on which the
// engine failed is not. Either way the next script compiles and runs.
TEST_F(GuardedBuild, EveryWayACheckFailsIsOneLineAndTheNextScriptRuns) {
  qvtest::language_scope english(1);
  struct row {
    const char* what;
    std::function<void()> fault;  // in the worker, before it compiles "m"
    bool fork_refused;
    bool escape_held;
    int deadline_ms;
    const char* line;
    bool tried_again;
  };
  const auto endless = [] {
    for (;;) ::pause();
  };
  const row rows[] = {
      {"an assertion", [] { std::abort(); }, false, false, 10000,
       "[error] m.vsk: the script engine failed while compiling this script (SIGABRT); it was not run.", false},
      {"a crash", [] { std::raise(SIGSEGV); }, false, false, 10000,
       "[error] m.vsk: the script engine failed while compiling this script (SIGSEGV); it was not run.", false},
      {"an exit", [] { ::_exit(3); }, false, false, 10000,
       "[error] m.vsk: the script engine failed while compiling this script (exit status 3); it was not run.", false},
      {"a compile that never ends", endless, false, false, 200,
       "[error] m.vsk: compiling this script took longer than 0.2 s and was stopped; it was not run.", true},
      {"Esc held while it never ends", endless, false, true, 10000,
       "[error] m.vsk: compiling this script was stopped by Esc; it was not run.", true},
      {"no process", nullptr, true, false, 10000,
       "[error] m.vsk: the process that checks a script before it is compiled could not be started (Resource "
       "temporarily unavailable); the script was not compiled.",
       true},
  };
  hook_scope<decltype(checker_compiles)> fault_hook(checker_compiles, [](std::string_view module) {
    if (g_fault && module == "m") g_fault();
  });
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g_seen.clear();
    g_fault = r.fault;
    auto refuse = std::make_unique<hook_scope<decltype(checker_fork)>>(checker_fork, [] {
      errno = EAGAIN;
      return pid_t{-1};
    });
    if (!r.fork_refused) refuse.reset();
    auto escape = std::make_unique<hook_scope<decltype(async_key_state_hook)>>(
        async_key_state_hook, [](int vk) { return vk == VK_ESCAPE; });
    create_script_host();
    q_angel_script& host = *script_host;
    host.register_function("void seen(double)", asFUNCTION(seen));
    host.checker().deadline = std::chrono::milliseconds(r.deadline_ms);
    if (!r.escape_held) escape.reset();
    c_angel_script::c_module* m = host.get_module("m");
    host.add_section(m, "m.vsk", "void main() { seen(1); }");
    EXPECT_EQ(host.run("m", "void main()"), c_angel_script::run_result::not_found);
    EXPECT_EQ(console_lines(), std::vector<std::string>{r.line});
    EXPECT_EQ(g_seen, std::vector<double>{});

    g_fault = nullptr;
    refuse.reset();
    escape.reset();
    host.checker().deadline = std::chrono::milliseconds(10000);
    host.run("m", "void main()");
    EXPECT_EQ(g_seen, r.tried_again ? std::vector<double>{1} : std::vector<double>{});
    EXPECT_EQ(console_lines().size(), 1u);
    console_run("seen(2);");
    EXPECT_EQ(g_seen.back(), 2);
    delete_script_host();
  }
}

// A global variable's initialiser runs when its module is built, in the program's context: Esc
// stops one that never ends, as it stops a run, and the next script runs.
TEST_F(GuardedBuild, EscStopsAGlobalInitialiserThatNeverEnds) {
  qvtest::language_scope english(1);
  create_script_host();
  script_host->register_function("void seen(double)", asFUNCTION(seen));
  {
    // Held while script code runs, not while the check is awaited: Esc there would stop the check
    // instead, as soon as it took longer than the 50 ms between looks at the key.
    hook_scope<decltype(async_key_state_hook)> escape(async_key_state_hook, [](int vk) {
      return vk == VK_ESCAPE && script_host->context()->GetState() == asEXECUTION_ACTIVE;
    });
    console_run("}\nint forever() { while (true) {} return 1; }\nint x = forever();\nvoid unused() {");
  }
  const std::vector<std::string> lines = console_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("[エラー ] console.vsk(3, ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("'x'"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "[error] The script was stopped by Esc.");
  EXPECT_FALSE(script_host->busy());
  console_run("seen(1);");
  EXPECT_EQ(g_seen, std::vector<double>{1});
}

}  // namespace guarded_build_test
