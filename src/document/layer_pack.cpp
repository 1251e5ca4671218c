// Idle packing of a layer's tiles, row by row against a deadline.

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tile_pack.h"
#include "foundation/config_globals.h"
#include "platform/clock.h"

namespace paint {

namespace {

// Wrapping-safe "the clock is past the deadline".
bool past(uint32_t deadline) { return static_cast<int32_t>(timeGetTime() - deadline) > 0; }

// False when the deadline passed before the grid was done.
bool pack_grid(Tiles& grid, uint32_t deadline) {
  for (int r = 0; r < grid.rows(); ++r) {
    if (past(deadline)) return false;
    for (int c = 0; c < grid.cols(); ++c) pack_tile(grid.get(c, r));
  }
  return true;
}

}  // namespace

void Layer::PackTiles(uint32_t deadline) {
  if (!g_pack_active_layer && pic->current_layer == this) return;
  if (!g_pack_layers) return;
  if (!pack_grid(*image->image, deadline)) return;
  for (c_vec_object* o : image->objects)
    if (!pack_grid(*o->grid, deadline)) return;
}

}  // namespace paint
