/*
 * Finds the listed brush size next to a given one by scanning the text lines from the far end and
 * taking the first value more than 0.001 away. A size with no further step comes back unchanged.
 */
#include "app/brush_size_steps.h"

#include <cstdlib>

#include "app/app.h"

namespace paint {

namespace {

// Text without a leading number reads as 0.
double line_value(const AnsiString& line) { return std::strtod(line.c_str(), nullptr); }

}  // namespace

TStringList* get_brush_size_list() {
  c_paint_app* app = get_app();
  return app ? app->brush_sizes.get() : nullptr;
}

double next_brush_size_down_in(const TStringList& list, double x) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list[i].empty()) continue;
    const double v = line_value(list[i]);
    // With x = 10.0005 a listed 10 is skipped, since it is not below 9.9995.
    if (v < x - 0.001) return v;
  }
  return x;
}

double next_brush_size_up_in(const TStringList& list, double x) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i].empty()) continue;
    const double v = line_value(list[i]);
    if (v > x + 0.001) return v;
  }
  return x;
}

double next_brush_size_down(double x) {
  const TStringList* list = get_brush_size_list();
  return list ? next_brush_size_down_in(*list, x) : x;
}

double next_brush_size_up(double x) {
  const TStringList* list = get_brush_size_list();
  return list ? next_brush_size_up_in(*list, x) : x;
}

}  // namespace paint
