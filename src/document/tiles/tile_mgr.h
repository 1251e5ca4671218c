#pragma once
// A pool of tile data blocks. Released blocks of the three fixed sizes (raw, bit mask, alpha
// plane) wait on last-in first-out free lists and are handed out again before anything else, so
// painting does not go to the heap per tile. When a list is empty, the block is carved from a
// slab: one allocation of a few MiB holding a run of blocks of that size, so that a picture's
// tiles cost one allocation (and, for large slabs, a few large pages) per few hundred tiles.
// Carving a block counts as asking for memory: the allocation test seam is asked with the block's
// size, and a refusal throws qv_bad_alloc as a failed slab does. A slab block freed rather than
// released (tile_block_free) goes back to its slab's spare blocks, carved again before the slab
// goes on. Slabs are freed whole: by trim when none of their blocks is in use, and by the pool's
// destruction; a slab whose blocks tiles still hold when its pool dies lives on until the last of
// them is freed. The pool owns only the blocks on its lists and its slabs; blocks held by tiles
// belong to the tiles, so every grid should die before its pool. Blocks of other lengths (packed
// tiles) come from and go back to the heap. No lock: main thread only.

#include <cstddef>
#include <vector>

#include "document/tiles/tile.h"
#include "foundation/ptrvector.h"
#include "platform/hook.h"

namespace paint {

// False: every block comes from the heap by itself, as before slabs (benchmarks and tests compare
// the two). Read when a pool carves; set it only while no pool is in use.
extern bool g_tile_slabs;

struct tile_slab;

template <int N, int B>
class t_tile_mgr {
 public:
  using tile_type = t_tile<N, B>;

  t_tile_mgr() = default;
  virtual ~t_tile_mgr();
  t_tile_mgr(const t_tile_mgr&) = delete;
  t_tile_mgr& operator=(const t_tile_mgr&) = delete;

  // Gives an empty tile a block shaped by its kind; contents undefined. Nothing for a null tile
  // or one that has data. Throws qv_bad_alloc (tile left empty) when no memory can be had.
  void alloc(tile_type* t);
  // Takes a tile's block back and leaves it empty in mode 0; kind and colour stay.
  void release(tile_type* t);

  // Blocks waiting on the free list of a kind (0, 1 or 2).
  int free_count(int kind) const { return free_[list_of(kind)].size(); }
  // Takes every waiting block off the free lists (when memory runs short): heap blocks go back to
  // the heap, slab blocks to their slabs, and slabs none of whose blocks is in use are freed. The
  // next alloc of each kind asks for memory again.
  void trim();
  // Slabs this pool holds.
  int slab_count() const { return static_cast<int>(slabs_.size()); }

 private:
  static int list_of(int kind) { return kind == tile_kind_bits ? 1 : kind == tile_kind_alpha ? 2 : 0; }
  static int block_size(int list);
  unsigned char* carve(int list);
  // The slab of this pool holding p, or null.
  const tile_slab* own_slab(const unsigned char* p);

  ptrvector<unsigned char> free_[3];
  std::vector<unsigned char*> spare_[3];  // blocks back in their slabs, carved before fresh ones
  std::vector<tile_slab*> slabs_;
  tile_slab* carving_[3] = {nullptr, nullptr, nullptr};
  tile_slab* last_released_ = nullptr;  // where the last released block came from
};

class TileMgr : public t_tile_mgr<64, 4> {};
class ScTileMgr : public t_tile_mgr<64, 1> {};

// Releases through the pool, or frees the block when there is none.
template <int N, int B>
inline void release_tile(t_tile_mgr<N, B>* mgr, t_tile<N, B>* t) {
  if (mgr)
    mgr->release(t);
  else if (t)
    t->free_block();
}

}  // namespace paint

// The application's pools of 4-byte and 1-byte tiles; null while there is no application.
extern hook<paint::TileMgr*()> get_tile_mgr;
extern hook<paint::ScTileMgr*()> get_sc_tile_mgr;
