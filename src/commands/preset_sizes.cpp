#include "commands/preset_sizes.h"

#include "app/size_text.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/text_list.h"

namespace paint {

c_preset_size g_preset_size;

std::vector<AnsiString> preset_size_lines(std::string_view text) {
  TStringList list;
  list.SetText(text);
  return list.lines();
}

std::vector<AnsiString> load_preset_sizes() {
  const AnsiString path = get_exe_dir() + "/config/preset_sizes.txt";
  if (!file_exists(path)) return {};
  TStringList list;
  try {
    list.LoadFromFile(path);
  } catch (...) {
    return {};
  }
  return list.lines();
}

bool preset_size_of(const AnsiString& caption, int default_resolution, int& width, int& height,
                    int& resolution) {
  int w = 0, h = 0, r = default_resolution;
  if (!parse_size_text(caption, w, h, r)) return false;
  width = w;
  height = h;
  resolution = r;
  return true;
}

}  // namespace paint
