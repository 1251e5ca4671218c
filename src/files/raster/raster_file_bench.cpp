// Opening and saving a 4000 x 3000 photo-sized picture as PNG and JPEG, beside libpng and libjpeg
// doing the same work alone on one thread: decoding the file into four-byte pixels (what the
// picture's tiles hold), and encoding the same pixels into a file at the same settings. PNG is also
// encoded with libpng's own defaults, the figure the chosen compression level is measured against.

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "files/raster/photo_bench_picture.h"
#include "files/raster/raster_file.h"
#include "foundation/codec_reference.h"
#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "foundation/safe_save.h"
#include "foundation/task_mgr.h"

namespace {

constexpr int pic_w = 4000, pic_h = 3000;

// A picture with the grain of a photo, saved once as PNG and JPEG in a folder removed at exit,
// and the same picture opened, for the exports.
struct bench_world {
  qvbench::pools pools;
  std::filesystem::path dir;
  std::string png, jpeg, out_png, out_jpeg;
  std::vector<unsigned char> bgr;  // the picture's pixels, rows from the top
  std::unique_ptr<paint::Pic> pic;

  bench_world() {
    dir = std::filesystem::temp_directory_path() / ("qv-raster-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    png = (dir / "photo.png").string();
    jpeg = (dir / "photo.jpg").string();
    out_png = (dir / "out.png").string();
    out_jpeg = (dir / "out.jpg").string();
    paint::cx_image img(pic_w, pic_h, 24);
    bgr.resize(static_cast<size_t>(pic_w) * 3 * pic_h);
    qvbench::paint_photo(img, pic_w, pic_h);
    for (int y = 0; y < pic_h; ++y)
      std::copy(img.pixel_address(0, y), img.pixel_address(0, y) + 3 * pic_w, &bgr[static_cast<size_t>(y) * pic_w * 3]);
    if (!img.save(png) || !img.save(jpeg)) std::abort();
    pic = paint::import_image(png);
    if (!pic) std::abort();
  }
  ~bench_world() {
    pic.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

bench_world& world() {
  static bench_world w;
  return w;
}

void BM_import_png_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state) benchmark::DoNotOptimize(paint::import_image(world().png));
}

void BM_import_jpeg_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state) benchmark::DoNotOptimize(paint::import_image(world().jpeg));
}

// The earlier form of both imports: the whole image decoded first, then pasted into the tiles.
void BM_import_png_4000x3000_whole_image(benchmark::State& state) {
  world();
  for (auto _ : state) benchmark::DoNotOptimize(paint::import_image_whole(world().png));
}

void BM_import_jpeg_4000x3000_whole_image(benchmark::State& state) {
  world();
  for (auto _ : state) benchmark::DoNotOptimize(paint::import_image_whole(world().jpeg));
}

// Saving with the composite current, as it is whenever a view shows the picture.
void BM_export_png_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state)
    if (!paint::export_image(world().out_png, world().pic.get())) state.SkipWithError("export failed");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(world().out_png));
}

// The same save with the pool's threads given no share: the bands are deflated one after another.
void BM_export_png_4000x3000_one_thread(benchmark::State& state) {
  world();
  destroy_task_mgr();
  hook_scope one(processor_count_hook, [] { return 1; });
  for (auto _ : state)
    if (!paint::export_image(world().out_png, world().pic.get())) state.SkipWithError("export failed");
  destroy_task_mgr();
}

void BM_export_jpeg_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state)
    if (!paint::export_image(world().out_jpeg, world().pic.get())) state.SkipWithError("export failed");
}

// The JPEG save at 2000 x 1500 as the program does it (the picture's composite encoded and written
// as documents are: a temporary file flushed to the disk, then moved over the old one), beside
// libjpeg encoding the same pixels at the same quality and subsampling into memory and writing
// them out, and beside the floor of any safe save: the same encode written through the same
// temporary file, flushed and moved.
struct small_world {
  static constexpr int w = 2000, h = 1500;
  qvbench::pools pools;
  std::vector<unsigned char> bgr;
  std::unique_ptr<paint::Pic> pic;
  std::string out_jpeg;
  small_world() {
    paint::cx_image img(w, h, 24);
    qvbench::paint_photo(img, w, h);
    bgr.resize(static_cast<size_t>(w) * 3 * h);
    for (int y = 0; y < h; ++y)
      std::copy(img.pixel_address(0, y), img.pixel_address(0, y) + 3 * w, &bgr[static_cast<size_t>(y) * w * 3]);
    const std::string png = (world().dir / "small.png").string();
    if (!img.save(png)) std::abort();
    pic = paint::import_image(png);
    if (!pic) std::abort();
    out_jpeg = (world().dir / "small-out.jpg").string();
  }
};

