#pragma once
// The walk that spaces dabs along a straight segment: the segment is walked in small steps
// (1/32 of the spacing, at least 0.02 pixel), the distance walked since the last dab grows by
// each step, and a dab is placed where it reaches the spacing. The distance carries over to the
// next segment.
//
// Positions are taken at w = base + n x step from the segment start, so that a walk can skip
// whole runs of steps and still put every later dab exactly where the full walk would. It skips
// where no dab can reach the area that matters (the picture grown by the dab's reach, and the
// discs that symmetric copies can come from): while the spacing is the same for every step, the
// dabs there repeat every k steps, so the walk jumps from one dab to the last dab before the
// area, and from the area to the last dab before the segment's end. Where the spacing changes
// along the segment (pressure changes the size or the spacing) the walk steps through, up to a
// bound past which it enters the area with the distance it has (or, past the area, stops).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/dab/dab_forms.h"

namespace paint {

struct walk_area {
  // The rectangle and up to two discs; a point counts when it lies in any of them.
  double left = 0, top = 0, right = 0, bottom = 0;
  int discs = 0;
  double cx[2] = {0, 0}, cy[2] = {0, 0}, radius[2] = {0, 0};
  bool unbounded = false;  // every point counts (the walk is never clipped)

  bool contains(double x, double y) const {
    if (unbounded) return true;
    if (x >= left && x <= right && y >= top && y <= bottom) return true;
    for (int i = 0; i < discs; ++i) {
      const double dx = x - cx[i], dy = y - cy[i];
      if (dx * dx + dy * dy <= radius[i] * radius[i]) return true;
    }
    return false;
  }

  // The part [w_in, w_out] of the segment (x0, y0) + (dx, dy) t, t = w / length, that can lie in
  // the area; false when none does.
  bool span(double x0, double y0, double dx, double dy, double length, double& w_in, double& w_out) const;
};

// Policy: radius(w) of a dab at w, spacing(r) the spacing for radius r, increment(w, step) the
// distance a full step at w adds, draw(x, y, w, r) places a dab, constant() whether spacing and
// increments are the same at every w, strict() whether a dab needs the distance to pass the
// spacing (rather than reach it), first_step(dist, spacing) the stroke's first step.
template <bool Tight, typename Policy>
[[gnu::always_inline]] inline void walk_steps(Policy& policy, const walk_area& area, double x0, double y0, double x1,
                                              double y1, double& dist) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return;
  double spacing = policy.spacing(policy.radius(0.0));
  if (!(spacing > 0)) return;
  double step = std::max(0.02, spacing * 0.03125);
  double base = 0;
  int64_t n = 0;
  const bool strict = policy.strict();
  auto reached = [&](double d) { return strict ? d > spacing : d >= spacing; };

  // Without a dab to come (the increment is 0) nothing more changes.
  if (policy.constant() && !(policy.increment(0.0, step) > 0) && !reached(dist)) return;
  double w_in = 0, w_out = length;
  const bool any = area.span(x0, y0, dx, dy, length, w_in, w_out);
  const bool constant = policy.constant();
  // Stepping on where the spacing changes, before the walk enters the area.
  constexpr int64_t step_bound = int64_t{1} << 22;
  int64_t stepped = 0;

  // The period: steps from a dab (the distance back to 0) to the next one, and the distance then.
  int64_t period = 0;
  double period_dist = 0;
  auto find_period = [&] {
    period = 0;
    period_dist = 0;
    const double inc = policy.increment(base, step);
    if (!(inc > 0)) return;
    double d = 0;
    int64_t k = 0;
    while (!reached(d) && k < step_bound) {
      d += inc;
      ++k;
    }
    if (reached(d)) {
      period = k;
      period_dist = d;
    }
  };
  auto index_at = [&](double w) { return static_cast<int64_t>(std::floor((w - base) / step)); };

  bool first = true;
  for (;;) {
    const double w = base + static_cast<double>(n) * step;
    if (!(w < length)) break;
    if (first) {
      policy.first_step(dist, spacing);
      first = false;
    }
    if (reached(dist)) {
      const double t = w / length;
      const double x = x0 + dx * t, y = y0 + dy * t;
      const double r = policy.radius(w);
      if (area.contains(x, y)) policy.draw(x, y, w, r);
      dist = 0;
      const double next_spacing = policy.spacing(r);
      if (!(next_spacing > 0)) return;
      const double next_step = std::max(0.02, next_spacing * 0.03125);
      if (next_step != step) {
        base = w;
        n = 0;
        step = next_step;
      }
      spacing = next_spacing;
      // Inside the area the walk steps on (a stroke's segments are short), so the period is
      // worked out only where it can jump.
      if (constant && !area.unbounded && (!any || w < w_in || w > w_out)) {
        if (period == 0) find_period();
        if (period > 0) {
          // Jump to the last dab before the area, or past it to the last dab before the end.
          int64_t target = -1;
          if (any && w < w_in) {
            target = index_at(w_in) - 1;
          } else {
            int64_t last = index_at(length);
            while (last > 0 && !(base + static_cast<double>(last) * step < length)) --last;
            target = last;
          }
          if (target > n) {
            const int64_t jumps = (target - n) / period;
            if (jumps > 0) {
              n += jumps * period;
              dist = period_dist;
              continue;
            }
          }
        }
      }
    } else if (!constant && !area.unbounded && (!any || w < w_in || w > w_out) && ++stepped > step_bound) {
      // Too far to step through: enter the area with the distance walked so far, or, past it,
      // end the walk there.
      if (!any || w > w_out) return;
      n = std::max(n, index_at(w_in) - 1);
      stepped = 0;
    }
    dist += std::min(length - w, policy.increment(w, step));
    ++n;
    if constexpr (Tight) {
      // The steps that place no dab, in registers: each is the loop above at a step where the
      // distance has not reached the spacing and the clipping bound cannot apply (constant
      // spacing, no bound, or inside the area), so it only adds its increment. The loop above
      // takes over at the step that does anything else.
      const bool free = constant || area.unbounded;
      const double reach = spacing;
      double d = dist;
      int64_t k = n;
      for (;;) {
        const double v = base + static_cast<double>(k) * step;
        if (!(v < length) || (strict ? d > reach : d >= reach)) break;
        if (!free && (!any || v < w_in || v > w_out)) break;
        d += std::min(length - v, policy.increment(v, step));
        ++k;
      }
      dist = d;
      n = k;
    }
  }
}

// The walk with the distance in a local of its own, put back however the walk ends (nothing the
// walk calls reads the caller's copy), and the steps between dabs in a loop of their own, so that
// they keep their values in registers; the previous form walks every step through the whole loop
// on the caller's variable.
template <typename Policy>
void walk_dabs(Policy& policy, const walk_area& area, double x0, double y0, double x1, double y1, double& dist) {
  if (!g_dab_forms.stroke_pieces) {
    walk_steps<false>(policy, area, x0, y0, x1, y1, dist);
    return;
  }
  struct local {
    double& caller;
    double value = caller;
    ~local() { caller = value; }
  } d{dist};
  walk_steps<true>(policy, area, x0, y0, x1, y1, d.value);
}

}  // namespace paint
