#pragma once
// Masks for the morphology tests and the plain definition they are checked against.

#include <algorithm>
#include <random>
#include <vector>

#include "document/selection/mask_morphology.h"

namespace masktest {

using paint::mask8;
using bytes = std::vector<unsigned char>;

enum class pattern { random, blob, soft_blob, dots, stripes };

inline const char* pattern_name(pattern p) {
  switch (p) {
    case pattern::random: return "random";
    case pattern::blob: return "blob";
    case pattern::soft_blob: return "soft_blob";
    case pattern::dots: return "dots";
    case pattern::stripes: return "stripes";
  }
  return "?";
}

// Fills the w x h rectangle of a plane: uniform noise, a solid ellipse touching the left and top
// edges, the same ellipse with a soft falling edge, scattered 255 dots, or vertical bands.
inline void fill_pattern(const paint::mask_plane& p, int w, int h, pattern kind, unsigned seed) {
  std::mt19937 rng(seed);
  const double cx = w * 0.4, cy = h * 0.45, rx = w * 0.45 + 1, ry = h * 0.5 + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry, q = dx * dx + dy * dy;
      unsigned char v = 0;
      switch (kind) {
        case pattern::random: v = static_cast<unsigned char>(rng()); break;
        case pattern::blob: v = q <= 1 ? 255 : 0; break;
        case pattern::soft_blob: v = q <= 1 ? static_cast<unsigned char>(255 * (1 - q)) : 0; break;
        case pattern::dots: v = rng() % 97 == 0 ? 255 : 0; break;
        case pattern::stripes: v = (x / 3) % 4 == 0 ? static_cast<unsigned char>(60 * (x % 5)) : 0; break;
      }
      p.row(y)[x] = v;
    }
}

// The definition: each pixel of the w x h rectangle takes the largest (smallest) value among the
// rectangle's pixels within distance r.
inline bytes brute_morph(const paint::mask_plane& s, int w, int h, int r, bool grow) {
  bytes out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int best = grow ? 0 : 255;
      for (int j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i) {
          if ((i - x) * (i - x) + (j - y) * (j - y) > r * r) continue;
          const int v = s.row(j)[i];
          best = grow ? std::max(best, v) : std::min(best, v);
        }
      out[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(best);
    }
  return out;
}

inline bytes rect_bytes(const paint::mask_plane& p, int x0, int y0, int x1, int y1) {
  bytes out;
  for (int y = y0; y < y1; ++y) out.insert(out.end(), p.row(y) + x0, p.row(y) + x1);
  return out;
}

inline bytes all_bytes(const mask8& b) { return rect_bytes(paint::plane_of(b), 0, 0, static_cast<int>(b.width), b.height); }

inline bool all_equal(const paint::mask_plane& p, int x0, int y0, int x1, int y1, unsigned char v) {
  const bytes b = rect_bytes(p, x0, y0, x1, y1);
  return std::all_of(b.begin(), b.end(), [v](unsigned char c) { return c == v; });
}

}  // namespace masktest
