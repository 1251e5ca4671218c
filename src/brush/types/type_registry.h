#pragma once
// The brush types the engine registers, in the engine's fixed order. A brush whose type id has no
// registered type draws nothing.

namespace paint {

class BrushEngine;

// Appends one object of every brush type to the engine's registry, each knowing its engine.
void register_brush_types(BrushEngine& engine);

}  // namespace paint
