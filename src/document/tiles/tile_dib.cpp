#include "document/tiles/tile_dib.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_view.h"

namespace paint {

namespace {

constexpr int kSide = 64;

// One axis of an exchange: `a` starts in the destination, `b` in the source, `n` values long.
// Cut to the room in both, then moved forward past negative starts. Worked in 64 bits, so starts
// and lengths anywhere in the int range clip instead of overflowing; an empty result has n 0.
void clip_axis(int& a, int a_extent, int& b, int b_extent, int& n) {
  long long na = a, nb = b;
  long long len = std::min({static_cast<long long>(n), a_extent - na, b_extent - nb});
  const long long skip = std::max({0LL, -na, -nb});
  len -= skip;
  if (len <= 0) {
    n = 0;
    return;
  }
  a = static_cast<int>(na + skip);
  b = static_cast<int>(nb + skip);
  n = static_cast<int>(len);
}

// The grid rectangle of an exchange, clipped, with the matching DIB start.
struct span {
  int gx, gy;  // grid start
  int dx, dy;  // DIB start
  int w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

span clip(const t_tiles<64, 4>& grid, int gx, int gy, const c_dib_layout& dib, int dx, int dy, int w, int h) {
  span s{gx, gy, dx, dy, w, h};
  clip_axis(s.gx, kSide * grid.cols(), s.dx, dib.width, s.w);
  clip_axis(s.gy, kSide * grid.rows(), s.dy, dib.height, s.h);
  return s;
}

// Calls fn(tile column, tile row, grid x0, x1, y0, y1) for every tile under the rectangle, in
// row order, with the part of the rectangle inside that tile.
template <typename Fn>
void for_tiles(const span& s, Fn fn) {
  for (int tr = s.gy / kSide; tr <= (s.gy + s.h - 1) / kSide; ++tr) {
    int y0 = std::max(s.gy, tr * kSide), y1 = std::min(s.gy + s.h, (tr + 1) * kSide);
    for (int tc = s.gx / kSide; tc <= (s.gx + s.w - 1) / kSide; ++tc) {
      int x0 = std::max(s.gx, tc * kSide), x1 = std::min(s.gx + s.w, (tc + 1) * kSide);
      fn(tc, tr, x0, x1, y0, y1);
    }
  }
}

unsigned char* tile_pixel(unsigned char* tile, int gx, int gy) {
  return tile + (static_cast<size_t>(gy % kSide) * kSide + static_cast<size_t>(gx % kSide)) * 4;
}

// Copies a DIB rectangle into the grid; convert(out, in, n) turns n DIB pixels into tile pixels.
// Every block the copy needs is had first (empty tiles allocated and cleared, packed ones
// unpacked), so running out of memory leaves the grid's pixels as they were.
template <typename Convert>
void from_dib(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h, const c_dib_layout& dib,
              int sx, int sy, Convert convert) {
  if (dib.is_null() || dib.height < 0) throw "error";
  if (!grid) return;
  if (!mgr) mgr = grid->mgr();
  span s = clip(*grid, x, y, dib, sx, sy, w, h);
  if (s.empty()) return;
  std::vector<tile4*> fresh;
  try {
    for_tiles(s, [&](int tc, int tr, int, int, int, int) {
      tile4* t = grid->get(tc, tr);
      if (t->data) {
        unpack_tile(t);
        return;
      }
      fresh.reserve(fresh.size() + 1);
      mgr->alloc(t);
      fresh.push_back(t);
      c_tile_w view(t);
      std::memset(view.data(), 0, static_cast<size_t>(view.size()));
    });
  } catch (...) {
    for (tile4* t : fresh) mgr->release(t);
    throw;
  }
  for_tiles(s, [&](int tc, int tr, int x0, int x1, int y0, int y1) {
    c_tile_w view(grid->get(tc, tr));
    for (int gy = y0; gy < y1; ++gy)
      convert(tile_pixel(view.data(), x0, gy), dib.pixel_address(s.dx + x0 - s.gx, s.dy + gy - s.gy), x1 - x0);
  });
}

// Copies a grid rectangle into a DIB; convert(out, in, n) turns n tile pixels into DIB pixels,
// with in null for an empty tile.
template <typename Convert>
void to_dib(c_dib_layout& dib, int x, int y, int w, int h, const t_tiles<64, 4>& grid, int sx, int sy,
            Convert convert) {
  if (dib.is_null() || dib.height < 0) throw "error";
  span s = clip(grid, sx, sy, dib, x, y, w, h);
  if (s.empty()) return;
  for_tiles(s, [&](int tc, int tr, int x0, int x1, int y0, int y1) {
    c_tile_r view(grid.get(tc, tr));
    for (int gy = y0; gy < y1; ++gy) {
      int dx = s.dx + x0 - s.gx, dy = s.dy + gy - s.gy;
      if (dx < 0 || dy < 0 || dx + (x1 - x0) > dib.width || dy >= dib.height) throw "error";
      const unsigned char* in = view.data() ? view.data() + (static_cast<size_t>(gy % kSide) * kSide +
                                                             static_cast<size_t>(x0 % kSide)) * 4
                                            : nullptr;
      convert(dib.pixel_address(dx, dy), in, x1 - x0);
    }
  });
}

}  // namespace

void tiles_from_dib8(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h,
                     const c_dib8b_base& dib, int sx, int sy) {
  from_dib(mgr, grid, x, y, w, h, dib, sx, sy, [](unsigned char* out, const unsigned char* in, int n) {
    for (int i = 0; i < n; ++i, out += 4) out[0] = out[1] = out[2] = in[i], out[3] = 255;
  });
}

void tiles_from_dib24(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h,
                      const c_dib24_base& dib, int sx, int sy) {
  from_dib(mgr, grid, x, y, w, h, dib, sx, sy, [](unsigned char* out, const unsigned char* in, int n) {
    for (int i = 0; i < n; ++i, out += 4, in += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
  });
}

void tiles_from_dib32(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h,
                      const c_dib32b_base& dib, int sx, int sy, bool with_alpha) {
  from_dib(mgr, grid, x, y, w, h, dib, sx, sy, [with_alpha](unsigned char* out, const unsigned char* in, int n) {
    std::memcpy(out, in, static_cast<size_t>(n) * 4);
    if (!with_alpha)
      for (int i = 0; i < n; ++i) out[4 * i + 3] = 255;
  });
}

void tiles_to_dib32(c_dib32b_base& dib, int x, int y, int w, int h, const t_tiles<64, 4>& grid, int sx, int sy) {
  to_dib(dib, x, y, w, h, grid, sx, sy, [](unsigned char* out, const unsigned char* in, int n) {
    if (in)
      std::memcpy(out, in, static_cast<size_t>(n) * 4);
    else
      std::memset(out, 0, static_cast<size_t>(n) * 4);
  });
}

void tiles_to_dib24_on_white(c_dib24_base& dib, int x, int y, int w, int h, const t_tiles<64, 4>& grid, int sx,
                             int sy) {
  to_dib(dib, x, y, w, h, grid, sx, sy, [](unsigned char* out, const unsigned char* in, int n) {
    if (!in) return static_cast<void>(std::memset(out, 255, static_cast<size_t>(n) * 3));
    for (int i = 0; i < n; ++i, out += 3, in += 4) {
      const int a = in[3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>((255 * (255 - a) + in[c] * a) / 255);
    }
  });
}

void sc_tiles_to_bitmap(const t_tiles<64, 1>& grid, c_bitmap<unsigned char>& bitmap) {
  const int bw = static_cast<int>(bitmap.width), bh = bitmap.height;
  for (int tr = 0; tr < grid.rows(); ++tr) {
    for (int tc = 0; tc < grid.cols(); ++tc) {
      int x0 = tc * kSide, y0 = tr * kSide;
      int n = std::min(kSide, bw - x0), rows = std::min(kSide, bh - y0);
      if (n <= 0 || rows <= 0) continue;
      c_sc_tile_r view(grid.get(tc, tr));
      for (int u = 0; u < rows; ++u) {
        unsigned char* out = bitmap.row(y0 + u) + x0;
        if (view.data())
          std::memcpy(out, view.data() + static_cast<size_t>(u) * kSide, static_cast<size_t>(n));
        else
          std::memset(out, 0, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace paint
