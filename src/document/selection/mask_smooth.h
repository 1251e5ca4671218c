#pragma once
// Soft edges for hard (0/255) fill masks: the shape grown by one pixel, with that outer ring
// ramped down along every direction in which it runs straight, so staircase edges fade.

#include "document/selection/mask_morphology.h"

namespace paint {

// Writes the rectangle (x1, y1 exclusive) of target from source; both have the same size and the
// rectangle is at least two columns wide and inside them. Every non-zero source pixel comes out
// 255; the ring around the shape takes values between 0 and its neighbours' source values. The
// ring walks may run past the rectangle (never past the bitmap) and read and lower target bytes
// there, so callers hand in a target that is 0 outside the rectangle or a rectangle that is the
// whole bitmap.
void smooth_edges(mask8& target, const mask8& source, int x0, int y0, int x1, int y1);

}  // namespace paint
