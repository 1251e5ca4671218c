// What the compile checker costs a console run, in the program with a 4000 x 3000 picture of three
// filled layers open: a run through the host (checked in the checker's worker, then compiled and
// run here), beside the same run without the check (the engine's calls the host makes, straight),
// and beside the way the checker is not built: a fork of the whole program per compile, the
// child compiling and ending, then the compile and run here. Then the check alone, and a compile
// alone, straight and as the program makes it, on a thread of its own.
//
// The script is a console text of 30 lines (a function, loops, an array and a string) that paints
// nothing; each run is a new module, discarded after it, as the console's runs are kept.

#include <angelscript.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "document/pic.h"
#include "platform/file_system.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/dialogs/message_box.h"
#include "script/guarded_build.h"
#include "script/script_host.h"

using namespace AngelScript;

namespace {

constexpr const char* console_text = R"(void main() { int total = 0;
  array<int> values;
  for (int i = 0; i < 50; ++i) values.insertLast(i * i % 17);
  string name = "layer";
  for (uint i = 0; i < values.length(); ++i) {
    if (values[i] > 8) total += values[i];
    else total -= 1;
  }
  name += " " + formatInt(total, "", 0);
  int best = -1;
  for (uint i = 0; i < values.length(); ++i)
    if (values[i] > best) best = values[i];
  double x = 0;
  for (int k = 0; k < 20; ++k) {
    x += k * 0.5;
    if (x > 40) break;
  }
  qv_image image = get_active_image();
  int layers = get_layer_count(image);
  total += layers + best + int(x);
  if (name.length() > 100) total = 0;
  array<double> points = {1.5, 2.5, 3.5};
  for (uint i = 0; i < points.length(); ++i) x += points[i];
  total += int(x);
  int steps = 0;
  while (total > 1) { total /= 2; ++steps; }
  values.resize(0);
  name = "";
  x = steps;
})";

long rss_mib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kib = 0;
  while (status >> key)
    if (key == "VmRSS:") {
      status >> kib;
      break;
    }
  return kib / 1024;
}

struct program {
  program() {
    std::string root = "/tmp/guarded_build_bench_XXXXXX";
    if (!mkdtemp(root.data())) std::abort();
    ::setenv("QUORVALIN_HOME", root.c_str(), 1);
    force_directories(root + "/config");
    bench_app();
    message_box_hook.install([](const AnsiString&, const AnsiString&, UINT) { return 1; });
    // The script host is made at start-up, and with it the checker, before any picture.
    if (!paint::get_app()) form = std::make_unique<TMainForm>(nullptr);
    pic = paint::get_app()->new_picture(4000, 3000, 72, "");
    run_text("fill", "void main() { qv_cmd(QV_SELECT_ALL); qv_cmd(QV_FILL); qv_cmd(QV_NEW_LAYER); qv_cmd(QV_FILL);"
                     " qv_cmd(QV_NEW_LAYER); qv_cmd(QV_FILL); qv_cmd(QV_DESELECT); }");
  }
  static void run_text(const std::string& name, const std::string& text) {
    paint::vsk::q_angel_script* host = paint::vsk::script_host;
    host->add_section(host->get_module(name), "console.vsk", text);
    host->run(name, "void main()");
    host->discard_module(name);
  }
  std::unique_ptr<TMainForm> form;
  paint::Pic* pic = nullptr;
};

program& the_program() {
  static program* p = new program;
  return *p;
}

std::string next_name() {
  static int n = 0;
  return "bench" + std::to_string(++n);
}

// The console's run without the check: the module built, its function prepared and run.
void unchecked_run(const std::string& name) {
  asIScriptEngine* engine = paint::vsk::script_host->engine();
  asIScriptContext* context = paint::vsk::script_host->context();
  asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  module->AddScriptSection("console.vsk", console_text);
  module->Build();
  module->ResetGlobalVars(context);
  context->Prepare(module->GetFunctionByDecl("void main()"));
  context->Execute();
  context->Unprepare();
  module->Discard();
}

void BM_ConsoleRun_Checked(benchmark::State& state) {
  program& p = the_program();
  for (auto _ : state) p.run_text(next_name(), console_text);
  state.counters["rss_MiB"] = static_cast<double>(rss_mib());
}
BENCHMARK(BM_ConsoleRun_Checked)->Unit(benchmark::kMillisecond);

void BM_ConsoleRun_WithoutTheCheck(benchmark::State& state) {
  the_program();
  for (auto _ : state) unchecked_run(next_name());
  state.counters["rss_MiB"] = static_cast<double>(rss_mib());
}
BENCHMARK(BM_ConsoleRun_WithoutTheCheck)->Unit(benchmark::kMillisecond);

void BM_ConsoleRun_ForkOfTheProgramPerCompile(benchmark::State& state) {
  the_program();
  asIScriptEngine* engine = paint::vsk::script_host->engine();
  for (auto _ : state) {
    const std::string name = next_name();
    const pid_t pid = ::fork();
    if (pid == 0) {
      engine->ClearMessageCallback();
      asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
      module->AddScriptSection("console.vsk", console_text);
      module->Build();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    unchecked_run(name);
  }
  state.counters["rss_MiB"] = static_cast<double>(rss_mib());
}
BENCHMARK(BM_ConsoleRun_ForkOfTheProgramPerCompile)->Unit(benchmark::kMillisecond);

// The parts: the check alone (the worker's compile and the messages), and a compile alone.
void BM_CheckAlone(benchmark::State& state) {
  the_program();
  paint::vsk::compile_checker& checker = paint::vsk::script_host->checker();
  const std::vector<paint::vsk::section_text> sections{{"console.vsk", console_text}};
  for (auto _ : state) {
    const std::string name = next_name();
    checker.check(name, sections, paint::vsk::program_compile_stack, nullptr);
    checker.discard(name);
  }
}
BENCHMARK(BM_CheckAlone)->Unit(benchmark::kMillisecond);

void BM_CompileAlone(benchmark::State& state) {
  the_program();
  asIScriptEngine* engine = paint::vsk::script_host->engine();
  for (auto _ : state) {
    asIScriptModule* module = engine->GetModule(next_name().c_str(), asGM_ALWAYS_CREATE);
    module->AddScriptSection("console.vsk", console_text);
    module->Build();
    module->Discard();
  }
}
BENCHMARK(BM_CompileAlone)->Unit(benchmark::kMillisecond);

// The same compile as the program makes it: on a thread of its own with the program's stack.
void BM_CompileAloneOnItsOwnStack(benchmark::State& state) {
  the_program();
  asIScriptEngine* engine = paint::vsk::script_host->engine();
  for (auto _ : state) {
    asIScriptModule* module = engine->GetModule(next_name().c_str(), asGM_ALWAYS_CREATE);
    module->AddScriptSection("console.vsk", console_text);
    int error = 0;
    paint::vsk::build_on_stack(module, paint::vsk::program_compile_stack, error);
    module->Discard();
  }
}
BENCHMARK(BM_CompileAloneOnItsOwnStack)->Unit(benchmark::kMillisecond);

}  // namespace
