#include "platform/gui/draw/raster.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster {
namespace {

inline uint32_t packed(const c_surface& s, COLORREF c) {
  return static_cast<uint32_t>(GetBValue(c)) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(s.fourth) << 24);
}

// Writes [x0, x1) of surface line y; both already clipped.
void write_span(const c_surface& s, int y, int x0, int x1, COLORREF c, int rop) {
  if (x1 <= x0 || rop == R2_NOP) return;
  unsigned char* p = s.at(x0, y);
  const int n = x1 - x0;
  if (rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE) {
    COLORREF v = rop == R2_BLACK ? 0 : rop == R2_WHITE ? 0xFFFFFF : c;
    if (s.bytes_per_pixel == 4) {
      const uint32_t px = packed(s, v);
      for (int i = 0; i < n; ++i) std::memcpy(p + 4 * i, &px, 4);
    } else {
      const uint8_t b = static_cast<uint8_t>(GetBValue(v)), g = static_cast<uint8_t>(GetGValue(v)),
                    r = static_cast<uint8_t>(GetRValue(v));
      for (int i = 0; i < n; ++i, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
    return;
  }
  // Bit k of (rop - 1) is the result for pen bit P and destination bit D with k = 2P + D, so
  // every operation is (X & ~D) | (Y & D), with X and Y fixed by the pen for the whole span: X
  // what a 0 bit of the destination becomes, Y what a 1 bit becomes.
  const unsigned code = static_cast<unsigned>(rop - 1);
  const uint32_t pen = packed(s, c);
  const uint32_t x_bits = ((code & 1) ? ~pen : 0u) | ((code & 4) ? pen : 0u);
  const uint32_t y_bits = ((code & 2) ? ~pen : 0u) | ((code & 8) ? pen : 0u);
  if (s.bytes_per_pixel == 4) {
    // The fourth byte is not colour: it keeps what it was. Lines of 4-byte pixels start on
    // 4-byte boundaries (window images and DIBs alike).
    const uint32_t x_colour = x_bits & 0x00FFFFFFu, y_colour = y_bits | 0xFF000000u;
    auto* q = reinterpret_cast<uint32_t*>(p);
    for (int i = 0; i < n; ++i) q[i] = (x_colour & ~q[i]) | (y_colour & q[i]);
    return;
  }
  const uint8_t xb[3] = {static_cast<uint8_t>(x_bits), static_cast<uint8_t>(x_bits >> 8),
                         static_cast<uint8_t>(x_bits >> 16)};
  const uint8_t yb[3] = {static_cast<uint8_t>(y_bits), static_cast<uint8_t>(y_bits >> 8),
                         static_cast<uint8_t>(y_bits >> 16)};
  for (int i = 0; i < n; ++i, p += 3)
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((xb[k] & ~p[k]) | (yb[k] & p[k]));
}

// Exact membership of pixel (x, y) (relative to the box) in the ellipse inscribed in a w x h box,
// by its centre: with X = 2x + 1 - w and Y = 2y + 1 - h, inside when X²h² + Y²w² <= w²h².
inline bool in_ellipse(long long x, long long y, long long w, long long h) {
  const long long X = 2 * x + 1 - w, Y = 2 * y + 1 - h;
  return X * X * h * h + Y * Y * w * w <= w * w * h * h;
}

// The inside span [x0, x1) of line y of the ellipse in a w x h box (relative coordinates).
c_span ellipse_row(int y, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  const double cy = h / 2.0, ry = h / 2.0, rx = w / 2.0;
  const double d = (y + 0.5 - cy) / ry;
  if (d * d > 1.0 + 1e-9) return {};
  const double half = rx * std::sqrt(std::max(0.0, 1.0 - d * d));
  int x0 = static_cast<int>(std::ceil(rx - half - 0.5));
  // Settle the boundary on the exact integer test.
  while (x0 > 0 && in_ellipse(x0 - 1, y, w, h)) --x0;
  while (x0 < w && !in_ellipse(x0, y, w, h)) ++x0;
  if (x0 >= w) return {};
  const int x1 = w - x0;  // the row is symmetric about the box's centre line
  if (x1 <= x0) return {};
  return {x0, x1};
}

}  // namespace

TRect bounds(const c_raster& r) {
  TRect b(0, 0, r.s.width, r.s.height);
  if (r.s.empty()) return TRect();
  return b.Intersect(r.clip);
}

void fill_rect(const c_raster& r, const TRect& rect, COLORREF c, int rop) {
  const TRect d = rect.Offset(r.ox, r.oy).Intersect(bounds(r));
  for (int y = d.Top; y < d.Bottom; ++y) write_span(r.s, y, d.Left, d.Right, c, rop);
}

void span(const c_raster& r, int y, int x0, int x1, COLORREF c, int rop) {
  const TRect b = bounds(r);
  y += r.oy;
  if (y < b.Top || y >= b.Bottom) return;
  x0 = std::max(x0 + r.ox, b.Left);
  x1 = std::min(x1 + r.ox, b.Right);
  write_span(r.s, y, x0, x1, c, rop);
}

void set_pixel(const c_raster& r, int x, int y, COLORREF c, int rop) { span(r, y, x, x + 1, c, rop); }

COLORREF get_pixel(const c_raster& r, int x, int y) {
  x += r.ox;
  y += r.oy;
  if (!bounds(r).Contains(TPoint(x, y))) return 0xFFFFFFFFu;
  const unsigned char* p = r.s.at(x, y);
  return RGB(p[2], p[1], p[0]);
}

c_dash dash_of_style(int pen_style) {
  // The platform's cosmetic patterns for one-pixel pens.
  static const uint8_t dash[] = {18, 6};
  static const uint8_t dot[] = {3, 3};
  static const uint8_t dash_dot[] = {9, 6, 3, 6};
  static const uint8_t dash_dot_dot[] = {9, 3, 3, 3, 3, 3};
  switch (pen_style) {
    case 1: return {dash, 2};
    case 2: return {dot, 2};
    case 3: return {dash_dot, 4};
    case 4: return {dash_dot_dot, 6};
    default: return {};
  }
}

void line(const c_raster& r, int x0, int y0, int x1, int y1, COLORREF c, int rop, c_dash dash) {
  const TRect b = bounds(r);
  if (b.IsEmpty()) return;
  x0 += r.ox;
  y0 += r.oy;
  x1 += r.ox;
  y1 += r.oy;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int n = std::max(dx, dy);
  int run = 0, left = dash.count ? dash.runs[0] : 0;
  bool on = true;
  auto plot = [&](int x, int y) {
    if (on && x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) write_span(r.s, y, x, x + 1, c, rop);
    if (dash.count && --left == 0) {
      run = (run + 1) % dash.count;
      left = dash.runs[run];
      on = !on;
    }
  };
  int x = x0, y = y0;
  if (dx >= dy) {
    int err = dx / 2;
    for (int i = 0; i < n; ++i) {
      plot(x, y);
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    for (int i = 0; i < n; ++i) {
      plot(x, y);
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

c_shape_spans ellipse_spans(int l, int t, int r, int b) {
  c_shape_spans s;
  s.top = t;
  const int w = r - l, h = b - t;
  if (w <= 0 || h <= 0) return s;
  s.spans.resize(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    c_span row = ellipse_row(y, w, h);
    if (!row.empty()) s.spans[static_cast<size_t>(y)] = {l + row.x0, l + row.x1};
  }
  return s;
}

c_shape_spans round_rect_spans(int l, int t, int r, int b, int ew, int eh) {
  c_shape_spans s;
  s.top = t;
  const int w = r - l, h = b - t;
  if (w <= 0 || h <= 0) return s;
  ew = std::min(ew, w);
  eh = std::min(eh, h);
  s.spans.assign(static_cast<size_t>(h), c_span{l, r});
  if (ew <= 0 || eh <= 0) return s;
  const int cw = ew / 2, ch = eh / 2;
  for (int y = 0; y < h; ++y) {
    int cy;
    if (y < ch) cy = y;
    else if (y >= h - ch) cy = y - (h - eh);
    else continue;  // a straight line of the sides
    c_span e = ellipse_row(cy, ew, eh);
    // Columns of the straight part are always inside; corner columns follow the ellipse.
    const int left = e.empty() ? cw : std::min(e.x0, cw);
    const int right_cut = e.empty() ? cw : std::min(ew - e.x1, cw);
    s.spans[static_cast<size_t>(y)] = {l + left, r - right_cut};
  }
  return s;
}

void draw_shape(const c_raster& r, const c_shape_spans& shape, const COLORREF* pen, const COLORREF* brush,
                int rop) {
  const int n = static_cast<int>(shape.spans.size());
  for (int j = 0; j < n; ++j) {
    const c_span s = shape.spans[static_cast<size_t>(j)];
    if (s.empty()) continue;
    const int y = shape.top + j;
    if (!pen) {
      if (brush) span(r, y, s.x0, s.x1, *brush, rop);
      continue;
    }
    // Inside pixels have inside neighbours above, below, left and right.
    const c_span up = j > 0 ? shape.spans[static_cast<size_t>(j - 1)] : c_span{};
    const c_span down = j + 1 < n ? shape.spans[static_cast<size_t>(j + 1)] : c_span{};
    const int in0 = std::max({up.x0, down.x0, s.x0 + 1});
    const int in1 = std::min({up.x1, down.x1, s.x1 - 1});
    if (up.empty() || down.empty() || in1 <= in0) {
      span(r, y, s.x0, s.x1, *pen, rop);
      continue;
    }
    span(r, y, s.x0, in0, *pen, rop);
    if (brush) span(r, y, in0, in1, *brush, rop);
    span(r, y, in1, s.x1, *pen, rop);
  }
}

void fill_polygon(const c_raster& r, const POINT* pts, int n, COLORREF c, int rop) {
  if (n < 3) return;
  int min_y = pts[0].y, max_y = pts[0].y;
  for (int i = 1; i < n; ++i) {
    min_y = std::min(min_y, pts[i].y);
    max_y = std::max(max_y, pts[i].y);
  }
  const TRect b = bounds(r);
  min_y = std::max(min_y, b.Top - r.oy);
  max_y = std::min(max_y, b.Bottom - r.oy);
  std::vector<double> xs;
  for (int y = min_y; y < max_y; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    for (int i = 0; i < n; ++i) {
      const POINT& p = pts[i];
      const POINT& q = pts[(i + 1) % n];
      if (p.y == q.y) continue;
      const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
      if (yc < lo || yc >= hi) continue;
      xs.push_back(p.x + (yc - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      const int x0 = static_cast<int>(std::ceil(xs[k] - 0.5));
      const int x1 = static_cast<int>(std::ceil(xs[k + 1] - 0.5));
      span(r, y, x0, x1, c, rop);
    }
  }
}

void row_24_to_32_scalar(const unsigned char* src, unsigned char* dst, int n, uint8_t fourth) {
  const uint32_t high = static_cast<uint32_t>(fourth) << 24;
  // Four bytes are read per pixel and the fourth replaced; the last pixel is read byte by byte,
  // since its fourth byte may lie past the row.
  int i = 0;
  for (; i + 1 < n; ++i) {
    uint32_t v;
    std::memcpy(&v, src + 3 * i, 4);
    v = (v & 0x00FFFFFFu) | high;
    std::memcpy(dst + 4 * i, &v, 4);
  }
  for (; i < n; ++i) {
    const unsigned char* p = src + 3 * i;
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | high;
    std::memcpy(dst + 4 * i, &v, 4);
  }
}

namespace {

// Eight pixels a step: the 24 source bytes as two 16-byte loads (at 0 and 12), each lane's four
// pixels spread to four bytes by one shuffle. The loads reach 28 bytes past the step's start, so
// a step runs only while ten pixels remain. The last eight pixels are then done as one step whose
// second load ends at the row's last byte (its lane shuffled four bytes further on), rewriting
// any the steps already wrote with the same values. Rows under eight pixels take the plain loop.
__attribute__((target("avx2"))) void row_24_to_32_avx2(const unsigned char* src, unsigned char* dst, int n,
                                                       uint8_t fourth) {
  if (n < 8) {
    row_24_to_32_scalar(src, dst, n, fourth);
    return;
  }
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i high = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(fourth) << 24));
  int i = 0;
  for (; i + 10 <= n; i += 8) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i + 12));
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i),
                        _mm256_or_si256(_mm256_shuffle_epi8(both, spread), high));
  }
  if (i == n) return;
  // Nine pixels may remain: the first of them goes alone.
  if (n - i > 8) row_24_to_32_scalar(src + 3 * i, dst + 4 * i, n - 8 - i, fourth);
  const __m256i spread_end = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                              4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  const unsigned char* last = src + 3 * (n - 8);
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + 8));
  const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * (n - 8)),
                      _mm256_or_si256(_mm256_shuffle_epi8(both, spread_end), high));
}

}  // namespace

