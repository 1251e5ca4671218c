#include "commands/preset_sizes.h"

#include <string>
#include <utility>

#include "app/size_text.h"
#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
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
  constexpr const char* without = "the menu and the start page offer only the new-picture size and the file is left as it is";
  if (!file_exists(path)) {
    if (directory_exists(path)) report_unreadable_once(path, unreadable_reason(path), without);
    return {};
  }
  // Only the head of the file can hold the captions the menu takes: a huge file is not read on.
  std::string head(preset_size_byte_limit, '\0');
  try {
    TFileStream file(path, fmOpenRead);
    const long long got = file.Read(head.data(), static_cast<long long>(head.size()));
    if (file.LastError() != 0) throw EReadError(file_error_reason(file.LastError()));
    head.resize(static_cast<size_t>(got));
  } catch (const std::exception& e) {
    report_unreadable_once(path, unreadable_reason(path, e), without);
    return {};
  }
  std::vector<AnsiString> lines = preset_size_lines(head);
  // A line cut by the limit is not a caption the file holds.
  if (head.size() == preset_size_byte_limit && !lines.empty() && head.back() != '\n' && head.back() != '\r')
    lines.pop_back();
  std::vector<AnsiString> captions;
  for (AnsiString& line : lines) {
    if (captions.size() == preset_size_limit) break;
    if (line.size() <= preset_caption_limit) captions.push_back(std::move(line));
  }
  return captions;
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
