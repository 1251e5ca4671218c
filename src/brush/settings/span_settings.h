#pragma once
// The brush settings a span carries to its kernels.

#include "brush/kernels/span.h"

namespace paint {

class c_brush;

// Points the span at the brush and copies the settings its kernels read (border opacity, mix and
// supplement, the last two within 0..256); a null brush leaves the defaults.
void fill_span_settings(c_span& span, const c_brush* brush);

}  // namespace paint
