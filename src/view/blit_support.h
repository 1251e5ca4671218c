#pragma once
// What the view blits share. A blit walks a destination rectangle row by row and samples its
// source along a scaled and rotated grid in 16.16 fixed point: the steps are set up once per call,
// the rectangle is clipped to the target, and for each row the run of columns whose samples fall
// inside the source is solved once, so the inner loops run without bounds tests and the columns
// outside take the border grey. Positions are 64-bit and every product is saturated: a large
// picture in a rotated view, or a view dragged far off the canvas, must never wrap around into the
// picture. The stepping itself is exactly the 32-bit stepping wherever that one does not overflow.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/dib.h"
#include "foundation/dprint.h"
#include "view/view_numbers.h"

namespace paint::blit {

constexpr unsigned char border_grey = 117;

// The bilinear blits note a target taller than this in the debug output, and draw it all the same.
inline void report_tall(const c_dib24_base& target) {
  if (target.height > 10000) dprint("error");
}

// The factor by which the tint scales source pixels to mask pixels, kept where products stay small.
inline int64_t mask_factor(uint32_t factor) { return std::clamp<int64_t>(factor, 1, 65536); }

// Positions stay within +-2^62 and steps within the int range, so a row start plus a step times a
// column count below 2^31 cannot overflow.
constexpr int64_t position_limit = int64_t{1} << 62;

inline int64_t clamp_position(int64_t v) { return std::clamp(v, -position_limit, position_limit); }

inline int64_t sat_add(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return a > 0 ? position_limit : -position_limit;
  return clamp_position(r);
}

inline int64_t sat_mul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return (a > 0) == (b > 0) ? position_limit : -position_limit;
  return clamp_position(r);
}

// A 16.16 position as a double goes to fixed point, truncated.
inline int64_t fixed(double v) { return clamp_position(trunc_to_int64(v * 65536.0)); }

// Per destination column (cx, cy) and per destination row (rx, ry), in 16.16 source pixels.
struct steps {
  int64_t cx, cy, rx, ry;
};

// The steps of scale source pixels per destination pixel at the angle, each truncated to an int;
// a horizontal mirror walks the columns backwards and a vertical one the rows.
inline steps steps_for(double angle, double scale, unsigned char h_mirror, unsigned char v_mirror) {
  constexpr double quarter_turn = 1.5707963267948966;
  steps s{trunc_to_int(scale * std::cos(angle) * 65536.0), trunc_to_int(scale * std::sin(angle) * 65536.0),
          trunc_to_int(scale * std::cos(angle + quarter_turn) * 65536.0),
          trunc_to_int(scale * std::sin(angle + quarter_turn) * 65536.0)};
  if (h_mirror) s.cx = -s.cx, s.cy = -s.cy;
  if (v_mirror) s.rx = -s.rx, s.ry = -s.ry;
  return s;
}

// The destination rectangle clipped to the target: rows y0..y1 - 1 and columns x0..x1 - 1, and how
// many columns and rows were cut off at the left and top (the start moves on by as many steps).
struct clip {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t skip_cols = 0, skip_rows = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int columns() const { return x1 - x0; }
};

inline clip clip_to(const c_dib24_base& target, int sx, int sy, int w, int h) {
  clip c;
  if (w <= 0 || h <= 0 || target.is_null()) return c;
  c.x1 = static_cast<int>(std::min<int64_t>(int64_t{sx} + w, target.width));
  c.y1 = static_cast<int>(std::min<int64_t>(int64_t{sy} + h, std::abs(target.height)));
  c.skip_cols = sx < 0 ? -int64_t{sx} : 0;
  c.skip_rows = sy < 0 ? -int64_t{sy} : 0;
  c.x0 = std::max(sx, 0);
  c.y0 = std::max(sy, 0);
  return c;
}

// The position of the first clipped pixel: the start moved on by the cut-off columns and rows.
inline void advance(int64_t& u, int64_t& v, const steps& s, const clip& c) {
  u = sat_add(sat_add(u, sat_mul(c.skip_cols, s.cx)), sat_mul(c.skip_rows, s.rx));
  v = sat_add(sat_add(v, sat_mul(c.skip_cols, s.cy)), sat_mul(c.skip_rows, s.ry));
}

// A blit's walk: the clipped rectangle, the steps and the position of its first pixel.
struct walk {
  clip c;
  steps s;
  int64_t u = 0, v = 0;
};

