#pragma once
// Entry points that merge a computed mask into a picture's selection (the magic wand, the
// conversion of a path into a selection). Each must run inside an open selection stroke; the
// area is x0, y0 (inclusive) to x1, y1 (exclusive), opacity 0..256.

#include "foundation/bitmap.h"

namespace paint {

class Pic;

void merge_bitmap_into_selection(Pic* pic, c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1,
                                 int opacity, int subtract, int replace);
void add_bitmap_to_selection(Pic* pic, c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1, int opacity,
                             int replace);
void add_window_to_selection(Pic* pic, const c_bitmap_shift<unsigned char>& window, int x0, int y0, int x1, int y1,
                             int opacity, int replace);
void subtract_window_from_selection(Pic* pic, const c_bitmap_shift<unsigned char>& window, int x0, int y0, int x1,
                                    int y1, int opacity);
void subtract_bitmap_from_selection(Pic* pic, c_bitmap<unsigned char>& bitmap);

}  // namespace paint
