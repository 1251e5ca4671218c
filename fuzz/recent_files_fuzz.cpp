// The recent-files list is a text file the program writes and a user may edit or spoil: any bytes
// give one path a line, a list the run left alone stays on disk (a list of paths only shortened),
// a path opened moves to the end once, and the list written back holds the newest ten.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_lists.h"
#include "own_data_root.h"
#include "platform/text_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::own_data_root("qv_recent_fuzz") + "/config/recent_files.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  auto list = paint::load_recent_files();
  for (const AnsiString& line : list->lines())
    if (line.find_first_of("\r\n") != AnsiString::npos) __builtin_trap();
  // Saved unchanged, the file stays as it was, byte for byte, or (a list of paths past the
  // limit) is cut to its newest ten.
  const std::vector<AnsiString> read = list->lines();
  if (!paint::save_recent_files(*list)) __builtin_trap();
  std::ifstream kept(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  if (after != std::string(reinterpret_cast<const char*>(data), size)) {
    if (read.size() <= 10) __builtin_trap();
    auto cut = paint::load_recent_files();
    paint::save_recent_files(*cut);
    if (cut->lines() != std::vector<AnsiString>(read.end() - 10, read.end())) __builtin_trap();
  }

  // A path opened goes to the end, once; the list written then holds the newest ten.
  list = paint::load_recent_files();
  const std::vector<AnsiString> before = list->lines();
  paint::add_recent_path(*list, "/fuzz/opened.psd");
  if (list->Count() == 0 || (*list)[list->Count() - 1] != "/fuzz/opened.psd") __builtin_trap();
  if (list->IndexOf("/fuzz/opened.psd") != list->Count() - 1) __builtin_trap();
  if (!paint::save_recent_files(*list)) __builtin_trap();
  // Unless the path already stood last, once: then the list is the file's, cut only when it is all
  // paths (as above).
  if (list->Count() > 10 && list->lines() != before) __builtin_trap();
  auto again = paint::load_recent_files();
  paint::save_recent_files(*again);
  if (again->lines() != list->lines()) __builtin_trap();
  return 0;
}
