/*
 * Binds a brush type to its engine's brush and kernel and prepares blank spans in a dab's colour;
 * without an engine, pic and get_color_words return null and setup changes nothing.
 */
#include "brush/types/brush_type.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/types/draw_rows.h"

namespace paint {

c_brush_type::c_brush_type() : kernel(kernel_normal), rows_(std::make_unique<dab_rows>()) {}

// Defined here because the header only forward declares dab_rows and c_draw_bitmap2, and the
// unique_ptr members need the complete types to delete them.
c_brush_type::~c_brush_type() = default;

Pic* c_brush_type::pic() const { return engine ? engine->picture() : nullptr; }

uint32_t c_brush_type::get_color() { return BrushEngine::colors()->drawing_color(); }

uint16_t* c_brush_type::get_color_words() { return engine ? engine->stroke_color : nullptr; }

void c_brush_type::init_span(c_span& span, dab_colour colour) {
  // From a constant rather than a temporary, which the compiler would read back in pieces.
  static constexpr c_span blank{};
  span = blank;
  span.red = colour.r;
  span.green = colour.g;
  span.blue = colour.b;
  span.source = get_color_words();
  span.source_stride = 0;
}

void c_brush_type::setup() {
  if (!engine) return;
  brush = engine->GetBrush();
  no_pending = 1;
  kernel = engine->GetCombineFunc();
  first_pickup = 1;
  dab_count = 0;
}

}  // namespace paint
