#include "foundation/shipped_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "foundation/base_helpers.h"
#include "foundation/safe_save.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/language.h"

const char* const shipped_note_name = "config/resources_copied.txt";

hook<int(fill_call, const AnsiString&)> shipped_fill_fault([](fill_call, const AnsiString&) { return 0; });

namespace {

// A descriptor closed with the object.
class c_fd {
 public:
  c_fd() = default;
  explicit c_fd(int fd) : fd_(fd) {}
  ~c_fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  c_fd(const c_fd&) = delete;
  c_fd& operator=(const c_fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// The call's errno: the fault hook's answer, else the call's own.
int run(fill_call call, const AnsiString& path, const std::function<int()>& sys) {
  if (const int e = shipped_fill_fault(call, path)) return e;
  return sys() < 0 ? errno : 0;
}

bool same_folder(const AnsiString& a, const AnsiString& b) {
  char ra[PATH_MAX], rb[PATH_MAX];
  return ::realpath(a.c_str(), ra) && ::realpath(b.c_str(), rb) && std::string(ra) == rb;
}

// 0 when something (a file, a folder, a link, also a dangling one) stands at path, else errno.
int lstat_error(const AnsiString& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

bool is_folder(const AnsiString& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether path still names the file open as fd.
bool names(const AnsiString& path, int fd) {
  struct stat by_name{}, by_fd{};
  return ::lstat(path.c_str(), &by_name) == 0 && ::fstat(fd, &by_fd) == 0 && by_name.st_dev == by_fd.st_dev &&
         by_name.st_ino == by_fd.st_ino;
}

// A relative path of plain parts only.
bool plain_name(const AnsiString& file) {
  if (file.empty() || file.front() == '/' || file.back() == '/') return false;
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find('/', start);
    if (end == std::string::npos) end = file.size();
    const std::string_view part(file.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The folders between root and the file, made where missing; errno of the first that cannot be
// (ENOTDIR when something else stands at a folder's name).
int make_folders(const AnsiString& root, const AnsiString& file) {
  for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    const AnsiString folder = root + "/" + file.substr(0, slash);
    const int e = run(fill_call::make_folder, folder, [&] { return ::mkdir(folder.c_str(), 0777); });
    if (e == EEXIST) {
      if (!is_folder(folder)) return ENOTDIR;
    } else if (e) {
      return e;
    }
  }
  return 0;
}

bool proc_fd_links() {
  static const bool yes = ::access("/proc/self/fd", X_OK) == 0;
  return yes;
}

// The named way: "<dest>.qvtmp", made anew and locked like a save's temporary file, so that no
// sweep takes it while it is written. One that nobody holds (a copy or a save killed midway) goes
// first, as the sweep of a save's temporary files takes it.
int open_named(const AnsiString& dest, const AnsiString& temp, c_fd& fd) {
  for (int attempt = 0;; ++attempt) {
    int e = run(fill_call::open_named, temp, [&] {
      fd.reset(::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666));
      return fd.get();
    });
    if (e == EEXIST && attempt == 0 && remove_stale_temp_file(dest)) continue;
    // Held by another start's copy or a save: not a name of the user's file, which EEXIST means.
    if (e == EEXIST) return EBUSY;
    if (e) return e;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) e = errno;
    // A sweep that took the name before the lock was held leaves this file without it.
    if (!e && !names(temp, fd.get())) e = EAGAIN;
    if (e) fd.reset(-1);
    return e;
  }
}

// Writes every byte through fill, syncs them and only then gives the file dest's name, never over
// anything there. 0, or the errno of the step that failed (EEXIST: something took the name
// meanwhile, and it stays); nothing of the new file is left then.
int write_new_file(const AnsiString& dest, const std::function<int(int fd)>& fill) {
  const AnsiString folder = extract_file_dir(dest);
  c_fd fd;
  int e = EOPNOTSUPP;
  if (proc_fd_links()) {
    e = run(fill_call::open_unnamed, folder, [&] {
      fd.reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
      return fd.get();
    });
  }
  const auto sync = [&] { return run(fill_call::sync, dest, [&] { return ::fdatasync(fd.get()); }); };
  if (!e) {
    e = fill(fd.get());
    if (!e) e = sync();
    if (!e) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
      e = run(fill_call::link, dest,
              [&] { return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, dest.c_str(), AT_SYMLINK_FOLLOW); });
    }
    return e;
  }
  // Disks that make no unnamed files (old kernels open the folder instead: EISDIR).
  if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL) return e;
  const AnsiString temp = dest + ".qvtmp";
  e = open_named(dest, temp, fd);
  if (e) return e;
  e = fill(fd.get());
  if (!e) e = sync();
  if (!e) e = run(fill_call::link, dest, [&] { return ::link(temp.c_str(), dest.c_str()); });
  if (names(temp, fd.get())) ::unlink(temp.c_str());
  return e;
}

// Writes all of data to fd; 0 or errno.
int write_all(int fd, const char* data, size_t size, const AnsiString& dest) {
  while (size > 0) {
    ssize_t n = -1;
    const int e = run(fill_call::write, dest, [&] {
      do n = ::write(fd, data, size);
      while (n < 0 && errno == EINTR);
      return n < 0 ? -1 : 0;
    });
    if (e) return e;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Copies what source holds into fd; 0 or errno.
int copy_bytes(int source, int fd, const AnsiString& dest) {
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(source, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int e = write_all(fd, buf, static_cast<size_t>(n), dest)) return e;
  }
}

// The folders a file was linked into reach the disk with their new names before the note says
// the copy is whole.
bool sync_folders(const std::set<AnsiString>& folders) {
  for (const AnsiString& folder : folders) {
    c_fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) return false;
  }
  return true;
}

AnsiString gap_reason(int error) {
  switch (error) {
    case ENOTDIR: return tr("a file stands where one of its folders belongs", "フォルダの場所にファイルがあります");
    case EBUSY: return tr("another start or a save is writing it", "別の起動か保存が書き込み中です");
    case EINVAL: return tr("not a name inside the folder", "フォルダの中の名前ではありません");
    default: return file_error_reason(error);
  }
}

}  // namespace

