// The picture's side of compositing: building the layer tree from the flat list, invalidating
// what a layer shows, and recomposing tiles into the composite image.

#include <algorithm>
#include <cstring>

#include "document/compose/blend_simd.h"
#include "document/compose/compose_tile.h"
#include "document/compose/dib_cache.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/compose/layer_node.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_ops.h"
#include "foundation/blend_by_mask.h"
#include "foundation/dib.h"
#include "foundation/dprint.h"
#include "foundation/pic_update.h"
#include "platform/clock.h"

namespace paint {

namespace {

// The layer's tile counters and those of every layer its node is blended into.
void raise_counters(Layer* layer, int col, int row) {
  layer->tile_info->get(col, row).change_count++;
  for (LayerNode* n = layer->node ? layer->node->link : nullptr; n && n->layer; n = n->link)
    n->layer->tile_info->get(col, row).change_count++;
}

bool attached_to(const FloatObject* object, const Layer* layer) {
  return object && object->layer == layer;
}

bool is_inside_folder(const Layer* layer, const Layer* folder) {
  for (const Layer* f = layer->parent_folder; f; f = f->parent_folder)
    if (f == folder) return true;
  return false;
}

void composed_pixels_plain(const uint8_t* s, uint8_t* d, size_t n) {
  if (n == 0) return;
  // Four bytes a pixel: the fourth lands on the next pixel's first byte, which that pixel's own
  // store then overwrites, so only the last pixel is written byte by byte and no byte outside
  // the span is touched.
  for (size_t x = 0; x + 1 < n; ++x, s += 4, d += 3) std::memcpy(d, s, 4);
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

// Eight pixels at a time: each 128-bit half packs its four pixels' colour bytes into its low 12
// bytes, and a lane permutation puts the two 12-byte runs side by side. A group stores 32 bytes
// of which the last 8 belong to the next pixels, which a later group or the plain tail writes
// again; so groups run only while the store stays inside the span.
QV_AVX2 void composed_pixels_avx2(const uint8_t* s, uint8_t* d, size_t n) {
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  size_t x = 0;
  for (; 3 * x + 32 <= 3 * n; x += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 3 * x),
                        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(px, pack), lanes));
  }
  composed_pixels_plain(s + 4 * x, d + 3 * x, n - x);
}

// Row i of a composed tile goes to canvas row row x 64 + offset y + i, clipped to the canvas: the
// rows and columns of the box (tile coordinates, right and bottom exclusive).
void write_tile_to_dib(c_dib24& image, const uint8_t* px, int canvas_x, int canvas_y, int width,
                       int height, const uint8_t box[4]) {
  const int x0 = std::max(canvas_x + box[0], 0), x1 = std::min(width, canvas_x + box[2]);
  if (x0 >= x1) return;
  for (int i = box[1]; i < box[3]; ++i) {
    const int y = canvas_y + i;
    if (y < 0 || y >= height) continue;
    const uint8_t* s = px + (static_cast<size_t>(i) * 64 + static_cast<size_t>(x0 - canvas_x)) * 4;
    composed_pixels_to_dib(s, image.pixel_address(x0 + 1, y + 1), static_cast<size_t>(x1 - x0));
  }
}

// The pool's tile tasks reach the picture through this hook.
void install_recompose_hook() {
  if (pic_recompose_tile.installed()) return;
  pic_recompose_tile.install(
      [](Pic* pic, int col, int row, int mask) { pic->RecomposeTile(col, row, mask); });
}

}  // namespace

void composed_pixels_to_dib(const uint8_t* s, uint8_t* d, size_t n) {
  if (g_blend_kernel_level >= 2)
    composed_pixels_avx2(s, d, n);
  else
    composed_pixels_plain(s, d, n);
}

void Pic::RebuildTree() {
  LayerNode* fresh = BuildTree();
  delete root;
  root = fresh;
}

