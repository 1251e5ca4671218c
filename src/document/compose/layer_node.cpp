#include "document/compose/layer_node.h"

#include <cstring>
#include <mutex>

#include "document/compose/blend_dispatch.h"
#include "document/compose/compose_tile.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"

namespace paint {

namespace {

bool object_attached(const FloatObject* object, const Layer* layer) {
  return object && object->layer == layer;
}

bool object_covers(const FloatObject* object, const Layer* layer, int col, int row) {
  return object_attached(object, layer) && object->Covers(col, row);
}

tile4* refresh_composed(Layer* layer, int col, int row) {
  // Without objects and without a composed block there is nothing to refresh: the layer's tile
  // is its image tile. Otherwise refreshing may take or give back a block of the pool.
  if (layer->image->objects.empty() && !tile_has_data(layer->GetTile(col, row)))
    return layer->GetImageTile(col, row);
  std::lock_guard<std::mutex> hold(compose_pool_lock());
  return layer->RefreshComposedTile(col, row);
}

}  // namespace

LayerNode::~LayerNode() {
  delete_all(children);
  clip.clear();
  compose.clear();
}

void LayerNode::LinkChildren() {
  for (LayerNode* c : children) c->LinkChildren();
  LayerNode* base = nullptr;
  for (int i = children.size() - 1; i >= 0; --i) {
    LayerNode* c = children[static_cast<size_t>(i)];
    if (base && c->layer->eff_clipping) {
      base->clip.push_back(c);
      c->link = base;
      continue;
    }
    compose.push_back(c);
    c->link = this;
    base = c;
  }
  for (LayerNode* c : children)
    if (c->layer) c->layer->pic->InvalidateLayer(c->layer);
}

bool LayerNode::HasContent(int col, int row) {
  if (layer) {
    Pic* pic = layer->pic;
    if (object_covers(pic->float_object.get(), layer, col, row) ||
        object_covers(pic->preview_object, layer, col, row))
      return true;
    if (compose.empty())
      return tile_has_data(layer->GetTile(col, row)) || tile_has_data(layer->GetImageTile(col, row));
  }
  for (LayerNode* c : compose)
    if (c->HasContent(col, row)) return true;
  return false;
}

void LayerNode::PropagateTileChange(int col, int row, int dirty) {
  if (!layer) return;
  layer->tile_info->get(col, row).change_count++;
  if (link && link->layer) link->layer->FlagTile(col, row, dirty);
}

tile4* LayerNode::GetLayerTile(int col, int row) {
  tile4* composed = layer->GetTile(col, row);
  return tile_has_data(composed) ? composed : layer->GetImageTile(col, row);
}

tile4* LayerNode::GetComposeTile(int col, int row) {
  if (layer->clip_cache) return layer->clip_cache->get(col, row);
  return GetLayerTile(col, row);
}

// Visibility inside a folder is the child's effective visibility, as at the top level, so an
// invisible pass-through folder hides its children also when it stands inside another folder.
void LayerNode::UpdateCache(Pic* pic, int col, int row) {
  const bool object_here = object_attached(pic->float_object.get(), layer) ||
                           object_attached(pic->preview_object, layer);
  if ((object_here && layer->IsFolder()) || !layer->eff_visible) return;
  refresh_composed(layer, col, row);
  LayerTileInfo& e = layer->tile_info->get(col, row);
  if (e.composed_count >= e.change_count) return;
  tile4* folder = layer->GetImageTile(col, row);
  auto* pool = layer->image->image->mgr();
  if (compose.empty()) {
    if (layer->IsFolder()) locked_release(pool, folder);
  } else {
    for (LayerNode* c : compose)
      if (c->layer->eff_visible) c->UpdateCache(pic, col, row);
    if (HasContent(col, row)) {
      locked_alloc(pool, folder);
      c_tile_w out(folder);
      // The first child blends over a transparent tile read from here, so the folder's block
      // needs no clearing first.
      alignas(64) static const uint8_t transparent[tile4::full_size] = {};
      const uint8_t* lower = transparent;
      const size_t count = static_cast<size_t>(compose.size());
      for (size_t i = 0; i < count; ++i) {
        LayerNode* c = compose[i];
        if (!c->layer->eff_visible) continue;
        if (i + 1 < count) prefetch_head(compose[i + 1]->GetComposeTile(col, row));
        layer_tile_source source;
        const uint8_t* px = source.pixels(pic, c->layer, c->GetComposeTile(col, row), col, row);
        if (!px) continue;
        blend_into_folder(out.data(), lower, px, tile4::pixels, blend_of(c->layer));
        lower = out.data();
      }
      if (lower == transparent) std::memset(out.data(), 0, tile4::full_size);
    } else {
      locked_release(pool, folder);
    }
  }
  for (LayerNode* c : clip)
    if (c->layer->eff_visible) c->UpdateCache(pic, col, row);
  ComposeClipGroup(pic, col, row);
  e.composed_count = e.change_count;
}

void LayerNode::ComposeClipGroup(Pic* pic, int col, int row) {
  if (clip.empty()) {
    // The tree build drops such caches, so tiles composed side by side only read the pointer.
    if (layer->clip_cache) layer->clip_cache.reset();
    return;
  }
  if (!layer->clip_cache)
    layer->clip_cache = std::make_unique<Tiles>(pic->tile_mgr, pic->tiles_x, pic->tiles_y);
  tile4* base = GetLayerTile(col, row);
  tile4* cache = layer->clip_cache->get(col, row);
  if (!tile_has_data(base)) {
    locked_release(pic->tile_mgr, cache);
    return;
  }
  locked_alloc(pic->tile_mgr, cache);
  copy_tile(cache, base);
  c_tile_w out(cache);
  const size_t count = static_cast<size_t>(clip.size());
  for (size_t i = 0; i < count; ++i) {
    Layer* l = clip[i]->layer;
    if (!l->eff_visible) continue;
    if (i + 1 < count) prefetch_head(clip[i + 1]->GetLayerTile(col, row));
    layer_tile_source source;
    const uint8_t* px = source.pixels(pic, l, refresh_composed(l, col, row), col, row);
    if (!px) continue;
    int step = 4;
    const uint8_t* alpha = source.coverage(l, px, step);
    blend_onto_composite(out.data(), px, alpha, step, tile4::pixels, blend_of(l));
  }
}

}  // namespace paint
