#pragma once
// The gradient tool's settings as the engine's gradient fills read them.

#include "brush/engine/brush_engine.h"
#include "brush/kernels/span.h"

namespace paint {

// The kernel setting 10704 picks: 2 multiply, 3 screen, anything else normal.
span_kernel gradient_kernel();

// The two ends of a gradient: the drawing colour and the background colour (or, with setting
// 10703 at 2, the drawing colour fading to alpha 0), both with alpha = the opacity setting 10701
// x 255.
void gradient_ends(gradient_color& start, gradient_color& end);

// False: linear bands and radial rows are worked column by column only (the plain statements the
// vector forms must match, for tests and benchmarks). The vector forms also need the AVX2 blend
// kernel level.
extern bool g_gradient_vector;

}  // namespace paint
