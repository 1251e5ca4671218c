#pragma once
// A grid of 64x64 tiles covering one image, row-major. The grid owns its slots and, through
// them, their blocks; blocks come from and go back to the pool given at construction, which
// must outlive the grid. Edge tiles keep their full 64x64 storage.

#include <cstdint>

#include "document/tiles/tile_mgr.h"

namespace paint {

template <int N, int B>
class t_tiles {
 public:
  using tile_type = t_tile<N, B>;
  using mgr_type = t_tile_mgr<N, B>;

  // Every slot empty, mode 0, kind 0, colour 0. Negative sizes throw "error".
  t_tiles(mgr_type* mgr, int cols, int rows);
  virtual ~t_tiles() { clear(); }
  t_tiles(const t_tiles&) = delete;
  t_tiles& operator=(const t_tiles&) = delete;

  // The slot at (col, row), or null outside the grid.
  tile_type* get(int col, int row) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return nullptr;
    return &tiles_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
  }
  const tile_type* get(int col, int row) const { return const_cast<t_tiles*>(this)->get(col, row); }

  // Releases every block to the pool and frees the slots; the grid is 0 x 0 afterwards.
  void clear();
  // Empty tiles take the word's kind; every tile takes its colour.
  void set_format(uint32_t kind_color);

  mgr_type* mgr() const { return mgr_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }

  // Picture coordinates of the outermost pixels with alpha other than 0 (inclusive), -1 when
  // there is none.
  int content_left() const requires(B == 4);
  int content_right() const requires(B == 4);
  int content_top() const requires(B == 4);
  int content_bottom() const requires(B == 4);

 private:
  mgr_type* mgr_;
  tile_type* tiles_ = nullptr;
  int cols_ = 0;
  int rows_ = 0;
};

class Tiles : public t_tiles<64, 4> {
 public:
  using t_tiles::t_tiles;
};

class ScTiles : public t_tiles<64, 1> {
 public:
  using t_tiles::t_tiles;
};

}  // namespace paint
