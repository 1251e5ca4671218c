#pragma once
// What painting needs of the brush engine and the colour manager above the document. Without a
// brush engine there is no current brush; without a colour manager the transparent colour is off.

#include "platform/hook.h"

namespace paint {

// How a dab combines with what lies under it, as far as the stroke's final compositing cares.
enum class dab_blend { normal, multiply, screen };

struct stroke_brush {
  bool present = false;
  int ps_opacity = 256;  // 0 .. 256, 256 fully opaque
  dab_blend blend = dab_blend::normal;
};

// The current brush's stroke opacity and dab blend mode.
extern hook<stroke_brush()> current_stroke_brush;
// The colour manager's transparent-colour flag: painting erases, and no stroke opacity applies.
extern hook<bool()> transparent_color_on;

}  // namespace paint
