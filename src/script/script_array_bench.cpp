// What scripts' array calls cost through the host's registration of the array add-on. The sort
// with a script comparison is the add-on's selection sort, n (n - 1) / 2 comparisons whatever the
// order: 3,000 ints and 3,000 handles make 4,498,500 (100,000 would make five billion, a quarter of
// an hour). sortAsc by the elements' opCmp is std::sort: 100,000 shuffled handles, with the copy
// of them it sorts each time. Then 100,000 arrays of 4 ints made and dropped, and 10,000 ints
// appended one at a time. The objects are of a final class without handles, so that the engine's
// collector, which takes a step after every call into the script while it watches any object, has
// nothing to do. Beside them, C++ making the same comparisons through a function pointer: the
// floor of a comparison.

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "script/angel_script.h"
#include "script/script_hold.h"

namespace {

// A host that keeps the lines it would show.
struct bench_host : paint::vsk::c_angel_script {
  void print(const AnsiString& text) override { lines += text + "\n"; }
  std::string lines;
};

// One host with the script built: the globals are made once, main runs per iteration. The
// shuffled handles and the copy sorted hold 300,000 objects and handles: past the limit a running
// script has.
void run_script(benchmark::State& state, const std::string& text) {
  const size_t limit = paint::vsk::script_hold_limit;
  paint::vsk::script_hold_limit = 1000000;
  bench_host host;
  host.create_context();
  auto* module = host.get_module("bench");
  host.add_section(module, "bench.vsk", text);
  for (auto _ : state)
    if (host.run("bench", "void main()") != paint::vsk::c_angel_script::run_result::finished) {
      state.SkipWithError(("the script did not finish: " + host.lines).c_str());
      break;
    }
  paint::vsk::script_hold_limit = limit;
}

const char* const objects =
    "final class N { int v; N(int x) { v = x; } int opCmp(const N &in o) const { return v - o.v; } }\n"
    "array<N@> made(uint n) { array<N@> a(n); for (uint i = 0; i < n; ++i) @a[i] = N(i); return a; }\n";

void BM_ScriptSortsThreeThousandIntsWithAComparison(benchmark::State& state) {
  run_script(state,
             "array<int> made() { array<int> a(3000); for (uint i = 0; i < a.length(); ++i) a[i] = i; return a; }\n"
             "array<int> a = made();\n"
             "bool less(const int &in x, const int &in y) { return x < y; }\n"
             "void main() { a.sort(less); }\n");
}
BENCHMARK(BM_ScriptSortsThreeThousandIntsWithAComparison)->Unit(benchmark::kMillisecond);

void BM_ScriptSortsThreeThousandHandlesWithAComparison(benchmark::State& state) {
  run_script(state, std::string(objects) +
                        "array<N@> a = made(3000);\n"
                        "bool less(const N@ &in x, const N@ &in y) { return x.v < y.v; }\n"
                        "void main() { a.sort(less); }\n");
}
BENCHMARK(BM_ScriptSortsThreeThousandHandlesWithAComparison)->Unit(benchmark::kMillisecond);

void BM_ScriptSortsAHundredThousandShuffledHandlesByOpCmp(benchmark::State& state) {
  run_script(state, std::string(objects) +
                        "array<N@> shuffle(array<N@> a) { uint s = 7; for (uint i = a.length() - 1; i > 0; --i) {\n"
                        "  s = s * 1103515245 + 12345; uint j = (s >> 8) % (i + 1);\n"
                        "  N@ t = a[i]; @a[i] = a[j]; @a[j] = t; } return a; }\n"
                        "array<N@> shuffled = shuffle(made(100000)); array<N@> work;\n"
                        "void main() { work = shuffled; work.sortAsc(); }\n");
}
BENCHMARK(BM_ScriptSortsAHundredThousandShuffledHandlesByOpCmp)->Unit(benchmark::kMillisecond);

void BM_ScriptMakesAHundredThousandArraysOfFourInts(benchmark::State& state) {
  run_script(state, "void main() { for (int i = 0; i < 100000; ++i) { array<int> a(4); a[3] = i; } }\n");
}
BENCHMARK(BM_ScriptMakesAHundredThousandArraysOfFourInts)->Unit(benchmark::kMillisecond);

void BM_ScriptAppendsTenThousandInts(benchmark::State& state) {
  run_script(state, "void main() { array<int> a; for (int i = 0; i < 10000; ++i) a.insertLast(i); }\n");
}
BENCHMARK(BM_ScriptAppendsTenThousandInts)->Unit(benchmark::kMillisecond);

bool int_less(const int& a, const int& b) { return a < b; }
bool (*volatile g_less)(const int&, const int&) = int_less;

// The selection sort's 4,498,500 comparisons of 3,000 ints in order, through a pointer.
void BM_CppSelectionSortsThreeThousandInts(benchmark::State& state) {
  std::vector<int> a(3000);
  std::iota(a.begin(), a.end(), 0);
  for (auto _ : state) {
    for (size_t i = 0; i < a.size(); ++i) {
      size_t least = i;
      for (size_t j = i + 1; j < a.size(); ++j)
        if (g_less(a[j], a[least])) least = j;
      std::swap(a[i], a[least]);
    }
    benchmark::DoNotOptimize(a.data());
  }
}
BENCHMARK(BM_CppSelectionSortsThreeThousandInts)->Unit(benchmark::kMillisecond);

// 100,000 shuffled ints copied and sorted with std::sort through a pointer.
void BM_CppSortsAHundredThousandShuffledInts(benchmark::State& state) {
  std::vector<int> shuffled(100000);
  std::iota(shuffled.begin(), shuffled.end(), 0);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (auto _ : state) {
    std::vector<int> work = shuffled;
    std::sort(work.begin(), work.end(), [](int a, int b) { return g_less(a, b); });
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_CppSortsAHundredThousandShuffledInts)->Unit(benchmark::kMillisecond);

}  // namespace
