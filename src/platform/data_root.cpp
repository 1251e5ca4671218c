/*
 * Finds the data root: the environment is read afresh on each call, while the executable's folder
 * is worked out once and kept.
 */
#include "platform/data_root.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/file_system.h"

AnsiString executable_dir() {
  static const AnsiString dir = [] {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the length it returns bounds the text.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return AnsiString(".");
    return extract_file_dir(AnsiString(std::string_view(buf, static_cast<size_t>(n))));
  }();
  return dir;
}

AnsiString get_exe_dir() {
  const char* home = std::getenv("QUORVALIN_HOME");
  if (home && *home) {
    AnsiString dir(home);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return executable_dir();
}
