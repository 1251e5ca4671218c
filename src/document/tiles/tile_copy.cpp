#include "document/tiles/tile_copy.h"

#include <algorithm>
#include <cstring>

#include "foundation/task_mem.h"

namespace paint {

template <int N, int B>
void copy_tile_into(t_tiles<N, B>& dst, t_tile<N, B>* to, const t_tile<N, B>* from) {
  if (!from->data) return;
  release_tile(dst.mgr(), to);
  to->set_kind_color(from->kind_color());
  // A block of the kind's plain length comes from the pool; a packed one from the heap.
  if (dst.mgr()) dst.mgr()->alloc(to);
  if (to->size != from->size) {
    release_tile(dst.mgr(), to);
    to->data = static_cast<unsigned char*>(task_mem_alloc(static_cast<size_t>(from->size)));
    if (!to->data) throw qv_bad_alloc();
    to->size = from->size;
  }
  std::memcpy(to->data, from->data, static_cast<size_t>(from->size));
  to->mode = from->mode;
}

template <int N, int B>
void copy_grid(t_tiles<N, B>& dst, const t_tiles<N, B>& src) {
  const int cols = std::min(dst.cols(), src.cols()), rows = std::min(dst.rows(), src.rows());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) copy_tile_into(dst, dst.get(c, r), src.get(c, r));
}

template void copy_tile_into<64, 4>(t_tiles<64, 4>&, t_tile<64, 4>*, const t_tile<64, 4>*);
template void copy_tile_into<64, 1>(t_tiles<64, 1>&, t_tile<64, 1>*, const t_tile<64, 1>*);
template void copy_grid<64, 4>(t_tiles<64, 4>&, const t_tiles<64, 4>&);
template void copy_grid<64, 1>(t_tiles<64, 1>&, const t_tiles<64, 1>&);

}  // namespace paint
