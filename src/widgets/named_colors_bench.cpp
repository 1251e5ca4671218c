// The named colour list of a column made and freed, as a start and a quit of the program do it:
// a window holding the list, the rows of "col.txt" read into it (each row a windowed control
// registered for idle updates), laid out and shown, then the window freed. The empty list (a file
// without rows) is the reference; half the row limit beside the limit shows the cost growing with
// the rows and no faster.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "widgets/named_color_file.h"
#include "widgets/named_colors.h"

namespace {

std::string colour_file(int rows) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qv_named_colors_bench_" + std::to_string(rows) + ".txt")).string();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    for (int i = 0; i < rows; ++i) std::fprintf(f, "c%d#%06X\r\n", i, i * 2654435 & 0xFFFFFF);
    std::fclose(f);
  }
  return path;
}

void BM_NamedColorList_LoadShowAndFree(benchmark::State& state) {
  bench_app();
  paint::c_paint_app app;
  const int rows = static_cast<int>(state.range(0));
  const std::string path = colour_file(rows);
  for (auto _ : state) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 180, 240);
    auto* list = new paint::TNamedColorList(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 160, 200);
    list->LoadFile(AnsiString(path));
    form->Show();
    benchmark::DoNotOptimize(list->children.size());
    form->Free();
    bench_app().ProcessMessages();  // what the next idle pass of the program does with the freed windows
  }
  std::remove(path.c_str());
  state.counters["rows"] = rows;
}
BENCHMARK(BM_NamedColorList_LoadShowAndFree)
    ->ArgName("rows")
    ->Arg(0)
    ->Arg(static_cast<int>(paint::named_color_row_limit) / 2)
    ->Arg(static_cast<int>(paint::named_color_row_limit))
    ->Unit(benchmark::kMillisecond);

}  // namespace
