// Every dab kernel over one 4096-pixel span, with full, random and mostly-zero coverage, beside a
// memcpy of the span's work pixels (4096 x 12 bytes, one thread). Each iteration first puts the
// span's pixels (and the carried paint) back from a pristine copy, so every run paints the same
// canvas instead of one that earlier runs have saturated; that reset is exactly the memcpy of the
// reference, so "kernel time - reference time" is the kernel alone. Items are pixels: the
// items_per_second column reads as pixels per second.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_choice.h"
#include "brush/kernels/stroke_tags.h"

namespace {

using paint::c_span;
using paint::dab_kernel_id;
using paint::paper_pixel;

constexpr int span_pixels = 4096;

enum class coverage_kind { full, random, mostly_zero };

struct span_data {
  std::vector<paper_pixel> pristine, pixels;
  std::vector<uint16_t> coverage;
  std::vector<uint16_t> carried_pristine, carried;  // four words a pixel
  std::vector<uint8_t> mask;
  uint16_t colour[4] = {0x3300, 0x6600, 0xCC00, 0xFE01};

  explicit span_data(coverage_kind kind)
      : pristine(span_pixels), pixels(span_pixels), coverage(span_pixels), carried_pristine(4 * span_pixels),
        carried(4 * span_pixels), mask(span_pixels) {
    std::mt19937 rng(11);
    // A canvas of opaque, soft-edged and empty stretches, as strokes leave it.
    for (int i = 0; i < span_pixels; ++i) {
      const int band = (i / 97) % 4;
      const uint16_t a = band == 0 ? 0 : band == 1 ? static_cast<uint16_t>((rng() % 256) << 8) : 65280;
      pristine[i] = {a,
                     static_cast<uint16_t>((rng() % 256) << 8),
                     static_cast<uint16_t>((rng() % 256) << 8),
                     static_cast<uint16_t>((rng() % 256) << 8),
                     static_cast<uint8_t>(rng() % 200),
                     static_cast<uint8_t>(rng() % 256),
                     static_cast<uint8_t>(rng() % 4),
                     0};
      switch (kind) {
        case coverage_kind::full: coverage[i] = 65280; break;
        case coverage_kind::random: coverage[i] = static_cast<uint16_t>(rng() % 65281); break;
        case coverage_kind::mostly_zero:
          coverage[i] = rng() % 10 == 0 ? static_cast<uint16_t>(rng() % 65281) : 0;
          break;
      }
      for (int c = 0; c < 4; ++c) carried_pristine[4 * i + c] = static_cast<uint16_t>((rng() % 256) << 8);
      mask[i] = static_cast<uint8_t>(rng());
    }
    pixels = pristine;
    carried = carried_pristine;
  }

  c_span span(bool wet) {
    c_span s;
    s.coverage = coverage.data();
    s.dest = pixels.data();
    s.mask = mask.data();
    s.count = span_pixels;
    s.red = colour[2];
    s.green = colour[1];
    s.blue = colour[0];
    s.source = wet ? carried.data() : colour;
    s.source_stride = wet ? 4 : 0;
    return s;
  }

