// The script menu's list files are text anyone may edit. Whatever they hold, the menu has at most
// 255 entries, and every file an entry can read lies in "script/menu/".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "own_data_root.h"
#include "script/angel_script.h"
#include "script/script_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string menu = fuzzing::own_data_root("script_menu") + "/script/menu/";
  static const bool made = std::filesystem::create_directories(menu) || true;
  (void)made;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The same bytes as both lists: the user's list, then the shipped one.
  for (const char* list : {"user_list.txt", "list.txt"}) {
    FILE* f = std::fopen((menu + list).c_str(), "wb");
    if (!f) __builtin_trap();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  paint::vsk::c_angel_script host;
  host.load_script_menu();
  if (host.menu_entries().size() > paint::vsk::max_script_menu_entries) __builtin_trap();
  for (const auto& entry : host.menu_entries()) {
    if (!paint::vsk::is_runnable(*entry)) continue;
    if (entry->file.find('/') != std::string::npos || entry->file == "..") __builtin_trap();
    if (entry->function.find_first_of("() ;") != std::string::npos) __builtin_trap();
  }
  return 0;
}
