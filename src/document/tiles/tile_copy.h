#pragma once
// Copies of whole grids that keep each tile's storage form: the copy's block has the source's
// length, mode, kind and colour, so a packed or one-colour tile stays packed or one-colour.

#include "document/tiles/tiles.h"

namespace paint {

// Over the tiles both grids have: every source tile with data gives the destination tile a copy
// of its block (any block the destination had goes back to its pool first); empty source tiles
// leave the destination as it is. Throws qv_bad_alloc when memory runs out.
template <int N, int B>
void copy_grid(t_tiles<N, B>& dst, const t_tiles<N, B>& src);

// One tile of the same kind: the slot `to` of grid dst takes a copy of from's block in its storage
// form; nothing when from is empty.
template <int N, int B>
void copy_tile_into(t_tiles<N, B>& dst, t_tile<N, B>* to, const t_tile<N, B>* from);

extern template void copy_tile_into<64, 4>(t_tiles<64, 4>&, t_tile<64, 4>*, const t_tile<64, 4>*);
extern template void copy_tile_into<64, 1>(t_tiles<64, 1>&, t_tile<64, 1>*, const t_tile<64, 1>*);
extern template void copy_grid<64, 4>(t_tiles<64, 4>&, const t_tiles<64, 4>&);
extern template void copy_grid<64, 1>(t_tiles<64, 1>&, const t_tiles<64, 1>&);

}  // namespace paint
