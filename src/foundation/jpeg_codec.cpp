// JPEG through libjpeg. Its error hook must not return, so it longjmps back into the function that
// called setjmp; those functions hold only trivially destructible locals and every C++ object lives
// in their callers. Warnings are dropped and nothing is printed. Data that ends early is an error
// (the library would otherwise pad the picture with grey and call it a success).

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib needs FILE and size_t declared first
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "foundation/jpeg_source.h"
#include "foundation/language.h"

#include <memory>

namespace paint {
namespace {

void source_init(j_decompress_ptr) {}
boolean source_end_reached(j_decompress_ptr d) {
  d->err->msg_code = JERR_INPUT_EOF;
  (*d->err->error_exit)(reinterpret_cast<j_common_ptr>(d));
  return FALSE;
}
void source_skip(j_decompress_ptr d, long n) {
  if (n <= 0) return;
  jpeg_source_mgr* src = d->src;
  if (static_cast<size_t>(n) > src->bytes_in_buffer) source_end_reached(d);
  src->next_input_byte += n;
  src->bytes_in_buffer -= static_cast<size_t>(n);
}
void source_term(j_decompress_ptr) {}

}  // namespace

jpeg_source_mgr jpeg_memory_source(const unsigned char* data, size_t size) {
  jpeg_source_mgr source{};
  source.next_input_byte = data;
  source.bytes_in_buffer = size;
  source.init_source = source_init;
  source.fill_input_buffer = source_end_reached;
  source.skip_input_data = source_skip;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = source_term;
  return source;
}

namespace {

void jpeg_fail(j_common_ptr c) {
  auto* failure = reinterpret_cast<jpeg_failure*>(c->err);
  (*c->err->format_message)(c, failure->message);
  std::longjmp(failure->jump, 1);
}

void jpeg_silent(j_common_ptr) {}

// The library only warns when the compressed data stops early (an end marker in the middle of a
// scan, or no data at all) and goes on with grey: a cut-off file would load as a picture. Those
// warnings end the decoding as errors do; other warnings stay silent.
void jpeg_warning(j_common_ptr c, int level) {
  if (level < 0 && (c->err->msg_code == JWRN_HIT_MARKER || c->err->msg_code == JWRN_JPEG_EOF)) jpeg_fail(c);
}

}  // namespace

void jpeg_watch_scans(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->is_decompressor && d->global_state > 0 && d->inputctl && d->input_scan_number > jpeg_max_scans) {
    d->err->msg_code = JERR_BAD_PROGRESSION;
    std::snprintf(reinterpret_cast<jpeg_failure*>(c->err)->message, JMSG_LENGTH_MAX, "%s",
                  tr("too many scans", "スキャンが多すぎます"));
    std::longjmp(reinterpret_cast<jpeg_failure*>(c->err)->jump, 1);
  }
}

bool jpeg_create(jpeg_decompress_struct* d, jpeg_failure* failure) {
  if (setjmp(failure->jump)) return false;  // only when memory runs out
  jpeg_create_decompress(d);
  return true;
}

void install_jpeg_error_hooks(jpeg_failure& failure) {
  jpeg_std_error(&failure.mgr);
  failure.mgr.error_exit = jpeg_fail;
  failure.mgr.output_message = jpeg_silent;
  failure.mgr.emit_message = jpeg_warning;
}

