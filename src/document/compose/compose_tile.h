#pragma once
// Tile compositing through the layer tree: the pixels one layer contributes to one tile, the
// blend of a layer run onto the opaque composite on the worker pool, and the composite of one
// tile. Several tiles may be composed at once on the pool's threads as long as the tree stands
// still and every clip cache grid exists; the tile pools are then reached only under
// compose_pool_lock.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "document/compose/blend_mode.h"
#include "document/tiles/tile.h"
#include "document/tiles/tile_mgr.h"
#include "document/tiles/tile_view.h"
#include "foundation/task_mgr.h"

namespace paint {

class Layer;
class LayerNode;
class Pic;

// Serialises the tile pools (which take no lock) while tiles are composed on several threads.
std::mutex& compose_pool_lock();
void locked_alloc(t_tile_mgr<64, 4>* pool, tile4* t);
void locked_release(t_tile_mgr<64, 4>* pool, tile4* t);

// A tile whose block is the object's own buffer, so a scratch tile needs nothing from the pools.
// Keep it off the heap's free: the slot forgets the block before it dies.
class stack_tile {
 public:
  stack_tile() {
    tile.data = buffer;
    tile.size = tile4::full_size;
  }
  ~stack_tile() { tile.data = nullptr; }
  stack_tile(const stack_tile&) = delete;
  stack_tile& operator=(const stack_tile&) = delete;

  alignas(16) uint8_t buffer[tile4::full_size];
  tile4 tile;
};

// Starts fetching the first bytes of the tile's block, which the next kernel call reads.
void prefetch_head(const tile4* tile);

// What the kernels read of a layer.
layer_blend blend_of(const Layer* layer);

// The pixels a layer shows at one tile: its tile with the floating and preview objects drawn
// over it when they are attached to the layer, then its mask applied. Holds the scratch tiles the
// result may live in, so it must outlive every use of the pixels.
class layer_tile_source {
 public:
  layer_tile_source() = default;
  layer_tile_source(const layer_tile_source&) = delete;
  layer_tile_source& operator=(const layer_tile_source&) = delete;

  // 4096 pixels, or null when the layer shows nothing there.
  const uint8_t* pixels(Pic* pic, Layer* layer, tile4* tile, int col, int row);
  // The tile with the floating and preview objects drawn over it, before the mask: the tile
  // itself when no object is attached to the layer.
  tile4* with_objects(Pic* pic, Layer* layer, tile4* tile, int col, int row);
  // The coverage of those pixels: their alpha bytes (step 4), or the layer's opacity table
  // applied to them (step 1) when its effective opacity is not 255.
  const uint8_t* coverage(const Layer* layer, const uint8_t* pixels, int& step);

 private:
  std::optional<stack_tile> float_tile_, preview_tile_;
  std::optional<c_tile_r> view_;
  alignas(16) uint8_t masked_[tile4::full_size];
  alignas(16) uint8_t scaled_[tile4::pixels];
};

// Blends a run of a layer's pixels onto the composite. Not owned by the pool: the compositor
// keeps its tasks on its stack until the batch has run.
class c_blend_tile : public c_task {
 public:
  c_blend_tile(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step, int count,
               Layer* layer)
      : c_task(false), dst(dst), src(src), alpha(alpha), alpha_step(alpha_step), count(count),
        layer(layer) {}
  void run() override;

  uint8_t* dst;
  const uint8_t* src;
  const uint8_t* alpha;
  int alpha_step;
  int count;
  Layer* layer;
};

// Splits count pixels into runs of chunk, queues one task per run and runs the batch ("blend").
void queue_blend_tasks(c_task_mgr* pool, uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                       int alpha_step, int count, Layer* layer, int chunk);

// Composes tile (col, row) of the tree under root onto dest, which holds the paper: the rows from
// first_row up to end_row (exclusive) of every layer's pixels, the rest of dest left as it is.
// Folder and clip caches are brought up to date whole.
void compose_tile(LayerNode* root, Pic* pic, tile4* dest, int col, int row, int first_row = 0, int end_row = 64);

// n composed pixels (blue, green, red, alpha) to the composite image's 3-byte pixels: the first
// three bytes of each, and no byte beyond d's 3 n. Vector form at kernel level 2 and above
// (g_blend_kernel_level), the plain statements below.
void composed_pixels_to_dib(const uint8_t* s, uint8_t* d, size_t n);

}  // namespace paint
