#pragma once
// The shortcut file: one command a line, "<n> <name> {<combination>} {<combination>} {<combination>}",
// where n is the command id less 0x8000 and each combination is written by key_combo_to_text.
// Reading is forgiving, as people edit the file by hand: anything before the first digit is
// skipped, the name runs to the first "{", a missing or empty group is an empty combination.
// The file is UTF-8; one written by the Windows version (Shift-JIS) is read as well.

#include <string_view>
#include <vector>

#include "foundation/key_state.h"
#include "platform/ansi_string.h"

struct key_file_line {
  int id = 0;  // 0x8000 + n
  AnsiString name;
  c_key_combo combos[3];
};

// False for a line that names no command: no digit in it, or a number too large for a command
// id. The line must be decoded already (UTF-8).
bool parse_key_file_line(std::string_view line, key_file_line& out);
// The line that parse_key_file_line reads back as the same id, name and combinations, given a
// name without "{", line breaks or blanks at its ends. An empty combination before a set one is
// written as "{}" so that the set one keeps its place.
AnsiString key_file_line_text(int id, const AnsiString& name, const c_key_combo (&combos)[3]);
// The file's text decoded (UTF-8, else CP932) and split into lines.
std::vector<AnsiString> key_file_lines(std::string_view bytes);
