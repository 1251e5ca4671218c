// The pools' slabs: blocks carved from few-MiB allocations, freed blocks carved again, whole
// slabs returned, and allocation failures that behave as a failed tile allocation did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "document/tiles/tile_mgr.h"
#include "document/tiles/tiles.h"

using namespace paint;

namespace {

constexpr size_t full = 16384, slab = size_t{4} << 20;

// Records the size of every memory request and refuses those `refuse` picks.
struct requests {
  std::vector<size_t> sizes;
  std::function<bool(size_t)> refuse = [](size_t) { return false; };
  hook_scope<hook<bool(size_t)>> scope{alloc_fault, [this](size_t n) {
                                         sizes.push_back(n);
                                         return refuse(n);
                                       }};
};

}  // namespace

TEST(TileSlabs, BlocksComeAlignedAndApartFromFourMegabyteSlabs) {
  TileMgr mgr;
  std::vector<std::unique_ptr<tile4>> tiles;
  requests seen;
  for (int i = 0; i < 300; ++i) {
    tiles.push_back(std::make_unique<tile4>());
    mgr.alloc(tiles.back().get());
  }
  // One request per tile, as one heap block per tile was, and one per slab of 256 blocks.
  EXPECT_EQ(std::count(seen.sizes.begin(), seen.sizes.end(), full), 300);
  EXPECT_EQ(std::count(seen.sizes.begin(), seen.sizes.end(), slab), 2);
  EXPECT_EQ(seen.sizes.size(), 302u);
  EXPECT_EQ(mgr.slab_count(), 2);
  std::vector<uintptr_t> at;
  for (auto& t : tiles) {
    EXPECT_EQ(t->size, 16384);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->data) % 64, 0u);
    at.push_back(reinterpret_cast<uintptr_t>(t->data));
    std::memset(t->data, 0x5A, full);  // every byte writable (the sanitizer watches)
  }
  std::sort(at.begin(), at.end());
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], full);
  for (auto& t : tiles) mgr.release(t.get());
  EXPECT_EQ(mgr.free_count(0), 300);
}

TEST(TileSlabs, RefusalsLeaveTheTileEmptyWhetherOfABlockOrOfASlab) {
  TileMgr mgr;
  tile4 first, second, third;
  mgr.alloc(&first);
  {
    // The slab has room, yet the block is refused as a heap block was.
    requests r;
    r.refuse = [](size_t n) { return n == full; };
    EXPECT_THROW(mgr.alloc(&second), qv_bad_alloc);
    EXPECT_EQ(second.data, nullptr);
    EXPECT_EQ(second.size, 0);
  }
  mgr.alloc(&second);
  EXPECT_EQ(second.data, first.data + full);
  std::vector<std::unique_ptr<tile4>> rest;
  for (int i = 2; i < 256; ++i) {
    rest.push_back(std::make_unique<tile4>());
    mgr.alloc(rest.back().get());
  }
  {
    requests r;
    r.refuse = [](size_t n) { return n == slab; };
    EXPECT_THROW(mgr.alloc(&third), qv_bad_alloc);
    EXPECT_EQ(third.data, nullptr);
    EXPECT_EQ(third.size, 0);
    EXPECT_EQ(mgr.slab_count(), 1);
  }
  mgr.alloc(&third);
  EXPECT_EQ(mgr.slab_count(), 2);
  for (auto& t : rest) mgr.release(t.get());
  mgr.release(&first);
  mgr.release(&second);
  mgr.release(&third);
}

// A block freed instead of released (packing replaces a raw block, a swapped-out record drops
// its data) goes back to its slab: not onto the free list, and the next block carved is that one,
// asking for memory as a fresh block does.
TEST(TileSlabs, AFreedBlockIsCarvedAgainAsFreshMemory) {
  TileMgr mgr;
  tile4 a, b;
  mgr.alloc(&a);
  unsigned char* block = a.data;
  a.free_block();
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(mgr.free_count(0), 0);
  {
    requests r;
    r.refuse = [](size_t) { return true; };
    EXPECT_THROW(mgr.alloc(&b), qv_bad_alloc);
  }
  mgr.alloc(&b);
  EXPECT_EQ(b.data, block);
  mgr.release(&b);
}

