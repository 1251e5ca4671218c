#pragma once
// A fuzz target that writes the program's own files works in a data root of its own: a fresh
// folder under /tmp with its "config" folder, made on the first call and handed to the program
// through QUORVALIN_HOME for the rest of the process.

#include <cstdlib>
#include <string>

#include "platform/file_system.h"

namespace fuzzing {

// `prefix` starts the folder's name ("/tmp/<prefix>_XXXXXX"); only the first call's counts.
inline const std::string& own_data_root(const char* prefix) {
  static const std::string root = [prefix] {
    std::string name = std::string("/tmp/") + prefix + "_XXXXXX";
    if (!mkdtemp(name.data())) __builtin_trap();
    setenv("QUORVALIN_HOME", name.c_str(), 1);
    force_directories(name + "/config");
    return name;
  }();
  return root;
}

}  // namespace fuzzing
