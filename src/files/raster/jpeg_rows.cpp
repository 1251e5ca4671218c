/*
 * Decodes an in-memory JPEG one row at a time and feeds the rows to picture_from_rows. The header
 * is read first, the size limits are checked next, and only then does decoding start. libjpeg
 * errors arrive by longjmp, which the header, start and row steps each turn into false.
 */
#include "files/raster/jpeg_rows.h"

#include <csetjmp>
#include <cstdio>  // jpeglib needs FILE and size_t declared first

#include <jpeglib.h>

#include "document/pic.h"
#include "files/raster/rows_into_tiles.h"
#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "foundation/jpeg_source.h"

namespace paint {
namespace {

// The header; false for a damaged one and for CMYK files, which the whole-image way converts.
bool read_head(jpeg_decompress_struct* d, jpeg_failure* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_read_header(d, TRUE);
  if (d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK) return false;
  d->out_color_space = JCS_EXT_BGRA;  // the fourth byte comes as 255
  return true;
}

bool start(jpeg_decompress_struct* d, jpeg_failure* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_start_decompress(d);
  // Rows must be unscaled and four bytes per pixel, matching the 4 passed to picture_from_rows.
  return d->output_width == d->image_width && d->output_height == d->image_height && d->output_components == 4;
}

bool read_line(jpeg_decompress_struct* d, jpeg_failure* failure, unsigned char* row) {
  // Set again for every row, because a jump into a function that has returned is undefined.
  if (setjmp(failure->jump)) return false;
  JSAMPROW target = row;
  return jpeg_read_scanlines(d, &target, 1) == 1;
}

}  // namespace

std::unique_ptr<Pic> picture_from_jpeg_rows(const unsigned char* data, size_t size) {
  TileMgr* pool = get_tile_mgr();
  if (!pool || !data) return nullptr;
  jpeg_failure failure{};
  install_jpeg_error_hooks(failure);
  jpeg_decompress_struct d{};
  d.err = &failure.mgr;
  // Declared before jpeg_create so every return releases the decoder; destroying a still zeroed
  // struct does nothing.
  struct cleanup {
    jpeg_decompress_struct* d;
    ~cleanup() { jpeg_destroy_decompress(d); }
  } guard{&d};
  if (!jpeg_create(&d, &failure)) return nullptr;
  d.mem->max_memory_to_use = static_cast<long>(image_byte_limit() * 2 + (64 << 20));
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpeg_watch_scans;
  d.progress = &progress;
  jpeg_source_mgr source = jpeg_memory_source(data, size);
  d.src = &source;

  if (!read_head(&d, &failure)) return nullptr;
  AnsiString refused;
  // Checked before start, which may allocate whole-picture buffers for a progressive file.
  if (!image_size_allowed(d.image_width, d.image_height, false, refused)) return nullptr;
  // Data shorter than one bit per 8 x 8 block cannot hold the picture.
  const unsigned long long blocks = ((d.image_width + 7ull) / 8) * ((d.image_height + 7ull) / 8);
  // For 4000 x 3000 that is 500 * 375 = 187500 blocks, so under 23438 bytes is refused. Arithmetic
  // coding can spend less than a bit per block.
  if (!d.arith_code && static_cast<unsigned long long>(size) * 8 < blocks) return nullptr;
  if (!start(&d, &failure)) return nullptr;
  return picture_from_rows(pool, static_cast<int>(d.output_width), static_cast<int>(d.output_height), 4,
                           [&](unsigned char* row) { return read_line(&d, &failure, row); });
}

}  // namespace paint