TEST(TileSlabs, TrimReturnsSlabsWithNoBlockInUse) {
  TileMgr mgr;
  {
    Tiles g(&mgr, 2, 1);
    mgr.alloc(g.get(0, 0));
    mgr.alloc(g.get(1, 0));
  }
  EXPECT_EQ(mgr.free_count(0), 2);
  mgr.trim();
  EXPECT_EQ(mgr.free_count(0), 0);
  EXPECT_EQ(mgr.slab_count(), 0);

  Tiles g(&mgr, 2, 1);
  mgr.alloc(g.get(0, 0));
  mgr.alloc(g.get(1, 0));
  mgr.release(g.get(1, 0));
  mgr.trim();
  EXPECT_EQ(mgr.free_count(0), 0);
  EXPECT_EQ(mgr.slab_count(), 1);  // one of its blocks is still in use
  requests r;
  mgr.alloc(g.get(1, 0));  // the trimmed block, asked for again
  EXPECT_EQ(r.sizes, std::vector<size_t>{full});
}

// A block of one pool released through another goes back to its own slab; a tile that outlives
// its pool keeps a usable block, and freeing it frees the slab (the leak checker sees the rest).
TEST(TileSlabs, BlocksFindTheirOwnSlabAcrossPoolsAndAfterTheirPool) {
  tile4 survivor;
  {
    TileMgr mine, other;
    tile4 t;
    mine.alloc(&t);
    unsigned char* block = t.data;
    other.release(&t);
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(other.free_count(0), 0);
    EXPECT_EQ(other.slab_count(), 0);
    mine.alloc(&t);
    EXPECT_EQ(t.data, block);
    mine.alloc(&survivor);
    mine.release(&t);
  }
  ASSERT_NE(survivor.data, nullptr);
  std::memset(survivor.data, 1, full);
  EXPECT_EQ(survivor.data[full - 1], 1);
}

TEST(TileSlabs, MaskAndAlphaBlocksAndTheOneBytePool) {
  TileMgr mgr;
  ScTileMgr sc;
  tile4 bits, alpha;
  bits.kind = tile_kind_bits;
  alpha.kind = tile_kind_alpha;
  tile1 mask;
  requests r;
  mgr.alloc(&bits);
  mgr.alloc(&alpha);
  sc.alloc(&mask);
  EXPECT_EQ(bits.size, 512);
  EXPECT_EQ(alpha.size, 4096);
  EXPECT_EQ(mask.size, 4096);
  EXPECT_EQ(r.sizes, (std::vector<size_t>{512, 512 * 128, 4096, slab, 4096, slab}));
  for (unsigned char* p : {bits.data, alpha.data, mask.data}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  mgr.release(&bits);
  mgr.release(&alpha);
  sc.release(&mask);
  EXPECT_EQ(mgr.free_count(1), 1);
  EXPECT_EQ(mgr.free_count(2), 1);
  EXPECT_EQ(sc.free_count(0), 1);
}

TEST(TileSlabs, WithoutSlabsEveryBlockIsItsOwnHeapBlock) {
  const bool saved = g_tile_slabs;
  g_tile_slabs = false;
  {
    TileMgr mgr;
    tile4 a, b;
    requests r;
    mgr.alloc(&a);
    mgr.alloc(&b);
    EXPECT_EQ(r.sizes, (std::vector<size_t>{full, full}));
    EXPECT_EQ(mgr.slab_count(), 0);
    a.free_block();
    mgr.release(&b);
    EXPECT_EQ(mgr.free_count(0), 1);
  }
  g_tile_slabs = saved;
}

// Release finds a block's slab among the pool's own first, remembering the last one: a slab that
// trim has freed must be forgotten, and a heap block still goes onto the list.
TEST(TileSlabs, ReleaseAfterTrimFreedTheSlabItCameFrom) {
  TileMgr mgr;
  tile4 t;
  mgr.alloc(&t);
  mgr.release(&t);
  mgr.trim();
  ASSERT_EQ(mgr.slab_count(), 0);
  t.data = static_cast<unsigned char*>(task_mem_alloc(full));
  t.size = static_cast<int>(full);
  mgr.release(&t);
  EXPECT_EQ(t.data, nullptr);
  EXPECT_EQ(mgr.free_count(0), 1);
}