namespace {

bool jpeg_create(jpeg_compress_struct* c, jpeg_failure* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_create_compress(c);
  return true;
}

bool jpeg_read_head(jpeg_decompress_struct* d, jpeg_failure* failure) {
  if (setjmp(failure->jump)) return false;
  jpeg_read_header(d, TRUE);
  // CMYK files (Adobe's inverted form) are converted here; everything else the library turns
  // into blue-green-red directly.
  const bool cmyk = d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK;
  d->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  return true;
}

bool jpeg_read_rows(jpeg_decompress_struct* d, jpeg_failure* failure, const image_kit* out, unsigned char* cmyk) {
  if (setjmp(failure->jump)) return false;
  jpeg_start_decompress(d);
  if (static_cast<int>(d->output_width) != out->width || static_cast<int>(d->output_height) != out->height)
    return false;
  const bool inverted = d->saw_Adobe_marker;
  while (d->output_scanline < d->output_height) {
    unsigned char* row = out->row(out->height - 1 - static_cast<int>(d->output_scanline));
    JSAMPROW target = cmyk ? cmyk : row;
    jpeg_read_scanlines(d, &target, 1);
    if (!cmyk) continue;
    for (int x = 0; x < out->width; ++x) {
      int c = cmyk[x * 4], m = cmyk[x * 4 + 1], y = cmyk[x * 4 + 2], k = cmyk[x * 4 + 3];
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      row[x * 3] = static_cast<unsigned char>(y * k / 255);
      row[x * 3 + 1] = static_cast<unsigned char>(m * k / 255);
      row[x * 3 + 2] = static_cast<unsigned char>(c * k / 255);
    }
  }
  return true;
}

// What every JPEG this program writes is made with: three-byte B, G, R pixels in, the library's
// defaults (4:2:0 subsampling, standard tables) at the quality.
void jpeg_write_settings(jpeg_compress_struct* c, int width, int height, int quality) {
  c->image_width = static_cast<JDIMENSION>(width);
  c->image_height = static_cast<JDIMENSION>(height);
  c->input_components = 3;
  c->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, quality, TRUE);
}

