#pragma once
// The option handler's presets: the brush texts the sample-brush commands apply.

namespace paint {

// The text of sample brush 1 (weak correction) and 2.
extern const char* const sample_brush_preset_1;
extern const char* const sample_brush_preset_2;

}  // namespace paint
