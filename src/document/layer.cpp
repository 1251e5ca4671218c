#include "document/layer.h"

#include "document/app_services.h"
#include "document/image_object.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/compose/layer_node.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"
#include "document/edits/pic_layer_ops.h"
#include "foundation/dib.h"

namespace paint {

unsigned char g_identity_opacity_table[256];

CLayer::CLayer() { register_layer(this); }

CLayer::~CLayer() { mark_layer_destroyed(this); }

AnsiString CLayer::GetName(const CLayer* layer) { return layer ? layer->name : AnsiString(); }

LayerMask::LayerMask(Layer* owner) : layer(owner) {
  if (!layer || !layer->pic) throw "error";
  Pic* pic = layer->pic;
  grid = std::make_unique<ScTiles>(pic->sc_tile_mgr, pic->tiles_x, pic->tiles_y);
}

LayerMask::~LayerMask() = default;

AlphaChannel::AlphaChannel(Pic* owner) : pic(owner) {
  grid = std::make_unique<ScTiles>(pic->sc_tile_mgr, pic->tiles_x, pic->tiles_y);
}

AlphaChannel::~AlphaChannel() = default;

c_psd_bytes::~c_psd_bytes() { delete[] data; }

Layer::c_psd_data::~c_psd_data() {
  delete_all(channels);
  delete layer_mask;
}

Layer::Layer(Pic* owner) : serial(owner->layer_serial++), pic(owner) {
  image = std::make_unique<LayerImage>(this, pic->tiles_x, pic->tiles_y);
  tile_info = std::make_unique<LayerTilesInfo>(pic->tiles_x, pic->tiles_y);
  UpdateOpacityTable();
}

Layer::~Layer() {
  image.reset();
  tile_info.reset();
  mask.reset();
  thumbnail.reset();
  clip_cache.reset();
  delete_all(pen_strokes);
  delete_all(extra_data);
}

tile4* Layer::GetImageTile(int col, int row) { return image->image->get(col, row); }

tile4* Layer::GetTile(int col, int row) { return image->composed->get(col, row); }

void Layer::GetPixel(int x, int y, unsigned char* rgba) {
  if (!pic->Contains(x, y)) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return;
  }
  int col = x / 64, row = y / 64;
  tile4* tile = GetTile(col, row);
  if (!tile_has_data(tile)) tile = GetImageTile(col, row);
  c_tile_r view(tile);
  if (!view.data()) {
    rgba[0] = rgba[1] = rgba[2] = 255;
    rgba[3] = 0;
    return;
  }
  const unsigned char* p = view.data() + (static_cast<size_t>(y % 64) * 64 + x % 64) * 4;
  rgba[0] = p[2];
  rgba[1] = p[1];
  rgba[2] = p[0];
  rgba[3] = p[3];
}

void layer_pixel_at(Layer* layer, int x, int y, unsigned char* rgba) {
  if (!layer) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return;
  }
  layer->GetPixel(x, y, rgba);
}

void Layer::UpdateOpacityTable() {
  for (int i = 0; i < 256; ++i) {
    opacity_table[i] = static_cast<unsigned char>(i * eff_opacity / 255);
    g_identity_opacity_table[i] = static_cast<unsigned char>(i);
  }
}

void Layer::RefreshListed() {
  listed = 1;
  if (IsFolderEnd()) {
    listed = 0;
    return;
  }
  for (Layer* folder = parent_folder; folder; folder = folder->parent_folder)
    if (folder->IsClosedFolder()) {
      listed = 0;
      return;
    }
}

void Layer::FlagTile(int col, int row, int value) {
  LayerTileInfo& e = tile_info->get(col, row);
  e.changed = static_cast<uint8_t>(value);
  if (value != 0) {
    e.thumbnail_level = 0;
    thumbnail_level = 0;
  }
  if (node) node->PropagateTileChange(col, row, value);
}

c_dib24* layer_thumbnail(Layer* layer) { return layer ? layer->thumbnail.get() : nullptr; }

int get_layer_count(Pic* pic) { return pic ? pic->GetLayerCount() : 0; }

Layer* get_layer_at(Pic* pic, int index) { return pic ? pic->GetLayer(index) : nullptr; }

CLayer* get_clayer_at(Pic* pic, int index) { return pic ? pic->GetCLayer(index) : nullptr; }

bool is_folder_layer(Layer* layer) { return layer && layer->IsFolder(); }

bool is_1bit_layer(Layer* layer) { return layer && (layer->color_word & 255) == 1; }

bool is_8bit_layer(Layer* layer) { return layer && (layer->color_word & 255) == 2; }

bool has_layer_mask(Layer* layer) { return layer->mask != nullptr; }

bool layer_has_stroke(Layer* layer, c_pen_points* stroke) {
  return layer && layer->pen_strokes.index_of(stroke) >= 0;
}

CLayer* find_clayer_by_name(Pic* pic, const AnsiString& name) {
  return pic ? pic->layers->find_by_name(name) : nullptr;
}

int move_below_index(int i, int j) { return i < j ? j - 1 : j; }

int move_above_index(int i, int j) { return j > i ? j : j + 1; }

namespace {

// The two layers' indices when a move between them makes sense; false otherwise.
bool move_indices(Layer* layer, Layer* other, int& i, int& j) {
  if (!layer || !other || layer == other || layer->pic != other->pic) return false;
  i = layer->pic->IndexOfLayer(layer);
  j = layer->pic->IndexOfLayer(other);
  return i >= 0 && j >= 0;
}

}  // namespace

void move_layer_below(Layer* layer, Layer* other) {
  int i, j;
  if (!move_indices(layer, other, i, j)) return;
  Pic::GetLayerOps(layer->pic)->MoveLayer(layer, move_below_index(i, j));
}

void move_layer_above(Layer* layer, Layer* other) {
  int i, j;
  if (!move_indices(layer, other, i, j)) return;
  Pic::GetLayerOps(layer->pic)->MoveLayer(layer, move_above_index(i, j));
}

}  // namespace paint
