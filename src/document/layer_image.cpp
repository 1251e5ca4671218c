#include "document/layer_image.h"

#include "document/image_object.h"
#include "document/layer.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"

namespace paint {

LayerImage::LayerImage(Layer* owner, int columns, int rows) : layer(owner) {
  TileMgr* pool = get_tile_mgr();
  composed = std::make_unique<Tiles>(pool, columns, rows);
  image = std::make_unique<Tiles>(pool, columns, rows);
}

LayerImage::~LayerImage() {
  current_object = nullptr;
  delete_all(objects);
}

bool LayerImage::ObjectsCoverTile(int col, int row) const {
  for (const c_vec_object* o : objects)
    if (o->Covers(col, row)) return true;
  return false;
}

bool LayerImage::HasContentAt(int col, int row) const {
  return tile_has_data(image->get(col, row)) || ObjectsCoverTile(col, row);
}

void LayerImage::PickObject(int x, int y) {
  for (int i = objects.size() - 1; i >= 0; --i) {
    c_vec_object* o = objects[i];
    tile4* tile = o->TileAt(x, y);
    c_tile_r view(tile);
    if (!view.data()) continue;
    int64_t dx = static_cast<int64_t>(x) - o->x, dy = static_cast<int64_t>(y) - o->y;
    size_t offset = (static_cast<size_t>(dy % 64) * 64 + static_cast<size_t>(dx % 64)) * 4;
    if (view.data()[offset + 3] != 0) {
      current_object = o;
      return;
    }
  }
}

void LayerImage::Resize(int width, int height) {
  int columns = (width + 63) >> 6, rows = (height + 63) >> 6;
  if (composed->cols() != columns || composed->rows() != rows)
    composed = std::make_unique<Tiles>(composed->mgr(), columns, rows);
  if (image->cols() != columns || image->rows() != rows) throw "error";
}

void LayerImage::refresh_all() {
  for (int r = 0; r < composed->rows(); ++r)
    for (int c = 0; c < composed->cols(); ++c) layer->RefreshComposedTile(c, r);
}

namespace {

// The first (or, from the end, the last) tile row or column of the grid that holds a block; -1
// when none does.
int extent(Tiles& g, bool rows, bool from_end) {
  int outer = rows ? g.rows() : g.cols(), inner = rows ? g.cols() : g.rows();
  for (int k = 0; k < outer; ++k) {
    int i = from_end ? outer - 1 - k : k;
    for (int j = 0; j < inner; ++j)
      if (tile_has_data(rows ? g.get(j, i) : g.get(i, j))) return i;
  }
  return -1;
}

// The smaller of two extents where -1 means none.
int lesser(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}
int greater(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a > b ? a : b;
}
// Last index plus 1, keeping -1 for none.
int past(int last) { return last < 0 ? -1 : last + 1; }

}  // namespace

int LayerImage::ContentTop() {
  refresh_all();
  return lesser(extent(*composed, true, false), extent(*image, true, false));
}

int LayerImage::ContentLeft() {
  refresh_all();
  return lesser(extent(*composed, false, false), extent(*image, false, false));
}

int LayerImage::ContentBottom() {
  refresh_all();
  return past(greater(extent(*composed, true, true), extent(*image, true, true)));
}

int LayerImage::ContentRight() {
  refresh_all();
  return past(greater(extent(*composed, false, true), extent(*image, false, true)));
}

}  // namespace paint
