#include "foundation/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/language.h"

namespace fs = std::filesystem;

hook<void(save_step)> safe_save_step([](save_step) {});
hook<bool(save_feature)> safe_save_can_use([](save_feature) { return true; });
hook<int(save_call, int, const AnsiString&)> safe_save_fault([](save_call, int, const AnsiString&) { return 0; });

namespace {

// "<file>.qvtmp", then "<file>.qvtmp-1" to "-99" where something no save holds is in the way.
constexpr int temp_names = 100;
// "<name>.unsaved-1<ext>" to "-99".
constexpr int unsaved_names = 100;

// The longest name a file in folder may have, in bytes.
size_t longest_name_in(const AnsiString& folder) {
  const long longest = ::pathconf(folder.empty() ? "." : to_native_path(folder).c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : size_t{NAME_MAX};
}

// "~" and eight hex digits (FNV-1a of the whole name): what tells apart two long names cut to the
// same start.
constexpr size_t mark_size = 9;
std::string name_mark(std::string_view whole) {
  uint32_t hash = 2166136261u;
  for (const char c : whole) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char mark[mark_size + 1];
  std::snprintf(mark, sizeof mark, "~%08x", hash);
  return mark;
}

// stem followed by tail, where that fits in longest bytes; otherwise stem cut short (at the start
// of a UTF-8 character) and marked with the mark of whole, the name the side file belongs to.
std::string fitted_name(std::string_view stem, std::string_view whole, std::string_view tail, size_t longest) {
  if (stem.size() + tail.size() <= longest) return std::string(stem).append(tail);
  size_t keep = std::min(stem.size(), longest > tail.size() + mark_size ? longest - tail.size() - mark_size : 0);
  const auto inside_a_character = [&] {
    return keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80;
  };
  for (int back = 0; back < 3 && keep > 0 && inside_a_character(); ++back) --keep;
  return std::string(stem.substr(0, keep)).append(name_mark(whole)).append(tail);
}

std::string temp_name(std::string_view name, int n, size_t longest) {
  return fitted_name(name, name, n == 0 ? std::string(".qvtmp") : ".qvtmp-" + std::to_string(n), longest);
}

std::string backup_name(std::string_view name, size_t longest) { return fitted_name(name, name, ".bak", longest); }

// path with its file's name given by name_of (of that name and the longest name its folder holds).
template <typename NameOf>
AnsiString beside(const AnsiString& path, size_t longest, NameOf name_of) {
  const std::string name = extract_file_name(path);
  return path.substr(0, path.size() - name.size()) + name_of(name, longest);
}

AnsiString temp_path(const AnsiString& path, int n, size_t longest) {
  return beside(path, longest, [n](const std::string& name, size_t most) { return temp_name(name, n, most); });
}

AnsiString backup_path(const AnsiString& path, size_t longest) { return beside(path, longest, backup_name); }

struct fd_holder {
  int fd;
  explicit fd_holder(int f = -1) : fd(f) {}
  fd_holder(const fd_holder&) = delete;
  fd_holder& operator=(const fd_holder&) = delete;
  ~fd_holder() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Whether a test makes the call fail; errno is then what it fails with.
bool faulted(save_call call, int fd, const AnsiString& path) {
  const int error = safe_save_fault(call, fd, path);
  if (error != 0) errno = error;
  return error != 0;
}

int lock_file(int fd, const AnsiString& path) {
  return faulted(save_call::lock, fd, path) ? -1 : ::flock(fd, LOCK_EX | LOCK_NB);
}

// A failed lock that says the file system keeps no locks (NFS without its lock service, file
// systems without any), not that another process holds one.
bool no_locks_here(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

bool rename_over(int fd, const AnsiString& from, const AnsiString& to) {
  return !faulted(save_call::rename, fd, from) && rename_file(from, to);
}

// A file goes to the disk before it is renamed, so that after a crash its new name holds the
// whole file or what it held before; answers the errno of a failure. A file system that cannot
// sync files (EINVAL) is taken as it is.
int sync_file(int fd, const AnsiString& path) {
  if (faulted(save_call::sync_file, fd, path)) return errno;
  return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// The folder goes to the disk after a rename in it, so that the rename is there before whatever
// follows it; answers the errno of a failure. A folder this process may write but not open, or a
// file system that cannot sync folders (EINVAL, EBADF), keeps its own order.
int sync_folder(const AnsiString& file) {
  AnsiString folder = extract_file_dir(to_native_path(file));
  if (folder.empty()) folder = ".";
  fd_holder dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return 0;
  if (faulted(save_call::sync_folder, dir.fd, folder)) return errno;
  return ::fsync(dir.fd) == 0 || errno == EINVAL || errno == EBADF ? 0 : errno;
}

AnsiString in_folder(const AnsiString& folder, const std::string& name) {
  return folder.empty() ? AnsiString(name) : folder + "/" + name;
}

// The length of "<file>.qvtmp" in name when name is one a save gives its temporary file
// ("<file>.qvtmp" or "<file>.qvtmp-<n>"); 0 when it is not.
size_t temp_stem(std::string_view name) {
  constexpr std::string_view ext = ".qvtmp";
  const size_t at = name.rfind(ext);
  if (at == std::string_view::npos || at == 0) return 0;
  const std::string_view number = name.substr(at + ext.size());
  if (!number.empty() && (number.size() < 2 || number[0] != '-' ||
                          number.find_first_not_of("0123456789", 1) != std::string_view::npos))
    return 0;
  return at + ext.size();
}

// The number n of a name a save gives its temporary files ("<file>.qvtmp" 0, "<file>.qvtmp-<n>"
// n); -1 for any other name.
int temp_number(std::string_view name) {
  const size_t stem = temp_stem(name);
  if (stem == 0) return -1;
  const std::string_view number = name.substr(stem);  // "" or "-" and digits
  if (number.empty()) return 0;
  int n = 0;
  const char* end = number.data() + number.size();
  return number.size() <= 4 && std::from_chars(number.data() + 1, end, n).ec == std::errc() ? n : -1;
}

// Where the new version goes when it cannot take the file's name: before the extension, so that
// the program opens it as what it is, and under no name the sweep takes. An extension too long to
// keep beside the mark of a cut name is cut with the rest.
AnsiString unsaved_file_name(const AnsiString& path, int n, size_t longest) {
  return beside(path, longest, [n](const std::string& name, size_t most) {
    const std::string tail = ".unsaved-" + std::to_string(n);
    const size_t dot = name.rfind('.');
    size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
    if (name.size() + tail.size() > most && name.size() - at + tail.size() + mark_size > most) at = name.size();
    return fitted_name(std::string_view(name).substr(0, at), name, tail + name.substr(at), most);
  });
}

AnsiString cannot_create(const AnsiString& target, int reason) {
  return AnsiString(tr("Cannot create file \"", "ファイル \"")) + target + tr("\": ", "\" を作成できません: ") +
         file_error_reason(reason) + tr(".", "。");
}

AnsiString cannot_replace(const AnsiString& target, const AnsiString& reason) {
  return AnsiString(tr("Cannot save \"", "\"")) + target + tr("\": ", "\" を保存できません: ") + reason + tr(".", "。");
}

// A temporary file that cannot be made or locked stops the save of target, which the message names.
EFOpenError temp_refused(const AnsiString& target, const char* what, int error) {
  return EFOpenError(cannot_replace(target, AnsiString(what) + file_error_reason(error) + tr(")", "）")));
}

EFOpenError cannot_make_temp(const AnsiString& target, int error) {
  return temp_refused(target, tr("its temporary file cannot be made (", "一時ファイルを作成できません（"), error);
}

// The stream over a temporary file: a write that fails (a full disk) names the user's file.
class temp_file_stream final : public TFileStream {
 public:
  temp_file_stream(const AnsiString& temp, const AnsiString& target)
      : TFileStream(temp, fmOpenWrite), target_(target) {}
  AnsiString FailureText(bool writing) const override {
    return writing ? cannot_write_text(target_, file_error_reason(LastError())) : TFileStream::FailureText(false);
  }

 private:
  AnsiString target_;
};

// Whether path itself (not a link on the way to it) names the file open as fd.
bool names_file(const AnsiString& path, int fd) {
  struct stat named{}, open{};
  return fd >= 0 && ::lstat(to_native_path(path).c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// A descriptor to take a file's lock through: for writing where this process may, since some
// file systems lock only for writers (NFS makes flock a lock of the whole file), which changes
// nothing in the file; else for reading, or for writing alone. Never through a link, never
// blocking on a pipe.
int open_to_lock(const AnsiString& path) {
  const AnsiString native = to_native_path(path);
  int fd = -1;
  for (const int access : {O_RDWR, O_RDONLY, O_WRONLY}) {
    fd = ::open(native.c_str(), access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 || errno == ENOENT) break;
  }
  return fd;
}

enum class temp_state { none, removed, in_use, left };

// Removes temp when nobody holds its lock: a save that did not finish left it. What cannot be
// opened or locked, or is no plain file, is left: there is no telling whether a save writes it.
temp_state remove_unlocked(const AnsiString& temp) {
  fd_holder held(open_to_lock(temp));
  // A name too long for the folder holds nothing; making the file under it says why.
  if (held.fd < 0) return errno == ENOENT || errno == ENAMETOOLONG ? temp_state::none : temp_state::left;
  struct stat st{};
  if (::fstat(held.fd, &st) != 0 || !S_ISREG(st.st_mode)) return temp_state::left;
  if (lock_file(held.fd, temp) != 0) return errno == EWOULDBLOCK ? temp_state::in_use : temp_state::left;
  // Between the open and the lock another sweep may have removed the file, and a save may have
  // put its own under the name.
  if (!names_file(temp, held.fd)) return file_exists(temp) || directory_exists(temp) ? temp_state::in_use : temp_state::none;
  return ::unlink(to_native_path(temp).c_str()) == 0 ? temp_state::removed : temp_state::left;
}

// The new file takes the owner, group and access rights of the file it replaces before anyone
// sees it under its name. Only the superuser may give a file away; another user gives the group
// alone where it is one of the user's, and the file stays the user's.
void give_rights(int fd, const AnsiString& path, const struct stat& rights) {
  if (!faulted(save_call::give_owner, fd, path) && ::fchown(fd, rights.st_uid, rights.st_gid) != 0)
    ::fchown(fd, static_cast<uid_t>(-1), rights.st_gid);
  // After the owner, whose change takes the set-user and set-group bits away.
  ::fchmod(fd, rights.st_mode & 07777);
}

// Makes the temporary file temp of a save of target, locked before any other process can see it:
// unnamed (O_TMPFILE), locked, then linked under its name. Where the file system has no unnamed
// files (or /proc is missing) it is made under its name and locked at once; a sweep that opened
// it in between may take it away, which the name then shows, and the caller makes it again.
// Where the file system keeps no locks the file goes without: no sweep there removes what it
// cannot lock. The file gets the owner and rights of rights (the replaced file's, when given)
// before it is seen under its name, so a copy of a private picture is never readable by others.
// Answers the descriptor, or -1 when something else has the name (made meanwhile) or the file
// was taken; throws EFOpenError when the file cannot be made or locked.
int make_locked_temp(const AnsiString& target, const AnsiString& temp, const struct stat* rights) {
  const AnsiString native = to_native_path(temp);
  const auto give_rights_of = [&](int fd) {
    if (rights) give_rights(fd, temp, *rights);
  };
  // Made with no more rights than the replaced file has: where the file is named from the start,
  // nobody the picture keeps out may open it before its rights are made exact.
  const mode_t made_rights = rights ? rights->st_mode & 0777 : 0644;
  // A lock refused for another reason is no lock: the save stops rather than write a file a sweep may take.
  const auto cannot_lock = [&](int error) {
    return temp_refused(target, tr("its temporary file cannot be locked (", "一時ファイルをロックできません（"), error);
  };
#ifdef O_TMPFILE
  if (safe_save_can_use(save_feature::unnamed_files)) {
    AnsiString folder = extract_file_dir(native);
    if (folder.empty()) folder = ".";
    fd_holder held(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, made_rights));
    if (held.fd >= 0) {
      safe_save_step(save_step::temp_made);
      if (lock_file(held.fd, temp) != 0 && !no_locks_here(errno)) throw cannot_lock(errno);
      safe_save_step(save_step::temp_locked);
      give_rights_of(held.fd);
      const std::string proc = "/proc/self/fd/" + std::to_string(held.fd);
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        safe_save_step(save_step::temp_named);
        return held.release();
      }
      if (errno == EEXIST) return -1;
    }
  }
#endif
  fd_holder held(::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made_rights));
  if (held.fd < 0) {
    if (errno == EEXIST) return -1;
    throw cannot_make_temp(target, errno);
  }
  safe_save_step(save_step::temp_made);
  // A sweep holds the lock of a file it found only while it removes it.
  for (int tries = 0; lock_file(held.fd, temp) != 0; ++tries) {
    const int error = errno;
    if (no_locks_here(error)) break;
    if (error != EWOULDBLOCK || tries == 200) {
      // Where nobody can lock it, nobody else removes it; one that is held is left to its holder.
      if (error != EWOULDBLOCK && names_file(temp, held.fd)) ::unlink(native.c_str());
      throw cannot_lock(error);
    }
    ::usleep(5000);
  }
  safe_save_step(save_step::temp_locked);
  if (!names_file(temp, held.fd)) return -1;
  give_rights_of(held.fd);
  safe_save_step(save_step::temp_named);
  return held.release();
}

// The name a temporary file of file takes: "<file>.qvtmp", or, where something that no save can be
// seen to hold is in its way and cannot be cleared (what cannot be locked, which on a disk without
// locks is anything), the first free "<file>.qvtmp-<n>". What no save holds is cleared first.
// make(name) makes the file and answers 0, EEXIST when something else took the name first (it is
// looked at again), or the errno of a failure (no further name is tried).
struct claimed {
  AnsiString name;      // "" when none was made
  bool in_use = false;  // another save holds one of the names
  int error = 0;        // else why none was made
};

template <typename Make>
claimed claim_temp_name(const AnsiString& file, size_t longest, Make make) {
  for (int n = 0; n < temp_names; ++n) {
    const AnsiString name = temp_path(file, n, longest);
    for (int turn = 0; turn < 10; ++turn) {
      const temp_state there = remove_unlocked(name);
      if (there == temp_state::in_use) return {AnsiString(), true, 0};
      if (there == temp_state::left) break;
      if (const int error = make(name); error != EEXIST) return {error == 0 ? name : AnsiString(), false, error};
    }
  }
  return {AnsiString(), false, EEXIST};
}

// The temporary file of file for a save of target, made and locked as make_locked_temp does;
// answers its descriptor and sets made to its name. One a save killed midway left (possibly
// read-only: it takes the target's rights) goes first; another save still writing one stops this
// one.
int make_temp(const AnsiString& target, const AnsiString& file, size_t longest, const struct stat* rights,
              AnsiString& made) {
  int fd = -1;
  const claimed name = claim_temp_name(file, longest, [&](const AnsiString& temp) {
    fd = make_locked_temp(target, temp, rights);
    return fd >= 0 ? 0 : EEXIST;
  });
  if (name.in_use)
    throw EFOpenError(cannot_replace(target, tr("another save of this file is running", "このファイルの別の保存が実行中です")));
  if (name.name.empty()) throw cannot_make_temp(target, name.error);
  made = name.name;
  return fd;
}

// Whether this process may rename and remove a second name of file in its folder: not another
// user's file in a folder where only owners may (the sticky bit, as /tmp has it).
bool may_move_a_second_name(const AnsiString& path, const struct stat& file) {
  const uid_t me = ::geteuid();
  if (me == 0 || file.st_uid == me) return true;
  AnsiString folder = extract_file_dir(to_native_path(path));
  if (folder.empty()) folder = ".";
  struct stat st{};
  return ::stat(folder.c_str(), &st) != 0 || !(st.st_mode & S_ISVTX) || st.st_uid == me;
}

// The file a save of target replaces: target itself, or where its chain of symbolic links ends
// (a name that need not exist yet). Links are followed by hand rather than canonicalised, so a
// dangling link still names its file and a path through linked folders is left as the user gave it.
AnsiString followed_links(const AnsiString& target) {
  fs::path p(std::string(to_native_path(target)));
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return AnsiString(p.string());
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) throw EFOpenError(cannot_create(target, ec.value()));
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  throw EFOpenError(cannot_create(target, ELOOP));
}

}  // namespace

AnsiString temp_file_name(const AnsiString& path) {
  return temp_path(path, 0, longest_name_in(extract_file_dir(path)));
}

AnsiString backup_file_name(const AnsiString& path) {
  return backup_path(path, longest_name_in(extract_file_dir(path)));
}

AnsiString name_to_fit(const AnsiString& folder, std::string_view stem, std::string_view whole, std::string_view tail) {
  return fitted_name(stem, whole, tail, longest_name_in(folder));
}

AnsiString unwritable_reason(const AnsiString& path) {
  const AnsiString native = to_native_path(path);
  std::error_code ec;
  const fs::file_status st = fs::status(std::string(native), ec);
  if (ec || !fs::exists(st)) return AnsiString();
  if (fs::is_directory(st)) return file_error_reason(EISDIR);
  const fs::perms writers = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((st.permissions() & writers) == fs::perms::none)
    return tr("the file is read-only", "ファイルが読み取り専用です");
  if (::access(native.c_str(), W_OK) != 0) return file_error_reason(errno);
  return AnsiString();
}

bool remove_stale_temp_file(const AnsiString& target) {
  AnsiString file;
  try {
    file = followed_links(target);
  } catch (const EFOpenError&) {
    return false;  // a chain of links that leads nowhere has no temporary file of its own
  }
  const AnsiString folder = extract_file_dir(file);
  const size_t longest = longest_name_in(folder);
  const std::string name = extract_file_name(file);
  const std::string backup = backup_name(name, longest);
  // Named first, removed after: the folder is not changed under the walk. A folder that may be
  // written but not read is asked for the first names only. Only the very names a save of this
  // file gives are taken, never another file whose name merely looks like one (a cut name whose
  // mark is not this file's).
  std::vector<std::string> temps;
  std::error_code ec;
  fs::directory_iterator it(std::string(folder.empty() ? AnsiString(".") : to_native_path(folder)), ec);
  if (ec) temps = {temp_name(name, 0, longest), temp_name(backup, 0, longest)};
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string there = it->path().filename();
    const int n = temp_number(there);
    if (n >= 0 && (there == temp_name(name, n, longest) || there == temp_name(backup, n, longest)))
      temps.push_back(there);
  }
  bool removed = false;
  for (const std::string& temp : temps) removed |= remove_unlocked(in_folder(folder, temp)) == temp_state::removed;
  return removed;
}

int remove_stale_temp_files(const AnsiString& folder) {
  // Named first, removed after: the folder is not changed under the walk.
  std::vector<fs::path> temps, links;
  std::error_code ec;
  for (fs::directory_iterator it(std::string(to_native_path(folder)), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (temp_stem(std::string(it->path().filename())) != 0) temps.push_back(it->path());
    else if (it->is_symlink(kind)) links.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& p : temps) removed += remove_unlocked(AnsiString(p.string())) == temp_state::removed;
  for (const fs::path& p : links) removed += remove_stale_temp_file(AnsiString(p.string()));
  return removed;
}

c_write_stream_temp::c_write_stream_temp(const AnsiString& target)
    : target_(target), replaced_(followed_links(target)), longest_(longest_name_in(extract_file_dir(replaced_))) {
  // Renaming over a folder or a read-only file would succeed or fail only after the whole
  // document is written; refuse them first.
  if (directory_exists(replaced_)) throw EFOpenError(cannot_create(target_, EISDIR));
  if (const AnsiString why = unwritable_reason(replaced_); !why.empty()) throw EFOpenError(cannot_replace(target_, why));
  // The folder is looked at first, so that the message names the user's file, not the temporary one.
  const AnsiString folder = extract_file_dir(replaced_);
  if (!folder.empty() && !directory_exists(folder)) throw EFOpenError(cannot_replace(target_, file_error_reason(ENOENT)));
  if (!folder.empty() && ::access(to_native_path(folder).c_str(), W_OK | X_OK) != 0)
    throw EFOpenError(cannot_replace(target_, file_error_reason(errno)));
  // A name the folder cannot hold is refused as such; every side file's name fits where this one does.
  if (extract_file_name(replaced_).size() > longest_)
    throw EFOpenError(cannot_create(target_, ENAMETOOLONG));
  // The new version keeps the owner and the access rights the old one has.
  struct stat old{};
  const bool replacing = ::stat(to_native_path(replaced_).c_str(), &old) == 0;
  lock_fd_ = make_temp(target_, replaced_, longest_, replacing ? &old : nullptr, temp_);
  try {
    auto file = std::make_unique<temp_file_stream>(temp_, target_);
    file_ = file.get();
    stream_ = std::make_unique<c_write_stream>(file.release());
  } catch (...) {
    discard_temp();
    ::close(lock_fd_);
    throw;
  }
}

c_write_stream_temp::~c_write_stream_temp() {
  if (stream_) {
    stream_.reset();
    discard_temp();
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Only while the name is still the file this save locked: never one that has taken its place.
void c_write_stream_temp::discard_temp() {
  if (names_file(temp_, lock_fd_)) delete_file(temp_);
}

// The replaced version becomes "<file>.bak" in one rename, over the old backup, so that one of the
// two is there at every instant. A backup that cannot be made does not stop the save: the old one
// then stays. Answers the errno of the folder's sync after that rename, which the save must not
// pass: the picture's rename could otherwise reach the disk first.
int c_write_stream_temp::renew_backup() {
  const AnsiString backup = backup_path(replaced_, longest_);
  // A save killed after the backup was renewed left the backup as a second name of the file it
  // replaces: it is the backup already (and a rename between two names of one file does nothing).
  struct stat now{}, kept{};
  const bool known = ::stat(to_native_path(replaced_).c_str(), &now) == 0;
  if (known && ::lstat(to_native_path(backup).c_str(), &kept) == 0 && now.st_dev == kept.st_dev &&
      now.st_ino == kept.st_ino)
    return 0;
  // Locked while it has its second name, so that a sweep leaves that name; without the lock
  // only the new backup is at risk, never the old one.
  fd_holder old(open_to_lock(replaced_));
  if (old.fd >= 0) lock_file(old.fd, replaced_);
  // What a save killed between the two steps left is only a second name of an old version; one
  // that a running save holds (a save of "<file>.bak" itself) keeps the old backup as it is.
  AnsiString staged;
  fd_holder copy;  // the copy's lock, where there is no second name
  if (safe_save_can_use(save_feature::hard_links) && (!known || may_move_a_second_name(replaced_, now))) {
    const AnsiString from = to_native_path(replaced_);
    const claimed name = claim_temp_name(backup, longest_, [&](const AnsiString& second) {
      return ::link(from.c_str(), to_native_path(second).c_str()) == 0 ? 0 : errno;
    });
    if (name.in_use) return 0;
    staged = name.name;
  }
  if (staged.empty()) {
    try {
      copy.fd = make_temp(replaced_, backup, longest_, known ? &now : nullptr, staged);
    } catch (const EFOpenError&) {
      return 0;
    }
    std::error_code ec;
    fs::copy_file(std::string(to_native_path(replaced_)), std::string(to_native_path(staged)),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      delete_file(staged);
      return 0;
    }
  }
  const int staged_fd = copy.fd >= 0 ? copy.fd : old.fd;
  const auto give_up = [&] {
    if (names_file(staged, staged_fd)) delete_file(staged);
    return 0;
  };
  if (staged_fd >= 0 && sync_file(staged_fd, staged) != 0) return give_up();
  safe_save_step(save_step::backup_staged);
  if (!rename_over(staged_fd, staged, backup)) return give_up();
  safe_save_step(save_step::backup_renewed);
  return sync_folder(backup);
}

// Where the new version goes when it cannot take the target's name: a name of its own that no
// sweep takes, never one that is there already. Answers that name, or "" when it cannot be moved
// (it then stays under its temporary name).
AnsiString c_write_stream_temp::keep_new_version() {
  const AnsiString from = to_native_path(temp_);
  for (int n = 1; n < unsaved_names; ++n) {
    const AnsiString kept = unsaved_file_name(replaced_, n, longest_);
    const AnsiString to = to_native_path(kept);
    bool moved = false;
    if (safe_save_can_use(save_feature::hard_links)) {
      if (::link(from.c_str(), to.c_str()) == 0) {
        moved = true;
        if (names_file(temp_, lock_fd_)) ::unlink(from.c_str());
      } else if (errno == EEXIST) {
        continue;
      }
    }
    // Without links: a rename that takes no name already there.
    if (!moved && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) continue;
      return AnsiString();
    }
    sync_folder(kept);
    return kept;
  }
  return AnsiString();
}

bool c_write_stream_temp::commit() {
  if (!stream_) return false;
  try {
    stream_->flush();
    file_->Close();
  } catch (const EStreamError& e) {
    error_ = e.what();
    stream_.reset();
    discard_temp();
    return false;
  }
  stream_.reset();
  // Stopped before the target is touched: the temporary file goes, the target stays as it was.
  const auto stop = [&](int reason) {
    error_ = cannot_replace(target_, file_error_reason(reason));
    discard_temp();
    return false;
  };
  if (const int error = sync_file(lock_fd_, temp_); error != 0) return stop(error);
  safe_save_step(save_step::written);
  if (file_exists(replaced_)) {
    if (const int error = renew_backup(); error != 0) return stop(error);
  }
  if (rename_over(lock_fd_, temp_, replaced_)) {
    safe_save_step(save_step::replaced);
    ::close(std::exchange(lock_fd_, -1));
    if (const int error = sync_folder(replaced_); error != 0) {
      error_ = AnsiString(tr("Cannot save \"", "\"")) + target_ +
               tr("\" safely: the new version is in place, but its folder cannot be synced to the disk (",
                  "\" を安全に保存できません: 新しい版は置き換わりましたが、フォルダをディスクに同期できません（") +
               file_error_reason(error) + tr(").", "）。");
      return false;
    }
    return true;
  }
  const int reason = errno;
  error_ = AnsiString(tr("Cannot replace \"", "\"")) + target_;
  if (names_file(temp_, lock_fd_)) {
    // Under its temporary name it would go at the next sweep, as soon as this save lets it go.
    AnsiString kept = keep_new_version();
    if (kept.empty()) kept = temp_;
    error_ += AnsiString(tr("\" (the new version stays as \"", "\" を置き換えられません（新しい版は \"")) + kept +
              tr("\"): ", "\" に残ります）: ") + file_error_reason(reason) + tr(".", "。");
  } else {
    // Something other than a save of this program took the temporary file away.
    error_ += tr("\": the new version was removed before it could take its place.",
                 "\" を置き換えられません: 新しい版が置き換える前に削除されました。");
  }
  return false;
}
