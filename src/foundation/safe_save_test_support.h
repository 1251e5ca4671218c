#pragma once
// What the safe-save tests share: the kinds of disk a save is run on, and a folder's names.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/safe_save.h"

namespace savetest {

struct disk_kind {
  const char* name;
  bool unnamed_files;
  bool hard_links;
};
// Where the disk has unnamed files and links, and the paths taken on a disk with neither.
constexpr disk_kind disks[] = {{"unnamed files and links", true, true}, {"named files and copies", false, false}};

// For safe_save_can_use: the features of that disk.
inline auto disk_is(const disk_kind& disk) {
  return [&disk](save_feature f) { return f == save_feature::unnamed_files ? disk.unnamed_files : disk.hard_links; };
}

// piece n times over.
inline std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// A picture's name of the given length in bytes: "ppp...p.psd".
inline std::string p_name(size_t bytes) { return std::string(bytes - 4, 'p') + ".psd"; }

inline std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> names_in(const AnsiString& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(folder))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace savetest
