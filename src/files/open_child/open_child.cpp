// qv_open_child <what> <file>: one open in a process of its own, for the opening benchmarks.
//   psd     reads a PSD file and composes it, as the open command does
//   image   imports a PNG, JPEG or BMP file as a one-layer picture, as the open command does
//   libpng  libpng's plain decode of a PNG file into four-byte pixels (the reference)
//   libjpeg libjpeg's plain decode of a JPEG file into four-byte pixels (the reference)
// Prints "ms <time from the start of main to the opened picture> decoded <bytes of tile blocks>"
// and ends without tearing the picture down, as the open leaves it to the user.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/psd_bench_picture.h"
#include "files/psd_loader.h"
#include "files/raster/raster_file.h"
#include "foundation/codec_reference.h"
#include "platform/debug_output.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_open_child psd|image|libpng|libjpeg <file>\n");
    return 2;
  }
  hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
  auto* pools = new paint::tile_pools_scope;  // lives to the end, as the application's do
  const char* what = argv[1];
  const char* path = argv[2];
  size_t decoded = 0;
  double ms = 0;
  const auto stop = [&] { ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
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
    } else if (std::strcmp(what, "libjpeg") == 0) {
      qvref::decoded image = qvref::libjpeg_decode(path, JCS_EXT_BGRA);
      stop();
      decoded = static_cast<size_t>(image.width) * image.height * 4;
      image.pixels.release();
    } else {
      return 2;
    }
  } catch (const char* text) {
    std::fprintf(stderr, "qv_open_child: %s\n", text);
    return 1;
  }
  std::printf("ms %.3f decoded %zu\n", ms, decoded);
  std::fflush(stdout);
  _exit(0);
}
