#pragma once
// What the start page makes of its size texts, apart from its windows so that the preset file's
// fuzz target runs it alone: the size a text stands for, a button's size and the flow of buttons
// in rows.

#include <vector>

#include "platform/ansi_string.h"

namespace paint {

struct start_size {
  int width = 0;
  int height = 0;
  int dpi = 0;
};

// The sides a start-page button offers; the new picture refuses anything else.
constexpr int start_size_max = 30000;

// The size a text stands for: its first two digit runs are width and height, a third run the
// resolution, else default_dpi. False (no button) without two runs, when a run does not fit an
// int, or when a side is outside 1..start_size_max.
bool start_size_of(const AnsiString& text, int default_dpi, start_size& size);

// A button's size for a picture of w x h: at least 100 x 100, else w / 40 + 10 by h / 40 + 20.
int start_button_width(int w);
int start_button_height(int h);

struct start_place {
  int left = 0;
  int top = 0;
};

// Places the buttons (their widths and heights, in order) in rows of at most panel_width: a
// button that does not fit after others starts a new row. Returns the height of all rows.
int flow_start_buttons(const std::vector<int>& widths, const std::vector<int>& heights, int panel_width,
                       std::vector<start_place>& places);

}  // namespace paint