bool jpeg_write_all(jpeg_compress_struct* c, jpeg_failure* failure, const image_kit* image, int quality,
                    unsigned char** buffer, unsigned long* size) {
  if (setjmp(failure->jump)) return false;
  jpeg_mem_dest(c, buffer, size);
  jpeg_write_settings(c, image->width, image->height, quality);
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < c->image_height) {
    JSAMPROW row = image->row(image->height - 1 - static_cast<int>(c->next_scanline));
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

// The destination of encode_jpeg_rows: a fixed buffer handed to the sink whenever it fills.
struct jpeg_sink_dest {
  jpeg_destination_mgr mgr{};
  const jpeg_byte_sink* sink = nullptr;
  bool refused = false;
  unsigned char buffer[1 << 16];
};

void sink_init(j_compress_ptr c) {
  auto* d = reinterpret_cast<jpeg_sink_dest*>(c->dest);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
}

void sink_refused(j_compress_ptr c) {
  reinterpret_cast<jpeg_sink_dest*>(c->dest)->refused = true;
  c->err->msg_code = JERR_FILE_WRITE;
  (*c->err->error_exit)(reinterpret_cast<j_common_ptr>(c));
}

boolean sink_full(j_compress_ptr c) {
  auto* d = reinterpret_cast<jpeg_sink_dest*>(c->dest);
  if (!(*d->sink)(d->buffer, sizeof d->buffer)) sink_refused(c);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

void sink_term(j_compress_ptr c) {
  auto* d = reinterpret_cast<jpeg_sink_dest*>(c->dest);
  const size_t n = sizeof d->buffer - d->mgr.free_in_buffer;
  if (n > 0 && !(*d->sink)(d->buffer, n)) sink_refused(c);
}

bool jpeg_write_rows(jpeg_compress_struct* c, jpeg_failure* failure, jpeg_sink_dest* dest, int width, int height,
                     int quality, const jpeg_row_source* row) {
  if (setjmp(failure->jump)) return false;
  dest->mgr.init_destination = sink_init;
  dest->mgr.empty_output_buffer = sink_full;
  dest->mgr.term_destination = sink_term;
  c->dest = &dest->mgr;
  jpeg_write_settings(c, width, height, quality);
  jpeg_start_compress(c, TRUE);
  constexpr int batch = 16;
  JSAMPROW rows[batch];
  while (c->next_scanline < c->image_height) {
    const int first = static_cast<int>(c->next_scanline);
    const int n = std::min(batch, height - first);
    for (int i = 0; i < n; ++i) rows[i] = const_cast<JSAMPROW>((*row)(first + i));
    jpeg_write_scanlines(c, rows, static_cast<JDIMENSION>(n));
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

bool decode_jpeg(const unsigned char* data, size_t size, image_kit& out, AnsiString& error) {
  out.allocate(0, 0, false);
  jpeg_failure failure{};
  install_jpeg_error_hooks(failure);
  jpeg_decompress_struct d{};
  d.err = &failure.mgr;
  struct cleanup {
    jpeg_decompress_struct* d;
    ~cleanup() { jpeg_destroy_decompress(d); }
  } guard{&d};
  if (!jpeg_create(&d, &failure)) return false;
  // Decoding buffers (coefficients of a progressive file) stay within twice the pixel limit.
  d.mem->max_memory_to_use = static_cast<long>(image_byte_limit() * 2 + (64 << 20));
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpeg_watch_scans;
  d.progress = &progress;
  jpeg_source_mgr source = jpeg_memory_source(data, size);
  d.src = &source;

  if (!jpeg_read_head(&d, &failure)) {
    error = damaged_file_message(failure.message);
    return false;
  }
  if (!image_size_allowed(d.image_width, d.image_height, false, error)) return false;
  // Huffman coding spends at least one bit on every 8 x 8 block of the full-size component, so
  // data shorter than that cannot hold the picture: refused before its pixels are allocated.
  const unsigned long long blocks =
      ((d.image_width + 7ull) / 8) * ((d.image_height + 7ull) / 8);
  if (!d.arith_code && static_cast<unsigned long long>(size) * 8 < blocks) {
    error = damaged_file_message(tr("the data ends before the picture does", "データが画像の途中で終わっています"));
    return false;
  }
  byte_buffer cmyk;
  if (d.out_color_space == JCS_CMYK) {
    cmyk = allocate_bytes(static_cast<size_t>(d.image_width) * 4);
    if (!cmyk) return false;
  }
  if (!out.allocate(static_cast<int>(d.image_width), static_cast<int>(d.image_height), false)) return false;
  if (!jpeg_read_rows(&d, &failure, &out, cmyk.get())) {
    error = damaged_file_message(failure.message[0] ? failure.message : "JPEG");
    return out.allocate(0, 0, false);
  }
  return true;
}

bool encode_jpeg(const image_kit& image, int quality, std::string& out, AnsiString& error) {
  out.clear();
  if (image.empty()) return false;
  jpeg_failure failure{};
  install_jpeg_error_hooks(failure);
  jpeg_compress_struct c{};
  c.err = &failure.mgr;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  struct cleanup {
    jpeg_compress_struct* c;
    unsigned char** buffer;
    ~cleanup() {
      jpeg_destroy_compress(c);
      std::free(*buffer);
    }
  } guard{&c, &buffer};
  if (!jpeg_create(&c, &failure)) return false;
  if (!jpeg_write_all(&c, &failure, &image, quality, &buffer, &size)) {
    error = AnsiString(tr("The JPEG image could not be made", "JPEG 画像を作成できませんでした")) + " (" + failure.message + ")";
    return false;
  }
  try {
    out.assign(reinterpret_cast<const char*>(buffer), size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace paint

namespace paint {

bool encode_jpeg_rows(int width, int height, int quality, const jpeg_row_source& row, const jpeg_byte_sink& sink,
                      AnsiString& error) {
  if (width <= 0 || height <= 0) return false;
  jpeg_failure failure{};
  install_jpeg_error_hooks(failure);
  jpeg_compress_struct c{};
  c.err = &failure.mgr;
  struct cleanup {
    jpeg_compress_struct* c;
    ~cleanup() { jpeg_destroy_compress(c); }
  } guard{&c};
  if (!jpeg_create(&c, &failure)) return false;
  auto dest = std::make_unique<jpeg_sink_dest>();
  dest->sink = &sink;
  if (jpeg_write_rows(&c, &failure, dest.get(), width, height, quality, &row)) return true;
  // A refusal of the sink is the sink's to explain.
  if (!dest->refused)
    error = AnsiString(tr("The JPEG image could not be made", "JPEG 画像を作成できませんでした")) + " (" + failure.message + ")";
  return false;
}

}  // namespace paint