  void reset(bool wet) {
    std::memcpy(pixels.data(), pristine.data(), span_pixels * sizeof(paper_pixel));
    if (wet) std::memcpy(carried.data(), carried_pristine.data(), carried.size() * sizeof(uint16_t));
  }
};

int brush_storage;

void run_kernel(benchmark::State& state, dab_kernel_id id, coverage_kind kind) {
  span_data d(kind);
  const bool wet = id == dab_kernel_id::mix5_normal || id == dab_kernel_id::mix5_multiply ||
                   id == dab_kernel_id::mix5_screen;
  paint::g_stroke_tags.serial = 7;
  paint::g_stroke_tags.line_eraser_target = 2;
  const paint::span_kernel kernel = paint::dab_kernel(id);
  for (auto _ : state) {
    d.reset(wet);
    c_span s = d.span(wet);
    s.brush = reinterpret_cast<paint::c_brush*>(&brush_storage);
    s.settings.mix = 128;
    s.settings.supplement = 200;
    kernel(&s);
    benchmark::DoNotOptimize(d.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * span_pixels);
}

// The normal kernel over the 4096 pixels in short spans, as a small brush's rows come.
void run_short_spans(benchmark::State& state) {
  span_data d(coverage_kind::random);
  const int length = static_cast<int>(state.range(0));
  const paint::span_kernel kernel = paint::dab_kernel(dab_kernel_id::normal);
  for (auto _ : state) {
    d.reset(false);
    c_span s = d.span(false);
    for (int i = 0; i + length <= span_pixels; i += length) {
      c_span part = s;
      part.coverage += i;
      part.dest += i;
      part.count = length;
      kernel(&part);
    }
    benchmark::DoNotOptimize(d.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (span_pixels - span_pixels % length));
}

void run_partial_erase(benchmark::State& state, coverage_kind kind) {
  span_data d(kind);
  for (auto _ : state) {
    d.reset(false);
    c_span s = d.span(false);
    paint::kernel_partial_erase(&s, 700, 200);
    benchmark::DoNotOptimize(d.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * span_pixels);
}

void run_alpha_mix(benchmark::State& state, coverage_kind kind) {
  span_data d(kind);
  paint::alpha_mix_state mix;
  mix.running = 30000;
  mix.mix_a2 = 300;
  for (auto _ : state) {
    d.reset(false);
    c_span s = d.span(false);
    paint::alpha_mix_sums sums;
    paint::kernel_alpha_mix(&s, mix, sums);
    benchmark::DoNotOptimize(sums);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * span_pixels);
}

// The reference: the reset copy alone.
void memcpy_reference(benchmark::State& state) {
  span_data d(coverage_kind::full);
  for (auto _ : state) {
    d.reset(false);
    benchmark::DoNotOptimize(d.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * span_pixels);
  state.SetBytesProcessed(state.iterations() * span_pixels * static_cast<int64_t>(sizeof(paper_pixel)));
}

const char* const kernel_names[] = {
    "normal",     "multiply",    "screen",        "linear_burn",   "darken",       "lighten",
    "difference", "linear_light", "add",          "overlay",       "hard_light",   "pin_light",
    "hsv",        "flat",        "border",        "none",          "erase",        "alpha_add",
    "mix5_normal", "mix5_multiply", "mix5_screen", "line_eraser",  "border_inner", "serial_stamp",
    "selection_add", "selection_subtract",
};
static_assert(sizeof(kernel_names) / sizeof(kernel_names[0]) ==
              static_cast<size_t>(dab_kernel_id::selection_subtract) + 1);

const bool registered = [] {
  benchmark::RegisterBenchmark("memcpy_reference/4096px_x_12B", memcpy_reference);
  benchmark::RegisterBenchmark("kernel/normal/random/4096px_in_spans_of", run_short_spans)
      ->Arg(4)->Arg(7)->Arg(12)->Arg(20);
  const std::pair<coverage_kind, const char*> kinds[] = {
      {coverage_kind::full, "full"}, {coverage_kind::random, "random"}, {coverage_kind::mostly_zero, "mostly_zero"}};
  for (const auto& [kind_of_cover, kind_name] : kinds) {
    const coverage_kind kind = kind_of_cover;  // lambdas capture a variable, not a binding
    const std::string suffix = std::string("/") + kind_name + "/4096px";
    for (int i = 0; i <= static_cast<int>(dab_kernel_id::selection_subtract); ++i) {
      const auto id = static_cast<dab_kernel_id>(i);
      benchmark::RegisterBenchmark((std::string("kernel/") + kernel_names[i] + suffix).c_str(),
                                   [id, kind](benchmark::State& s) { run_kernel(s, id, kind); });
    }
    benchmark::RegisterBenchmark(("kernel/partial_erase" + suffix).c_str(),
                                 [kind](benchmark::State& s) { run_partial_erase(s, kind); });
    benchmark::RegisterBenchmark(("kernel/alpha_mix" + suffix).c_str(),
                                 [kind](benchmark::State& s) { run_alpha_mix(s, kind); });
  }
  return true;
}();

}  // namespace
