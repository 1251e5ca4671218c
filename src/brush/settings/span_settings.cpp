/*
 * Copies brush settings into a span, so later changes to the brush need another call.
 */
#include "brush/settings/span_settings.h"

#include <algorithm>

#include "brush/settings/brush.h"

namespace paint {

void fill_span_settings(c_span& span, const c_brush* brush) {
  span.brush = const_cast<c_brush*>(brush);
  if (!brush) return;
  span.settings.border_opacity = brush->slots[bp_border_opacity].w1;
  // Clamped while still signed, so -1 becomes 0 rather than 4294967295.
  span.settings.mix = static_cast<uint32_t>(std::clamp(brush->slots[bp_mix].w0, 0, 256));
  span.settings.supplement = static_cast<uint32_t>(std::clamp(brush->slots[bp_supplement].w0, 0, 256));
}

}  // namespace paint
