// Merging computed masks into the selection, block by block, inside an open selection stroke:
// each block is saved into the stroke record before its first change.

#include <algorithm>

#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/selection/selection_merge.h"
#include "document/undo/undo_paint.h"
#include "foundation/tool_kinds.h"

namespace paint {

namespace {

c_bitmap_shift<unsigned char> window_of(c_bitmap<unsigned char>& bitmap) {
  return {&bitmap, 0, 0, static_cast<int>(bitmap.width), bitmap.height, false};
}

enum class merge_mode { add, replace, subtract };

}  // namespace

bool Pic::selection_edit_open() const {
  return is_select_paint(static_cast<unsigned short>(paint_kind)) && dynamic_cast<UndoSelectData*>(stroke_record);
}

// Outside an open selection edit a changed block would be saved nowhere: refused before anything
// changes. An opacity outside 0..256 is taken as the nearer end.
void Pic::MergeIntoSelection(const c_bitmap_shift<unsigned char>& source, int x0, int y0, int x1, int y1, int opacity,
                             int subtract, int replace) {
  if (!selection_edit_open()) throw "error";
  opacity = std::clamp(opacity, 0, 256);
  c_bitmap_shift<unsigned char>& mask = *work->selection;
  const int ax0 = replace ? 0 : std::max(0, x0), ay0 = replace ? 0 : std::max(0, y0);
  const int ax1 = replace ? width : std::min(x1, width), ay1 = replace ? height : std::min(y1, height);
  if (ax0 >= ax1 || ay0 >= ay1) return;
  const merge_mode mode = subtract ? merge_mode::subtract : replace ? merge_mode::replace : merge_mode::add;
  const int col_end = std::min(ax1 / 64 + 1, tiles_x), row_end = std::min(ay1 / 64 + 1, tiles_y);
  for (int r = ay0 / 64; r < row_end; ++r)
    for (int c = ax0 / 64; c < col_end; ++c) {
      if (!source.block_has_content(c, r) && !(replace && work->mask_tile_used(c, r))) continue;
      has_selection = 1;
      BeginTileSelect(c, r);
      const int bx0 = std::max(ax0, c * 64), bx1 = std::min(ax1, c * 64 + 64);
      const int by0 = std::max(ay0, r * 64), by1 = std::min(ay1, r * 64 + 64);
      // Positions the source window does not reach count as 0.
      const int sx1 = std::clamp(source.width, bx0, bx1);
      for (int y = by0; y < by1; ++y) {
        unsigned char* s = mask.row(y);
        const unsigned char* v = y < source.height ? source.row(y) : nullptr;
        for (int x = bx0; x < bx1; ++x) {
          const int w = v && x < sx1 ? opacity * v[x] / 256 : 0;
          switch (mode) {
            case merge_mode::add:
              s[x] = static_cast<unsigned char>(std::min(255, s[x] + w));
              break;
            case merge_mode::replace:
              s[x] = static_cast<unsigned char>(std::min(255, w));
              break;
            case merge_mode::subtract:
              s[x] = static_cast<unsigned char>(std::max(0, s[x] - w));
              break;
          }
        }
      }
    }
}

void Pic::SubtractFromSelection(const c_bitmap_shift<unsigned char>& source) {
  if (!selection_edit_open()) throw "error";
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!source.block_has_content(c, r)) continue;
      has_selection = 1;
      BeginTileSelect(c, r);
      work->selection->subtract_block(&source, c, r);
    }
}

void merge_bitmap_into_selection(Pic* pic, c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1,
                                 int opacity, int subtract, int replace) {
  pic->MergeIntoSelection(window_of(bitmap), x0, y0, x1, y1, opacity, subtract, replace);
}

void add_bitmap_to_selection(Pic* pic, c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1, int opacity,
                             int replace) {
  merge_bitmap_into_selection(pic, bitmap, x0, y0, x1, y1, opacity, 0, replace);
}

void add_window_to_selection(Pic* pic, const c_bitmap_shift<unsigned char>& window, int x0, int y0, int x1, int y1,
                             int opacity, int replace) {
  pic->MergeIntoSelection(window, x0, y0, x1, y1, opacity, 0, replace);
}

void subtract_window_from_selection(Pic* pic, const c_bitmap_shift<unsigned char>& window, int x0, int y0, int x1,
                                    int y1, int opacity) {
  pic->MergeIntoSelection(window, x0, y0, x1, y1, opacity, 1, 0);
}

void subtract_bitmap_from_selection(Pic* pic, c_bitmap<unsigned char>& bitmap) {
  pic->SubtractFromSelection(window_of(bitmap));
}

}  // namespace paint
