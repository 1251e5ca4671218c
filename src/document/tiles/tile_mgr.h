#pragma once
// A pool of tile data blocks. Released blocks of the three fixed sizes (raw, bit mask, alpha
// plane) wait on last-in first-out free lists and are handed out again before the heap is
// asked, so painting does not go to the heap per tile. The pool owns only the blocks on its
// lists; blocks held by tiles belong to the tiles, so every grid must die before its pool.
// Blocks of other lengths (packed tiles) go straight back to the heap. No lock: main thread only.

#include "document/tiles/tile.h"
#include "foundation/ptrvector.h"
#include "platform/hook.h"

namespace paint {

template <int N, int B>
class t_tile_mgr {
 public:
  using tile_type = t_tile<N, B>;

  t_tile_mgr() = default;
  virtual ~t_tile_mgr();
  t_tile_mgr(const t_tile_mgr&) = delete;
  t_tile_mgr& operator=(const t_tile_mgr&) = delete;

  // Gives an empty tile a block shaped by its kind; contents undefined. Nothing for a null tile
  // or one that has data. Throws qv_bad_alloc (tile left empty) when the heap is exhausted.
  void alloc(tile_type* t);
  // Takes a tile's block back and leaves it empty in mode 0; kind and colour stay.
  void release(tile_type* t);

  // Blocks waiting on the free list of a kind (0, 1 or 2).
  int free_count(int kind) const { return free_[list_of(kind)].size(); }
  // Gives every waiting block back to the heap (when memory runs short); the next alloc of each
  // kind asks the heap again.
  void trim();

 private:
  static int list_of(int kind) { return kind == tile_kind_bits ? 1 : kind == tile_kind_alpha ? 2 : 0; }
  static int block_size(int list);

  ptrvector<unsigned char> free_[3];
};

class TileMgr : public t_tile_mgr<64, 4> {};
class ScTileMgr : public t_tile_mgr<64, 1> {};

// Releases through the pool, or to the heap when there is none.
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
