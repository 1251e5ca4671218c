#pragma once
// Scope views of one tile's pixels. Whatever form the tile's block takes, a view presents it as
// a plain 64x64 array (16384 bytes of blue, green, red, alpha, or 4096 bytes for 1-byte tiles):
// plain blocks in place, compact forms expanded into the view's own buffer. A write view first
// unpacks a packed tile in place and, when it closes, compacts the buffer back into a bit mask
// or alpha plane (the tile keeps its colour). An empty tile gives null data and size 0; writers
// allocate first. The tile must outlive the view and not change hands while it is open.

#include "document/tiles/tile.h"

namespace paint {

template <int N, int B>
class t_tile_r {
 public:
  explicit t_tile_r(const t_tile<N, B>* tile);
  t_tile_r(const t_tile_r&) = delete;
  t_tile_r& operator=(const t_tile_r&) = delete;

  const unsigned char* data() const { return data_; }
  int size() const { return size_; }

 private:
  const t_tile<N, B>* tile_;
  const unsigned char* data_ = nullptr;
  int size_ = 0;
  alignas(16) unsigned char buf_[N * N * B];
};

template <int N, int B>
class t_tile_w {
 public:
  explicit t_tile_w(t_tile<N, B>* tile);
  ~t_tile_w();
  t_tile_w(const t_tile_w&) = delete;
  t_tile_w& operator=(const t_tile_w&) = delete;

  unsigned char* data() const { return data_; }
  int size() const { return size_; }

 private:
  t_tile<N, B>* tile_;
  unsigned char* data_ = nullptr;
  int size_ = 0;
  alignas(16) unsigned char buf_[N * N * B];
};

using c_tile_r = t_tile_r<64, 4>;
using c_sc_tile_r = t_tile_r<64, 1>;
using c_sc_tile_w = t_tile_w<64, 1>;

extern template class t_tile_r<64, 4>;
extern template class t_tile_r<64, 1>;
extern template class t_tile_w<64, 4>;
extern template class t_tile_w<64, 1>;

}  // namespace paint

using c_tile_w = paint::t_tile_w<64, 4>;
