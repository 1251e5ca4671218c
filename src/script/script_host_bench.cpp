// The cost of a call from a script into the program: a script loop making a million host calls,
// beside the same million calls made from C++ through a function pointer.

#include <angelscript.h>
#include <benchmark/benchmark.h>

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

}  // namespace
