// A layer's thumbnail, drawn tile by tile against a time budget in the idle pass.

#include <algorithm>

#include "document/compose/compose_tile.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_view.h"
#include "foundation/dib.h"
#include "platform/clock.h"

namespace paint {

namespace {

// Thumbnail pixels per tile side: the smallest scale that makes the shorter side pass 80 pixels,
// at most 32.
int thumbnail_scale_for(int tiles_x, int tiles_y) {
  int c = std::min(tiles_x, tiles_y);
  int s = 1;
  while (c * s <= 80 && s < 32) ++s;
  return s;
}

inline unsigned over_white(unsigned value, unsigned alpha) { return value * alpha / 256 + (255 - alpha); }

}  // namespace

void Layer::UpdateThumbnail(int& budget, bool& done, int level) {
  int tx = pic->tiles_x, ty = pic->tiles_y;
  bool fits = thumbnail && thumbnail_scale > 0 && thumbnail->width / thumbnail_scale == tx &&
              thumbnail->height / thumbnail_scale == ty;
  if (!fits) {
    thumbnail_scale = thumbnail_scale_for(tx, ty);
    int w = tx * thumbnail_scale, h = ty * thumbnail_scale;
    if (!thumbnail || thumbnail->width != w || thumbnail->height != h) {
      auto image24 = std::make_unique<c_dib24>();
      if (!image24->create(w, h)) throw qv_bad_alloc();
      thumbnail = std::move(image24);
      thumbnail_level = 0;
      // A new image holds none of the tiles drawn into the old one.
      for (size_t i = 0; i < tile_info->count(); ++i) (*tile_info)[i].thumbnail_level = 0;
    }
  }
  if (thumbnail_level >= level) return;
  for (int r = 0; r < ty; ++r) {
    uint32_t start = timeGetTime();
    for (int c = 0; c < tx; ++c) render_thumbnail_tile(c, r, level);
    budget -= static_cast<int>(timeGetTime() - start);
    if (budget < 0) {
      done = false;
      return;
    }
  }
  ++thumbnail_serial;
  pic->notify_listeners([&](PicListener* l) { l->OnLayerThumbnail(this); });
  thumbnail_level = level;
}

void Layer::render_thumbnail_tile(int col, int row, int level) {
  LayerTileInfo& e = tile_info->get(col, row);
  if (e.thumbnail_level >= level) return;
  int s = thumbnail_scale;
  int step = 64 / s;
  int f = step > 16 ? 4 : step > 8 ? 2 : 1;
  // The floating selection (the move tool's) and the transform preview are the layer's pixels
  // while they are up, as the canvas shows them.
  layer_tile_source source;
  c_tile_r view(source.with_objects(pic, this, RefreshComposedTile(col, row), col, row));
  const unsigned char* px = view.data();
  for (int i = 0; i < s; ++i) {
    unsigned char* out = thumbnail->pixel_address(col * s, row * s + i);
    for (int j = 0; j < s; ++j, out += 3) {
      unsigned b = 255, g = 255, r = 255;
      if (px) {
        if (level <= 1) {
          const unsigned char* p = px + (static_cast<size_t>(step * i) * 64 + step * j) * 4;
          b = over_white(p[0], p[3]);
          g = over_white(p[1], p[3]);
          r = over_white(p[2], p[3]);
        } else {
          unsigned sb = 0, sg = 0, sr = 0, n = 0;
          for (int y = step * i; y < step * i + step; y += f)
            for (int x = step * j; x < step * j + step; x += f) {
              const unsigned char* p = px + (static_cast<size_t>(y) * 64 + x) * 4;
              sb += over_white(p[0], p[3]);
              sg += over_white(p[1], p[3]);
              sr += over_white(p[2], p[3]);
              ++n;
            }
          b = sb / n;
          g = sg / n;
          r = sr / n;
        }
      }
      out[0] = static_cast<unsigned char>(b);
      out[1] = static_cast<unsigned char>(g);
      out[2] = static_cast<unsigned char>(r);
    }
  }
  e.thumbnail_level = level;
}

}  // namespace paint
