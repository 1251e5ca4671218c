#include "document/selection/mask_smooth.h"

#include <algorithm>
#include <cstdlib>

namespace paint {

namespace {

struct point {
  int x, y;
};

// One pass over the ring of a hard outline. A rim pixel is outside the source shape (source 0)
// but inside the outline as written so far (target non-zero).
class rim_smoother {
 public:
  rim_smoother(mask8& target, const mask8& source) : a_(target), s_(source) {}

  void smooth(int x, int y) {
    // Each line runs from its first end (left, top, up-left, up-right) to its second.
    static constexpr point first_dir[4] = {{-1, 0}, {0, -1}, {-1, -1}, {1, -1}};
    point ends[4][2];
    for (int i = 0; i < 4; ++i) {
      const point d = first_dir[i];
      ends[i][0] = walk({x, y}, d);
      ends[i][1] = walk({x, y}, {-d.x, -d.y});
    }
    bool ramped = false;
    for (int i = 0; i < 4; ++i) {
      const point e0 = ends[i][0], e1 = ends[i][1];
      const int n = std::max(std::abs(e1.x - e0.x), std::abs(e1.y - e0.y));
      const bool diagonal = i >= 2;
      if (diagonal ? n <= 3 : n == 2) continue;
      ramp(e0, {-first_dir[i].x, -first_dir[i].y}, n);
      ramped = true;
    }
    if (!ramped) a_.at(x, y) = 127;
  }

 private:
  bool inside(point p) const { return p.x >= 0 && p.y >= 0 && p.x < static_cast<int>(s_.width) && p.y < s_.height; }
  bool rim(point p) const { return s_.at(p.x, p.y) == 0 && a_.at(p.x, p.y) != 0; }

  // The first pixel past the run of rim pixels, or the run's last pixel at the bitmap's edge.
  point walk(point p, point d) const {
    for (;;) {
      const point q{p.x + d.x, p.y + d.y};
      if (!inside(q)) return p;
      if (!rim(q)) return q;
      p = q;
    }
  }

  void lower(point p, int value) {
    unsigned char& a = a_.at(p.x, p.y);
    a = static_cast<unsigned char>(std::min<int>(a, value));
  }

  // Lowers the pixels strictly between the end from and the end n steps along d.
  void ramp(point from, point d, int n) {
    if (n <= 1) return;
    const int l = s_.at(from.x, from.y), r = s_.at(from.x + n * d.x, from.y + n * d.y);
    auto at = [&](int k) { return point{from.x + k * d.x, from.y + k * d.y}; };
    if (l == r && (l == 0 || l == 255)) {
      // Both ends alike: fall off towards the middle from both sides at once.
      const int c = 510 / n;
      for (int k = 1; k < n; ++k) {
        const int steps = std::min(k, n - k) * c;
        lower(at(k), l == 0 ? steps : 255 - steps);
      }
      return;
    }
    const double step = static_cast<double>(r - l) / n;
    double v = l;
    for (int k = 1; k < n; ++k) {
      v += step;
      lower(at(k), static_cast<int>(v));
    }
  }

  mask8& a_;
  const mask8& s_;
};

}  // namespace

void smooth_edges(mask8& target, const mask8& source, int x0, int y0, int x1, int y1) {
  const int h = source.height;
  // The hard outline: the shape and its four neighbours, looking neither sideways out of the
  // rectangle nor out of the bitmap.
  for (int y = y0; y < y1; ++y) {
    const unsigned char* s = source.row(y);
    const unsigned char* up = y > 0 ? source.row(y - 1) : nullptr;
    const unsigned char* down = y < h - 1 ? source.row(y + 1) : nullptr;
    unsigned char* a = target.row(y);
    for (int x = x0; x < x1; ++x) {
      const bool on = s[x] || (x != x0 && s[x - 1]) || (x != x1 - 1 && s[x + 1]) || (up && up[x]) || (down && down[x]);
      a[x] = on ? 255 : 0;
    }
  }
  rim_smoother rim(target, source);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (source.at(x, y) == 0 && target.at(x, y) == 255) rim.smooth(x, y);
}

}  // namespace paint
