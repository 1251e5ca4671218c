#include "brush/types/bt_airbrush.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/types/brush_random.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double speck_radius = 1.2;
// Tenths of a degree, as the tablet reports its angles.
constexpr double tablet_angle_unit = 3600;
// A pen lying flat would push the centre out without bound.
constexpr double min_upright = 0.1;

}  // namespace

double c_bt_a1::pen_azimuth() const {
  double a = (engine ? engine->tablet_azimuth : 0) * 2 * pi / tablet_angle_unit;
  const paint_view_state view = get_paint_view_state(pic());
  if (view.h_mirror) a = 2 * pi - a;
  return a - view.angle;
}

void c_bt_a1::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!engine || !(r > 1)) return;
  const double alt = engine->tablet_altitude * 2 * pi / tablet_angle_unit;
  const double az = pen_azimuth() + pi / 2;
  // Whatever the radius, the grid is capped below: the count only has to fit an int.
  const int n = static_cast<int>(std::min(r / speck_radius, 1e6));
  dab_spray(paper, x, y, r, std::cos(az) * std::cos(alt), std::sin(az) * std::cos(alt), std::sin(alt), speck_radius,
            n, colour);
}

void c_bt_a1::dab_offset(c_paper* paper, double x, double y, double d, double ex, double ey, double s, double r,
                         dab_colour colour) {
  const double k = 3 * d / std::max(s, min_upright);
  dab_symmetric(paper, x + k * ex, y + k * ey, r, colour);
}

void c_bt_a1::dab_spray(c_paper* paper, double x, double y, double r, double ex, double ey, double s, double h, int n,
                        dab_colour /*colour*/) {
  // Specks are the drawing colour, whatever the stroke mixed for the point.
  const dab_colour speck = color_to_rgb16(get_color());
  const double m = r / std::max(s, min_upright);
  const double cx = x + m * ex, cy = y + m * ey;
  const double length = std::hypot(m * ex, m * ey);
  const double reach = 2 * r + length;
  if (!(reach < 2e9)) return;
  const int k = static_cast<int>(reach);
  if (n > max_spray_steps) {
    h = h * n / max_spray_steps;
    n = max_spray_steps;
  }
  if (n <= 0) return;
  const double step = length / n + 0.5 * h;
  for (int i = -n; i < n; ++i)
    for (int j = -n; j < n; ++j) {
      if (i * i + j * j >= n * n) continue;
      const double px = cx + i * step, py = cy + j * step;
      const double dist = std::hypot(px - x, py - y);
      const int v = k > 0 ? static_cast<int>(g_brush_random.r31() % static_cast<uint32_t>(k)) : 0;
      if (v > dist + r) dab_symmetric(paper, px, py, h, speck);
    }
}

}  // namespace paint
