#pragma once
// The script menu's entries: a function of a script file under "script/menu/", read from the list
// files "script/menu/user_list.txt" and "script/menu/list.txt" and the test files
// "script/menu/test01.vsk" .. "test09.vsk". Entry i runs as command cmd_script_first + i.

#include "platform/ansi_string.h"

namespace paint::vsk {

class c_menu_script {
 public:
  AnsiString file;      // relative to "script/menu/"
  AnsiString function;  // void function()
  AnsiString caption;   // "/" separates submenu levels
  AnsiString module;    // empty: the file's own module
};

// The most entries the menu's commands can reach.
constexpr int max_script_menu_entries = 255;

// One list line: a file name of letters, digits, "_" and ".", blanks, a function name of letters,
// digits and "_", then "#" and the caption (everything after "#", unchanged).
c_menu_script parse_menu_line(const AnsiString& line);
// An entry that names something to run: a file (not "." or "..") and a function.
bool is_runnable(const c_menu_script& entry);

}  // namespace paint::vsk
