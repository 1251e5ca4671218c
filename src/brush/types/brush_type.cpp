#include "brush/types/brush_type.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"

namespace paint {

c_brush_type::c_brush_type() : kernel(kernel_normal) {}

c_brush_type::~c_brush_type() = default;

Pic* c_brush_type::pic() const { return engine ? engine->picture() : nullptr; }

uint32_t c_brush_type::get_color() { return BrushEngine::colors()->drawing_color(); }

uint16_t* c_brush_type::get_color_words() { return engine ? engine->stroke_color : nullptr; }

void c_brush_type::init_span(c_span& span, dab_colour colour) {
  span = c_span{};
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

void c_brush_type::dab(c_paper*, double, double, double, dab_colour, span_kernel) {}
void c_brush_type::dab_divided(c_paper* paper, double x, double y, double r, dab_colour colour) {
  dab(paper, x, y, r, colour, nullptr);
}
void c_brush_type::dab_symmetric(c_paper* paper, double x, double y, double r, dab_colour colour) {
  dab_divided(paper, x, y, r, colour);
}
void c_brush_type::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  dab_symmetric(paper, x, y, r, colour);
}
bool c_brush_type::draw_segment(double, double, double, double, double, double, double, double) { return false; }
void c_brush_type::draw_smooth_segment(double, double, double, double) {}
bool c_brush_type::stroke_begin(double, double, double, double) { return false; }
bool c_brush_type::stroke_move(double, double, double, double) { return false; }
bool c_brush_type::stroke_end(double, double, double, double) { return false; }
void c_brush_type::stroke_flush(double, double, double, double) {}
void c_brush_type::end_paint() {}
void c_brush_type::save_state() {}
void c_brush_type::restore_state() {}
void c_brush_type::revert_tiles() {}
void c_brush_type::draw_bezier(double, double, double, double, double, double, double, double, double, double,
                               double, double) {}
bool c_brush_type::draw_line_plain(double, double, double, double, double, double) { return false; }

}  // namespace paint
