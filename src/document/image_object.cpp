#include "document/image_object.h"

#include <cstdint>

#include "document/path.h"
#include "document/pic.h"
#include "document/tiles/tile_paste.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"

namespace paint {

ImageObject::ImageObject(Pic* owner) : pic(owner) {
  grid = std::make_unique<Tiles>(pic->tile_mgr, pic->tiles_x, pic->tiles_y);
}

ImageObject::~ImageObject() = default;

void ImageObject::Clear() {
  auto fresh = std::make_unique<Tiles>(grid->mgr(), grid->cols(), grid->rows());
  grid = std::move(fresh);
}

tile4* ImageObject::TileAt(int px, int py) const {
  // 64-bit offsets: an object may sit anywhere, however far from the picture.
  int64_t dx = static_cast<int64_t>(px) - x, dy = static_cast<int64_t>(py) - y;
  if (dx < 0 || dy < 0) return nullptr;
  int64_t c = dx / 64, r = dy / 64;
  if (c >= grid->cols() || r >= grid->rows()) return nullptr;
  return grid->get(static_cast<int>(c), static_cast<int>(r));
}

namespace {

struct corner_tiles {
  tile4* t[4];  // top-left, top-right, bottom-left, bottom-right
  bool any() const {
    for (tile4* tile : t)
      if (tile_has_data(tile)) return true;
    return false;
  }
};

corner_tiles corners(const ImageObject& o, int col, int row) {
  int px = 64 * col, py = 64 * row;
  return {{o.TileAt(px, py), o.TileAt(px + 63, py), o.TileAt(px, py + 63), o.TileAt(px + 63, py + 63)}};
}

int mod64(int v) { return ((v % 64) + 64) % 64; }

}  // namespace

bool ImageObject::Covers(int col, int row) const { return corners(*this, col, row).any(); }

c_vec_object::~c_vec_object() { delete sub_path; }

tile4* compose_object_tile(t_tile_mgr<64, 4>* pool, tile4* dest, tile4* src, int col, int row, const ImageObject* object) {
  corner_tiles c = corners(*object, col, row);
  if (!c.any()) return src;
  if (dest != src) {
    pool->alloc(dest);
    copy_or_clear_tile(dest, src);
  } else if (!tile_has_data(dest)) {
    pool->alloc(dest);
    fill_tile(dest, 0, 0, 0, 0);
  }
  composite_offset_tiles(dest, c.t[0], c.t[1], c.t[2], c.t[3], mod64(object->x), mod64(object->y));
  return dest;
}

}  // namespace paint
