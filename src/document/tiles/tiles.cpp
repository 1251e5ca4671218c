#include "document/tiles/tiles.h"

#include <algorithm>

#include "document/tiles/tile_ops.h"

namespace paint {

template <int N, int B>
t_tiles<N, B>::t_tiles(mgr_type* mgr, int cols, int rows) : mgr_(mgr) {
  if (cols < 0 || rows < 0) throw "error";
  tiles_ = new tile_type[static_cast<size_t>(cols) * static_cast<size_t>(rows)];
  cols_ = cols;
  rows_ = rows;
}

template <int N, int B>
void t_tiles<N, B>::clear() {
  size_t n = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
  for (size_t i = 0; i < n; ++i) release_tile(mgr_, &tiles_[i]);
  delete[] tiles_;
  tiles_ = nullptr;
  cols_ = rows_ = 0;
}

template <int N, int B>
void t_tiles<N, B>::set_format(uint32_t kind_color) {
  size_t n = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
  for (size_t i = 0; i < n; ++i) {
    tile_type& t = tiles_[i];
    if (!t.data) t.kind = static_cast<unsigned char>(kind_color);
    t.set_color(kind_color);
  }
}

namespace {

// Scans tile lines (columns or rows) from `first` towards `last` by `step`; the first line that
// holds a tile edge gives line * 64 + the extreme edge over that line's tiles.
int grid_edge(const t_tiles<64, 4>& g, bool by_column, int first, int last, int step, bool want_max,
              int (*edge_of)(const tile4*)) {
  int across = by_column ? g.rows() : g.cols();
  for (int line = first; line != last; line += step) {
    int best = -1;
    for (int i = 0; i < across; ++i) {
      const tile4* t = by_column ? g.get(line, i) : g.get(i, line);
      if (!tile_has_data(t)) continue;
      int e = edge_of(t);
      if (e < 0) continue;
      best = best < 0 ? e : want_max ? std::max(best, e) : std::min(best, e);
    }
    if (best >= 0) return line * 64 + best;
  }
  return -1;
}

}  // namespace

template <int N, int B>
int t_tiles<N, B>::content_left() const requires(B == 4) {
  if constexpr (B == 4) return grid_edge(*this, true, 0, cols_, 1, false, tile_content_left);
  return -1;
}

template <int N, int B>
int t_tiles<N, B>::content_right() const requires(B == 4) {
  if constexpr (B == 4) return grid_edge(*this, true, cols_ - 1, -1, -1, true, tile_content_right);
  return -1;
}

template <int N, int B>
int t_tiles<N, B>::content_top() const requires(B == 4) {
  if constexpr (B == 4) return grid_edge(*this, false, 0, rows_, 1, false, tile_content_top);
  return -1;
}

template <int N, int B>
int t_tiles<N, B>::content_bottom() const requires(B == 4) {
  if constexpr (B == 4) return grid_edge(*this, false, rows_ - 1, -1, -1, true, tile_content_bottom);
  return -1;
}

template class t_tiles<64, 4>;
template class t_tiles<64, 1>;

}  // namespace paint
