#include "document/layer_dib.h"

#include <algorithm>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tile_dib.h"

namespace paint {

namespace {

// Copies with copy (grid) into the layer's image grid (blocks from the grid's own pool), then
// flags the tiles under the rectangle, clipped to the picture, as changed for the layer.
template <typename Copy>
void into_layer(CLayer* clayer, int x, int y, int w, int h, Copy copy) {
  Layer* layer = Pic::AsLayer(clayer);
  if (!layer) return;
  copy(layer->image->image.get());
  Pic* pic = layer->GetPic();
  if (!pic || w <= 0 || h <= 0) return;
  const long long x0 = std::max(0LL, static_cast<long long>(x)), y0 = std::max(0LL, static_cast<long long>(y));
  const long long x1 = std::min<long long>(static_cast<long long>(x) + w, 64LL * pic->tiles_x);
  const long long y1 = std::min<long long>(static_cast<long long>(y) + h, 64LL * pic->tiles_y);
  for (long long r = y0 / 64; r * 64 < y1; ++r)
    for (long long c = x0 / 64; c * 64 < x1; ++c) pic->InvalidateTile(layer, static_cast<int>(c), static_cast<int>(r));
}

}  // namespace

void layer_from_dib8(CLayer* layer, int x, int y, int w, int h, const c_dib8b_base& dib, int sx, int sy) {
  into_layer(layer, x, y, w, h, [&](Tiles* grid) { tiles_from_dib8(nullptr, grid, x, y, w, h, dib, sx, sy); });
}

void layer_from_dib24(CLayer* layer, int x, int y, int w, int h, const c_dib24_base& dib, int sx, int sy) {
  into_layer(layer, x, y, w, h, [&](Tiles* grid) { tiles_from_dib24(nullptr, grid, x, y, w, h, dib, sx, sy); });
}

void layer_from_dib32(CLayer* layer, int x, int y, int w, int h, const c_dib32b_base& dib, int sx, int sy,
                      bool with_alpha) {
  into_layer(layer, x, y, w, h, [&](Tiles* grid) {
    tiles_from_dib32(nullptr, grid, x, y, w, h, dib, sx, sy, with_alpha);
  });
}

}  // namespace paint
