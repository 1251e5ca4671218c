/*
 * Splits one line of a menu list into file, function and caption in a single left-to-right scan,
 * and tells whether an entry names something to run.
 */
#include "script/script_menu.h"

#include <cctype>

namespace paint::vsk {

namespace {

bool file_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool function_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

c_menu_script parse_menu_line(const AnsiString& line) {
  c_menu_script entry;
  size_t i = 0;
  while (i < line.size() && file_char(line[i])) entry.file += line[i++];
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (i < line.size() && function_char(line[i])) entry.function += line[i++];
  // Without a "#" the caption stays empty. The line "a.vsk run #X/Y" gives "a.vsk", "run" and
  // "X/Y".
  const size_t hash = line.find('#', i);
  if (hash != AnsiString::npos) entry.caption = line.substr(hash + 1);
  return entry;
}

bool is_runnable(const c_menu_script& entry) {
  return !entry.file.empty() && entry.file != "." && entry.file != ".." && !entry.function.empty();
}

}  // namespace paint::vsk
