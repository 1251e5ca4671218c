#pragma once
// The zoom presets: one zoom factor a line as a decimal number ("1" = 100 %), in ascending order.
// The list is read once at start-up from config/scale.txt under the data root and kept by the
// application. Every search passes over lines that are empty or not a positive number, so a
// hand-edited file with a stray line still steps through the good ones. Values are compared in
// units of 1/10000 (both sides times 10000, truncated), so "0.3333" and 1/3 count as equal.

#include <memory>

#include "platform/hook.h"
#include "platform/text_list.h"

namespace paint {

// The lines of config/scale.txt, or the built-in eight steps from 0.125 to 8 when the file is
// missing or cannot be read.
std::unique_ptr<TStringList> load_zoom_steps();

// The application's list; null without an application (every search then finds nothing).
extern hook<const TStringList*()> get_zoom_steps;

// The first step above z, scanning from the first line; z itself when there is none.
double next_larger_zoom_step(double z);
// The first step below z, scanning from the last line down; z itself when there is none.
double next_smaller_zoom_step(double z);
// The last step; 8 when there is none.
double largest_zoom_step();
// The first step; 0.0625 when there is none.
double smallest_zoom_step();

// The same searches over a given list (null counts as empty).
double next_larger_zoom_step(const TStringList* steps, double z);
double next_smaller_zoom_step(const TStringList* steps, double z);
double largest_zoom_step(const TStringList* steps);
double smallest_zoom_step(const TStringList* steps);

}  // namespace paint
