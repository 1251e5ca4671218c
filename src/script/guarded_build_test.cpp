// A script text on which the engine itself fails while compiling (the system's engine keeps its
// assertions: `array<int> a = {0=0};` asserts in its compiler) is one console line naming the
// script, here from the start-up script; the next script compiles and runs. Every other way the
// compile checker can fail ends the same way.

#include <angelscript.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Whether 3 GiB of address space can be had (and given back at once).
bool maps_three_gib() {
  const size_t size = size_t{3} << 30;
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) return false;
  ::munmap(at, size);
  return true;
}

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

// Every way a check can fail is one line naming the script; nothing of it runs. The module's next
// run checks it again, also one on which the engine failed (the text may have been sound, the
// engine's failure one of the worker's), and the next script compiles and runs.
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
       "[error] m.vsk: the script engine failed while compiling this script (SIGABRT); it was not run.", true},
      {"a crash", [] { std::raise(SIGSEGV); }, false, false, 10000,
       "[error] m.vsk: the script engine failed while compiling this script (SIGSEGV); it was not run.", true},
      {"an exit", [] { ::_exit(3); }, false, false, 10000,
       "[error] m.vsk: the script engine failed while compiling this script (exit status 3); it was not run.", true},
      // A text that takes memory without end meets the worker's own limit, and the engine fails on
      // it there, instead of the system's out-of-memory killer ending the worker, or the program.
      {"memory past the worker's limit", [] { if (!maps_three_gib()) std::abort(); }, false, false, 10000,
       "[error] m.vsk: the script engine failed while compiling this script (SIGABRT); it was not run.", true},
      {"a compile that never ends", endless, false, false, 200,
       "[error] m.vsk: compiling this script took longer than 0.2 s and was stopped; it was not run.", true},
      {"Esc held while it never ends", endless, false, true, 10000,
       "[error] m.vsk: compiling this script was stopped by Esc; it was not run.", true},
      {"no process", nullptr, true, false, 10000,
       "[error] m.vsk: the process that checks a script before it is compiled could not be started (Resource "
       "temporarily unavailable); the script was not compiled.",
       true},
  };
  // The checker's processes are forks: they see the fault while the file "fault" is there.
  const std::string fault_file = script_folder_of_test() + "fault";
  hook_scope<decltype(checker_compiles)> fault_hook(checker_compiles, [&](std::string_view module) {
    if (g_fault && module == "m" && std::filesystem::exists(fault_file)) g_fault();
  });
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g_seen.clear();
    g_fault = r.fault;
    write("fault", "");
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

    std::filesystem::remove(fault_file);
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

// --- a checker ended or stopped from outside -------------------------------------------------------

// The state letter of a process ('Z' once it has ended and waits to be reaped), 0 when it is gone,
// and its parent.
char process_state(pid_t pid, pid_t* parent = nullptr) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  const size_t end = stat.rfind(')');  // the name may hold anything
  if (end == std::string::npos || end + 4 >= stat.size()) return 0;
  if (parent) *parent = static_cast<pid_t>(std::atol(stat.c_str() + end + 4));
  return stat[end + 2];
}

// The one child of that process that is alive, -1 when there is none or more.
pid_t only_child_of(pid_t parent) {
  pid_t found = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t p = 0;
    const char state = process_state(static_cast<pid_t>(std::stol(name)), &p);
    if (p != parent || state == 0 || state == 'Z') continue;
    if (found != -1) return -1;
    found = static_cast<pid_t>(std::stol(name));
  }
  return found;
}

// Ends the process with SIGKILL and waits until it has ended.
void kill_and_wait(pid_t pid) {
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  for (int i = 0; i < 5000; ++i) {
    const char state = process_state(pid);
    if (state == 0 || state == 'Z') return;
    ::usleep(1000);
  }
  FAIL() << "process " << pid << " did not end";
}