// Sets up the walk of a destination rectangle whose top-left corner samples (x, y) moved on by
// `offset` source pixels (the sample point inside a destination pixel); false when nothing of the
// rectangle lies on the target.
inline bool begin_walk(const c_dib24_base& target, double angle, double step, double x, double y, double offset, int sx,
                       int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror, walk& out) {
  out.c = clip_to(target, sx, sy, w, h);
  if (out.c.empty()) return false;
  out.s = steps_for(angle, step, h_mirror, v_mirror);
  out.u = fixed(x + offset);
  out.v = fixed(y + offset);
  advance(out.u, out.v, out.s, out.c);
  return true;
}

inline int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// Narrows [k0, k1) to the columns k whose position a + k d lies in [lo, hi].
inline void narrow(int64_t a, int64_t d, int64_t lo, int64_t hi, int64_t& k0, int64_t& k1) {
  if (lo > hi) {
    k1 = k0;
    return;
  }
  if (d == 0) {
    if (a < lo || a > hi) k1 = k0;
    return;
  }
  int64_t first, last;
  if (d > 0) {
    first = ceil_div(lo - a, d);
    last = floor_div(hi - a, d);
  } else {
    first = ceil_div(hi - a, d);
    last = floor_div(lo - a, d);
  }
  k0 = std::max(k0, first);
  k1 = std::min(k1, last + 1);
  if (k1 < k0) k1 = k0;
}

// A narrowed run as ints; an empty one lies at the end of the row, so that everything before it is
// filled grey.
inline void settle_run(int64_t a, int64_t b, int n, int& k0, int& k1) {
  if (b <= a) a = b = n;
  k0 = static_cast<int>(a);
  k1 = static_cast<int>(b);
}

// The columns [k0, k1) of a row of n columns starting at (u, v) whose sample index (u >> 16,
// v >> 16) lies in [0, max_i] x [0, max_j].
inline void inside_run(int64_t u, int64_t v, const steps& s, int n, int64_t max_i, int64_t max_j,
                       int& k0, int& k1) {
  int64_t a = 0, b = n;
  narrow(u, s.cx, 0, (max_i + 1) * 65536 - 1, a, b);
  narrow(v, s.cy, 0, (max_j + 1) * 65536 - 1, a, b);
  settle_run(a, b, n, k0, k1);
}

inline void fill_grey(unsigned char* out, int count) {
  std::fill(out, out + static_cast<size_t>(count) * 3, border_grey);
}

// A 24-bit source addressed by row counted from the top (rows are bottom-up in memory).
struct source_rows {
  explicit source_rows(const c_dib24_base& dib)
      : top(dib.bits + static_cast<size_t>(dib.stride) * static_cast<size_t>(dib.height - 1)),
        stride(dib.stride), width(dib.width), height(dib.height) {}
  const unsigned char* row(int64_t j) const { return top - j * stride; }
  const unsigned char* pixel(int64_t i, int64_t j) const { return row(j) + i * 3; }
  const unsigned char* top;
  int64_t stride;
  int width, height;
};

// Where the walk fetches ahead: the source, and whether each sample also reads the row under it;
// and the selection mask when the tint reads it too: the address of mask position (0, 0), the mask
// step per source pixel (factor) and per source row (factor rows). A sample at source pixel (i, j)
// reads the mask rows (j - 1) factor and j factor from column (i - 1) factor on.
struct fetch_ahead {
  const source_rows* src = nullptr;
  bool pairs = false;
  const unsigned char* mask = nullptr;
  int64_t mask_step = 0, mask_down = 0;
};

// Asks the cache for the line holding the byte at address p. Written as an instruction of its own:
// the compiler may drop a loop of nothing but its prefetch built-ins.
inline void prefetch_line(uintptr_t p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
  __builtin_prefetch(reinterpret_cast<const void*>(p));
#endif
}

