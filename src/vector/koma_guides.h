#pragma once
// The geometry of comic-panel guides: straight guide lines in picture pixels, the points where
// two of them (taken as infinite lines) cross, and the snap of a window point onto the nearest
// crossing. The view's tool owner keeps the guides themselves (tools/koma_guide.h); these
// functions know nothing of views, so the mapping to window pixels is the caller's.

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

// One guide line as drawn: from its press point to its release point.
class ck_line {
 public:
  ck_line() = default;
  ck_line(const Pos2d& s, const Pos2d& e) : start(s), end(e) {}
  Pos2d start;
  Pos2d end;
};

// Where the lines through a and b meet: true with the point, false for two vertical or two
// horizontal lines, parallel lines, or a meeting point that is not a finite number. The point
// need not lie on either segment.
bool koma_crossing(const ck_line& a, const ck_line& b, Pos2d& at);

// Deletes every crossing, then appends the crossing of each pair (i, j), i < j, in the order
// (0, 1), (0, 2), ..., (1, 2), ...
void koma_recompute_crossings(const ptrvector<ck_line>& lines, ptrvector<Pos2d>& crossings);

// True when v truncated toward zero is an int.
inline bool fits_int(double v) {
  return v > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
         v < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

// Moves window point (x, y) onto the nearest crossing, each crossing mapped to the window by
// to_window (Pos2d -> Pos2d); the first of equally near ones wins and there is no distance limit.
// A crossing whose window position is no int pair (nearly parallel guides meet very far away)
// is passed over. Returns whether the point moved onto a crossing.
template <typename Map>
bool snap_to_crossing(const ptrvector<Pos2d>& crossings, Map&& to_window, int& x, int& y) {
  double best = 1e12;
  int bx = 0, by = 0;
  bool found = false;
  const double px = x, py = y;
  for (const Pos2d* c : crossings) {
    const Pos2d w = to_window(*c);
    if (!fits_int(w.x) || !fits_int(w.y)) continue;
    const double d = std::hypot(w.x - px, w.y - py);
    if (d < best) {
      best = d;
      bx = static_cast<int>(w.x);
      by = static_cast<int>(w.y);
      found = true;
    }
  }
  if (found) {
    x = bx;
    y = by;
  }
  return found;
}

}  // namespace paint
