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
