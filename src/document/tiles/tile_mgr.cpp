#include "document/tiles/tile_mgr.h"

hook<paint::TileMgr*()> get_tile_mgr([]() -> paint::TileMgr* { return nullptr; });
hook<paint::ScTileMgr*()> get_sc_tile_mgr([]() -> paint::ScTileMgr* { return nullptr; });

namespace paint {

template <int N, int B>
t_tile_mgr<N, B>::~t_tile_mgr() {
  trim();
}

template <int N, int B>
void t_tile_mgr<N, B>::trim() {
  for (auto& list : free_) {
    for (unsigned char* p : list) task_mem_free(p);
    list.clear();
  }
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
void t_tile_mgr<N, B>::alloc(tile_type* t) {
  if (!t || t->data) return;
  int list = list_of(t->kind);
  int n = block_size(list);
  unsigned char* p;
  if (!free_[list].empty()) {
    p = free_[list].back();
    free_[list].pop_back();
  } else {
    p = static_cast<unsigned char*>(task_mem_alloc(static_cast<size_t>(n)));
    if (!p) throw qv_bad_alloc();
  }
  t->data = p;
  t->size = n;
}

template <int N, int B>
void t_tile_mgr<N, B>::release(tile_type* t) {
  if (!t || !t->data) return;
  int list = list_of(t->kind);
  // Only a block of its list's exact size may be handed out again as one.
  if (t->size != block_size(list)) {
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