// A keeper or a worker ended from outside (the out-of-memory killer, a user ending processes) says
// nothing of the next text: the checker is started again and the text checked anew, and it runs,
// from the console and from the Script menu.
TEST_F(GuardedBuild, ACheckerEndedFromOutsideIsStartedAgainAndTheNextScriptRuns) {
  write("menu/good.vsk", "void good() { seen(3); }");
  create_script_host();
  q_angel_script& host = *script_host;
  host.register_function("void seen(double)", asFUNCTION(seen));
  host.add_menu_entry("good.vsk", "good", "good");
  const int entry = static_cast<int>(host.menu_entries().size()) - 1;
  console_run("seen(1);");

  const pid_t first_keeper = host.checker().keeper();
  kill_and_wait(first_keeper);
  console_run("seen(2);");
  kill_and_wait(host.checker().keeper());
  host.run_menu_script(entry);
  EXPECT_EQ(g_seen, (std::vector<double>{1, 2, 3}));
  EXPECT_NE(host.checker().keeper(), first_keeper);
  EXPECT_EQ(console_lines(), std::vector<std::string>{});

  // A worker ended while it waited: the keeper forks the next one and stays.
  const pid_t keeper = host.checker().keeper();
  kill_and_wait(only_child_of(keeper));
  console_run("seen(4);");
  EXPECT_EQ(g_seen.back(), 4);
  EXPECT_EQ(host.checker().keeper(), keeper);
  EXPECT_EQ(console_lines(), std::vector<std::string>{});
}

