#include "document/tiles/tile_view.h"

#include "document/tiles/tile_pack.h"

namespace paint {

namespace {

// Each returns true when the tile's form was expanded into buf, false when the block is used in
// place. Only the bit mask is compact in both sizes; alpha planes and packing are 4-byte forms.

bool expand_for_read(const tile4* t, unsigned char* buf) {
  if (t->kind == tile_kind_bits)
    expand_bit_mask(t, buf);
  else if (t->kind == tile_kind_alpha)
    expand_alpha_plane(t, buf);
  else if (t->mode == tile_mode_color_alpha || t->mode == tile_mode_packed)
    unpack_tile_to(t, buf);
  else
    return false;
  return true;
}

bool expand_for_read(const tile1* t, unsigned char* buf) {
  if (t->kind != tile_kind_bits) return false;
  expand_bit_mask(t, buf);
  return true;
}

bool expand_for_write(tile4* t, unsigned char* buf) {
  if (t->kind != tile_kind_bits && t->kind != tile_kind_alpha) {
    unpack_tile(t);
    return false;
  }
  return expand_for_read(t, buf);
}

bool expand_for_write(tile1* t, unsigned char* buf) { return expand_for_read(t, buf); }

void compact(tile4* t, const unsigned char* buf) {
  if (t->kind == tile_kind_alpha)
    compact_alpha_plane(t, buf);
  else
    compact_bit_mask(t, buf);
}

void compact(tile1* t, const unsigned char* buf) { compact_bit_mask(t, buf); }

// A view shows its buffer when the tile's form was expanded into it, else the block itself.
template <typename Tile, typename Data>
void point_at(Tile* tile, bool expanded, unsigned char* buf, Data& data, int& size) {
  data = expanded ? buf : tile->data;
  size = expanded ? Tile::full_size : tile->size;
}

}  // namespace

template <int N, int B>
t_tile_r<N, B>::t_tile_r(const t_tile<N, B>* tile) : tile_(tile) {
  if (tile_has_data(tile)) point_at(tile, expand_for_read(tile, buf_), buf_, data_, size_);
}

template <int N, int B>
t_tile_w<N, B>::t_tile_w(t_tile<N, B>* tile) : tile_(tile) {
  if (tile_has_data(tile)) point_at(tile, expand_for_write(tile, buf_), buf_, data_, size_);
}

template <int N, int B>
t_tile_w<N, B>::~t_tile_w() {
  if (data_ == buf_) compact(tile_, buf_);
}

template class t_tile_r<64, 4>;
template class t_tile_r<64, 1>;
template class t_tile_w<64, 4>;
template class t_tile_w<64, 1>;

}  // namespace paint
