/*
 * Reads the captions of preset picture sizes from a text file and turns a chosen caption into
 * width, height and resolution.
 */
#include "commands/preset_sizes.h"

#include <optional>
#include <string>
#include <utility>

#include "app/size_text.h"
#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/text_list.h"

namespace paint {

c_preset_size g_preset_size;

std::vector<AnsiString> preset_size_lines(std::string_view text) {
  TStringList list;
  list.SetText(text);
  return list.lines();
}

std::vector<AnsiString> load_preset_sizes() {
  // Only the head of the file can hold the captions the menu takes: a huge file is not read on.
  const std::optional<std::string> head = read_start_file(
      get_exe_dir() + "/config/preset_sizes.txt",
      "the menu and the start page offer only the new-picture size and the file is left as it is",
      preset_size_byte_limit);
  std::vector<AnsiString> captions;
  // A file that could not be read gives an empty list, not an error.
  if (!head) return captions;
  for (AnsiString& line : preset_size_lines(*head)) {
    // Only kept captions count towards the limit; overlong lines are skipped.
    if (captions.size() == preset_size_limit) break;
    if (line.size() <= preset_caption_limit) captions.push_back(std::move(line));
  }
  return captions;
}

bool preset_size_of(const AnsiString& caption, int default_resolution, int& width, int& height,
                    int& resolution) {
  // Parsing goes into locals, so a bad caption leaves the caller's values untouched. The default
  // resolution is passed in as the starting value.
  int w = 0, h = 0, r = default_resolution;
  if (!parse_size_text(caption, w, h, r)) return false;
  width = w;
  height = h;
  resolution = r;
  return true;
}

}  // namespace paint