small_world& small() {
  static small_world w;
  return w;
}

void BM_export_jpeg_2000x1500(benchmark::State& state) {
  small();
  for (auto _ : state)
    if (!paint::export_image(small().out_jpeg, small().pic.get())) state.SkipWithError("export failed");
}

void BM_reference_libjpeg_encode_2000x1500(benchmark::State& state) {
  small();
  for (auto _ : state) {
    const std::string file =
        qvref::libjpeg_encode(small().bgr.data(), small_world::w, small_world::h, JCS_EXT_BGR, 90, false);
    FILE* f = std::fopen(small().out_jpeg.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
}

void BM_reference_floor_libjpeg_encode_2000x1500_safe_write(benchmark::State& state) {
  small();
  for (auto _ : state) {
    const std::string file =
        qvref::libjpeg_encode(small().bgr.data(), small_world::w, small_world::h, JCS_EXT_BGR, 90, false);
    c_write_stream_temp out(small().out_jpeg);
    out.stream()->write(file.data(), file.size());
    if (!out.commit()) state.SkipWithError("write failed");
  }
}

// The same save right after every tile changed: composing the picture is part of the work.
void BM_export_png_4000x3000_all_tiles_changed(benchmark::State& state) {
  paint::Pic* pic = world().pic.get();
  for (auto _ : state) {
    state.PauseTiming();
    pic->InvalidateLayer(pic->GetLayer(0));
    state.ResumeTiming();
    if (!paint::export_image(world().out_png, pic)) state.SkipWithError("export failed");
  }
}

// ---- references: the libraries alone, on one thread ----

// Reading the file and decoding it into four-byte pixels (what the tiles hold) in new memory.
void BM_reference_libpng_decode_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state) benchmark::DoNotOptimize(qvref::libpng_decode_bgr(world().png, 4).pixels);
}

void BM_reference_libjpeg_decode_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state)
    benchmark::DoNotOptimize(qvref::libjpeg_decode(world().jpeg, JCS_EXT_BGRA).pixels);
}

// What any picture of this size costs the document without a file: the picture with its composite
// and caches, and one layer whose every tile gets a block and is filled.
void BM_reference_new_picture_4000x3000_one_filled_layer(benchmark::State& state) {
  world();
  for (auto _ : state) {
    auto pic = std::make_unique<paint::Pic>(&world().pools.mgr, pic_w, pic_h);
    paint::Tiles& grid = *pic->layers->new_layer(0)->image->image;
    for (int r = 0; r < grid.rows(); ++r)
      for (int c = 0; c < grid.cols(); ++c) {
        paint::tile4* t = grid.get(c, r);
        grid.mgr()->alloc(t);
        std::memset(t->data, 1, paint::tile4::full_size);
      }
    benchmark::DoNotOptimize(pic.get());
  }
}

// Encodes the picture's rows into a file on one thread; level < 0 leaves libpng's defaults (zlib
// level 6, every row filter tried), otherwise the given level and row filters.
void libpng_encode(int level, int filters, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  if (level >= 0) {
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  }
  png_set_IHDR(png, info, pic_w, pic_h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < pic_h; ++y) png_write_row(png, &world().bgr[static_cast<size_t>(y) * pic_w * 3]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void BM_reference_libpng_encode_4000x3000_same_settings(benchmark::State& state) {
  world();
  for (auto _ : state) libpng_encode(paint::png_save_level, PNG_FILTER_UP, world().out_png);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(world().out_png));
}

void BM_reference_libpng_encode_4000x3000_libpng_defaults(benchmark::State& state) {
  world();
  for (auto _ : state) libpng_encode(-1, 0, world().out_png);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(world().out_png));
}

// Encoding into memory at the program's quality, then writing the file.
void BM_reference_libjpeg_encode_4000x3000(benchmark::State& state) {
  world();
  for (auto _ : state) {
    const std::string file = qvref::libjpeg_encode(world().bgr.data(), pic_w, pic_h, JCS_EXT_BGR, 90, false);
    FILE* f = std::fopen(world().out_jpeg.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
}

}  // namespace

BENCHMARK(BM_reference_libpng_decode_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_new_picture_4000x3000_one_filled_layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_import_png_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_import_png_4000x3000_whole_image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_libjpeg_decode_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_import_jpeg_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_import_jpeg_4000x3000_whole_image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_libpng_encode_4000x3000_libpng_defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_libpng_encode_4000x3000_same_settings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_export_png_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_export_png_4000x3000_all_tiles_changed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_export_png_4000x3000_one_thread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_libjpeg_encode_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_export_jpeg_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_floor_libjpeg_encode_2000x1500_safe_write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_libjpeg_encode_2000x1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_export_jpeg_2000x1500)->Unit(benchmark::kMillisecond);
