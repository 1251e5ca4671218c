#pragma once
// Path and folder helpers.

#include "platform/ansi_string.h"

class c_string_list;

// The absolute form of a file name.
AnsiString full_path_name(const AnsiString& path);
// The path with every component spelled as it is on disk; a component typed in another case is
// found case-insensitively, one that does not exist is kept as given.
AnsiString long_path_name(const AnsiString& path);
// Lists the entries matching a wildcard pattern, sorted by name: sub-folders (not "." and "..")
// go to folders, everything else to files; a null list is skipped.
void list_folder(const AnsiString& pattern, c_string_list* folders, c_string_list* files);
