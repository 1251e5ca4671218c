/*
 * Builds one tile of the picture by blending the visible children of a tree node onto it in list
 * order, each over the result of those before. For each child a fresh layer_tile_source yields
 * pixels first and then the coverage derived from them, and both go to the blend together with the
 * layer's blend settings. The two locked helpers share one process-wide mutex, so tile blocks can
 * be taken and returned from several threads. queue_blend_tasks is a separate route that cuts one
 * layer's run into tasks for a pool.
 */
#include "document/compose/compose_tile.h"

#include <algorithm>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_dispatch.h"
#include "document/compose/blend_simd.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/compose/layer_node.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"

namespace paint {

std::mutex& compose_pool_lock() {
  static std::mutex lock;
  return lock;
}

// The data test comes before the lock, so the mutex guards the pool and not the tile: two threads
// must not pass the same tile at once. A tile that already has its block costs no locking.
void locked_alloc(t_tile_mgr<64, 4>* pool, tile4* t) {
  if (tile_has_data(t)) return;
  std::lock_guard<std::mutex> hold(compose_pool_lock());
  pool->alloc(t);
}

void locked_release(t_tile_mgr<64, 4>* pool, tile4* t) {
  if (!tile_has_data(t)) return;
  std::lock_guard<std::mutex> hold(compose_pool_lock());
  release_tile(pool, t);
}

layer_blend blend_of(const Layer* layer) {
  layer_blend b;
  b.key = layer->blend_key;
  b.plugin = layer->blend_plugin;
  b.opacity_table = layer->opacity_table;
  return b;
}

void prefetch_head(const tile4* tile) {
  // The kernels fetch ahead as they go; this covers the start of the block, read first.
  const char* p = reinterpret_cast<const char*>(tile->data);
  if (!p) return;
  for (int i = 0; i < g_prefetch_bytes; i += 64) _mm_prefetch(p + i, _MM_HINT_T0);
}

namespace {

bool attached(const FloatObject* object, const Layer* layer) {
  return object && object->layer == layer;
}

}  // namespace

tile4* layer_tile_source::with_objects(Pic* pic, Layer* layer, tile4* tile, int col, int row) {
  // The floating object goes first and its result is the input of the preview step, so with both
  // attached the preview lies on top. Each step has its own scratch tile, because the second may
  // read what the first wrote.
  if (attached(pic->float_object.get(), layer)) {
    float_tile_.emplace();
    tile = compose_object_tile(pic->tile_mgr, &float_tile_->tile, tile, col, row,
                               pic->float_object.get());
  }
  if (attached(pic->preview_object, layer)) {
    preview_tile_.emplace();
    tile = compose_object_tile(pic->tile_mgr, &preview_tile_->tile, tile, col, row,
                               pic->preview_object);
  }
  return tile;
}

const uint8_t* layer_tile_source::pixels(Pic* pic, Layer* layer, tile4* tile, int col, int row) {
  // Objects are drawn before the test for data, so one can show where the layer's own tile is
  // empty.
  tile = with_objects(pic, layer, tile, col, row);
  if (!tile_has_data(tile)) return nullptr;
  view_.emplace(tile);
  const uint8_t* px = view_->data();
  // flag1 is the mask switched off: the layer shows as if it had none.
  if (!layer->mask || layer->mask->flag1) return px;
  // A mask without data at this tile hides nothing: the pixels go out unmasked.
  const tile1* mask_tile = layer->mask->grid->get(col, row);
  if (!tile_has_data(mask_tile)) return px;
  c_sc_tile_r mask_view(mask_tile);
  return apply_layer_mask(px, mask_view.data(), masked_);
}

const uint8_t* layer_tile_source::coverage(const Layer* layer, const uint8_t* px, int& step) {
  if (layer->eff_opacity == 255) {
    step = 4;
    return px + 3;
  }
  // The whole tile is scaled even if the caller blends a few rows, so pixel i is found at i * step
  // in both forms: pixel 64 is 256 bytes on at step 4, 64 bytes on at step 1.
  scale_alpha(layer->opacity_table, scaled_, px + 3, 4, tile_pixel_count);
  step = 1;
  return scaled_;
}

void c_blend_tile::run() {
  blend_onto_composite(dst, src, alpha, alpha_step, static_cast<size_t>(count), blend_of(layer));
}

// Recursion keeps every task alive: each call holds one in its frame, and the innermost runs the
// batch before any frame unwinds. With count 10 and chunk 4 the runs are 4, 4 and 2 pixels, and
// the fourth call, with count 0, starts them. The depth grows with count / chunk, and chunk must
// be above zero or count would never shrink.
void queue_blend_tasks(c_task_mgr* pool, uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                       int alpha_step, int count, Layer* layer, int chunk) {
  if (count <= 0) {
    pool->run_tasks();
    return;
  }
  const int n = std::min(chunk, count);
  c_blend_tile task(dst, src, alpha, alpha_step, n, layer);
  pool->add_task(&task);
  // The task lives in this frame until the batch below has run.
  queue_blend_tasks(pool, dst + static_cast<size_t>(n) * 4, src + static_cast<size_t>(n) * 4,
                    alpha + static_cast<size_t>(n) * static_cast<size_t>(alpha_step),
                    alpha_step, count - n, layer, chunk);
}

// Each layer is blended on the calling thread: a layer's run of one tile is a few microseconds of
// work, less than waking the pool's threads costs, so tiles rather than layer runs are what
// recomposition spreads over the pool (Pic::RecomposeTiles).
void compose_tile(LayerNode* root, Pic* pic, tile4* dest, int col, int row, int first_row, int end_row) {
  // Rows become pixel offsets here: rows 16 to 32 give first 1024 and pixels 1024, starting at
  // byte 4096 of dest. end_row must not be below first_row, as the unsigned cast would turn a
  // negative difference into a huge count.
  const size_t first = static_cast<size_t>(first_row) * 64;
  const size_t pixels = static_cast<size_t>(end_row - first_row) * 64;
  // Hidden children are updated too, and all of them before the first blend, since the loop below
  // already asks for the tile of child i + 1 while working on child i.
  for (LayerNode* n : root->compose) n->UpdateCache(pic, col, row);
  c_tile_w out(dest);
  const size_t count = static_cast<size_t>(root->compose.size());
  for (size_t i = 0; i < count; ++i) {
    LayerNode* n = root->compose[i];
    Layer* layer = n->layer;
    if (!layer->eff_visible) continue;
    if (i + 1 < count) prefetch_head(root->compose[i + 1]->GetComposeTile(col, row));
    layer_tile_source source;
    const uint8_t* px = source.pixels(pic, layer, n->GetComposeTile(col, row), col, row);
    if (!px) continue;
    int step = 4;
    const uint8_t* alpha = source.coverage(layer, px, step);
    blend_onto_composite(out.data() + 4 * first, px + 4 * first, alpha + static_cast<size_t>(step) * first, step,
                         pixels, blend_of(layer));
  }
}

}  // namespace paint
