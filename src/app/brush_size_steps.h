#pragma once
// The steps of the brush-size keys through the application's brush sizes (config/brush_size.txt).

#include "platform/text_list.h"

namespace paint {

// The application's list; null without an application.
TStringList* get_brush_size_list();
// The last listed size below x - 0.001 scanning up from the end, or the first above x + 0.001;
// x when none (also without a list).
double next_brush_size_down(double x);
double next_brush_size_up(double x);
double next_brush_size_down_in(const TStringList& list, double x);
double next_brush_size_up_in(const TStringList& list, double x);

}  // namespace paint
