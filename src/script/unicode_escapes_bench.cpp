// What giving string literals' \u escapes as UTF-8 costs every text before it is compiled: a
// script text of 1 MiB (lines of code, comments and literals, one escape in four literals) read
// and written out, beside a plain copy of the same bytes, the least any pass over it costs.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/unicode_escapes.h"

namespace {

std::string one_mib_of_script() {
  const std::string lines[] = {
      "  set_name(get_active_layer(i), \"layer \\u540D\" + to_s(n)); // a name\n",
      "  puts(\"done: \" + to_s(total)); /* 'quoted' */\n",
      "  if (s.length() > 3) s = s.substr(0, 3) + '...';\n",
      "  array<string> names = {\"a\", \"b\", \"c\"}; total += names.length();\n",
  };
  std::string text;
  while (text.size() < (size_t{1} << 20))
    for (const std::string& line : lines) text += line;
  return text;
}

void BM_UnicodeEscapesOfAOneMiBScript(benchmark::State& state) {
  const std::string text = one_mib_of_script();
  std::vector<paint::vsk::literal_place> invalid;
  for (auto _ : state) benchmark::DoNotOptimize(paint::vsk::unicode_escapes_as_utf8(text, invalid));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnicodeEscapesOfAOneMiBScript)->Unit(benchmark::kMicrosecond);

void BM_CopyOfTheSameOneMiBScript(benchmark::State& state) {
  const std::string text = one_mib_of_script();
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyOfTheSameOneMiBScript)->Unit(benchmark::kMicrosecond);

}  // namespace
