#include "document/edits/canvas_size_temp.h"

#include <utility>

#include "document/compose/dib_cache.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace paint {

c_canvas_size_temp::c_canvas_size_temp(Pic* owner, int w, int h) : pic(owner), width(w), height(h) {
  const int columns = (w + 63) >> 6, rows = (h + 63) >> 6;
  paper = std::make_unique<c_paper>(pic, w, h);
  tile_info = std::make_unique<PicTilesInfo>(columns, rows);
  cached_composite = std::make_unique<Tiles>(pic->tile_mgr, columns, rows);
  composite = std::make_unique<c_dib24>();
  if (composite->create(w + 3, h + 3)) draw_dib_frame(*composite);
  for (int i = 0; i < 3; ++i) caches[i] = std::make_unique<c_dib_cache>(pic, w, h, 2 << i);
}

c_canvas_size_temp::~c_canvas_size_temp() = default;

bool c_canvas_size_temp::has_pixels() const {
  if (!composite || composite->is_null()) return false;
  for (const auto& c : caches)
    if (!c || !c->has_pixels()) return false;
  return true;
}

void c_canvas_size_temp::exchange() noexcept {
  std::swap(pic->width, width);
  std::swap(pic->height, height);
  pic->tiles_x = (pic->width + 63) >> 6;
  pic->tiles_y = (pic->height + 63) >> 6;
  std::swap(pic->work, paper);
  std::swap(pic->tile_info, tile_info);
  raise_pic_tile_change_serial();
  std::swap(pic->cached_composite, cached_composite);
  std::swap(pic->composite, composite);
  for (int i = 0; i < 3; ++i) std::swap(pic->caches[i], caches[i]);
}

}  // namespace paint
