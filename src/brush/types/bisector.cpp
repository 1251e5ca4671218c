#include "brush/types/bisector.h"

#include <cmath>

namespace paint {

Pos2d reflect_on_bisector(Pos2d a, Pos2d b, Pos2d p) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double len2 = ux * ux + uy * uy;
  if (!(len2 > 0)) return Pos2d(2 * a.x - p.x, 2 * a.y - p.y);
  const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  // Reflection across the line through M perpendicular to AB: take away twice the component
  // of P - M along AB.
  const double along = ((p.x - mx) * ux + (p.y - my) * uy) / len2;
  return Pos2d(p.x - 2 * along * ux, p.y - 2 * along * uy);
}

}  // namespace paint
