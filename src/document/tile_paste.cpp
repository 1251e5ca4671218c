#include "document/tile_paste.h"

#include <algorithm>
#include <cstring>

#include "document/tile_view.h"

namespace paint {

namespace {

// Gives an empty grid tile a block cleared to zero.
template <int N, int B>
void alloc_cleared(t_tiles<N, B>* grid, t_tile<N, B>* t) {
  if (!t || t->data) return;
  grid->mgr()->alloc(t);
  t_tile_w<N, B> w(t);
  std::memset(w.data(), 0, static_cast<size_t>(w.size()));
}

// Copies the part of a source tile placed at offset (dx, dy) inside dst that falls in it.
template <int N, int B>
void copy_offset(t_tile<N, B>* dst, const unsigned char* src, int dx, int dy) {
  if (!tile_has_data(dst)) return;
  int x0 = std::max(dx, 0), x1 = std::min(N, N + dx);
  int y0 = std::max(dy, 0), y1 = std::min(N, N + dy);
  if (x0 >= x1 || y0 >= y1) return;
  t_tile_w<N, B> w(dst);
  const size_t stride = static_cast<size_t>(N) * B;
  const size_t len = static_cast<size_t>(x1 - x0) * B;
  for (int y = y0; y < y1; ++y) {
    unsigned char* d = w.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * B;
    const unsigned char* s = src + static_cast<size_t>(y - dy) * stride + static_cast<size_t>(x0 - dx) * B;
    std::memcpy(d, s, len);
  }
}

template <int N, int B>
void paste_at(t_tiles<N, B>* grid, const t_tile<N, B>* src, int x, int y) {
  if (!grid || !tile_has_data(src)) return;
  // Division and remainder toward zero: a source left of or above the grid lands only in the
  // columns and rows that exist.
  const int c = x / N, r = y / N;
  const int c2 = (x + N - 1) / N, r2 = (y + N - 1) / N;
  for (int row : {r, r2})
    for (int col : {c, c2}) alloc_cleared(grid, grid->get(col, row));
  t_tile_r<N, B> view(src);
  const int dx = x % N, dy = y % N;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) copy_offset(grid->get(c + j, r + i), view.data(), dx - N * j, dy - N * i);
}

}  // namespace

void paste_tile_at(t_tiles<64, 4>* grid, const tile4* src, int x, int y) { paste_at(grid, src, x, y); }
void paste_sc_tile_at(t_tiles<64, 1>* grid, const tile1* src, int x, int y) { paste_at(grid, src, x, y); }

}  // namespace paint
