// PNG reading through libpng (writing is png_encoder.cpp). libpng reports errors by longjmp from
// its error hook; every function that calls setjmp here holds only trivially destructible locals,
// and the C++ objects (buffers, the image) live in the callers, so the jump never skips a
// destructor. Warnings are dropped, nothing is printed.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/image_codecs.h"
#include "foundation/language.h"
#include "foundation/png_limits.h"

namespace paint {
namespace {

struct png_failure {
  char message[256];
};

struct png_input {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void png_fail(png_structp png, png_const_charp message) {
  auto* failure = static_cast<png_failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "libpng");
  png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

void png_read_bytes(png_structp png, png_bytep out, size_t n) {
  auto* in = static_cast<png_input*>(png_get_io_ptr(png));
  if (n > in->size - in->pos) png_error(png, tr("the file ends early", "ファイルが途中で終わっています"));
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
}

struct png_header {
  png_uint_32 width;
  png_uint_32 height;
  int channels;  // after the transforms: 3 (BGR) or 4 (BGRA)
};

// Reads the header and sets the transforms that turn every PNG into 8-bit BGR or BGRA.
bool png_read_header(png_structp png, png_infop info, png_header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->channels = png_get_channels(png, info);
  return header->channels == 3 || header->channels == 4;
}

bool png_read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// libpng's read state with its info block, destroyed with the object. The failure record is where
// the error hook leaves its message; the session is never moved, so its address holds.
struct png_session {
  png_failure failure{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, png_fail, png_ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;

  png_session() = default;
  png_session(const png_session&) = delete;
  png_session& operator=(const png_session&) = delete;
  ~png_session() { png_destroy_read_struct(&png, &info, nullptr); }
  bool ready() const { return png && info; }
};

}  // namespace

bool decode_png(const unsigned char* data, size_t size, image_kit& out, AnsiString& error) {
  out.allocate(0, 0, false);
  png_session session;
  if (!session.ready()) return false;
  png_structp png = session.png;
  png_infop info = session.info;
  const png_failure& failure = session.failure;

  limit_png_reading(png);
  png_input input{data, size, 0};
  png_set_read_fn(png, &input, png_read_bytes);
  png_header header{};
  if (!png_read_header(png, info, &header)) {
    error = damaged_file_message(failure.message[0] ? failure.message : "PNG");
    return false;
  }
  const bool alpha = header.channels == 4;
  if (!image_size_allowed(header.width, header.height, alpha, error)) return false;
  const int w = static_cast<int>(header.width), h = static_cast<int>(header.height);
  // BGR rows go straight into the image, bottom-up; BGRA rows are split after decoding.
  byte_buffer bgra;
  std::vector<png_bytep> rows;
  try {
    rows.resize(h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!out.allocate(w, h, alpha)) return false;
  if (alpha) {
    bgra = allocate_bytes(static_cast<size_t>(w) * 4 * h);
    if (!bgra) return out.allocate(0, 0, false);
    for (int y = 0; y < h; ++y) rows[y] = bgra.get() + static_cast<size_t>(w) * 4 * y;
  } else {
    for (int y = 0; y < h; ++y) rows[y] = out.row(h - 1 - y);
  }
  if (!png_read_rows(png, rows.data())) {
    error = damaged_file_message(failure.message);
    return out.allocate(0, 0, false);
  }
  if (alpha) {
    for (int y = 0; y < h; ++y) {
      const unsigned char* s = rows[y];
      unsigned char* p = out.row(h - 1 - y);
      unsigned char* a = out.alpha_row(h - 1 - y);
      for (int x = 0; x < w; ++x) {
        p[x * 3] = s[x * 4];
        p[x * 3 + 1] = s[x * 4 + 1];
        p[x * 3 + 2] = s[x * 4 + 2];
        a[x] = s[x * 4 + 3];
      }
    }
  }
  return true;
}

}  // namespace paint