// A checker that ends again before it has checked the text is a line that says so; the script
// was not refused for good: its Script menu entry is checked anew at its next run, and runs.
TEST_F(GuardedBuild, ACheckerThatEndsTwiceIsALineAndTheEntryIsTriedAgainAtItsNextRun) {
  qvtest::language_scope english(1);
  write("menu/good.vsk", "void good() { seen(3); }");
  // The checker's processes are forks: they see the faults below while this file is there.
  const std::string lose = script_folder_of_test() + "lose";
  const pid_t program = ::getpid();
  struct row {
    const char* what;
    std::function<pid_t()> fork;                     // the checker's forks
    std::function<void(std::string_view)> compiles;  // in the worker, once it took the text
    const char* line;
  };
  const row rows[] = {
      {"the worker kills its keeper", [] { return ::fork(); },
       [&](std::string_view) {
         if (std::filesystem::exists(lose)) ::kill(::getppid(), SIGKILL);
       },
       "[error] good.vsk: the process that checks a script before it is compiled ended twice before it had checked "
       "it (SIGKILL); the script was not compiled."},
      {"each worker ends before it reads",
       [&] {
         const pid_t pid = ::fork();
         // A worker, forked by a keeper.
         if (pid == 0 && ::getppid() != program && std::filesystem::exists(lose)) ::_exit(5);
         return pid;
       },
       [](std::string_view) {},
       "[error] good.vsk: the process that checks a script before it is compiled ended twice before it had checked "
       "it (exit status 5); the script was not compiled."},
      {"each worker is killed while it compiles", [] { return ::fork(); },
       [&](std::string_view) {
         if (std::filesystem::exists(lose)) ::kill(::getpid(), SIGKILL);
       },
       "[error] good.vsk: the process that checks a script before it is compiled ended twice before it had checked "
       "it (SIGKILL); the script was not compiled."},
      {"each worker stops before it takes the text",
       [&] {
         const pid_t pid = ::fork();
         if (pid == 0 && ::getppid() != program && std::filesystem::exists(lose)) ::raise(SIGSTOP);
         return pid;
       },
       [](std::string_view) {},
       "[error] good.vsk: the process that checks a script before it is compiled ended twice before it had checked "
       "it (it was stopped); the script was not compiled."},
      {"each worker stops while it compiles", [] { return ::fork(); },
       [&](std::string_view) {
         if (std::filesystem::exists(lose)) ::raise(SIGSTOP);
       },
       "[error] good.vsk: the process that checks a script before it is compiled ended twice before it had checked "
       "it (it was stopped); the script was not compiled."},
      {"each keeper is stopped while its worker compiles", [] { return ::fork(); },
       [&](std::string_view) {
         if (std::filesystem::exists(lose)) ::kill(::getppid(), SIGSTOP);
       },
       "[error] good.vsk: the process that checks a script before it is compiled ended twice before it had checked "
       "it (it was stopped); the script was not compiled."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g_seen.clear();
    hook_scope<decltype(checker_fork)> fork_hook(checker_fork, r.fork);
    hook_scope<decltype(checker_compiles)> compile_hook(checker_compiles, r.compiles);
    create_script_host();
    q_angel_script& host = *script_host;
    host.register_function("void seen(double)", asFUNCTION(seen));
    host.add_menu_entry("good.vsk", "good", "good");
    const int entry = static_cast<int>(host.menu_entries().size()) - 1;
    write("lose", "");
    host.run_menu_script(entry);
    std::filesystem::remove(lose);
    EXPECT_EQ(console_lines(), std::vector<std::string>{r.line});
    EXPECT_EQ(g_seen, std::vector<double>{});
    host.run_menu_script(entry);
    EXPECT_EQ(g_seen, std::vector<double>{3});
    delete_script_host();
  }
}

// A worker ended from outside while it compiles a sound Script menu file (kill -KILL, or kill's
// SIGTERM) blames nothing: a new worker checks the text anew, the entry runs, and so does the
// file's other entry, without a line.
TEST_F(GuardedBuild, AWorkerEndedFromOutsideWhileItCompilesIsReplacedAndBothEntriesOfTheFileRun) {
  qvtest::language_scope english(1);
  write("menu/two.vsk", "void first() { seen(1); }\nvoid second() { seen(2); }");
  // While the file "hold" is there, the worker that takes the file's text writes its pid to the
  // file "holding" and waits to be ended.
  const std::string hold = script_folder_of_test() + "hold";
  const std::string holding = script_folder_of_test() + "holding";
  hook_scope<decltype(checker_compiles)> wait_hook(checker_compiles, [&](std::string_view module) {
    if (module != "menu/two.vsk" || !std::filesystem::exists(hold)) return;
    std::ofstream(holding + ".part") << ::getpid();
    std::filesystem::rename(holding + ".part", holding);
    for (;;) ::pause();
  });
  for (const int signo : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(::sigabbrev_np(signo));
    g_seen.clear();
    create_script_host();
    q_angel_script& host = *script_host;
    host.register_function("void seen(double)", asFUNCTION(seen));
    host.add_menu_entry("two.vsk", "first", "first");
    host.add_menu_entry("two.vsk", "second", "second");
    const int entry = static_cast<int>(host.menu_entries().size()) - 2;
    write("hold", "");
    // The windows are served while the check waits: a timer of the test ends the worker there.
    pid_t ended = -1;
    QTimer killer;
    killer.setInterval(10);
    QObject::connect(&killer, &QTimer::timeout, [&] {
      std::ifstream in(holding);
      pid_t worker = -1;
      if (ended > 0 || !(in >> worker)) return;
      std::filesystem::remove(hold);
      ASSERT_EQ(::kill(worker, signo), 0);
      ended = worker;
    });
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
      killer.start();
      host.run_menu_script(entry);
      killer.stop();
      loop.quit();
    });
    loop.exec();
    std::filesystem::remove(holding);
    EXPECT_GT(ended, 0);
    host.run_menu_script(entry + 1);
    EXPECT_EQ(g_seen, (std::vector<double>{1, 2}));
    EXPECT_EQ(console_lines(), std::vector<std::string>{});
    delete_script_host();
  }
}

// Stops the process (kill -STOP) and waits until it is stopped.
void stop_and_wait(pid_t pid) {
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  for (int i = 0; i < 5000 && process_state(pid) != 'T'; ++i) ::usleep(1000);
  ASSERT_EQ(process_state(pid), 'T');
}

// A console text the engine takes a while to compile (some 0.2 s under AddressSanitizer): 2,000
// statements, then seen(2).
std::string slow_text() {
  std::string text = "double x = 0;";
  for (int i = 0; i < 2000; ++i) text += " x = x * 0.5 + " + std::to_string(i % 97) + ";";
  return text + " seen(2);";
}

