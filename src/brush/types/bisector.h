#pragma once
// Mirror images used by smoothing and by symmetric curve handles.

#include "foundation/geometry.h"

namespace paint {

// P mirrored across the perpendicular bisector of segment AB (so A maps to B). With A and B the
// same point there is no bisector: P is mirrored through that point instead.
Pos2d reflect_on_bisector(Pos2d a, Pos2d b, Pos2d p);

}  // namespace paint
