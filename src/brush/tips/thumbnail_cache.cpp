#include "brush/tips/thumbnail_cache.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/dib_image.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {

namespace {

AnsiString cache_root(const AnsiString& cache_name) { return get_exe_dir() + "/config/" + cache_name; }

bool is_plain_name(const AnsiString& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

AnsiString cache_folder(const AnsiString& cache_name, const AnsiString& folder) {
  if (folder == "/") return cache_root(cache_name);
  if (!is_plain_name(folder)) return AnsiString();
  return cache_root(cache_name) + "/" + folder;
}

bool write_time(const AnsiString& path, std::filesystem::file_time_type* t) {
  std::error_code ec;
  *t = std::filesystem::last_write_time(std::filesystem::path(std::string(path)), ec);
  return !ec;
}

}  // namespace

AnsiString thumbnail_cache_file(const AnsiString& cache_name, const AnsiString& folder,
                                const AnsiString& source_path) {
  const AnsiString dir = cache_folder(cache_name, folder);
  const AnsiString file = extract_file_name(to_native_path(source_path));
  if (dir.empty() || !is_plain_name(file)) return AnsiString();
  return dir + "/" + file;
}

bool make_thumbnail_cache_folder(const AnsiString& cache_name, const AnsiString& folder) {
  const AnsiString dir = cache_folder(cache_name, folder);
  if (dir.empty()) return false;
  if (directory_exists(dir)) return true;
  const AnsiString root = cache_root(cache_name);
  if (!directory_exists(root) && !force_directories(root)) return false;
  return force_directories(dir);
}

bool cache_is_newer(const AnsiString& source_path, const AnsiString& cache_path) {
  if (cache_path.empty() || !file_exists(source_path) || !file_exists(cache_path)) return false;
  std::filesystem::file_time_type source_time, cache_time;
  if (!write_time(source_path, &source_time) || !write_time(cache_path, &cache_time)) return false;
  return source_time < cache_time;
}

c_dib24* read_cached_thumbnail(const AnsiString& source_path, const AnsiString& cache_path, int side) {
  if (!cache_is_newer(source_path, cache_path)) return nullptr;
  auto cached = std::make_unique<c_dib24>();
  if (!load_dib24_file(*cached, cache_path) || cached->width != side || cached->height != side) return nullptr;
  return cached.release();
}

}  // namespace paint