// Asks the caches for the source pixels of samples count columns along the steps. Samples that read
// pairs of rows are asked for every other column, both rows each time, which covers the rows in
// between as long as a step moves less than a row. Positions are inside the source; addresses are
// formed as integers, and a prefetch never faults.
inline void prefetch_samples(const fetch_ahead& ahead, int64_t u, int64_t v, const steps& s, int count) {
  const uintptr_t top = reinterpret_cast<uintptr_t>(ahead.src->top);
  const uintptr_t stride = static_cast<uintptr_t>(ahead.src->stride);
  const int every = ahead.pairs ? 2 : 1;
  for (int k = 0; k < count; k += every, u += every * s.cx, v += every * s.cy) {
    const uintptr_t p = top - static_cast<uintptr_t>(v >> 16) * stride + static_cast<uintptr_t>((u >> 16) * 3);
    prefetch_line(p);
    if (ahead.pairs) prefetch_line(p - stride);
    if (ahead.mask) {
      const uintptr_t m = reinterpret_cast<uintptr_t>(ahead.mask) +
                          static_cast<uintptr_t>(((v >> 16) - 1) * ahead.mask_down + ((u >> 16) - 1) * ahead.mask_step);
      prefetch_line(m);
      prefetch_line(m + static_cast<uintptr_t>(ahead.mask_down));
    }
  }
}

// Walks the clipped rectangle starting at (u, v) and hands each run of samples whose index lies in
// [0, max_i] x [0, max_j] to draw(out, u, v, count), having filled the columns outside with grey.
// A rotated grid is walked in strips of 32 columns, each strip top to bottom, so that the source
// rows under the strip stay few; the source pixels of the row eight below are fetched ahead (and
// the mask's, when the tint reads it), as the processor cannot guess a slanted walk. An unrotated grid is walked row by row.
template <typename Draw>
void for_each_run(c_dib24_base& target, const clip& c, const steps& s, int64_t u, int64_t v, int64_t max_i,
                  int64_t max_j, fetch_ahead ahead, Draw&& draw) {
  constexpr int band = 64, strip = 32, lead = 8;
  struct row_run {
    unsigned char* out;
    int64_t u, v;
    int k0, k1;
  };
  row_run runs[band];
  const int n = c.columns();
  const bool rotated = s.cy != 0 || s.rx != 0;
  const int width = rotated ? strip : n;
  if (!rotated) ahead.src = nullptr;
  for (int y = c.y0; y < c.y1; y += band) {
    const int rows = std::min(band, c.y1 - y);
    for (int r = 0; r < rows; ++r, u = sat_add(u, s.rx), v = sat_add(v, s.ry)) {
      row_run& rr = runs[r];
      rr.out = target.pixel_address(c.x0, y + r);
      rr.u = u;
      rr.v = v;
      inside_run(u, v, s, n, max_i, max_j, rr.k0, rr.k1);
      fill_grey(rr.out, rr.k0);
      fill_grey(rr.out + static_cast<size_t>(rr.k1) * 3, n - rr.k1);
    }
    for (int x = 0; x < n; x += width)
      for (int r = 0; r < rows; ++r) {
        if (ahead.src && r + lead < rows) {
          const row_run& later = runs[r + lead];
          const int a = std::max(later.k0, x), b = std::min(later.k1, x + width);
          if (a < b) prefetch_samples(ahead, later.u + a * s.cx, later.v + a * s.cy, s, b - a);
        }
        const row_run& rr = runs[r];
        const int a = std::max(rr.k0, x), b = std::min(rr.k1, x + width);
        if (a < b) draw(rr.out + static_cast<size_t>(a) * 3, rr.u + a * s.cx, rr.v + a * s.cy, b - a);
      }
  }
}


// The selection mask as the tint reads it: values outside the mask's bitmap (the picture plus its
// margin) count as unselected, and so does everything when there is no mask.
class mask_reader {
 public:
  explicit mask_reader(const c_bitmap_shift<unsigned char>* mask) {
    if (!mask || !mask->bitmap || !mask->data) return;
    data_ = mask->data;
    stride_ = mask->stride;
    x_lo_ = -int64_t{mask->left};
    y_lo_ = -int64_t{mask->top};
    x_hi_ = int64_t{mask->bitmap->width} - mask->left - 1;
    y_hi_ = int64_t{mask->bitmap->height} - mask->top - 1;
  }
  int at(int64_t x, int64_t y) const {
    if (x < x_lo_ || x > x_hi_ || y < y_lo_ || y > y_hi_) return 0;
    return data_[y * stride_ + x];
  }
  // Whether every mask position in [x0, x1] x [y0, y1] lies inside the bitmap (none when there is
  // no mask), so that direct() may read them without the test.
  bool covers(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    return x0 >= x_lo_ && x1 <= x_hi_ && y0 >= y_lo_ && y1 <= y_hi_;
  }
  // Whether every offset of a mask position from origin(), and factor rows, fit an int.
  bool offsets_fit_int(int64_t factor) const {
    constexpr int64_t limit = int64_t{1} << 31;
    const int64_t rows = y_hi_ - y_lo_ + 1;
    return data_ && factor < limit / std::max<int64_t>(stride_, 1) && rows * stride_ < limit;
  }
  // The address of mask position (0, 0); rows lie stride() apart.
  const unsigned char* origin() const { return data_; }
  int64_t stride() const { return stride_; }

