// The cost of a call from a script into the program: a script loop making a million host calls,
// beside the same million calls made from C++ through a function pointer. The cost of a script's
// objects: a script making 100,000 objects of a class of two numbers, held in an array until it
// ends, beside 100,000 such objects made and freed by C++.

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "script/angel_script.h"

using namespace AngelScript;

namespace {

volatile int g_sink = 0;
void host_call(int i) { g_sink = g_sink + i; }
void (*volatile g_host_call)(int) = host_call;

void BM_ScriptLoopOfAMillionHostCalls(benchmark::State& state) {
  paint::vsk::c_angel_script host;
  host.register_function("void host_call(int)", asFUNCTION(host_call));
  host.create_context();
  auto* module = host.get_module("bench");
  host.add_section(module, "bench.vsk", "void main() { for (int i = 0; i < 1000000; ++i) host_call(i); }");
  for (auto _ : state) host.run("bench", "void main()");
}
BENCHMARK(BM_ScriptLoopOfAMillionHostCalls)->Unit(benchmark::kMillisecond);

void BM_CppLoopOfAMillionCalls(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < 1000000; ++i) g_host_call(i);
}
BENCHMARK(BM_CppLoopOfAMillionCalls)->Unit(benchmark::kMillisecond);

void BM_ScriptMakesAHundredThousandObjects(benchmark::State& state) {
  paint::vsk::c_angel_script host;
  host.create_context();
  auto* module = host.get_module("bench");
  host.add_section(module, "bench.vsk",
                   "class P { double x; double y; }\n"
                   "void main() { array<P@> all(100000); for (uint i = 0; i < all.length(); ++i) @all[i] = P(); }");
  for (auto _ : state) host.run("bench", "void main()");
}
BENCHMARK(BM_ScriptMakesAHundredThousandObjects)->Unit(benchmark::kMillisecond);

struct point {
  double x = 0, y = 0;
};

void BM_CppMakesAHundredThousandObjects(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<point>> all(100000);
    for (auto& p : all) p = std::make_unique<point>();
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(BM_CppMakesAHundredThousandObjects)->Unit(benchmark::kMillisecond);

}  // namespace
