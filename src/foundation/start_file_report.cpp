#include "foundation/start_file_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace {

std::set<std::string>& reported() {
  static std::set<std::string> paths;
  return paths;
}

}  // namespace

AnsiString unreadable_reason(const AnsiString& path) {
  if (directory_exists(path)) return file_error_reason(EISDIR);
  const int fd = ::open(to_native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? AnsiString() : file_error_reason(errno);
  char first = 0;
  const ssize_t got = ::read(fd, &first, 1);
  const int error = errno;
  ::close(fd);
  return got < 0 && error != EAGAIN ? file_error_reason(error) : AnsiString();
}

AnsiString unreadable_reason(const AnsiString& path, const std::exception& e) {
  const AnsiString reason = unreadable_reason(path);
  return reason.empty() ? AnsiString(e.what()) : reason;
}

void report_file_once(const AnsiString& path, const AnsiString& what) {
  if (!reported().insert(path).second) return;
  std::fprintf(stderr, "quorvalin: %s: %s\n", path.c_str(), what.c_str());
}

void report_unreadable_once(const AnsiString& path, const AnsiString& reason, const char* consequence) {
  report_file_once(path, "cannot be read (" + reason + "); " + consequence);
}

void forget_reported_files() { reported().clear(); }

std::string read_file_head(const AnsiString& path, size_t limit, bool* cut) {
  if (cut) *cut = false;
  if (limit == std::numeric_limits<size_t>::max()) return read_whole_file(path);
  TFileStream file(path, fmOpenRead);
  std::string head(limit, '\0');
  const long long got = file.Read(head.data(), static_cast<long long>(head.size()));
  if (file.LastError() != 0) throw EReadError(file_error_reason(file.LastError()));
  head.resize(static_cast<size_t>(got));
  // A line the limit cut is not one the file holds.
  char more = 0;
  if (head.size() == limit && file.Read(&more, 1) == 1) {
    const size_t end = head.find_last_of("\r\n");
    head.resize(end == std::string::npos ? 0 : end + 1);
    if (cut) *cut = true;
  }
  return head;
}

std::optional<std::string> read_start_file(const AnsiString& path, const char* instead, size_t limit, bool* cut) {
  if (cut) *cut = false;
  if (!file_exists(path)) {
    if (directory_exists(path)) report_unreadable_once(path, unreadable_reason(path), instead);
    return std::nullopt;
  }
  try {
    return read_file_head(path, limit, cut);
  } catch (const std::exception& e) {
    report_unreadable_once(path, unreadable_reason(path, e), instead);
    return std::nullopt;
  }
}
