// PSD save and load of a 4000 x 3000 picture with 10 layers that the benchmark paints itself
// (files/psd_bench_picture.h), in this process and warm. Beside them a memcpy of the
// layers' decoded bytes on one thread, and the saved file's bytes written and renamed over the
// last copy, plainly and synced as a safe save syncs. The load's peak memory is reported beside
// the decoded size.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "files/layer_blend_key.h"
#include "files/psd_bench_picture.h"
#include "files/psd_loader.h"
#include "files/psd_saver.h"
#include "foundation/safe_save.h"
#include "foundation/write_rename_bench.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace {

constexpr int width = qvbench::psd_width, height = qvbench::psd_height;

qvbench::pools& pools() {
  static qvbench::pools p;
  static hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
  return p;
}

std::unique_ptr<paint::Pic> painted_picture() { return qvbench::painted_picture(&pools().mgr); }

size_t decoded_bytes(paint::Pic& pic) { return qvbench::decoded_bytes(pic); }

const AnsiString& saved_file() {
  static const AnsiString path = [] {
    AnsiString p = AnsiString(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qv_psd_bench.psd";
    auto pic = painted_picture();
    if (!paint::save_psd_file(pic.get(), p)) std::abort();
    return p;
  }();
  return path;
}

long long status_kb(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return 0;
}

void BM_psd_save_4000x3000_10_layers(benchmark::State& state) {
  auto pic = painted_picture();
  const AnsiString path = saved_file() + ".save";
  for (auto _ : state)
    if (!paint::save_psd_file(pic.get(), path)) state.SkipWithError("save failed");
  state.counters["file_MB"] = static_cast<double>(file_size(path)) / (1 << 20);
  state.counters["decoded_MB"] = static_cast<double>(decoded_bytes(*pic)) / (1 << 20);
  delete_file(path);
  delete_file(backup_file_name(path));
}

void write_and_rename_saved_file(benchmark::State& state, bool synced) {
  const std::string bytes = read_whole_file(saved_file());
  qvbench::write_and_rename(state, bytes, std::string(extract_file_dir(saved_file())), "qv_psd_bench.plain", synced);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}
void BM_psd_file_write_rename_4000x3000_10_layers(benchmark::State& state) {
  write_and_rename_saved_file(state, false);
}
void BM_psd_file_write_sync_rename_4000x3000_10_layers(benchmark::State& state) {
  write_and_rename_saved_file(state, true);
}

void BM_psd_load_4000x3000_10_layers(benchmark::State& state) {
  const AnsiString& path = saved_file();
  size_t decoded = 0;
  for (auto _ : state) {
    auto pic = paint::load_psd_file(&pools().mgr, path);
    state.PauseTiming();
    decoded = decoded_bytes(*pic);
    pic.reset();
    state.ResumeTiming();
  }
  state.counters["decoded_MB"] = static_cast<double>(decoded) / (1 << 20);
}

// One load in a fresh process state: the peak resident memory the load adds, beside the bytes of
// the tiles it decodes and the picture's own buffers (composite, selection, work surface) that
// any new picture of this size has.
void BM_psd_load_peak_memory(benchmark::State& state) {
  const AnsiString& path = saved_file();
  long long empty_picture_kb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = status_kb("VmRSS:");
    {
      paint::TileMgr fresh;
      paint::Pic empty(&fresh, width, height);
      empty_picture_kb = status_kb("VmHWM:") - before;
    }
    malloc_trim(0);
    paint::TileMgr mgr;
    hook_scope<hook<paint::TileMgr*()>> own(get_tile_mgr, [&] { return &mgr; });
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long start = status_kb("VmRSS:");
    state.ResumeTiming();
    auto pic = paint::load_psd_file(&mgr, path);
    state.PauseTiming();
    const long long peak = status_kb("VmHWM:") - start;
    const size_t decoded = decoded_bytes(*pic);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
    state.counters["decoded_MB"] = static_cast<double>(decoded) / (1 << 20);
    state.counters["picture_MB"] = static_cast<double>(empty_picture_kb) / 1024;
    state.counters["peak_per_decoded"] = static_cast<double>(peak) * 1024 / static_cast<double>(decoded);
    pic.reset();
    state.ResumeTiming();
  }
}

// The peak resident memory one save adds to the picture it writes: its band buffers.
void BM_psd_save_peak_memory(benchmark::State& state) {
  auto pic = painted_picture();
  const AnsiString path = saved_file() + ".peak";
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long start = status_kb("VmRSS:");
    state.ResumeTiming();
    if (!paint::save_psd_file(pic.get(), path)) state.SkipWithError("save failed");
    state.PauseTiming();
    state.counters["peak_MB"] = static_cast<double>(status_kb("VmHWM:") - start) / 1024;
    state.ResumeTiming();
  }
  state.counters["decoded_MB"] = static_cast<double>(decoded_bytes(*pic)) / (1 << 20);
  delete_file(path);
  delete_file(backup_file_name(path));
}

// What any new picture of this size costs before a byte of the file is read: the load includes it.
void BM_new_picture_4000x3000(benchmark::State& state) {
  for (auto _ : state) {
    paint::Pic pic(&pools().mgr, width, height);
    benchmark::DoNotOptimize(pic.composite.get());
  }
}

void BM_memcpy_decoded_bytes(benchmark::State& state) {
  auto pic = paint::load_psd_file(&pools().mgr, saved_file());
  qvbench::memcpy_reference(state, decoded_bytes(*pic));
}

}  // namespace

BENCHMARK(BM_psd_save_4000x3000_10_layers)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_psd_file_write_rename_4000x3000_10_layers)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_psd_file_write_sync_rename_4000x3000_10_layers)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_psd_load_4000x3000_10_layers)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_psd_load_peak_memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_psd_save_peak_memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_new_picture_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_decoded_bytes)->Unit(benchmark::kMillisecond);
