#include "app/app_lists.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/safe_save.h"
#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {

namespace {

const char* const default_brush_sizes[] = {"1.0",   "2.0",   "3.0",   "4.0",   "5.0",   "6.0",   "8.0",
                                           "10.0",  "12.0",  "15.0",  "20.0",  "25.0",  "30.0",  "35.0",
                                           "40.0",  "45.0",  "50.0",  "60.0",  "70.0",  "80.0",  "90.0",
                                           "100.0", "120.0", "150.0", "200.0", "250.0", "300.0", "350.0"};

AnsiString config_path(const char* name) { return get_exe_dir() + "/config/" + name; }

// What start-up read of the recent-files list: a list the run did not change is written back at
// the end only to shorten it, so a file the program could not make sense of stays on disk as it
// was, and one it could not read at all is never replaced by the little this run added.
struct list_as_read {
  bool read = false;
  bool unreadable = false;
  std::vector<AnsiString> lines;
};
list_as_read recent_as_read;

// An absolute path: "/..." here, "C:\..." or "\\server\..." in a list of the Windows version.
bool looks_like_path(const AnsiString& line) {
  if (line.empty()) return false;
  if (line[0] == '/') return true;
  if (line.size() >= 3 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':' &&
      (line[2] == '\\' || line[2] == '/'))
    return true;
  return line.size() >= 2 && line[0] == '\\' && line[1] == '\\';
}

// The lines of the file; empty when it is missing. A file that is there but cannot be read (no
// permission, a folder in its place) gives an empty list and one message; unreadable says so.
std::unique_ptr<TStringList> load_if_present(const AnsiString& path, bool& unreadable) {
  auto list = std::make_unique<TStringList>();
  const std::optional<std::string> text =
      read_start_file(path, "the list starts without it and the file is left as it is");
  unreadable = !text && (file_exists(path) || directory_exists(path));
  if (text) list->SetText(*text);
  return list;
}

}  // namespace

std::unique_ptr<TStringList> load_brush_sizes() {
  bool unreadable = false;
  auto list = load_if_present(config_path("brush_size.txt"), unreadable);
  if (file_exists(config_path("brush_size.txt")) && !unreadable) return list;
  for (const char* s : default_brush_sizes) list->Add(s);
  return list;
}

std::unique_ptr<TStringList> load_recent_files() {
  recent_as_read = list_as_read{};
  auto list = load_if_present(config_path("recent_files.txt"), recent_as_read.unreadable);
  recent_as_read.read = true;
  recent_as_read.lines = list->lines();
  return list;
}

int recent_files_limit() { return config_read_int(get_main_config(), "r010253", 10); }

bool save_recent_files(TStringList& list) { return save_recent_files(list, recent_files_limit()); }

bool save_recent_files(TStringList& list, int limit) {
  // The record is of this run; a later save (another application object) starts afresh.
  const list_as_read as_read = std::exchange(recent_as_read, list_as_read{});
  if (as_read.read && as_read.unreadable) return true;
  // An unchanged list is written only to shorten it to the limit, and only when every line is a
  // path, as this program writes them: a file of anything else is not ours to cut.
  if (as_read.read && list.lines() == as_read.lines &&
      (list.Count() <= limit || !std::all_of(as_read.lines.begin(), as_read.lines.end(), looks_like_path)))
    return true;
  while (list.Count() > 0 && list.Count() > limit) list.Delete(0);
  try {
    c_write_stream_temp out(config_path("recent_files.txt"));
    const AnsiString text = list.Text();
    out.stream()->write(text.data(), text.size());
    if (out.commit()) return true;
  } catch (...) {
  }
  std::cerr << "recent_files.txt could not be written\n";
  return false;
}

void add_recent_path(TStringList& list, const AnsiString& path) {
  // A list spoilt by hand can hold a path twice: every copy goes, so that it stands once, last.
  for (int i = list.IndexOf(path); i >= 0; i = list.IndexOf(path)) list.Delete(i);
  list.Add(path);
}

}  // namespace paint
