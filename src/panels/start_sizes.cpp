// The start page's sizes and button flow.

#include "panels/start_sizes.h"

#include <algorithm>

#include "app/size_text.h"

namespace paint {

bool start_size_of(const AnsiString& text, int default_dpi, start_size& size) {
  int w = 0, h = 0, dpi = default_dpi;
  if (!parse_size_text(text, w, h, dpi)) return false;
  // A button for a side the new picture refuses would only be a huge, useless control.
  if (w < 1 || w > start_size_max || h < 1 || h > start_size_max) return false;
  size = {w, h, dpi};
  return true;
}

int start_button_width(int w) { return std::max(100, w / 40 + 10); }
int start_button_height(int h) { return std::max(100, h / 40 + 20); }

int flow_start_buttons(const std::vector<int>& widths, const std::vector<int>& heights, int panel_width,
                       std::vector<start_place>& places) {
  places.clear();
  int x = 0, row_top = 0, row_height = 0;
  const size_t n = std::min(widths.size(), heights.size());
  for (size_t i = 0; i < n; ++i) {
    if (x != 0 && x + widths[i] > panel_width) {
      row_top += row_height;
      x = 0;
      row_height = 0;
    }
    places.push_back({x, row_top});
    row_height = std::max(row_height, heights[i]);
    x += widths[i];
  }
  return row_top + row_height;
}

}  // namespace paint
