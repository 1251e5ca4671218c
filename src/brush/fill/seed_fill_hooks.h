#pragma once
// What the magic wand and the bucket need of the canvas tools above the brush library: the seed
// fill that finds the clicked region, and the quick wand that selects it directly. Without the
// tools there is no region: the seed fill gives no mask and the quick wand selects nothing.

#include <cstdint>

#include "foundation/bitmap.h"
#include "platform/hook.h"

class c_set_cursor;

namespace paint {

class Pic;

// The seed fill's options as the engine copies them from the wand's or the bucket's settings,
// and the rectangles the seed fill writes (x0, x1, y0, y1; ends exclusive).
struct seed_fill_param {
  int expand = 0;
  int tolerance = 0;
  uint8_t use_all_layers = 0;
  uint8_t antialias = 0;
  uint8_t use_size = 0;
  int size = 0;
  uint8_t contiguous = 0;
  uint8_t close_gaps = 0;
  int gap_size = 0;
  int target = 0;
  uint8_t use_selection = 0;
  int window_x0 = 0, window_x1 = 0, window_y0 = 0, window_y1 = 0;  // the seed fill's own
  int result_x0 = 0, result_x1 = 0, result_y0 = 0, result_y1 = 0;  // the box the region lies in
};

// The region around picture pixel (x, y): one of the two picture-sized work bitmaps, 255 inside
// and 0 outside, with its box in the result rectangle; null when there is none. The cursor turns
// to the hourglass when the fill takes long.
extern hook<c_bitmap<unsigned char>*(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>* a,
                                     c_bitmap<unsigned char>* b, seed_fill_param& param)>
    seed_fill_mask;

// The wand without antialias, expansion, gap closing, selection walls or target: adds the region
// around (x, y) straight into the picture's selection (removes it with Alt).
extern hook<void(Pic* pic, int x, int y)> magic_wand_select;

}  // namespace paint
