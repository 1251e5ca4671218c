#include "files/raster/png_rows.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tiles.h"
#include "files/block_prefault.h"
#include "foundation/image_codecs.h"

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

// The header and the transforms that give every PNG as 8-bit blue, green, red, alpha (255 where
// the file has none), as the whole-image decoder reads it. False for a damaged header or an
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
  if (!*alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  return png_get_channels(png, info) == 4 && png_get_bit_depth(png, info) == 8 &&
         png_get_rowbytes(png, info) == static_cast<size_t>(*w) * 4;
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

constexpr int side = 64;

}  // namespace

std::unique_ptr<Pic> picture_from_png_rows(const unsigned char* data, size_t size) {
  TileMgr* pool = get_tile_mgr();
  if (!pool || !data) return nullptr;
  session s;
  if (!s.png || !s.info) return nullptr;
  png_source source{data, size, 0};
  png_set_read_fn(s.png, &source, read_bytes);
  png_uint_32 w32 = 0, h32 = 0;
  bool alpha = false;
  if (!read_header(s.png, s.info, &w32, &h32, &alpha)) return nullptr;
  AnsiString refused;
  if (!image_size_allowed(w32, h32, alpha, refused)) return nullptr;
  const int w = static_cast<int>(w32), h = static_cast<int>(h32);

  auto pic = std::make_unique<Pic>(pool, w, h);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = "layer1";
  Tiles& grid = *layer->image->image;
  const int cols = (w + side - 1) / side;
  const size_t row_bytes = static_cast<size_t>(side) * 4;
  std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
  std::vector<unsigned char*> blocks(static_cast<size_t>(cols));
  for (int band = 0; band * side < h; ++band) {
    const int rows = std::min(side, h - band * side);
    for (int c = 0; c < cols; ++c) {
      tile4* t = grid.get(c, band);
      pool->alloc(t);
      blocks[static_cast<size_t>(c)] = t->data;
    }
    prefault_blocks(blocks.data(), blocks.size(), tile4::full_size);
    for (int r = 0; r < rows; ++r) {
      if (!read_row(s.png, row.data())) return nullptr;
      for (int c = 0; c < cols; ++c) {
        const int n = std::min(side, w - c * side);
        unsigned char* out = blocks[static_cast<size_t>(c)] + row_bytes * static_cast<size_t>(r);
        std::memcpy(out, row.data() + static_cast<size_t>(c) * row_bytes, static_cast<size_t>(n) * 4);
        // Past the picture's right side a tile is transparent black.
        if (n < side) std::memset(out + static_cast<size_t>(n) * 4, 0, static_cast<size_t>(side - n) * 4);
      }
    }
    // Below the picture's bottom, the same.
    if (rows < side)
      for (int c = 0; c < cols; ++c)
        std::memset(blocks[static_cast<size_t>(c)] + row_bytes * static_cast<size_t>(rows), 0,
                    row_bytes * static_cast<size_t>(side - rows));
  }
  pic->InvalidateLayer(layer);
  pic->SetCurrentLayer(layer);
  return pic;
}

}  // namespace paint
