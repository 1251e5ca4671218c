#pragma once
// The picture sizes the File menu offers: the new-picture size settings, then one caption a line
// of "config/preset_sizes.txt" (a file the user edits), and the size a caption stands for.

#include <string_view>
#include <vector>

#include "platform/ansi_string.h"

namespace paint {

// One caption a line, in file order; a final line break adds no empty line.
std::vector<AnsiString> preset_size_lines(std::string_view text);
// The lines of "<data root>/config/preset_sizes.txt"; none when it is missing or unreadable.
std::vector<AnsiString> load_preset_sizes();

// The size a caption stands for: its first two digit runs are width and height, a third run the
// resolution, else default_resolution. False (outputs untouched) without two numbers.
bool preset_size_of(const AnsiString& caption, int default_resolution, int& width, int& height,
                    int& resolution);

// The size the new-picture-from-preset command makes, set just before it runs. No size was
// chosen until width and height are above 0.
struct c_preset_size {
  int width = 0;
  int height = 0;
  int resolution = 72;
};
extern c_preset_size g_preset_size;

}  // namespace paint
