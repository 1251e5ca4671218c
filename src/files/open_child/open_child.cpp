// qv_open_child <what> <file>: one open in a process of its own, for the opening benchmarks.
//   psd     reads a PSD file and composes it, as the open command does
//   image   imports a PNG, JPEG or BMP file as a one-layer picture, as the open command does
//   libpng  libpng's plain decode of a PNG file into four-byte pixels (the reference)
//   libjpeg libjpeg's plain decode of a JPEG file into four-byte pixels (the reference)
//   libpng_tiles  the floor of a PNG import: libpng's plain decode (four-byte pixels) of each row
//           copied into the tiles of a new one-layer picture, the least an import into a picture
//           does
//   photo   writes the raster benchmarks' photo-like picture, 4000 x 3000, to <file> (.png or
//           .jpg), for the import rows of scripts/app_bench.sh
//   floor   the least any open of the file must do (the floor reference): reads the whole file
//           into a reused buffer and writes <bytes> (given after the file; the decoded bytes of
//           an open) into fresh memory taken as tile blocks are, 4 MiB slabs
// Prints "ms <time from the start of main to the opened picture> decoded <bytes of tile blocks>
// user_ms <CPU time in user mode until then> sys_ms <CPU time in the system until then>" (all
// threads; the system's share is mostly the kernel clearing the fresh pages) and ends without
// tearing the picture down, as the open leaves it to the user.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/psd_bench_picture.h"
#include "files/psd_loader.h"
#include "files/raster/photo_bench_picture.h"
#include "files/raster/raster_file.h"
#include "files/raster/rows_into_tiles.h"
#include "foundation/codec_reference.h"
#include "foundation/task_mem.h"
#include "platform/debug_output.h"

namespace {

// Reads the file through a buffer of 1 MiB and writes `bytes` into fresh slabs; the sum of the
// bytes read, or -1.
long long read_and_fill(const char* path, size_t bytes) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<unsigned char> buffer(size_t{1} << 20);
  long long total = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += n;
  ::close(fd);
  if (n < 0) return -1;
  constexpr size_t slab = size_t{4} << 20;
  for (size_t done = 0; done < bytes; done += slab) {
    auto* p = static_cast<unsigned char*>(task_mem_alloc(slab));  // kept to the end, as tiles are
    if (!p) return -1;
    std::memset(p, static_cast<int>(done >> 20), std::min(slab, bytes - done));
  }
  return total;
}

// A PNG file decoded the plain way (libpng turning rows into blue, green, red, 255) straight into
// the tiles of a new picture; null when the file does not open.
std::unique_ptr<paint::Pic> libpng_into_tiles(paint::TileMgr* pool, const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 255, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info)), h = static_cast<int>(png_get_image_height(png, info));
  auto pic = paint::picture_from_rows(pool, w, h, 4, [&](unsigned char* row) {
    png_read_row(png, row, nullptr);
    return true;
  });
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return pic;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "floor") == 0)) {
    std::fprintf(stderr, "usage: qv_open_child psd|image|libpng|libpng_tiles|libjpeg|photo <file> | floor <file> <bytes>\n");
    return 2;
  }
  hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
  auto* pools = new paint::tile_pools_scope;  // lives to the end, as the application's do
  const char* what = argv[1];
  const char* path = argv[2];
  size_t decoded = 0;
  double ms = 0, user_ms = 0, sys_ms = 0;
  const auto stop = [&] {
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    user_ms = static_cast<double>(usage.ru_utime.tv_sec) * 1e3 + static_cast<double>(usage.ru_utime.tv_usec) / 1e3;
    sys_ms = static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
  };
  try {
    if (std::strcmp(what, "psd") == 0) {
      auto pic = paint::load_psd_file(&pools->mgr, path);
      pic->RecomposeAll(3);
      stop();
      decoded = qvbench::decoded_bytes(*pic);
      pic.release();
    } else if (std::strcmp(what, "image") == 0) {
      auto pic = paint::import_image(path);
      if (!pic) return 1;
      stop();
      decoded = qvbench::decoded_bytes(*pic);
      pic.release();
    } else if (std::strcmp(what, "libpng") == 0) {
      qvref::decoded image = qvref::libpng_decode_bgr(path, 4);
      stop();
      decoded = static_cast<size_t>(image.width) * image.height * 4;
      image.pixels.release();
    } else if (std::strcmp(what, "libpng_tiles") == 0) {
      auto pic = libpng_into_tiles(&pools->mgr, path);
      if (!pic) return 1;
      stop();
      decoded = qvbench::decoded_bytes(*pic);
      pic.release();
    } else if (std::strcmp(what, "libjpeg") == 0) {
      qvref::decoded image = qvref::libjpeg_decode(path, JCS_EXT_BGRA);
      stop();
      decoded = static_cast<size_t>(image.width) * image.height * 4;
      image.pixels.release();
    } else if (std::strcmp(what, "photo") == 0) {
      constexpr int w = 4000, h = 3000;
      paint::cx_image img(w, h, 24);
      qvbench::paint_photo(img, w, h);
      return img.save(path) ? 0 : 1;
    } else if (std::strcmp(what, "floor") == 0) {
      decoded = static_cast<size_t>(std::strtoull(argv[3], nullptr, 10));
      if (read_and_fill(path, decoded) < 0) return 1;
      stop();
    } else {
      return 2;
    }
  } catch (const char* text) {
    std::fprintf(stderr, "qv_open_child: %s\n", text);
    return 1;
  }
  std::printf("ms %.3f decoded %zu user_ms %.1f sys_ms %.1f\n", ms, decoded, user_ms, sys_ms);
  std::fflush(stdout);
  _exit(0);
}
