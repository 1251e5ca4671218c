#pragma once
// The picture sizes the File menu offers: the new-picture size settings, then one caption a line
// of "config/preset_sizes.txt" (a file the user edits), and the size a caption stands for.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ansi_string.h"

namespace paint {

// One caption a line, in file order; a final line break adds no empty line.
std::vector<AnsiString> preset_size_lines(std::string_view text);
// The menu offers at most as many sizes as recent files (20), so that the File menu stays within
// one screen; lines longer than any size caption are passed over, and a file is read no further
// than those captions can reach.
constexpr size_t preset_size_limit = 20;
constexpr size_t preset_caption_limit = 200;
constexpr size_t preset_size_byte_limit = 64 * 1024;
// The first captions of "<data root>/config/preset_sizes.txt", at most preset_size_limit of them;
// none when it is missing or unreadable (said once on stderr).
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
