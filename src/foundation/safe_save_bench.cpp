// A safe save of a 4 KiB file (the size of a settings or layout file) over an old one, beside the
// same bytes written to a new file and renamed over the last one, plainly and synced as a safe
// save syncs (the file before its rename, the folder after). The files are in $TMPDIR or /tmp.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "foundation/safe_save.h"
#include "foundation/write_rename_bench.h"
#include "platform/file_system.h"

namespace {

constexpr size_t file_bytes = 4096;

std::string folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

void BM_safe_save_4KiB(benchmark::State& state) {
  const std::string bytes(file_bytes, 's');
  const AnsiString path = folder() + "/qv_safe_save_bench.cfg";
  for (auto _ : state) {
    c_write_stream_temp out(path);
    out.stream()->write(bytes.data(), bytes.size());
    if (!out.commit()) state.SkipWithError("save failed");
  }
  delete_file(path);
  delete_file(backup_file_name(path));
}

void BM_write_rename_4KiB(benchmark::State& state) {
  qvbench::write_and_rename(state, std::string(file_bytes, 'w'), folder(), "qv_safe_save_bench.plain", false);
}
void BM_write_sync_rename_4KiB(benchmark::State& state) {
  qvbench::write_and_rename(state, std::string(file_bytes, 'w'), folder(), "qv_safe_save_bench.plain", true);
}

}  // namespace

BENCHMARK(BM_safe_save_4KiB)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_write_rename_4KiB)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_write_sync_rename_4KiB)->Unit(benchmark::kMillisecond)->MinTime(1);
