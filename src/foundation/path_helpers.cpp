/*
 * Spells paths and lists folders through the platform's file functions. long_path_name corrects
 * the parent first by calling itself, then looks the last component up inside that corrected
 * parent.
 */
#include "foundation/path_helpers.h"

#include "foundation/string_list.h"
#include "platform/file_system.h"

AnsiString full_path_name(const AnsiString& path) { return expand_file_name(path); }

AnsiString long_path_name(const AnsiString& path) {
  AnsiString p = to_native_path(path);
  AnsiString dir = extract_file_dir(p);
  // Ends the recursion: a root is its own parent, and a bare name has none and comes back
  // uncorrected.
  if (dir.empty() || dir == p) return p;
  AnsiString long_dir = long_path_name(dir);
  AnsiString name = extract_file_name(p);
  if (name.empty()) return p;
  AnsiString found = name;
  if (!file_exists(long_dir + "/" + name) && !directory_exists(long_dir + "/" + name)) {
    // No exact entry: take the one whose name differs only in case, as the Windows lookup did.
    for (const dir_entry& e : find_files(long_dir + "/*"))
      if (e.name.LowerCase() == name.LowerCase()) {
        found = e.name;
        break;
      }
  }
  // A root already ends in a slash; this avoids doubling it.
  if (long_dir.back() != '/') long_dir += '/';
  return long_dir + found;
}

void list_folder(const AnsiString& pattern, c_string_list* folders, c_string_list* files) {
  for (const dir_entry& e : find_files(pattern)) {
    if (e.is_dir) {
      if (folders) folders->add(e.name);
    } else if (files) {
      files->add(e.name);
    }
  }
}
