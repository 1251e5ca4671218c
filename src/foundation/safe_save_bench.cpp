// A safe save of a 4 KiB file (the size of a settings or layout file) over an old one, beside the
// same bytes written to a new file and renamed over the last one, plainly and synced as a safe
// save syncs (the file before its rename, the folder after). The files are in $TMPDIR or /tmp.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "foundation/safe_save.h"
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

void write_and_rename(benchmark::State& state, bool synced) {
  const std::string bytes(file_bytes, 'w');
  const std::string path = folder() + "/qv_safe_save_bench.plain", temp = path + ".new";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool whole = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (synced && whole) whole = ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!whole || ::rename(temp.c_str(), path.c_str()) != 0) state.SkipWithError("write failed");
    if (synced) {
      const int dir = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0 || ::fsync(dir) != 0) state.SkipWithError("folder sync failed");
      if (dir >= 0) ::close(dir);
    }
  }
  ::unlink(path.c_str());
}

void BM_write_rename_4KiB(benchmark::State& state) { write_and_rename(state, false); }
void BM_write_sync_rename_4KiB(benchmark::State& state) { write_and_rename(state, true); }

}  // namespace

BENCHMARK(BM_safe_save_4KiB)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_write_rename_4KiB)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_write_sync_rename_4KiB)->Unit(benchmark::kMillisecond)->MinTime(1);