 private:
  const unsigned char* data_ = nullptr;
  int64_t stride_ = 0;
  int64_t x_lo_ = 0, y_lo_ = 0, x_hi_ = -1, y_hi_ = -1;
};

// The selection tint colour, blue, green, red as the DIB stores them.
struct tint_colour {
  int t[3];
};
tint_colour current_tint();

// Moves a pixel toward the tint by m / 256 of the difference (m up to 127: about half-way).
inline void tint_bilinear(unsigned char* px, const tint_colour& tint, int m) {
  if (m == 0) return;  // unselected: the pixel stays as it is
  for (int c = 0; c < 3; ++c)
    px[c] = static_cast<unsigned char>(((tint.t[c] - px[c]) * m + 256 * px[c]) / 256);
}

// Moves a pixel toward the tint by m / 512 of the difference (m the mask value 0..255).
inline void tint_nearest(unsigned char* px, const tint_colour& tint, int m) {
  if (m == 0) return;  // unselected: the pixel stays as it is
  for (int c = 0; c < 3; ++c)
    px[c] = static_cast<unsigned char>(((tint.t[c] - px[c]) * m / 2 + 256 * px[c]) / 256);
}

// Bilinear weights of the four neighbours from the two fractions' weights.
struct quad_weights {
  quad_weights(uint32_t fx, uint32_t fy)
      : w00((255 - fx) * (255 - fy)), w10(fx * (255 - fy)), w01((255 - fx) * fy), w11(fx * fy) {}
  uint32_t w00, w10, w01, w11;
};

// The mask under a bilinear sample at source pixel (i, j): the four mask values at the picture
// pixels of source pixels (i, j) .. (i + 1, j + 1), each halved, mixed with the sample's weights.
// A source pixel holds image pixel (i - 1, j - 1), which covers picture pixels times factor / scale
// (scale > 1 for a finer source, whose pixels are smaller than those of the source).
inline int mask_bilinear(const mask_reader& mask, int64_t i, int64_t j, int64_t factor, int64_t scale,
                         const quad_weights& w) {
  // The per-pixel form, kept for sources whose scale is not a power of two.
  const int64_t x0 = floor_div((i - 1) * factor, scale), y0 = floor_div((j - 1) * factor, scale);
  const int64_t x1 = floor_div(i * factor, scale), y1 = floor_div(j * factor, scale);
  const uint32_t m = static_cast<uint32_t>(mask.at(x0, y0) >> 1) * w.w00 +
                     static_cast<uint32_t>(mask.at(x1, y0) >> 1) * w.w10 +
                     static_cast<uint32_t>(mask.at(x0, y1) >> 1) * w.w01 +
                     static_cast<uint32_t>(mask.at(x1, y1) >> 1) * w.w11;
  return static_cast<int>(m >> 16);
}

// The same for a finer source of 2^scale_shift times the source's size: the division is a shift.
inline int mask_bilinear_pow2(const mask_reader& mask, int64_t i, int64_t j, int64_t factor, int scale_shift,
                              const quad_weights& w) {
  const int64_t x0 = ((i - 1) * factor) >> scale_shift, y0 = ((j - 1) * factor) >> scale_shift;
  const int64_t x1 = (i * factor) >> scale_shift, y1 = (j * factor) >> scale_shift;
  const uint32_t m = static_cast<uint32_t>(mask.at(x0, y0) >> 1) * w.w00 +
                     static_cast<uint32_t>(mask.at(x1, y0) >> 1) * w.w10 +
                     static_cast<uint32_t>(mask.at(x0, y1) >> 1) * w.w01 +
                     static_cast<uint32_t>(mask.at(x1, y1) >> 1) * w.w11;
  return static_cast<int>(m >> 16);
}

// tint_bilinear without the signed division: 256 p + (t - p) m is never negative for m < 256, so
// the quotient is the shifted sum.
inline void tint_bilinear_fast(unsigned char* px, const tint_colour& tint, int m) {
  for (int c = 0; c < 3; ++c)
    px[c] = static_cast<unsigned char>(static_cast<uint32_t>((tint.t[c] - px[c]) * m + 256 * px[c]) >> 8);
}

}  // namespace paint::blit
