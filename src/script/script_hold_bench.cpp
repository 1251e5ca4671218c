// The give-back of what a script dropped (collect_script_garbage): a chain of objects, each naming
// the one made before it, let go by the script at once, beside the engine's own collector on the
// same chain (its time grows with the square of the length: it is run on shorter chains only) and
// beside C++ freeing a list of as many nodes. The chain's objects with a destructor are left to
// the engine's collector: its time is the reference's.

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "script/angel_script.h"
#include "script/script_hold.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// A chain of n objects held by the global h, made by make() and dropped by drop().
std::string chain_script(int64_t n, bool destructor) {
  return std::string("class N { N@ next; ") + (destructor ? "~N() {} " : "") +
         "}\nN@ h;\nvoid make() { for (int i = 0; i < " + std::to_string(n) +
         "; i++) { N x; @x.next = h; @h = x; } }\nvoid drop() { @h = null; }\n";
}

// The limits on what scripts hold are lifted while it lives: a chain this long is far past them.
struct unlimited {
  unlimited() : hold(paint::vsk::script_hold_limit), budget(paint::vsk::script_memory_budget) {
    paint::vsk::script_hold_limit = SIZE_MAX;
    paint::vsk::script_memory_budget = SIZE_MAX;
  }
  ~unlimited() {
    paint::vsk::script_hold_limit = hold;
    paint::vsk::script_memory_budget = budget;
  }
  size_t hold, budget;
};

// The give-back: the run of drop() ends with it.
void give_back(benchmark::State& state, bool destructor) {
  const unlimited limits;
  paint::vsk::c_angel_script host;
  host.create_context();
  host.add_section(host.get_module("bench"), "bench.vsk", chain_script(state.range(0), destructor));
  for (auto _ : state) {
    state.PauseTiming();
    host.run("bench", "void make()");
    state.ResumeTiming();
    host.run("bench", "void drop()");
  }
  asUINT left = 0;
  host.engine()->GetGCStatistics(&left);
  if (left != 0) state.SkipWithError("the chain was not all freed");
}

void BM_GiveBack_Chain(benchmark::State& state) { give_back(state, false); }
BENCHMARK(BM_GiveBack_Chain)->Arg(1000)->Arg(10000)->Arg(999000)->Unit(benchmark::kMillisecond);

void BM_GiveBack_ChainWithDestructors(benchmark::State& state) { give_back(state, true); }
BENCHMARK(BM_GiveBack_ChainWithDestructors)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The engine's own collector: an engine with no host round it, the chain dropped, then one full
// cycle of its collector.
void engine_collector(benchmark::State& state, bool destructor) {
  asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  asIScriptContext* ctx = engine->CreateContext();
  asIScriptModule* module = engine->GetModule("bench", asGM_ALWAYS_CREATE);
  const std::string text = chain_script(state.range(0), destructor);
  module->AddScriptSection("bench.vsk", text.data(), text.size());
  if (module->Build() < 0) state.SkipWithError("the chain's script did not build");
  auto call = [&](const char* declaration) {
    ctx->Prepare(module->GetFunctionByDecl(declaration));
    ctx->Execute();
    ctx->Unprepare();
  };
  for (auto _ : state) {
    state.PauseTiming();
    call("void make()");
    state.ResumeTiming();
    call("void drop()");
    engine->GarbageCollect(asGC_FULL_CYCLE);
  }
  ctx->Release();
  engine->ShutDownAndRelease();
}

void BM_Reference_EngineCollector_Chain(benchmark::State& state) { engine_collector(state, false); }
BENCHMARK(BM_Reference_EngineCollector_Chain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Reference_EngineCollector_ChainWithDestructors(benchmark::State& state) { engine_collector(state, true); }
BENCHMARK(BM_Reference_EngineCollector_ChainWithDestructors)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

struct node {
  std::unique_ptr<node> next;
};

// C++ freeing a list of as many nodes, front to back.
void BM_Reference_CppFrees_Chain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<node> head;
    for (int64_t i = 0; i < state.range(0); ++i) {
      auto n = std::make_unique<node>();
      n->next = std::move(head);
      head = std::move(n);
    }
    state.ResumeTiming();
    while (head) head = std::move(head->next);
  }
}
BENCHMARK(BM_Reference_CppFrees_Chain)->Arg(999000)->Unit(benchmark::kMillisecond);

}  // namespace