bool row_24_to_32_wide() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

void row_24_to_32(const unsigned char* src, unsigned char* dst, int n, uint8_t fourth) {
  if (row_24_to_32_wide())
    row_24_to_32_avx2(src, dst, n, fourth);
  else
    row_24_to_32_scalar(src, dst, n, fourth);
}

void blit(const c_raster& dst, int dx, int dy, int dw, int dh, const c_surface& src, int sx, int sy, int sw,
          int sh) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || src.empty()) return;
  const TRect target = TRect(dx, dy, dx + dw, dy + dh).Offset(dst.ox, dst.oy).Intersect(bounds(dst));
  if (target.IsEmpty()) return;
  const int ox = dx + dst.ox, oy = dy + dst.oy;  // where source pixel (sx, sy) lands
  const bool same_size = sw == dw && sh == dh;
  const c_surface& d = dst.s;
  if (same_size) {
    // Target column X shows source column sx + X - ox: one run of whole rows.
    const long long first = std::max<long long>(target.Left, ox - static_cast<long long>(sx));
    const long long last = std::min<long long>(target.Right, ox - static_cast<long long>(sx) + src.width);
    if (first >= last) return;
    const int n = static_cast<int>(last - first);
    const int c0 = static_cast<int>(sx + (first - ox));
    const bool plain = src.bytes_per_pixel == d.bytes_per_pixel && (d.bytes_per_pixel == 3 || src.fourth == d.fourth);
    for (int Y = target.Top; Y < target.Bottom; ++Y) {
      const long long rline = sy + static_cast<long long>(Y - oy);
      if (rline < 0 || rline >= src.height) continue;
      const unsigned char* s = src.at(c0, static_cast<int>(rline));
      unsigned char* drow = d.at(static_cast<int>(first), Y);
      if (plain) {
        std::memcpy(drow, s, static_cast<size_t>(n) * static_cast<size_t>(d.bytes_per_pixel));
      } else if (d.bytes_per_pixel == 4 && src.bytes_per_pixel == 3) {
        row_24_to_32(s, drow, n, d.fourth);
      } else if (d.bytes_per_pixel == 4) {
        const uint32_t fourth = static_cast<uint32_t>(d.fourth) << 24;
        for (int i = 0; i < n; ++i) {
          const unsigned char* p = s + 4 * i;
          const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                             (static_cast<uint32_t>(p[2]) << 16) | fourth;
          std::memcpy(drow + 4 * i, &v, 4);
        }
      } else {
        for (int i = 0; i < n; ++i) std::memcpy(drow + 3 * i, s + static_cast<ptrdiff_t>(i) * src.bytes_per_pixel, 3);
      }
    }
    return;
  }
  // Source column of every target column, -1 outside the source.
  std::vector<int> cols(static_cast<size_t>(target.Width()));
  for (int X = target.Left; X < target.Right; ++X) {
    const long long i = X - ox;
    const long long c = sx + ((2 * i + 1) * sw) / (2LL * dw);
    cols[static_cast<size_t>(X - target.Left)] = (c >= 0 && c < src.width) ? static_cast<int>(c) : -1;
  }
  // The columns that map inside form one run.
  int first = 0, last = static_cast<int>(cols.size());
  while (first < last && cols[static_cast<size_t>(first)] < 0) ++first;
  while (last > first && cols[static_cast<size_t>(last - 1)] < 0) --last;
  if (first >= last) return;
  const uint32_t fourth = static_cast<uint32_t>(d.fourth) << 24;
  for (int Y = target.Top; Y < target.Bottom; ++Y) {
    const long long j = Y - oy;
    const long long rline = sy + ((2 * j + 1) * sh) / (2LL * dh);
    if (rline < 0 || rline >= src.height) continue;
    const unsigned char* srow = src.at(0, static_cast<int>(rline));
    unsigned char* drow = d.at(target.Left + first, Y);
    const int n = last - first;
    if (d.bytes_per_pixel == 4) {
      for (int i = 0; i < n; ++i) {
        const unsigned char* s =
            srow + static_cast<ptrdiff_t>(cols[static_cast<size_t>(first + i)]) * src.bytes_per_pixel;
        const uint32_t v = static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) |
                           (static_cast<uint32_t>(s[2]) << 16) | fourth;
        std::memcpy(drow + 4 * i, &v, 4);
      }
    } else {
      for (int i = 0; i < n; ++i, drow += 3) {
        const unsigned char* s = srow + static_cast<ptrdiff_t>(cols[static_cast<size_t>(first + i)]) * src.bytes_per_pixel;
        drow[0] = s[0];
        drow[1] = s[1];
        drow[2] = s[2];
      }
    }
  }
}

}  // namespace raster
