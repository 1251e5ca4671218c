// The walk of a whole curve inside the picture in blocks of steps, and its halving with x and y
// paired (lean_curve::whole_counted; the form each replaced stays behind g_dab_forms).

#include <bit>
#include <type_traits>

#include "brush/dab/dab_forms.h"
#include "brush/types/curve_walk.h"

namespace paint {

#if defined(__SSE2__)
// whole() with each piece's work cut to what its dabs need, for curves where no piece can
// place two dabs (see below); false when the curve is not one of them and nothing was drawn.
//
// A piece whose box lies in the tiles prepared last (a rectangle kept in picture
// coordinates, so that no box is converted to tiles) prepares nothing, as prepare() would
// find. The type is given the segment's box and direction only before a dab (only a dab
// reads them) and, when the curve ends, those whole() leaves: the last piece's direction and
// the box of the last piece prepared.
//
// The steps: a piece of n steps (n x step < length) adds min(length - w, step) to the
// distance at each w = k x step, k < n, in order, and places a dab at the first k where the
// distance has reached the spacing. Here a piece's steps are compared in one block, 'block'
// of them (more than the piece has) or twice that, with an estimate of the distance that
// adds a piece's length at once (a + k x step for the distance at step k) rather than with
// the distance itself: the distance is a chain of one addition per step through the whole
// curve, and a decision waiting for it would hold every later piece back. The estimate
// differs from the distance by a few units in the last place of the spacing (a piece's steps
// add up to its length within a unit or two of rounding each, and the estimate starts again
// from the piece's rest at every dab and from the distance itself at least every max_logged
// pieces); a piece where a step's estimate lies within a billionth of the spacing of it takes
// walk() on the distance itself, and so does a piece of more than twice 'block' steps. The
// distance is added up, step by step as the walk adds it, only where it is wanted. With the
// spacing above 2 x block - 1 steps a piece places at most one dab: after a dab at step k the
// distance starts from 0 and adds at most one step per step.
bool c_brush_type::lean_curve::whole_counted(double ax, double ay, double bx, double by, double cx, double cy,
                                             double dx, double dy, double pa, double pd, double ta, double td) {
  // Blocks of 2, 4 or 8 steps: a piece is shorter than 0.71 pixel (under half a pixel each
  // way), so the first block that reaches that far covers nearly every piece.
  const int block = 2 * step >= 0.75 ? 2 : 4 * step >= 0.75 ? 4 : 8;
  alignas(16) double offset[2 * max_block + 2];  // where the steps fall: the walk's products
  for (int k = 0; k <= 2 * max_block + 1; ++k) offset[k] = static_cast<double>(k) * step;
  if (!(offset[2 * block - 1] * (1 + 1e-9) < spacing)) return false;
  auto in_blocks = [&](auto size, auto paired) {
    constexpr int n = decltype(size)::value;
    constexpr bool pairs = decltype(paired)::value;
    record_samples samples(t->engine->pen_record, t->tentative);
    dab_colour_mix colours;
    // The tiles prepared last as a rectangle of the picture; empty while none are, or while
    // preparing again is not the same.
    double in_left = 1, in_right = 0, in_top = 1, in_bottom = 0;
    double end_dx = 0, end_dy = 0;  // the last piece's direction
    bool boxed = false;             // the box of the last piece prepared, when there is one
    double box_left = 0, box_right = 0, box_top = 0, box_bottom = 0;
    // The distance is known exactly at one point (d) and carried from there as a list of the
    // pieces walked since (each piece's length and the step it walks from: 0, or the step
    // after its dab); it is added up from that list only where it is wanted: at a piece that
    // takes walk(), when the list is full and when the curve ends.
    double d = t->dist_acc;
    double a = d;  // the estimate
    double logged_length[max_logged];
    int logged_from[max_logged];
    int logged = 0;
    auto distance = [&] {
      double e = d;
      for (int i = 0; i < logged; ++i) {
        const double length = logged_length[i];
        for (int64_t k = logged_from[i];; ++k) {
          const double w = static_cast<double>(k) * step;
          if (!(w < length)) break;
          e += std::min(length - w, step);
        }
      }
      return e;
    };
    const double tolerance = spacing * 1e-9, twice_tolerance = 2 * tolerance;
    // The steps of a piece whose tiles are ready, bl to bb its box before the conversion.
    auto walk_piece = [&](double x0, double y0, double p0, double x1, double y1, double p1, double ddx,
                          double ddy, double length, double bl, double br, double bt, double bb) {
      boxed = true;
      // The piece's steps in one block of m; false when the estimate cannot decide them.
      auto steps = [&](auto block_size) {
        constexpr int m = decltype(block_size)::value;
        if constexpr (pairs) {
          // A piece no longer than clear (spacing - a less twice the tolerance, rounded; a
          // value between 0 and the spacing) reaches no step and has no step near: every
          // step w lies before the piece's end, so (spacing - a) - w exceeds twice the
          // tolerance less that rounding (under a unit in the last place of the spacing),
          // and w - (spacing - a) rounds to no less than the tolerance in magnitude. The
          // block below finds the same with its comparisons.
          const double clear = spacing - a - twice_tolerance;
          if (length <= clear && clear <= spacing) {
            logged_length[logged] = length;
            logged_from[logged] = 0;
            ++logged;
            a += length;
            return true;
          }
        }
        const __m128d len = _mm_set1_pd(length), to_go = _mm_set1_pd(spacing - a);
        const __m128d within = _mm_set1_pd(tolerance);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        unsigned on = 0, short_of = 0, near = 0;
        for (int i = 0; i < m / 2; ++i) {
          const __m128d w = _mm_load_pd(offset + 2 * i);
          on |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(w, len))) << (2 * i);
          short_of |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(w, to_go))) << (2 * i);
          near |= static_cast<unsigned>(
                      _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(w, to_go), magnitude), within)))
                  << (2 * i);
        }
        if ((near & on) != 0) return false;
        const unsigned reached = on & ~short_of;
        if (reached == 0) {
          logged_length[logged] = length;
          logged_from[logged] = 0;
          ++logged;
          a += length;
          return true;
        }
        // A dab at the first step that reaches the spacing; the distance starts again from 0
        // there and walks the rest of the piece.
        const int k = std::countr_zero(reached);
        const double w = offset[k];
        set_direction(ddx, ddy);
        set_box(bl, br, bt, bb);
        dab_at(w, x0, y0, p0, x1, y1, p1, ddx, ddy, length, colours);
        d = 0;
        logged_length[0] = length;
        logged_from[0] = k;
        logged = 1;
        a = length - w;
        return true;
      };
      if (logged == max_logged) {
        d = distance();
        logged = 0;
        a = d;
      }
      bool done = false;
      if (!(offset[n] < length))
        done = steps(std::integral_constant<int, n>{});
      else if (!(offset[2 * n] < length))
        done = steps(std::integral_constant<int, 2 * n>{});
      if (!done) {
        set_direction(ddx, ddy);
        set_box(bl, br, bt, bb);
        t->dist_acc = distance();
        logged = 0;
        walk(x0, y0, p0, x1, y1, p1, ddx, ddy, length, colours);
        d = t->dist_acc;
        a = d;
      }
    };
    // The tiles of a piece whose box is not inside the rectangle prepared; false when they
    // could not be.
    auto prepare_piece = [&](double x0, double y0, double x1, double y1) {
      const bool ready = prepare(x0, y0, x1, y1);
      if (same_preparing && prepared_c0 <= prepared_c1) {
        in_left = prepared_c0 * 64.0;
        in_right = std::min((prepared_c1 + 1) * 64.0, width);
        in_top = prepared_r0 * 64.0;
        in_bottom = std::min((prepared_r1 + 1) * 64.0, height);
      }
      return ready;
    };
    if constexpr (pairs) {
      // The halving of half_curve::walked with x and y (and pressure and time) together,
      // in rounds: the halving finds the next pieces' ends, up to 'round' of them, and then
      // they are walked in order. Each piece starts where the one before it ends.
      constexpr int round = 64;
      const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
      const __m128d halve = _mm_set1_pd(0.5);
      const __m128d grow = _mm_set1_pd(r), margin = _mm_set1_pd(3);
      __m128d qa = _mm_set_pd(ay, ax), qb = _mm_set_pd(by, bx), qc = _mm_set_pd(cy, cx), qd = _mm_set_pd(dy, dx);
      __m128d ends_a = _mm_set_pd(ta, pa), ends_d = _mm_set_pd(td, pd);
      int depth = 0, pending = 0;
      paired_half later[max_bezier_depth + 1];
      __m128d point[round + 1], point_ends[round + 1];  // the pieces' ends (x, y; pressure, time)
      point[0] = qa;
      point_ends[0] = ends_a;
      __m128d box_low = _mm_setzero_pd(), box_high = _mm_setzero_pd();  // x with y
      __m128d last_delta = _mm_setzero_pd();
      auto high_of = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
      for (bool more = true; more;) {
        int count = 0;
        for (;;) {
          const __m128d delta = _mm_sub_pd(qd, qa);
          if (_mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(delta, magnitude), halve)) != 3 &&
              depth < max_bezier_depth) {
            const __m128d ab = _mm_mul_pd(_mm_add_pd(qa, qb), halve), bc = _mm_mul_pd(_mm_add_pd(qb, qc), halve);
            const __m128d cd = _mm_mul_pd(_mm_add_pd(qc, qd), halve);
            const __m128d abc = _mm_mul_pd(_mm_add_pd(ab, bc), halve);
            const __m128d bcd = _mm_mul_pd(_mm_add_pd(bc, cd), halve);
            const __m128d m = _mm_mul_pd(_mm_add_pd(abc, bcd), halve);
            const __m128d ends_m = _mm_mul_pd(_mm_add_pd(ends_a, ends_d), halve);
            ++depth;
            later[pending++] = {bcd, cd, qd, ends_d, depth};
            qb = ab;
            qc = abc;
            qd = m;
            ends_d = ends_m;
            continue;
          }
          ++count;
          point[count] = qd;
          point_ends[count] = ends_d;
          if (pending == 0) {
            more = false;
            break;
          }
          // The pending half starts where the walk stands: at the end of the first half,
          // kept through its halvings.
          const paired_half& next = later[--pending];
          qa = qd;
          ends_a = ends_d;
          qb = next.b;
          qc = next.c;
          qd = next.d;
          ends_d = next.ends_d;
          depth = next.depth;
          if (count == round) break;
        }
        for (int i = 0; i < count; ++i) {
          const __m128d from = point[i], to = point[i + 1];
          const __m128d delta = _mm_sub_pd(to, from);
          const double x0 = _mm_cvtsd_f64(from), y0 = high_of(from), x1 = _mm_cvtsd_f64(to), y1 = high_of(to);
          const double p0 = _mm_cvtsd_f64(point_ends[i]), p1 = _mm_cvtsd_f64(point_ends[i + 1]);
          if (samples.recording) samples.add(x0, y0, p0, high_of(point_ends[i]));
          const double ddx = _mm_cvtsd_f64(delta), ddy = high_of(delta);
          const __m128d square = _mm_mul_pd(delta, delta);
          const double length = std::sqrt(_mm_cvtsd_f64(square) + high_of(square));
          // The box prepare() takes (as the form below works it out), x with y: the lesser
          // and the greater of the ends as std::min and std::max take them.
          const __m128d low = _mm_sub_pd(_mm_min_pd(_mm_sub_pd(to, grow), _mm_sub_pd(from, grow)), margin);
          const __m128d high = _mm_add_pd(_mm_max_pd(_mm_add_pd(to, grow), _mm_add_pd(from, grow)), margin);
          const double bl = _mm_cvtsd_f64(low), bt = high_of(low), br = _mm_cvtsd_f64(high), bb = high_of(high);
          const bool inside = (_mm_movemask_pd(_mm_cmpge_pd(low, _mm_set_pd(in_top, in_left))) &
                               _mm_movemask_pd(_mm_cmple_pd(high, _mm_set_pd(in_bottom, in_right)))) == 3;
          if (inside || prepare_piece(x0, y0, x1, y1)) {
            box_low = low;
            box_high = high;
            walk_piece(x0, y0, p0, x1, y1, p1, ddx, ddy, length, bl, br, bt, bb);
          }
        }
        if (count > 0) {
          last_delta = _mm_sub_pd(point[count], point[count - 1]);
          point[0] = point[count];
          point_ends[0] = point_ends[count];
        }
      }
      end_dx = _mm_cvtsd_f64(last_delta);
      end_dy = high_of(last_delta);
      box_left = _mm_cvtsd_f64(box_low);
      box_top = high_of(box_low);
      box_right = _mm_cvtsd_f64(box_high);
      box_bottom = high_of(box_high);
    } else {
      half_curve later[max_bezier_depth + 1];
      int pending = 0;
      half_curve h{ax, ay, bx, by, cx, cy, dx, dy, pa, pd, ta, td, 0};
      for (;;) {
        if (!h.walked(later, pending)) continue;
        const double x0 = h.ax, y0 = h.ay, x1 = h.dx, y1 = h.dy;
        samples.add(x0, y0, h.pa, h.ta);
        const double ddx = x1 - x0, ddy = y1 - y0;
        const double length = std::sqrt(ddx * ddx + ddy * ddy);
        end_dx = ddx;
        end_dy = ddy;
        // The box prepare() takes, before its conversion to integers. Inside the rectangle
        // its integer box starts and ends in the same tiles, and is not empty (it is over 6
        // pixels wide and high).
        const double bl = std::min(x0 - r, x1 - r) - 3, br = std::max(x0 + r, x1 + r) + 3;
        const double bt = std::min(y0 - r, y1 - r) - 3, bb = std::max(y0 + r, y1 + r) + 3;
        const bool inside = bl >= in_left && br <= in_right && bt >= in_top && bb <= in_bottom;
        if (inside || prepare_piece(x0, y0, x1, y1)) {
          box_left = bl;
          box_right = br;
          box_top = bt;
          box_bottom = bb;
          walk_piece(x0, y0, h.pa, x1, y1, h.pd, ddx, ddy, length, bl, br, bt, bb);
        }
        if (pending == 0) break;
        h = later[--pending];
      }
    }
    t->dist_acc = distance();
    set_direction(end_dx, end_dy);
    if (boxed) set_box(box_left, box_right, box_top, box_bottom);
  };
  auto in_form = [&](auto size) {
    if (g_dab_forms.paired_halves)
      in_blocks(size, std::true_type{});
    else
      in_blocks(size, std::false_type{});
  };
  if (block == 2)
    in_form(std::integral_constant<int, 2>{});
  else if (block == 4)
    in_form(std::integral_constant<int, 4>{});
  else
    in_form(std::integral_constant<int, max_block>{});
  return true;
}
#else
bool c_brush_type::lean_curve::whole_counted(double, double, double, double, double, double, double, double,
                                             double, double, double, double) {
  return false;
}
#endif

}  // namespace paint
