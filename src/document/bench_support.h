#pragma once
// Shared pieces of the document benchmarks: tile pools the benchmark owns, reached the way the
// application's pools are, and the memcpy reference that benchmarks run beside their work.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/tiles/pool_scope.h"

namespace qvbench {

using pools = paint::tile_pools_scope;

// One thread copying n bytes per iteration: the memory-bandwidth yardstick.
inline void memcpy_reference(benchmark::State& state, size_t n) {
  std::vector<char> src(n, 1), dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Runs references beside a benchmark's own work, one round of each per iteration, so that a
// loaded machine slows them alike. Reports each reference's time per iteration ("<name>_ms") and
// the work's time as a multiple of it ("x_<name>": below 1 is faster than the reference). The
// references run with the benchmark's timing paused.
class beside {
 public:
  explicit beside(benchmark::State& state) : state_(state) {}
  beside(const beside&) = delete;
  beside& operator=(const beside&) = delete;
  ~beside() {
    const double rounds = static_cast<double>(state_.iterations());
    if (rounds == 0) return;
    for (const auto& [name, seconds] : references_) {
      state_.counters[name + "_ms"] = seconds / rounds * 1e3;
      if (seconds > 0) state_.counters["x_" + name] = work_ / seconds;
    }
  }

  template <typename F>
  void work(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    benchmark::ClobberMemory();
    work_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  template <typename F>
  void reference(const std::string& name, F&& f) {
    state_.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    f();
    benchmark::ClobberMemory();
    references_[name] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state_.ResumeTiming();
  }

 private:
  benchmark::State& state_;
  double work_ = 0;
  std::map<std::string, double> references_;
};

// FNV-1a over bytes, for the checksums the benchmarks show of what they produced: a change of
// the results shows as a change of the label.
inline uint32_t fnv1a(const void* data, size_t n, uint32_t h = 2166136261u) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

inline void label_checksum(benchmark::State& state, uint32_t h) {
  char text[32];
  std::snprintf(text, sizeof text, "checksum=%08x", h);
  state.SetLabel(text);
}

}  // namespace qvbench
