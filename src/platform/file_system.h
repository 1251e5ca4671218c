#pragma once
// File and folder operations. Paths are joined with '/'; a Windows backslash in a path is taken as
// a separator (see to_native_path).

#include <vector>

#include "platform/ansi_string.h"

struct dir_entry {
  AnsiString name;  // without the folder part
  bool is_dir = false;
};

bool file_exists(const AnsiString& path);       // a regular file (or anything that is not a folder)
bool directory_exists(const AnsiString& path);
bool delete_file(const AnsiString& path);       // true when the file is gone afterwards
// Atomic replace of to by from (POSIX rename); false on failure.
bool rename_file(const AnsiString& from, const AnsiString& to);
bool force_directories(const AnsiString& path);  // creates the folder and its parents
long long file_size(const AnsiString& path);     // -1 when it cannot be read

// Backslashes become '/'.
AnsiString to_native_path(const AnsiString& path);
// Folder part without the trailing separator ("" when there is none; "/" for a root entry).
AnsiString extract_file_dir(const AnsiString& path);
AnsiString extract_file_name(const AnsiString& path);
// The extension with its dot ("" when there is none).
AnsiString extract_file_ext(const AnsiString& path);
// The absolute, lexically normal form of path, relative paths taken from the working folder.
AnsiString expand_file_name(const AnsiString& path);

// Windows wildcard match: '*' any run, '?' one byte, ASCII case folded, "*.*" also matches names
// without a dot.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Entries of the folder part of pattern whose names match its last component, "." and ".."
// left out, sorted by name (bytewise) so results do not depend on the file system.
std::vector<dir_entry> find_files(const AnsiString& pattern);

// The system's temporary folder ($TMPDIR, else /tmp), without a trailing separator.
AnsiString system_temp_dir();
