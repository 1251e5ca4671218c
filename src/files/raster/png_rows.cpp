#include "files/raster/png_rows.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "document/pic.h"
#include "files/raster/rows_into_tiles.h"
#include "foundation/image_codecs.h"
#include "foundation/png_limits.h"

namespace paint {
namespace {

// libpng reports errors by longjmp: the functions that call setjmp hold only trivially
// destructible locals; the picture and buffers live in the caller.
struct png_source {
  const unsigned char* data;
  size_t size, pos;
};

void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, size_t n) {
  auto* in = static_cast<png_source*>(png_get_io_ptr(png));
  if (n > in->size - in->pos) png_error(png, "short");
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
}

// The header and the transforms that give every PNG as 8-bit blue, green, red and, where the file
// has transparency, alpha, as the whole-image decoder reads it. False for a damaged header or an
// interlaced file.
bool read_header(png_structp png, png_infop info, png_uint_32* w, png_uint_32* h, bool* alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  // Expanding turns a transparency chunk into an alpha channel.
  *alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_read_update_info(png, info);
  const int channels = *alpha ? 4 : 3;
  return png_get_channels(png, info) == channels && png_get_bit_depth(png, info) == 8 &&
         png_get_rowbytes(png, info) == static_cast<size_t>(*w) * channels;
}

bool read_row(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

struct session {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  session() = default;
  session(const session&) = delete;
  session& operator=(const session&) = delete;
  ~session() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

std::unique_ptr<Pic> picture_from_png_rows(const unsigned char* data, size_t size) {
  TileMgr* pool = get_tile_mgr();
  if (!pool || !data) return nullptr;
  session s;
  if (!s.png || !s.info) return nullptr;
  limit_png_reading(s.png);
  png_source source{data, size, 0};
  png_set_read_fn(s.png, &source, read_bytes);
  png_uint_32 w32 = 0, h32 = 0;
  bool alpha = false;
  if (!read_header(s.png, s.info, &w32, &h32, &alpha)) return nullptr;
  AnsiString refused;
  if (!image_size_allowed(w32, h32, alpha, refused)) return nullptr;
  const int w = static_cast<int>(w32), h = static_cast<int>(h32);

  return picture_from_rows(pool, w, h, alpha ? 4 : 3, [&](unsigned char* row) { return read_row(s.png, row); });
}

}  // namespace paint
