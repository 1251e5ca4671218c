// A layer's image objects: attaching, detaching, exchanging and composing them into the layer's
// composed tiles.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/compose/layer_kernels.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"

namespace paint {

namespace {

// Flags every picture tile the object covers. Only tiles under the object's grid can be covered.
void flag_covered(Layer* layer, const ImageObject* o) {
  Pic* pic = layer->pic;
  int64_t x0 = o->x, y0 = o->y;
  int64_t x1 = x0 + 64 * static_cast<int64_t>(o->grid->cols()) - 1;
  int64_t y1 = y0 + 64 * static_cast<int64_t>(o->grid->rows()) - 1;
  int64_t c0 = std::max<int64_t>(0, x0 >= 0 ? x0 / 64 : 0);
  int64_t r0 = std::max<int64_t>(0, y0 >= 0 ? y0 / 64 : 0);
  int64_t c1 = std::min<int64_t>(pic->tiles_x - 1, x1 / 64);
  int64_t r1 = std::min<int64_t>(pic->tiles_y - 1, y1 / 64);
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c)
      if (o->Covers(static_cast<int>(c), static_cast<int>(r)))
        pic->InvalidateTile(layer, static_cast<int>(c), static_cast<int>(r));
}

}  // namespace

void Layer::AttachObject(c_vec_object* object) {
  image->objects.push_back(object);
  flag_covered(this, object);
  image->current_object = object;
}

void Layer::DetachObject(c_vec_object* object) {
  image->objects.remove(object);
  // Whoever detaches an object usually deletes it next; the layer must not keep pointing at it.
  if (image->current_object == object) image->current_object = nullptr;
  flag_covered(this, object);
}

void Layer::SwapObjects(c_vec_object* a, c_vec_object* b) {
  std::swap(a->x, b->x);
  std::swap(a->y, b->y);
  std::swap(a->grid, b->grid);
  std::swap(a->sub_path, b->sub_path);
  flag_covered(this, a);
  flag_covered(this, b);
}

c_vec_object* Layer::NewVecObject() {
  auto object = std::make_unique<c_vec_object>(pic);
  std::swap(object->grid, image->image);
  c_vec_object* o = object.release();
  AttachObject(o);
  return o;
}

tile4* Layer::RefreshComposedTile(int col, int row) {
  tile4* d = image->composed->get(col, row);
  tile4* i = image->image->get(col, row);
  if (tile_info->get(col, row).changed) {
    auto* pool = image->composed->mgr();
    if (image->ObjectsCoverTile(col, row)) {
      pool->alloc(d);
      fill_tile(d, 0, 0, 0, 0);
      for (const c_vec_object* o : image->objects) compose_object_tile(pool, d, d, col, row, o);
      if (tile_has_data(i)) {
        c_tile_r src(i);
        c_tile_w dst(d);
        blend_normal_256(dst.data(), dst.data(), src.data(), 64 * 64);
      }
    } else {
      pool->release(d);
    }
  }
  return tile_has_data(d) ? d : i;
}

}  // namespace paint
