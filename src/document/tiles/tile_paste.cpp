#include "document/tiles/tile_paste.h"

#include <algorithm>
#include <cstring>

#include "document/compose/layer_kernels.h"
#include "document/tiles/tile_view.h"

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
  // In 64 bits: a position near the top of the int range must not wrap around to a negative one.
  const int c2 = static_cast<int>((static_cast<long long>(x) + N - 1) / N);
  const int r2 = static_cast<int>((static_cast<long long>(y) + N - 1) / N);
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

void composite_offset_tiles(tile4* dst, const tile4* top_left, const tile4* top_right, const tile4* bottom_left,
                            const tile4* bottom_right, int ox, int oy) {
  if (ox < 0 || ox > 63 || oy < 0 || oy > 63) throw "error";
  c_tile_w w(dst);
  if (!w.data()) throw "error";
  struct part {
    const tile4* src;
    int y0, y1, x0, x1;  // destination rows and columns, end-exclusive
    int sy, sx;          // where they start in the source
  };
  const part parts[] = {
      {top_left, 0, oy, 0, ox, 64 - oy, 64 - ox},
      {top_right, 0, oy, ox, 64, 64 - oy, 0},
      {bottom_left, oy, 64, 0, ox, 0, 64 - ox},
      {bottom_right, oy, 64, ox, 64, 0, 0},
  };
  for (const part& p : parts) {
    if (!tile_has_data(p.src) || p.y0 >= p.y1 || p.x0 >= p.x1) continue;
    c_tile_r r(p.src);
    for (int y = p.y0; y < p.y1; ++y) {
      unsigned char* d = w.data() + (static_cast<size_t>(y) * 64 + static_cast<size_t>(p.x0)) * 4;
      const unsigned char* s =
          r.data() + (static_cast<size_t>(p.sy + y - p.y0) * 64 + static_cast<size_t>(p.sx)) * 4;
      blend_normal_256(d, d, s, static_cast<size_t>(p.x1 - p.x0));
    }
  }
}

}  // namespace paint
