#pragma once
// The two pressure scales of paths. A pen stroke's outline (vec::c_path_item) holds pressures on
// the pen scale, 0..4096, as pen-stroke files store them; a picture path's item
// (paint::c_path_item) holds a fraction of full pressure, 1.0 = full, which becomes pen scale
// only where the path is stroked.

namespace paint {

constexpr double full_pen_pressure = 4096.0;

// A picture path item's pressure fraction on the pen scale.
constexpr double pen_scale_pressure(double fraction) { return fraction * full_pen_pressure; }
// A pen-scale pressure as a picture path item's fraction.
constexpr double pressure_fraction(double pen_scale) { return pen_scale / full_pen_pressure; }

}  // namespace paint
