#pragma once
// The brush types the engine registers, in the engine's fixed order, and the list of types a
// brush can choose. A brush whose type id has no registered type draws nothing.

#include <vector>

namespace paint {

class BrushEngine;

// Appends one object of every brush type to the engine's registry, each knowing its engine.
void register_brush_types(BrushEngine& engine);

// One entry of the brush panel's type list.
struct brush_type_entry {
  int id;
  const char* english;
  const char* japanese;
};

// The types offered for a brush, in the list's order; the developer's types only in developer
// mode ("dev_mode"). Id 6 is offered there although no type has it: such a brush draws nothing.
std::vector<brush_type_entry> listed_brush_types(bool dev_mode);

}  // namespace paint