LayerNode* Pic::BuildTree() {
  ptrvector<Layer>& list = layers->layers;
  for (Layer* l : list) {
    l->parent_folder = nullptr;
    l->node = nullptr;
  }
  max_depth = 0;
  std::vector<Layer*> folders{nullptr};
  int d = 0;
  for (int i = list.size() - 1; i >= 0; --i) {
    Layer* l = list[static_cast<size_t>(i)];
    l->depth = d;
    l->parent_folder = folders.back();
    if (l->IsFolder()) {
      max_depth = std::max(max_depth, ++d);
      folders.push_back(l);
    } else if (l->IsFolderEnd() && folders.size() > 1) {
      --d;
      folders.pop_back();
    }
  }
  auto fresh = std::make_unique<LayerNode>();
  int index = list.size() - 1;
  BuildNodes(fresh.get(), index, 255, 1, 0);
  fresh->LinkChildren();
  for (int i = list.size() - 1; i >= 0; --i) {
    Layer* l = list[static_cast<size_t>(i)];
    l->RefreshListed();
    if (!l->node || l->node->clip.empty()) l->clip_cache.reset();
  }
  ptrvector<Layer> targets;
  for (int i = 0; i < list.size(); ++i) {
    Layer* l = list[static_cast<size_t>(i)];
    Layer* target = l->node && l->node->link ? l->node->link->layer : nullptr;
    targets.push_back(target);
    if (i < composite_targets.size() && composite_targets[static_cast<size_t>(i)] == target) continue;
    if (target) InvalidateLayer(target);
    InvalidateLayer(l);
  }
  composite_targets.swap(targets);
  return fresh.release();
}

void Pic::BuildNodes(LayerNode* node, int& index, int opacity, int visible, int clipped) {
  while (index >= 0) {
    Layer* l = layers->layers[static_cast<size_t>(index)];
    l->eff_opacity = static_cast<unsigned char>(opacity * l->opacity / 255);
    l->eff_visible = visible && l->visible;
    l->UpdateOpacityTable();
    l->eff_clipping = l->clipping || clipped;
    --index;
    if (!l->IsFolder()) {
      if (l->IsFolderEnd()) return;
      l->node = new LayerNode(l);
      node->children.push_back(l->node);
      continue;
    }
    if (l->pass_through) {
      BuildNodes(node, index, opacity * l->opacity / 255, visible && l->visible,
                 clipped || l->clipping);
      continue;
    }
    l->node = new LayerNode(l);
    node->children.push_back(l->node);
    BuildNodes(l->node, index, 255, 1, 0);
  }
}

void Pic::InvalidateLayerTiles(Layer* layer) {
  FloatObject* floating = attached_to(float_object.get(), layer) ? float_object.get() : nullptr;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (layer->image->HasContentAt(c, r)) {
        raise_counters(layer, c, r);
        InvalidateTile(layer, c, r);
      } else if (floating) {
        raise_counters(layer, c, r);
        if (floating->Covers(c, r)) InvalidateTile(layer, c, r);
      }
    }
}

void Pic::InvalidateLayer(CLayer* clayer) {
  Layer* layer = AsLayer(clayer);
  if (!layer) throw "nop";
  FloatObject* floating = attached_to(float_object.get(), layer) ? float_object.get() : nullptr;
  FloatObject* preview = attached_to(preview_object, layer) ? preview_object : nullptr;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (layer->image->HasContentAt(c, r) || (floating && floating->Covers(c, r))) {
        raise_counters(layer, c, r);
        InvalidateTile(layer, c, r);
        continue;
      }
      if (preview) {
        raise_counters(layer, c, r);
        if (preview->Covers(c, r)) InvalidateTile(layer, c, r);
      }
    }
  if (!layer->IsFolder() || !layer->pass_through) return;
  for (Layer* l : layers->layers) {
    if (!l->node || !is_inside_folder(l, layer)) continue;
    InvalidateLayerTiles(l);
    if (l->node->link && l->node->link->layer) InvalidateLayerTiles(l->node->link->layer);
  }
}

void Pic::RecomposeTile(int col, int row, int mask) {
  if (!root) RebuildTree();
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y) return;
  if ((tile_info->peek(col, row).dirty & mask) == 0) return;
  c_pic_tile_info& e = tile_info->get(col, row);
  if (!e.boxed) {
    ComposeTileToDib(col, row);
    e.dirty = 0;
    e.counter++;
    for (auto& cache : caches)
      if (cache) cache->update_tile(col, row);
    return;
  }
  // Only the box changed, and the composite stood before: that box, and each reduced copy's box
  // while it and every finer one stood too.
  e.boxed = 0;
  const int before = e.counter;
  compose_box_to_dib(col, row, e.box);
  e.dirty = 0;
  e.counter++;
  bool finer_stood = true;
  for (auto& cache : caches)
    if (cache) finer_stood = cache->update_tile_box(col, row, before, e.box, finer_stood);
}

void Pic::drop_boxes() {
  box_flush_ = false;
  for (int i : boxed_tiles_) (*tile_info)[static_cast<size_t>(i)].boxed = 0;
  boxed_tiles_.clear();
}

void Pic::prepare_clip_caches(LayerNode* node) {
  for (LayerNode* n : node->children) {
    Layer* l = n->layer;
    const bool object_here = attached_to(float_object.get(), l) || attached_to(preview_object, l);
    if (!n->clip.empty() && !l->clip_cache && l->eff_visible && !(object_here && l->IsFolder()))
      l->clip_cache = std::make_unique<Tiles>(tile_mgr, tiles_x, tiles_y);
    prepare_clip_caches(n);
  }
}

