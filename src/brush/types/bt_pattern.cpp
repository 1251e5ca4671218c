/*
 * Builds brush marks by calling the ordinary dab drawing several times, or with a changed place,
 * size or kernel. t1 and t6 decide afresh at each dab, while t3 records its dabs and replays them
 * in end_paint. t4 and t5 share a render that keeps the previous pen position, from which their
 * pattern methods take the direction; setup has to run before each stroke to forget the old one.
 */
#include "brush/types/bt_pattern.h"

#include <cmath>
#include <numbers>

#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/settings/brush.h"
#include "brush/types/brush_random.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;

}  // namespace

void c_bt_t1::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!engine) return;
  // v is 0 to 999, so pressure 500 erases for 499 values in 1000, at a factor of (4096 - 500) /
  // 4096, about 0.88. From 999 up nothing is erased.
  const double v = g_brush_random.r31() % 1000;
  if (v > pressure) {
    opacity_factor = (4096 - pressure) / 4096;
    kernel = kernel_erase;
  } else {
    opacity_factor = 1.0;
    kernel = engine->GetCombineFunc();
  }
  dab_symmetric(paper, x, y, r, colour);
}

void c_bt_t3::render(c_paper* paper, double x, double y, double r, dab_colour c) {
  points.push_back(c_bt_point{x, y, r, dab_opacity});
  colour = c;
  c_brush_type::render(paper, x, y, r, c);
}

void c_bt_t3::end_paint() {
  Pic* p = pic();
  if (points.empty() || !p || !brush) {
    clear_points();
    return;
  }
  const c_bt_point first = points.front(), last = points.back();
  // Equal end points give no direction to set the copies across, so a closed stroke gets none.
  if (first.x == last.x && first.y == last.y) {
    clear_points();
    return;
  }
  const double a = std::atan2(last.y - first.y, last.x - first.x) + pi / 2;
  const double ox = std::cos(a) * 0.7 * brush->size, oy = std::sin(a) * 0.7 * brush->size;
  c_paper* paper = p->GetPaper();
  for (int i : {-3, -2, -1, 1, 2, 3})
    for (const c_bt_point& q : points) {
      dab_opacity = q.opacity;
      // Calls the base render because t3's own would append to points while this loop walks it. A
      // size of 32 sets the copies 22.4 pixels apart.
      c_brush_type::render(paper, q.x + i * ox, q.y + i * oy, q.radius, colour);
    }
  clear_points();
}

void c_bt_heading::setup() {
  first = 1;
  c_brush_type::setup();
}

void c_bt_heading::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (first)
    first = 0;
  else
    pattern(paper, x, y, r, colour);
  // Updated only after pattern, which needs the old position.
  prev_x = x;
  prev_y = y;
}

void c_bt_t4::pattern(c_paper* paper, double x, double y, double r, dab_colour colour) {
  // Without movement atan2 would return 0 and turn the nib to a false direction.
  if (x == prev_x && y == prev_y) return;
  const double a = std::atan2(prev_y - y, prev_x - x) + pi / 2;
  const double sx = std::cos(a) * 0.4 * r, sy = std::sin(a) * 0.4 * r;
  for (int k = -6; k <= 6; ++k) c_brush_type::render(paper, x + k * sx, y + k * sy, r, colour);
  for (int k = 6; k >= -6; --k) c_brush_type::render(paper, x + k * sx, y + k * sy, r, colour);
}

void c_bt_t5::pattern(c_paper* paper, double x, double y, double /*r*/, dab_colour colour) {
  if (!brush) return;
  const double a = std::atan2(prev_y - y, prev_x - x), m = brush->size;
  // Steps of 30 degrees from the side the pen came from; the 13th dab falls on the first again.
  for (int k = 0; k <= 36; k += 3) {
    const double b = a + k * pi / 18;
    c_brush_type::render(paper, x + m * std::cos(b), y + m * std::sin(b), m, colour);
  }
}

void c_bt_t6::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  // The negated test also turns away a NaN radius.
  if (!paper || !paper->buffer || !dab_near_enough(x, y) || !(r < dab_far_away)) return;
  const be_bitmap& buf = *paper->buffer;
  const int l = static_cast<int>(r);
  // A radius of 45 is sampled every 4 pixels, which limits the work for large brushes.
  const int q = static_cast<int>(std::max(1.0, r / 10));
  const long long limit = static_cast<long long>(r * r);
  long long best = 100000000;
  double tx = x, ty = y;
  for (int dy = -l; dy < l; dy += q)
    for (int dx = -l; dx < l; dx += q) {
      const int col = static_cast<int>(x + dx), row = static_cast<int>(y + dy);
      if (col < 0 || row < 0 || col >= buf.width || row >= buf.height) continue;
      const long long d2 = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
      // Squared distance is small beside large differences in a, and mainly settles near ties: a
      // pixel with a = 0 at offset (3, -2) costs 13 and beats one with 65535 under the pen.
      const long long cost = d2 + buf.row(row)[col].a;
      if (cost < best && d2 < limit) {
        best = cost;
        tx = col;
        ty = row;
      }
    }
  // If no sample qualified, the dab stays at the pen. The division is in integers, so r = 14 gives
  // radius 2.
  c_brush_type::render(paper, tx, ty, (2 * l) / 10, colour);
}

}  // namespace paint
