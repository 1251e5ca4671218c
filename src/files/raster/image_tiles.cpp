/*
 * Moves pixels between an image (three colour bytes a pixel, alpha in a separate plane) and a grid
 * of 64 x 64 tiles of four bytes a pixel. Pasting first cuts the rectangle to both sides with
 * clip_axis, then works tile by tile, allocating where needed; copying back goes over the whole
 * grid. paste_image_with_alpha hands tile-sized pieces to paste_image_into_tiles and leaves out
 * the fully transparent ones. Both directions run check_span before they take a pixel address.
 */
#include "files/raster/image_tiles.h"

#include <algorithm>
#include <cstring>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"
#include "foundation/cx_image.h"

namespace paint {
namespace {

constexpr int side = 64;

// One axis of an exchange: the destination starts at d (extent d_extent), the source at s
// (extent s_extent), n values long. Moved past negative starts, then cut to the room in both;
// in 64 bits, so no coordinate of the int range overflows.
void clip_axis(long long& d, long long d_extent, long long& s, long long s_extent, long long& n) {
  // With d = -10, s = 5, n = 100 and extents 128 and 50, skip is 10, giving d = 0 and s = 15, and
  // n becomes min(90, 128, 35) = 35. A result of 0 or less means no overlap.
  const long long skip = std::max({0LL, -d, -s});
  d += skip;
  s += skip;
  n -= skip;
  n = std::min({n, d_extent - d, s_extent - s});
}

unsigned char* tile_pixel(unsigned char* tile, int gx, int gy) {
  // Grid point (70, 66) is pixel (6, 2) of its tile, at byte (2 * 64 + 6) * 4 = 536.
  return tile + (static_cast<size_t>(gy % side) * side + static_cast<size_t>(gx % side)) * 4;
}

// The image's line y from column x on, n pixels; "error" when that leaves the image.
void check_span(const cx_image& image, long long x, long long y, long long n) {
  if (x < 0 || y < 0 || n < 0 || x + n > image.width || y >= image.height) throw "error";
}

// Whether any pixel of the image's w x h rectangle at (x, y) has alpha other than 0.
bool any_opaque(const cx_image& image, int x, int y, int w, int h) {
  // An image without an alpha plane counts as opaque throughout.
  if (!image.has_alpha()) return true;
  for (int v = y; v < y + h; ++v) {
    const unsigned char* a = image.alpha_address(x, v);
    for (int t = 0; t < w; ++t)
      if (a[t]) return true;
  }
  return false;
}

}  // namespace

void paste_image_into_tiles(TileMgr* mgr, Tiles* grid, int x, int y, int w, int h, const cx_image& image, int sx,
                            int sy) {
  if (!grid || !image.is_valid()) return;
  t_tile_mgr<64, 4>* pool = mgr ? mgr : grid->mgr();
  long long gx = x, gy = y, ix = sx, iy = sy, n = w, rows = h;
  clip_axis(gx, static_cast<long long>(side) * grid->cols(), ix, image.width, n);
  clip_axis(gy, static_cast<long long>(side) * grid->rows(), iy, image.height, rows);
  if (n <= 0 || rows <= 0) return;
  // x1 and y1 lie one past the end, hence the - 1 in the loops' tile bounds.
  const int x0 = static_cast<int>(gx), y0 = static_cast<int>(gy), x1 = x0 + static_cast<int>(n),
            y1 = y0 + static_cast<int>(rows);
  const int dx = static_cast<int>(ix) - x0, dy = static_cast<int>(iy) - y0;  // image point - grid point
  for (int tr = y0 / side; tr <= (y1 - 1) / side; ++tr) {
    const int ty0 = std::max(y0, tr * side), ty1 = std::min(y1, (tr + 1) * side);
    for (int tc = x0 / side; tc <= (x1 - 1) / side; ++tc) {
      const int tx0 = std::max(x0, tc * side), tx1 = std::min(x1, (tc + 1) * side);
      tile4* t = grid->get(tc, tr);
      // Has to be read before alloc. A new tile is cleared because the rectangle may cover only
      // part of it; an existing one keeps its pixels outside the rectangle.
      const bool fresh = !t->data;
      pool->alloc(t);
      c_tile_w view(t);
      if (fresh) std::memset(view.data(), 0, static_cast<size_t>(view.size()));
      for (int v = ty0; v < ty1; ++v) {
        check_span(image, tx0 + dx, v + dy, tx1 - tx0);
        const unsigned char* in = image.pixel_address(tx0 + dx, v + dy);
        const unsigned char* alpha = image.alpha_address(tx0 + dx, v + dy);
        unsigned char* out = tile_pixel(view.data(), tx0, v);
        // Here t counts pixels and hides the tile pointer of the same name. Pixels are replaced,
        // not blended, even where alpha is 0.
        for (int t = 0; t < tx1 - tx0; ++t, in += 3, out += 4) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          out[3] = alpha ? alpha[t] : 255;
        }
      }
    }
  }
}

void copy_tiles_to_image(cx_image& image, Layer* layer, bool as_shown) {
  Pic* pic = layer->GetPic();
  if (image.width != pic->width || image.height != pic->height) throw "error";
  Tiles& grid = *layer->image->image;
  for (int tr = 0; tr < grid.rows(); ++tr) {
    for (int tc = 0; tc < grid.cols(); ++tc) {
      const int x0 = tc * side, y0 = tr * side;
      // The last tiles may reach past the image: at width 100 the second column has n = 36.
      const int n = std::min(side, image.width - x0), rows = std::min(side, image.height - y0);
      if (n <= 0 || rows <= 0) continue;
      c_tile_r view(as_shown ? layer->RefreshComposedTile(tc, tr) : layer->GetImageTile(tc, tr));
      for (int v = 0; v < rows; ++v) {
        check_span(image, x0, y0 + v, n);
        unsigned char* out = image.pixel_address(x0, y0 + v);
        unsigned char* alpha = image.alpha_address(x0, y0 + v);
        // A tile without data is written as zeros, so nothing the image held before shows through.
        if (!view.data()) {
          std::memset(out, 0, static_cast<size_t>(n) * 3);
          if (alpha) std::memset(alpha, 0, static_cast<size_t>(n));
          continue;
        }
        const unsigned char* in = view.data() + static_cast<size_t>(v) * side * 4;
        for (int t = 0; t < n; ++t, in += 4, out += 3) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          if (alpha) alpha[t] = in[3];
        }
      }
    }
  }
}

void paste_image_with_alpha(TileMgr* mgr, Tiles* grid, const cx_image& image) {
  if (!grid || !image.is_valid()) return;
  for (int tr = 0; tr < grid->rows(); ++tr)
    for (int tc = 0; tc < grid->cols(); ++tc) {
      const int x0 = tc * side, y0 = tr * side;
      const int n = std::min(side, image.width - x0), rows = std::min(side, image.height - y0);
      // Skipping keeps a transparent piece from allocating a tile, or from overwriting one already
      // there.
      if (n <= 0 || rows <= 0 || !any_opaque(image, x0, y0, n, rows)) continue;
      paste_image_into_tiles(mgr, grid, x0, y0, n, rows, image, x0, y0);
    }
}

}  // namespace paint