// Whole tiles go to the worker pool, each one a task that composes its tile on one thread; the
// tree and every clip cache grid are made first, so the tasks change no shared structure.
void Pic::RecomposeTiles(int col0, int row0, int col1, int row1, int mask) {
  if (!root) RebuildTree();
  prepare_clip_caches(root);
  install_recompose_hook();
  col0 = std::max(col0, 0), row0 = std::max(row0, 0);
  col1 = std::min(col1, tiles_x - 1), row1 = std::min(row1, tiles_y - 1);
  for (int r = row0; r <= row1; ++r)
    for (int c = col0; c <= col1; ++c)
      if (tile_info->peek(c, r).dirty & mask) queue_pic_update(this, c, r, mask);
  if (c_task_mgr* pool = get_task_mgr("")) pool->run_tasks();
}

int Pic::RecomposeRows(const std::vector<int>& rows, int col0, int col1, int mask,
                       const std::function<bool()>& go_on) {
  if (!root) RebuildTree();
  prepare_clip_caches(root);
  col0 = std::max(col0, 0), col1 = std::min(col1, tiles_x - 1);
  if (rows.empty()) return 0;
  auto row = [&](size_t k) {
    for (int c = col0; c <= col1; ++c) RecomposeTile(c, rows[k], mask);
    return go_on();
  };
  // The first row on this thread alone, so that a budget spent by it stops there.
  if (!row(0)) return 1;
  return 1 + run_claimed(static_cast<int>(rows.size()) - 1, [&](int k) { return row(static_cast<size_t>(k) + 1); });
}

void Pic::defer_whole_compose() {
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) tile_info->get(c, r).dirty |= 1;
  whole_compose_due_ = true;
}

void Pic::finish_whole_compose() {
  if (!whole_compose_due_) return;
  RecomposeTiles(0, 0, tiles_x - 1, tiles_y - 1, 1);
  whole_compose_due_ = false;
}

void Pic::RecomposeAll(int mask) {
  box_flush_ = true;
  try {
    FlushPaperToLayer();
    RecomposeTiles(0, 0, tiles_x - 1, tiles_y - 1, mask);
  } catch (...) {
    drop_boxes();
    throw;
  }
  drop_boxes();
}

void Pic::Update() {
  RecomposeAll(2);
  notify_listeners([&](PicListener* l) { l->OnPicUpdate(); });
}

void Pic::ComposeTileToDib(int col, int row) {
  static constexpr uint8_t whole[4] = {0, 0, 64, 64};
  compose_box_to_dib(col, row, whole);
}

void Pic::compose_box_to_dib(int col, int row, const uint8_t box[4]) {
  if (box[2] <= box[0] || box[3] <= box[1]) return;
  stack_tile temporary;
  if ((box[1] == 0 && box[3] == 64) || show_active_only) {
    copy_tile(&temporary.tile, &paper);
  } else {
    // Only the box's rows of the composed tile are written out.
    c_tile_r from(&paper);
    if (!from.data()) throw "error";
    const size_t row_bytes = 64 * 4;
    std::memcpy(temporary.buffer + box[1] * row_bytes, from.data() + box[1] * row_bytes,
                static_cast<size_t>(box[3] - box[1]) * row_bytes);
  }
  if (show_active_only) {
    if (Layer* l = current_layer) {
      tile4* composed = l->GetTile(col, row);
      tile4* t = tile_has_data(composed) ? composed : l->GetImageTile(col, row);
      if (tile_has_data(t)) {
        c_tile_r src(t);
        blend_by_mask(temporary.buffer, src.data(), src.data() + 3, 4, tile4::pixels);
      }
    }
  } else {
    if (!root) RebuildTree();
    compose_tile(root, this, &temporary.tile, col, row, box[1], box[3]);
  }
  write_tile_to_dib(*composite, temporary.buffer, col * 64 + composite_x, row * 64 + composite_y,
                    width, height, box);
}

int Pic::RecomposeAllTimed() {
  if (!root) RebuildTree();
  stack_tile temporary;
  const uint32_t start = timeGetTime();
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      copy_tile(&temporary.tile, &paper);
      compose_tile(root, this, &temporary.tile, c, r);
    }
  const int ms = static_cast<int>(timeGetTime() - start);
  dprint_time("blend time:" + AnsiString(std::to_string(ms)));
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) ComposeTileToDib(c, r);
  return ms;
}

}  // namespace paint
