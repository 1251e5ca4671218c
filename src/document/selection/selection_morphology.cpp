#include "document/selection/selection_morphology.h"

#include <algorithm>
#include <vector>

namespace paint {

namespace {

template <bool Grow>
constexpr unsigned char identity = Grow ? 0 : 255;

template <bool Grow>
inline unsigned char pick(unsigned char a, unsigned char b) {
  if constexpr (Grow) return a > b ? a : b;
  else return a < b ? a : b;
}

// The canvas part of the window; throws "error" for a canvas the window does not hold.
mask_plane canvas_plane(const c_bitmap_shift<unsigned char>& mask, int width, int height, int r) {
  if (r < 0 || width < 0 || height < 0 || width > mask.width || height > mask.height) throw "error";
  if (width > 0 && height > 0 && !mask.data) throw "error";
  return {mask.data, static_cast<size_t>(mask.stride), width, height};
}

// A result of the window's size, 0 beyond the canvas, the identity over it.
template <bool Grow>
std::unique_ptr<mask8> new_result(const c_bitmap_shift<unsigned char>& mask, int width, int height) {
  auto out = std::make_unique<mask8>(static_cast<unsigned>(mask.width), mask.height);
  out->fill_rect(0, 0, width, height, identity<Grow>);
  out->fill_rect(width, 0, mask.width - width, height, 0);
  out->fill_rect(0, height, mask.width, mask.height - height, 0);
  return out;
}

template <bool Grow>
std::unique_ptr<mask8> morph_direct(const c_bitmap_shift<unsigned char>& mask, int width, int height, int r) {
  const mask_plane s = canvas_plane(mask, width, height, r);
  auto out = new_result<Grow>(mask, width, height);
  const mask_plane t{out->data, out->width, width, height};
  const auto disc = make_disc(r);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if constexpr (Grow) stamp_dilate(s, x, y, r, *disc, t);
      else stamp_erode(s, x, y, r, *disc, t);
    }
  return out;
}

// m = pick(m, left, right) and out = pick(out, m): the two loops that carry all the work, kept
// free of aliasing so that they become packed byte max/min instructions.
template <bool Grow>
void widen(unsigned char* __restrict m, const unsigned char* __restrict left, const unsigned char* __restrict right,
           int n) {
  for (int i = 0; i < n; ++i) m[i] = pick<Grow>(m[i], pick<Grow>(left[i], right[i]));
}

template <bool Grow>
void fold(unsigned char* __restrict out, const unsigned char* __restrict m, int n) {
  for (int i = 0; i < n; ++i) out[i] = pick<Grow>(out[i], m[i]);
}

// The disc is the union of its rows: row dy spans half-width w(dy), the largest w with
// w^2 + dy^2 <= r^2 (the test of fill_disc). So output row y is the extreme over dy of the
// running extreme of width w(dy) of source row y + dy. Each source row is widened one step at a
// time, and at each half-width folded into the output rows at the distances that use it. Widths
// past the canvas width and distances past its height change nothing and are cut off.
template <bool Grow>
std::unique_ptr<mask8> morph_fast(const c_bitmap_shift<unsigned char>& mask, int width, int height, int r) {
  const mask_plane s = canvas_plane(mask, width, height, r);
  auto out = new_result<Grow>(mask, width, height);
  if (width == 0 || height == 0) return out;
  const mask_plane t{out->data, out->width, width, height};

  const int w_max = std::min(r, width - 1), d_max = std::min(r, height - 1);
  std::vector<int> half(static_cast<size_t>(d_max) + 1);  // w(d), cut to w_max; falls as d grows
  const long long rr = static_cast<long long>(r) * r;
  long long w = r;
  for (int d = 0; d <= d_max; ++d) {
    while (w * w + static_cast<long long>(d) * d > rr) --w;
    half[static_cast<size_t>(d)] = static_cast<int>(std::min<long long>(w, w_max));
  }

  constexpr unsigned char id = identity<Grow>;
  std::vector<unsigned char> padded(static_cast<size_t>(width) + 2 * static_cast<size_t>(w_max), id);
  std::vector<unsigned char> m(static_cast<size_t>(width));
  unsigned char* const row_in = padded.data() + w_max;

  for (int y = 0; y < height; ++y) {
    const unsigned char* src = s.row(y);
    // Only the span of non-identity bytes, widened by w_max, can change the output.
    const unsigned char* first = std::find_if(src, src + width, [](unsigned char v) { return v != id; });
    if (first == src + width) continue;
    int last = width - 1;
    while (src[last] == id) --last;
    const int lo = std::max(0, static_cast<int>(first - src) - w_max);
    const int hi = std::min(width, last + 1 + w_max);
    const int n = hi - lo;

    std::copy(src, src + width, row_in);
    std::copy(row_in + lo, row_in + hi, m.data() + lo);
    int d = d_max;  // distances are taken from the far end, where the half-width is smallest
    for (int step = 0;; ++step) {
      if (step > 0) widen<Grow>(m.data() + lo, row_in + lo - step, row_in + lo + step, n);
      for (; d >= 0 && half[static_cast<size_t>(d)] == step; --d) {
        if (y - d >= 0) fold<Grow>(t.row(y - d) + lo, m.data() + lo, n);
        if (d > 0 && y + d < height) fold<Grow>(t.row(y + d) + lo, m.data() + lo, n);
      }
      if (d < 0) break;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<mask8> expand_selection_mask(const c_bitmap_shift<unsigned char>& mask, int width, int height, int r) {
  return morph_fast<true>(mask, width, height, r);
}

std::unique_ptr<mask8> contract_selection_mask(const c_bitmap_shift<unsigned char>& mask, int width, int height,
                                               int r) {
  return morph_fast<false>(mask, width, height, r);
}

std::unique_ptr<mask8> expand_selection_mask_direct(const c_bitmap_shift<unsigned char>& mask, int width, int height,
                                                    int r) {
  return morph_direct<true>(mask, width, height, r);
}

std::unique_ptr<mask8> contract_selection_mask_direct(const c_bitmap_shift<unsigned char>& mask, int width,
                                                      int height, int r) {
  return morph_direct<false>(mask, width, height, r);
}

}  // namespace paint
