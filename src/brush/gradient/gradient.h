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

// False: every row is made whole in the row buffers by the plain statements, column by column,
// then blended (the reference the vector forms must match, for tests and benchmarks). True: rows
// are made and blended in chunks of columns, with vector lanes where the blend kernel level is
// AVX2 (and wider ones where the dab kernel level is AVX-512).
extern bool g_gradient_vector;

}  // namespace paint