// A keeper or a worker stopped from outside (kill -STOP), while it waits or while a text takes the
// engine a while to compile, is replaced: the text is checked anew, without blame, and runs
// without a line, not refused as too slow; the stopped process is ended, and the next check has
// a keeper with a worker. A stopped worker's keeper stays.
TEST_F(GuardedBuild, AStoppedKeeperOrWorkerIsReplacedAndTheScriptRuns) {
  qvtest::language_scope english(1);
  // While the file "stop" is there, the worker that takes a text stops the process the file names
  // (its keeper, or itself) and writes its pid to the file "stopped" first; the compile goes on
  // in a worker that stopped its keeper.
  const std::string stop = script_folder_of_test() + "stop";
  const std::string stopped = script_folder_of_test() + "stopped";
  hook_scope<decltype(checker_compiles)> stop_hook(checker_compiles, [&](std::string_view) {
    std::string whom;
    if (!(std::ifstream(stop) >> whom)) return;
    std::filesystem::remove(stop);
    const pid_t pid = whom == "keeper" ? ::getppid() : ::getpid();
    std::ofstream(stopped + ".part") << pid;
    std::filesystem::rename(stopped + ".part", stopped);
    ::kill(pid, SIGSTOP);
  });
  struct row {
    const char* what;
    const char* stopped_by_worker;  // whom the worker stops while it compiles; null: the test stops
                                    // the process before the check
    bool keeper;
  };
  const row rows[] = {
      {"the keeper, while it waits", nullptr, true},
      {"the worker, while it waits", nullptr, false},
      {"the keeper, while its worker compiles", "keeper", true},
      {"the worker, while it compiles", "worker", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g_seen.clear();
    create_script_host();
    q_angel_script& host = *script_host;
    host.register_function("void seen(double)", asFUNCTION(seen));
    console_run("seen(1);");
    const pid_t keeper = host.checker().keeper();
    pid_t target = -1;
    if (r.stopped_by_worker) {
      write("stop", r.stopped_by_worker);
      console_run(slow_text());
      std::ifstream(stopped) >> target;
      std::filesystem::remove(stopped);
    } else {
      target = r.keeper ? keeper : only_child_of(keeper);
      stop_and_wait(target);
      console_run("seen(2);");
    }
    EXPECT_EQ(g_seen, (std::vector<double>{1, 2}));
    EXPECT_EQ(console_lines(), std::vector<std::string>{});
    EXPECT_EQ(host.checker().keeper() == keeper, !r.keeper);
    EXPECT_GT(target, 0);
    EXPECT_EQ(process_state(target), 0);  // ended, and reaped by its parent
    EXPECT_GT(only_child_of(host.checker().keeper()), 0);
    delete_script_host();
  }
}

// A keeper or a worker slow to take its first text past two seconds, but running (a machine that
// swaps, or is busy), is waited for: the text is checked and runs without a line, by the same
// keeper.
TEST_F(GuardedBuild, AKeeperOrWorkerSlowToTakeItsTextIsWaitedFor) {
  qvtest::language_scope english(1);
  // While the file "slow" is there, a keeper (a fork of the program) or a worker (a fork of a
  // keeper) sleeps 2.5 s once forked.
  const std::string slow = script_folder_of_test() + "slow";
  const pid_t program = ::getpid();
  for (const bool slow_keeper : {true, false}) {
    SCOPED_TRACE(slow_keeper ? "a keeper" : "a worker");
    g_seen.clear();
    hook_scope<decltype(checker_fork)> fork_hook(checker_fork, [&] {
      const pid_t pid = ::fork();
      if (pid == 0 && (::getppid() == program) == slow_keeper && std::filesystem::exists(slow))
        ::usleep(2500 * 1000);
      return pid;
    });
    write("slow", "");
    create_script_host();
    q_angel_script& host = *script_host;
    host.register_function("void seen(double)", asFUNCTION(seen));
    int error = 0;
    ASSERT_TRUE(host.checker().start(error));  // a keeper for the API as it now is
    const pid_t keeper = host.checker().keeper();
    console_run("seen(1);");
    EXPECT_EQ(g_seen, std::vector<double>{1});
    EXPECT_EQ(console_lines(), std::vector<std::string>{});
    EXPECT_EQ(host.checker().keeper(), keeper);
    std::filesystem::remove(slow);
    delete_script_host();
  }
}

// --- the windows while a check waits ---------------------------------------------------------------

// While a script's check and then the program's own compile wait, the loop serves the windows (a
// timer here), no other script starts, and Esc stops a check that takes long.
TEST_F(GuardedBuild, WhileACheckAndACompileWaitTheWindowsAreServedAndNoOtherScriptStarts) {
  qvtest::language_scope english(1);
  write("menu/good.vsk", "void good() { seen(5); }");
  // The check of the first console run takes a second, its compile half a second; the check of
  // the last never ends (the console's button, pressed meanwhile, made the second).
  hook_scope<decltype(checker_compiles)> slow_check(checker_compiles, [](std::string_view module) {
    if (module == "cosole1") ::usleep(1000 * 1000);
    if (module == "cosole3")
      for (;;) ::pause();
  });
  std::atomic<int> ticks{0};
  std::atomic<int> ticks_when_compiling{-1};
  std::atomic<int> ticks_while_compiling{-1};
  hook_scope<decltype(program_compiles)> slow_compile(program_compiles, [&](std::string_view module) {
    if (module != "cosole1") return;
    ticks_when_compiling = ticks.load();
    ::usleep(500 * 1000);
    ticks_while_compiling = ticks.load() - ticks_when_compiling;
  });
  bool escape = false;
  hook_scope<decltype(async_key_state_hook)> esc(async_key_state_hook, [&](int vk) { return vk == VK_ESCAPE && escape; });
  create_script_host();
  q_angel_script& host = *script_host;
  host.register_function("void seen(double)", asFUNCTION(seen));
  host.add_menu_entry("good.vsk", "good", "good");
  const int entry = static_cast<int>(host.menu_entries().size()) - 1;

  std::vector<std::string> during;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    // Another script asked for meanwhile: the menu's entry, the console's button.
    if (ticks == 3) {
      host.run_menu_script(entry);
      host.console(true)->RunClick();
      during = console_lines();
    }
  });
  int ticks_before = -1;
  QEventLoop loop;
  QTimer::singleShot(0, [&] {
    ticker.start();
    ticks_before = ticks;
    console_run("seen(1);");
    // Served in the check's second and in the compile's half second.
    EXPECT_GT(ticks_when_compiling.load(), ticks_before);
    EXPECT_GE(ticks_while_compiling.load(), 1);
    // The second: Esc, held once a few turns have passed, stops its check.
    QTimer::singleShot(200, [&] { escape = true; });
    console_run("seen(2);");
    loop.quit();
  });
  loop.exec();
  ticker.stop();
  escape = false;

  const std::string refused = "[error] A script is still being compiled; this one was not started.";
  EXPECT_EQ(during, (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(last_line(), "[error] console.vsk: compiling this script was stopped by Esc; it was not run.");
  EXPECT_EQ(g_seen, std::vector<double>{1});
  host.run_menu_script(entry);
  EXPECT_EQ(g_seen, (std::vector<double>{1, 5}));
}

// --- how deep a text may nest ---------------------------------------------------------------------

// n blocks one inside the other, the innermost calling seen(1).
std::string nested_blocks(int n) { return std::string(n, '{') + "seen(1);" + std::string(n, '}'); }
// seen() of 1 inside n parentheses.
std::string nested_parentheses(int n) { return "seen(" + std::string(n, '(') + "1" + std::string(n, ')') + ");"; }

// The largest n whose text the check accepts, found through the console: n = 1 passes, and the
// refusal, once met, is there for every larger n.
int deepest_accepted(const std::function<std::string(int)>& text, const std::string& refusal) {
  auto accepted = [&](int n) {
    const std::vector<std::string> lines = console_run(text(n));
    return lines.empty() || lines.back() != refusal;
  };
  int passed = 1, refused = 64;
  while (accepted(refused)) {
    passed = refused;
    refused *= 2;
  }
  while (refused - passed > 1) {
    const int mid = passed + (refused - passed) / 2;
    (accepted(mid) ? passed : refused) = mid;
  }
  return passed;
}

// Runs fn with only about `left` bytes of the main thread's stack left below it, or not at all
// (false) when that stack's end cannot be told.
bool with_little_stack_left(size_t left, const std::function<void()>& fn) {
  pthread_attr_t attr;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  rlimit limit{};
  if (!known || ::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  struct deeper {
    static void go(uintptr_t until, const std::function<void()>& fn) {
      volatile char frame[16 << 10];
      frame[0] = 1;
      if (reinterpret_cast<uintptr_t>(&frame[0]) > until) go(until, fn);
      else fn();
      frame[1] = frame[0];
    }
  };
  deeper::go(reinterpret_cast<uintptr_t>(low) + left, fn);
  return true;
}

// A text as deep as the check lets through compiles wherever the program compiles it: from the
// console and from the Script menu, also when whoever asked had used up nearly all of the main
// thread's stack; one level deeper the check refuses it with its line. (The program's compile
// stack is set small here, so that the search takes few steps; the margin is the program's.)
TEST_F(GuardedBuild, TheDeepestTextTheCheckAcceptsCompilesOnEveryPathAndOneDeeperIsRefused) {
  qvtest::language_scope english(1);
  struct row {
    const char* what;
    std::string (*text)(int);
  };
  auto start_host = [] {
    create_script_host();
    script_host->register_function("void seen(double)", asFUNCTION(seen));
    script_host->compile_stack = 512 << 10;
  };
  const std::string console_refusal =
      "[error] console.vsk: the script engine failed while compiling this script (SIGSEGV); it was not run.";
  for (const row& r : {row{"blocks", nested_blocks}, row{"parentheses", nested_parentheses}}) {
    SCOPED_TRACE(r.what);
    start_host();
    const int n = deepest_accepted(r.text, console_refusal);
    std::printf("[ deepest  ] %s: %d levels on a stack of %zu KiB\n", r.what, n, script_host->compile_stack >> 10);
    EXPECT_GT(n, 50);
    // A host of its own, whose console has no error lines of the search.
    delete_script_host();
    start_host();

    write(std::string("menu/") + r.what + ".vsk", "void deep() { " + r.text(n) + " }");
    write(std::string("menu/") + r.what + "_deeper.vsk", "void deep() { " + r.text(n + 1) + " }");
    script_host->add_menu_entry(std::string(r.what) + ".vsk", "deep", "deep");
    script_host->add_menu_entry(std::string(r.what) + "_deeper.vsk", "deep", "deeper");
    const int entry = static_cast<int>(script_host->menu_entries().size()) - 2;
    g_seen.clear();
    EXPECT_EQ(console_run(r.text(n)), std::vector<std::string>{});
    script_host->run_menu_script(entry);
    // Where the main thread's stack has no limit, its end cannot be told: that run is left out.
    const size_t runs = with_little_stack_left(256 << 10, [&] { console_run(r.text(n)); }) ? 3 : 2;
    if (runs == 2) std::printf("[ note     ] the main thread's stack has no limit: no run from deep in it\n");
    EXPECT_EQ(console_lines(), std::vector<std::string>{});
    EXPECT_EQ(g_seen, std::vector<double>(runs, 1));

    EXPECT_EQ(console_run(r.text(n + 1)), std::vector<std::string>{console_refusal});
    script_host->run_menu_script(entry + 1);
    EXPECT_EQ(last_line(), std::string("[error] ") + r.what +
                               "_deeper.vsk: the script engine failed while compiling this script (SIGSEGV); it was "
                               "not run.");
    EXPECT_EQ(g_seen.size(), runs);
    delete_script_host();
  }
}

}  // namespace guarded_build_test