c_shipped_fill fill_data_root(const AnsiString& from, const AnsiString& root, const std::vector<AnsiString>& files) {
  c_shipped_fill fill;
  const AnsiString note = root + "/" + shipped_note_name;
  if (same_folder(from, root) || lstat_error(note) == 0) return fill;
  if (!directory_exists(root)) force_directories(root);
  std::set<AnsiString> linked_into;
  for (const AnsiString& file : files) {
    const AnsiString dest = root + "/" + file;
    if (!plain_name(file)) {
      fill.gaps.push_back({file, EINVAL, true});
      continue;
    }
    if (const int e = lstat_error(dest); e != ENOENT) {
      if (e) fill.gaps.push_back({file, e, false});
      continue;
    }
    c_fd source(::open((from + "/" + file).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st{};
    if (source.get() < 0 || ::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      fill.gaps.push_back({file, source.get() < 0 ? errno : EISDIR, true});
      continue;
    }
    int e = make_folders(root, file);
    if (!e) e = write_new_file(dest, [&](int fd) { return copy_bytes(source.get(), fd, dest); });
    if (e == EEXIST) continue;  // something of the user's took the name meanwhile: it stays
    if (e) {
      fill.gaps.push_back({file, e, false});
      continue;
    }
    ++fill.copied;
    linked_into.insert(extract_file_dir(dest));
  }
  if (!fill.gaps.empty() || !sync_folders(linked_into)) return fill;
  const std::string text = "The shipped resources were copied into this folder from " + from +
                           ".\r\nDelete this file to have the missing ones copied again at the next start.\r\n";
  int e = make_folders(root, shipped_note_name);
  if (!e) e = write_new_file(note, [&](int fd) { return write_all(fd, text.data(), text.size(), note); });
  if (e && e != EEXIST) fill.gaps.push_back({shipped_note_name, e, false});
  return fill;
}

AnsiString shipped_gaps_text(const c_shipped_fill& fill, const AnsiString& from, const AnsiString& root) {
  if (fill.gaps.empty()) return AnsiString();
  AnsiString text = tr("The data root \"", "データフォルダ \"") + root +
                    tr("\" lacks shipped files (icons, layouts, brushes, scripts) that could not be copied from \"",
                       "\" に同梱のファイル（アイコン、レイアウト、ブラシ、スクリプト）が足りません。次のファイルを \"") +
                    from + tr("\":", "\" からコピーできませんでした:");
  constexpr size_t named = 5;
  for (size_t i = 0; i < fill.gaps.size() && i < named; ++i) {
    const c_shipped_gap& gap = fill.gaps[i];
    text += "\n" + gap.file + ": ";
    if (gap.source) text += tr("in \"", "\"") + from + tr("\", ", "\" で、");
    text += gap_reason(gap.error);
  }
  if (fill.gaps.size() > named)
    text += tr("\n... and ", "\n... ほか ") + int_to_str(static_cast<int>(fill.gaps.size() - named)) +
            tr(" more", " 個");
  text += tr("\nCopy the missing files from \"", "\n足りないファイルを \"") + from + tr("\" into \"", "\" から \"") +
          root +
          tr("\" (or make it writable); the next start copies what is still missing.",
             "\" へコピーしてください（または書き込めるようにしてください）。次の起動で足りないものをもう一度コピーします。");
  return text;
}
