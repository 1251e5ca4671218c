/*
 * File and folder operations over POSIX calls and std::filesystem. Paths go through to_native_path
 * before they reach the system or are split, so callers may pass backslashes. A failed system call
 * shows in the return value: false, -1, an empty list or, for expand_file_name, the path itself.
 * find_files splits its pattern with the path helpers and tests each name with wildcard_match.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

bool file_exists(const AnsiString& path) {
  struct stat st{};
  // stat follows links: a link to a file counts as a file, and a link to nothing does not exist.
  return ::stat(to_native_path(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directory_exists(const AnsiString& path) {
  struct stat st{};
  return ::stat(to_native_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool delete_file(const AnsiString& path) {
  return ::unlink(to_native_path(path).c_str()) == 0 || errno == ENOENT;
}

bool rename_file(const AnsiString& from, const AnsiString& to) {
  return std::rename(to_native_path(from).c_str(), to_native_path(to).c_str()) == 0;
}

bool force_directories(const AnsiString& path) {
  std::error_code ec;
  // The result is not used, since create_directories also returns false when the folder was there
  // already; looking afterwards settles it.
  std::filesystem::create_directories(std::string(to_native_path(path)), ec);
  return directory_exists(path);
}

long long file_size(const AnsiString& path) {
  struct stat st{};
  if (::stat(to_native_path(path).c_str(), &st) != 0) return -1;
  return st.st_size;
}

AnsiString to_native_path(const AnsiString& path) {
  AnsiString r(path);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

AnsiString extract_file_dir(const AnsiString& path) {
  AnsiString p = to_native_path(path);
  size_t at = p.rfind('/');
  if (at == std::string::npos) return AnsiString();
  if (at == 0) return AnsiString("/");
  return AnsiString(p.substr(0, at));
}

AnsiString extract_file_name(const AnsiString& path) {
  AnsiString p = to_native_path(path);
  size_t at = p.rfind('/');
  return at == std::string::npos ? p : AnsiString(p.substr(at + 1));
}

AnsiString extract_file_ext(const AnsiString& path) {
  AnsiString name = extract_file_name(path);
  // Only the name is searched, so a dot in a folder does not count. "a.tar.gz" gives ".gz", and
  // ".profile" is all extension.
  size_t at = name.rfind('.');
  return at == std::string::npos ? AnsiString() : AnsiString(name.substr(at));
}

AnsiString expand_file_name(const AnsiString& path) {
  std::filesystem::path p(std::string(to_native_path(path)));
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  if (ec) return to_native_path(path);
  return AnsiString(abs.lexically_normal().string());
}

static char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative match with one backtrack point for the last '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more byte and matching restarts behind it. With "a*bc" and "abbc",
      // the star first takes nothing, "c" fails against the second "b", and the star then takes
      // the first "b" and the rest matches.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Anything but stars left in the pattern means the name was too short.
  return p == pattern.size();
}

std::vector<dir_entry> find_files(const AnsiString& pattern) {
  AnsiString native = to_native_path(pattern);
  AnsiString dir = extract_file_dir(native);
  AnsiString mask = extract_file_name(native);
  std::vector<dir_entry> out;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    if (!wildcard_match(mask, name)) continue;
    // A pattern in the root folder gives "//name" here, which Linux reads as "/name".
    AnsiString full = (dir.empty() ? AnsiString() : dir + "/") + AnsiString(name);
    out.push_back({AnsiString(name), directory_exists(full)});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const dir_entry& a, const dir_entry& b) { return a.name < b.name; });
  return out;
}

AnsiString system_temp_dir() {
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The trimming stops at one character, so "/" stays "/".
  AnsiString dir = (t && *t) ? AnsiString(t) : AnsiString("/tmp");
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}
