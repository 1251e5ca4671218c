// Typed stream reads and PackBits over 64 MB, each beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/packbits.h"
#include "foundation/stream.h"

namespace {

// A multiple of 4, 8 and 4096, so the int, double and row loops below divide it without remainder
// and each pass takes all 67,108,864 bytes: 16,777,216 ints, 8,388,608 doubles or 16,384 rows.
constexpr size_t kBytes = size_t{64} << 20;

// Image-like bytes: flat stretches (runs of 3 to 300) alternating with noise.
const std::string& sample() {
  // Built on the first call and kept; the fixed seed gives the same bytes on each run, so timings
  // stay comparable.
  static const std::string data = [] {
    std::string s;
    s.reserve(kBytes);
    std::mt19937 rng(1);
    while (s.size() < kBytes) {
      // The draw gives 3 + 0..297; the minimum cuts the last stretch short so that the text ends
      // at exactly kBytes.
      size_t n = std::min<size_t>(kBytes - s.size(), 3 + rng() % 298);
      if (rng() & 1) {
        s.append(n, static_cast<char>(rng()));
      } else {
        for (size_t i = 0; i < n; ++i) s += static_cast<char>(rng());
      }
    }
    return s;
  }();
  return data;
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

void BM_memcpy_64MB(benchmark::State& state) {
  const std::string& src = sample();
  std::vector<char> dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    // Without these two the compiler could drop a copy whose result nobody reads.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_read_int_64MB(benchmark::State& state) {
  c_read_stream r(new TMemoryStream(sample()));
  for (auto _ : state) {
    // Position counts the bytes taken, so skipping back by it lands on 0 and one reader serves all
    // iterations; on the first pass it skips 0.
    r.skip(-r.position());
    int sum = 0;
    for (size_t i = 0; i < kBytes / 4; ++i) sum += read_int(r);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_read_double_64MB(benchmark::State& state) {
  c_read_stream r(new TMemoryStream(sample()));
  for (auto _ : state) {
    r.skip(-r.position());
    // The sum only keeps the reads alive; random bit patterns can include NaN, so its value means
    // nothing.
    double sum = 0;
    for (size_t i = 0; i < kBytes / 8; ++i) sum += read_double(r);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_read_rows_4KB_64MB(benchmark::State& state) {
  c_read_stream r(new TMemoryStream(sample()));
  std::vector<char> row(4096);
  for (auto _ : state) {
    r.skip(-r.position());
    // A row is four times the reader's 1024-byte buffer, so this times large reads, where the
    // typed loops time many small ones.
    for (size_t i = 0; i < kBytes / row.size(); ++i) r.read(row.data(), row.size());
    benchmark::DoNotOptimize(row.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_packbits_encode_64MB(benchmark::State& state) {
  auto* mem = new TMemoryStream;
  c_write_stream w(mem);
  size_t packed = 0;
  for (auto _ : state) {
    // Each pass overwrites the previous output instead of appending another copy to the memory
    // stream.
    w.seek(0);
    packed = packbits_write(w, bytes(sample()), kBytes);
    // Timed along with the packing, so the bytes still in the writer's buffer are paid for in the
    // same pass.
    w.flush();
  }
  state.counters["packed_share"] = static_cast<double>(packed) / kBytes;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_packbits_encoded_size_64MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(packbits_encoded_size(bytes(sample()), kBytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_packbits_decode_64MB(benchmark::State& state) {
  auto* mem = new TMemoryStream;
  c_write_stream w(mem);
  // Packed once before the timed loop; the flush must come before mem is read, or the tail would
  // still sit in the writer's buffer.
  size_t packed = packbits_write(w, bytes(sample()), kBytes);
  w.flush();
  c_read_stream r(new TMemoryStream(mem->bytes()));
  std::vector<unsigned char> out(kBytes);
  for (auto _ : state) {
    r.skip(-r.position());
    packbits_read(r, out.data(), out.size(), packed);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

}  // namespace

BENCHMARK(BM_memcpy_64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_int_64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_double_64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_rows_4KB_64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_packbits_encode_64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_packbits_encoded_size_64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_packbits_decode_64MB)->Unit(benchmark::kMillisecond);
