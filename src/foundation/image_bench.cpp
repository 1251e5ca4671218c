// Loading a 4000 x 3000 photo-sized PNG and JPEG through cx_image and shrinking it to 600 pixels
// wide, beside the same decode done by libpng and libjpeg alone (one thread, same files), so the
// wrapper's cost shows as a ratio.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/codec_reference.h"
#include "foundation/cx_image.h"

namespace {

constexpr int pic_w = 4000, pic_h = 3000;

// The two files, made once in a temporary folder that is removed at exit.
struct bench_files {
  std::filesystem::path dir;
  std::string png, jpeg;

  bench_files() {
    dir = std::filesystem::temp_directory_path() / ("qv-image-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    png = (dir / "photo.png").string();
    jpeg = (dir / "photo.jpg").string();
    paint::cx_image img(pic_w, pic_h, 24);
    unsigned seed = 1;
    for (int y = 0; y < pic_h; ++y)
      for (int x = 0; x < pic_w; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = (seed >> 16) & 7;  // a little grain, as in a photo
        unsigned char* p = img.pixel_address(x, y);
        p[0] = static_cast<unsigned char>((x / 16 + noise) & 255);
        p[1] = static_cast<unsigned char>((y / 12 + noise) & 255);
        p[2] = static_cast<unsigned char>(((x + y) / 28 + noise) & 255);
      }
    if (!img.save(png) || !img.save(jpeg)) std::abort();
  }
  ~bench_files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const bench_files& files() {
  static bench_files f;
  return f;
}

void wrapper_load(benchmark::State& state, const std::string& path, bool shrink) {
  for (auto _ : state) {
    paint::cx_image img;
    if (!img.load(path)) state.SkipWithError("load failed");
    if (shrink) {
      paint::cx_image small;
      img.resample_to(600, 600 * pic_h / pic_w, &small);
      benchmark::DoNotOptimize(small.pixel_address(0, 0));
    }
    benchmark::DoNotOptimize(img.pixel_address(0, 0));
  }
}

// The files are made before the first timed loop starts.
void BM_cx_image_load_png_4000x3000(benchmark::State& s) { wrapper_load(s, files().png, false); }
void BM_cx_image_load_png_4000x3000_resample_600(benchmark::State& s) { wrapper_load(s, files().png, true); }
void BM_cx_image_load_jpeg_4000x3000(benchmark::State& s) { wrapper_load(s, files().jpeg, false); }
void BM_cx_image_load_jpeg_4000x3000_resample_600(benchmark::State& s) { wrapper_load(s, files().jpeg, true); }

// References: the libraries alone, reading the file and decoding it into blue-green-red rows of
// new memory each time, as every load of a picture does.
void BM_reference_libpng_decode_4000x3000(benchmark::State& state) {
  files();
  for (auto _ : state) benchmark::DoNotOptimize(qvref::libpng_decode_bgr(files().png, 3).pixels);
}

void BM_reference_libjpeg_decode_4000x3000(benchmark::State& state) {
  files();
  for (auto _ : state)
    benchmark::DoNotOptimize(qvref::libjpeg_decode(files().jpeg, JCS_EXT_BGR).pixels);
}

}  // namespace

BENCHMARK(BM_reference_libpng_decode_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cx_image_load_png_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cx_image_load_png_4000x3000_resample_600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_libjpeg_decode_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cx_image_load_jpeg_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cx_image_load_jpeg_4000x3000_resample_600)->Unit(benchmark::kMillisecond);
