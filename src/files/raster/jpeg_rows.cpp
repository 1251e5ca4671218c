#include "files/raster/jpeg_rows.h"

#include <csetjmp>
#include <cstdio>  // jpeglib needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include "document/pic.h"
#include "files/raster/rows_into_tiles.h"
#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "foundation/jpeg_source.h"

namespace paint {
namespace {

// libjpeg's error hook must not return: it longjmps back into the function that called setjmp,
// which holds only trivially destructible locals; the picture lives in the caller.
struct failure_jump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void fail(j_common_ptr c) { std::longjmp(reinterpret_cast<failure_jump*>(c->err)->jump, 1); }
void silent(j_common_ptr) {}
// Data that stops early is an error, not a picture padded with grey.
void warning(j_common_ptr c, int level) {
  if (level < 0 && (c->err->msg_code == JWRN_HIT_MARKER || c->err->msg_code == JWRN_JPEG_EOF)) fail(c);
}

void watch_scans(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->is_decompressor && d->global_state > 0 && d->inputctl && d->input_scan_number > jpeg_max_scans) fail(c);
}

bool create(jpeg_decompress_struct* d, failure_jump* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_create_decompress(d);
  return true;
}

// The header; false for a damaged one and for CMYK files, which the whole-image way converts.
bool read_head(jpeg_decompress_struct* d, failure_jump* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_read_header(d, TRUE);
  if (d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK) return false;
  d->out_color_space = JCS_EXT_BGRA;  // the fourth byte comes as 255
  return true;
}

bool start(jpeg_decompress_struct* d, failure_jump* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_start_decompress(d);
  return d->output_width == d->image_width && d->output_height == d->image_height && d->output_components == 4;
}

bool read_line(jpeg_decompress_struct* d, failure_jump* failure, unsigned char* row) {
  if (setjmp(failure->jump)) return false;
  JSAMPROW target = row;
  return jpeg_read_scanlines(d, &target, 1) == 1;
}

}  // namespace

std::unique_ptr<Pic> picture_from_jpeg_rows(const unsigned char* data, size_t size) {
  TileMgr* pool = get_tile_mgr();
  if (!pool || !data) return nullptr;
  failure_jump failure{};
  jpeg_std_error(&failure.mgr);
  failure.mgr.error_exit = fail;
  failure.mgr.output_message = silent;
  failure.mgr.emit_message = warning;
  jpeg_decompress_struct d{};
  d.err = &failure.mgr;
  struct cleanup {
    jpeg_decompress_struct* d;
    ~cleanup() { jpeg_destroy_decompress(d); }
  } guard{&d};
  if (!create(&d, &failure)) return nullptr;
  d.mem->max_memory_to_use = static_cast<long>(image_byte_limit() * 2 + (64 << 20));
  jpeg_progress_mgr progress{};
  progress.progress_monitor = watch_scans;
  d.progress = &progress;
  jpeg_source_mgr source = jpeg_memory_source(data, size);
  d.src = &source;

  if (!read_head(&d, &failure)) return nullptr;
  AnsiString refused;
  if (!image_size_allowed(d.image_width, d.image_height, false, refused)) return nullptr;
  // Data shorter than one bit per 8 x 8 block cannot hold the picture.
  const unsigned long long blocks = ((d.image_width + 7ull) / 8) * ((d.image_height + 7ull) / 8);
  if (!d.arith_code && static_cast<unsigned long long>(size) * 8 < blocks) return nullptr;
  if (!start(&d, &failure)) return nullptr;
  return picture_from_rows(pool, static_cast<int>(d.output_width), static_cast<int>(d.output_height), 4,
                           [&](unsigned char* row) { return read_line(&d, &failure, row); });
}

}  // namespace paint
