#include "document/tiles/tile_mgr.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

hook<paint::TileMgr*()> get_tile_mgr([]() -> paint::TileMgr* { return nullptr; });
hook<paint::ScTileMgr*()> get_sc_tile_mgr([]() -> paint::ScTileMgr* { return nullptr; });

namespace paint {

bool g_tile_slabs = true;

// One slab: `capacity` blocks of `block` bytes from `base`, the first `carved` of them handed out
// at least once. While its pool lives, freed blocks go to the pool's spare list of the slab's
// size; once the pool is gone (`spare` null), `live` counts the blocks tiles still hold and the
// last one frees the slab.
struct tile_slab {
  unsigned char* base;
  size_t block, capacity, carved = 0;
  std::vector<unsigned char*>* spare;
  size_t live = 0;
};

namespace {

// Slabs by address, so that a block's slab is found from the block alone. Pools run on the main
// thread, but a block may be freed from a worker, so lookups are locked.
struct slab_index {
  std::mutex lock;
  std::map<uintptr_t, tile_slab*> by_base;

  // The slab holding p, or null. Called with the lock held.
  tile_slab* find(const void* p) const {
    const auto a = reinterpret_cast<uintptr_t>(p);
    auto it = by_base.upper_bound(a);
    if (it == by_base.begin()) return nullptr;
    --it;
    tile_slab* s = it->second;
    return a < it->first + s->block * s->capacity ? s : nullptr;
  }
};

slab_index& slabs() {
  static slab_index* index = new slab_index;  // outlives every static that frees tiles
  return *index;
}

void free_slab(tile_slab* s) {
  task_mem_free(s->base);
  delete s;
}

// A slab block that is not going onto a free list: back to the spare blocks of its pool, or, when
// the pool is gone, one fewer block alive. Called with the lock held; true when the slab is now
// unused and must be freed (after unlocking).
bool give_back(slab_index& index, tile_slab* s, unsigned char* p) {
  if (s->spare) {
    s->spare->push_back(p);  // never grows: room for every block of every slab is reserved
    return false;
  }
  if (--s->live > 0) return false;
  index.by_base.erase(reinterpret_cast<uintptr_t>(s->base));
  return true;
}

// A slab of a few MiB, so that the large slabs of full tiles sit on large pages.
size_t slab_blocks(size_t block) { return block >= 4096 ? (size_t{4} << 20) / block : 128; }

}  // namespace

void tile_block_free(void* p) noexcept {
  if (!p) return;
  slab_index& index = slabs();
  tile_slab* unused = nullptr;
  {
    std::lock_guard<std::mutex> l(index.lock);
    tile_slab* s = index.find(p);
    if (!s) {
      task_mem_free(p);
      return;
    }
    if (give_back(index, s, static_cast<unsigned char*>(p))) unused = s;
  }
  if (unused) free_slab(unused);
}

template <int N, int B>
t_tile_mgr<N, B>::~t_tile_mgr() {
  trim();
  // Slabs whose blocks tiles still hold outlive the pool until those blocks are freed.
  std::unordered_map<tile_slab*, size_t> spare;
  slab_index& index = slabs();
  std::lock_guard<std::mutex> l(index.lock);
  for (auto& list : spare_)
    for (unsigned char* p : list) ++spare[index.find(p)];
  for (tile_slab* s : slabs_) {
    s->spare = nullptr;
    s->live = s->carved - spare[s];
  }
}

template <int N, int B>
void t_tile_mgr<N, B>::trim() {
  slab_index& index = slabs();
  std::vector<tile_slab*> unused;
  {
    std::lock_guard<std::mutex> l(index.lock);
    for (int list = 0; list < 3; ++list) {
      for (unsigned char* p : free_[list]) {
        if (index.find(p))
          spare_[list].push_back(p);
        else
          task_mem_free(p);
      }
      free_[list].clear();
    }
    std::unordered_map<tile_slab*, size_t> spare;
    for (auto& list : spare_)
      for (unsigned char* p : list) ++spare[index.find(p)];
    std::erase_if(slabs_, [&](tile_slab* s) {
      if (spare[s] != s->carved) return false;
      index.by_base.erase(reinterpret_cast<uintptr_t>(s->base));
      unused.push_back(s);
      return true;
    });
    if (unused.empty()) return;
    for (auto& list : spare_)
      std::erase_if(list, [&](unsigned char* p) { return index.find(p) == nullptr; });
    for (tile_slab*& s : carving_)
      if (std::find(unused.begin(), unused.end(), s) != unused.end()) s = nullptr;
    last_released_ = nullptr;
  }
  for (tile_slab* s : unused) free_slab(s);
}

template <int N, int B>
int t_tile_mgr<N, B>::block_size(int list) {
  switch (list) {
    case 1: return tile_type::mask_size;
    case 2: return tile_type::alpha_size;
    default: return tile_type::full_size;
  }
}

template <int N, int B>
unsigned char* t_tile_mgr<N, B>::carve(int list) {
  const size_t n = static_cast<size_t>(block_size(list));
  if (!g_tile_slabs) {
    auto* p = static_cast<unsigned char*>(task_mem_alloc(n));
    if (!p) throw qv_bad_alloc();
    return p;
  }
  if (alloc_fault(n)) throw qv_bad_alloc();
  if (!spare_[list].empty()) {
    unsigned char* p = spare_[list].back();
    spare_[list].pop_back();
    return p;
  }
  tile_slab* s = carving_[list];
  if (!s || s->carved == s->capacity) {
    const size_t count = slab_blocks(n);
    auto* base = static_cast<unsigned char*>(task_mem_alloc(n * count));
    if (!base) throw qv_bad_alloc();
    try {
      s = new tile_slab{base, n, count, 0, &spare_[list]};
      size_t room = count;
      for (tile_slab* other : slabs_)
        if (other->block == n) room += other->capacity;
      spare_[list].reserve(room);
      slabs_.reserve(slabs_.size() + 1);
      slab_index& index = slabs();
      std::lock_guard<std::mutex> l(index.lock);
      index.by_base.emplace(reinterpret_cast<uintptr_t>(base), s);
    } catch (...) {
      delete s;
      task_mem_free(base);
      throw qv_bad_alloc();
    }
    slabs_.push_back(s);
    carving_[list] = s;
  }
  return s->base + s->block * s->carved++;
}

template <int N, int B>
void t_tile_mgr<N, B>::alloc(tile_type* t) {
  if (!t || t->data) return;
  int list = list_of(t->kind);
  unsigned char* p;
  if (!free_[list].empty()) {
    p = free_[list].back();
    free_[list].pop_back();
  } else {
    p = carve(list);
  }
  t->data = p;
  t->size = block_size(list);
}

template <int N, int B>
const tile_slab* t_tile_mgr<N, B>::own_slab(const unsigned char* p) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  const auto holds = [a](const tile_slab* s) {
    const auto base = reinterpret_cast<uintptr_t>(s->base);
    return a >= base && a < base + s->block * s->capacity;
  };
  if (last_released_ && holds(last_released_)) return last_released_;
  for (tile_slab* s : slabs_)
    if (holds(s)) return last_released_ = s;
  return nullptr;
}

template <int N, int B>
void t_tile_mgr<N, B>::release(tile_type* t) {
  if (!t || !t->data) return;
  int list = list_of(t->kind);
  bool listed = t->size == block_size(list);
  if (listed) {
    // Only this pool's own blocks of the list's size (or heap blocks) wait on its lists. The
    // pool's own slabs are its to read; only a block from elsewhere needs the index and its lock.
    if (const tile_slab* s = own_slab(t->data)) {
      listed = s->block == static_cast<size_t>(t->size);
    } else {
      slab_index& index = slabs();
      std::lock_guard<std::mutex> l(index.lock);
      listed = !index.find(t->data);
    }
  }
  if (!listed) {
    t->free_block();
    return;
  }
  free_[list].push_back(t->data);
  t->data = nullptr;
  t->size = 0;
  t->mode = tile_mode_raw;
}

template class t_tile_mgr<64, 4>;
template class t_tile_mgr<64, 1>;

}  // namespace paint
