#include "foundation/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/language.h"

namespace fs = std::filesystem;

hook<void(save_step)> safe_save_step([](save_step) {});
hook<bool(save_feature)> safe_save_can_use([](save_feature) { return true; });

AnsiString temp_file_name(const AnsiString& path) { return path + ".qvtmp"; }

AnsiString backup_file_name(const AnsiString& path) { return path + ".bak"; }

namespace {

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

AnsiString cannot_create(const AnsiString& target, int reason) {
  return AnsiString(tr("Cannot create file \"", "ファイル \"")) + target + tr("\": ", "\" を作成できません: ") +
         file_error_reason(reason) + tr(".", "。");
}

AnsiString cannot_replace(const AnsiString& target, const AnsiString& reason) {
  return AnsiString(tr("Cannot save \"", "\"")) + target + tr("\": ", "\" を保存できません: ") + reason + tr(".", "。");
}

// Whether path itself (not a link on the way to it) names the file open as fd.
bool names_file(const AnsiString& path, int fd) {
  struct stat named{}, open{};
  return fd >= 0 && ::lstat(to_native_path(path).c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// A descriptor to take a file's lock through: any access will do, so a file only its writer may
// touch is opened for writing, which changes nothing in it. Never through a link, never blocking
// on a pipe.
int open_to_lock(const AnsiString& path) {
  const AnsiString native = to_native_path(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

enum class temp_state { none, removed, in_use, left };

// Removes temp when nobody holds its lock: a save that did not finish left it. What cannot be
// opened or locked, or is no plain file, is left: there is no telling whether a save writes it.
temp_state remove_unlocked(const AnsiString& temp) {
  fd_holder held(open_to_lock(temp));
  if (held.fd < 0) return errno == ENOENT ? temp_state::none : temp_state::left;
  struct stat st{};
  if (::fstat(held.fd, &st) != 0 || !S_ISREG(st.st_mode)) return temp_state::left;
  if (::flock(held.fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? temp_state::in_use : temp_state::left;
  // Between the open and the lock another sweep may have removed the file, and a save may have
  // put its own under the name.
  if (!names_file(temp, held.fd)) return file_exists(temp) || directory_exists(temp) ? temp_state::in_use : temp_state::none;
  return ::unlink(to_native_path(temp).c_str()) == 0 ? temp_state::removed : temp_state::left;
}

// Makes the temporary file temp of a save of target, locked before any other process can see it:
// unnamed (O_TMPFILE), locked, then linked under its name. Where the file system has no unnamed
// files (or /proc is missing) it is made under its name and locked at once; a sweep that opened
// it in between may take it away, which the name then shows, and the caller makes it again.
// The file gets the access rights of rights (the replaced file's, when given) before it is seen
// under its name, so a copy of a private picture is never readable by others. Answers
// the locked descriptor, or -1 when something else has the name (made meanwhile) or the file was
// taken; throws EFOpenError when the file cannot be made or locked.
int make_locked_temp(const AnsiString& target, const AnsiString& temp, const struct stat* rights) {
  const AnsiString native = to_native_path(temp);
  const auto give_rights = [&](int fd) {
    if (rights) ::fchmod(fd, rights->st_mode & 07777);
  };
  // Made with no more rights than the replaced file has: where the file is named from the start,
  // nobody the picture keeps out may open it before give_rights makes its rights exact.
  const mode_t made_rights = rights ? rights->st_mode & 0777 : 0644;
  // A lock that cannot be had is no lock: the save stops rather than write a file a sweep may take.
  const auto cannot_lock = [&](int error) {
    return EFOpenError(cannot_replace(target, AnsiString(tr("its temporary file cannot be locked (",
                                                            "一時ファイルをロックできません（")) +
                                                  file_error_reason(error) + tr(")", "）")));
  };
#ifdef O_TMPFILE
  if (safe_save_can_use(save_feature::unnamed_files)) {
    AnsiString folder = extract_file_dir(native);
    if (folder.empty()) folder = ".";
    fd_holder held(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, made_rights));
    if (held.fd >= 0) {
      safe_save_step(save_step::temp_made);
      if (::flock(held.fd, LOCK_EX | LOCK_NB) != 0) throw cannot_lock(errno);
      safe_save_step(save_step::temp_locked);
      give_rights(held.fd);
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
    throw EFOpenError(cannot_create(temp, errno));
  }
  safe_save_step(save_step::temp_made);
  // A sweep holds the lock of a file it found only while it removes it.
  for (int tries = 0; ::flock(held.fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    const int error = errno;
    if (error != EWOULDBLOCK || tries == 200) {
      // Where nobody can lock it, nobody else removes it; one that is held is left to its holder.
      if (error != EWOULDBLOCK && names_file(temp, held.fd)) ::unlink(native.c_str());
      throw cannot_lock(error);
    }
    ::usleep(5000);
  }
  safe_save_step(save_step::temp_locked);
  if (!names_file(temp, held.fd)) return -1;
  give_rights(held.fd);
  safe_save_step(save_step::temp_named);
  return held.release();
}

// The temporary file temp of a save of target, made and locked as make_locked_temp does; answers
// its locked descriptor. One a save killed midway left (possibly read-only: it takes the
// target's rights) goes first; another save still writing it, or a name that cannot be looked
// into, stops this one. Each turn after the first follows a file made under the name meanwhile,
// or taken before it was locked.
int make_temp(const AnsiString& target, const AnsiString& temp, const struct stat* rights) {
  for (int turn = 0; turn < 10; ++turn) {
    switch (remove_unlocked(temp)) {
      case temp_state::in_use:
        throw EFOpenError(cannot_replace(target, tr("another save of this file is running", "このファイルの別の保存が実行中です")));
      case temp_state::left:
        throw EFOpenError(cannot_create(temp, directory_exists(temp) ? EISDIR : EEXIST));
      default:
        break;
    }
    if (const int fd = make_locked_temp(target, temp, rights); fd >= 0) return fd;
  }
  throw EFOpenError(cannot_create(temp, EEXIST));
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
  const bool temp = remove_unlocked(temp_file_name(file)) == temp_state::removed;
  const bool staged_backup = remove_unlocked(temp_file_name(backup_file_name(file))) == temp_state::removed;
  return temp || staged_backup;
}

int remove_stale_temp_files(const AnsiString& folder) {
  // Named first, removed after: the folder is not changed under the walk.
  std::vector<fs::path> temps, links;
  std::error_code ec;
  for (fs::directory_iterator it(std::string(to_native_path(folder)), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->path().extension() == ".qvtmp") temps.push_back(it->path());
    else if (it->is_symlink(kind)) links.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& p : temps) removed += remove_unlocked(AnsiString(p.string())) == temp_state::removed;
  for (const fs::path& p : links) removed += remove_stale_temp_file(AnsiString(p.string()));
  return removed;
}

c_write_stream_temp::c_write_stream_temp(const AnsiString& target)
    : target_(target), replaced_(followed_links(target)), temp_(temp_file_name(replaced_)) {
  // Renaming over a folder or a read-only file would succeed or fail only after the whole
  // document is written; refuse them first.
  if (directory_exists(replaced_)) throw EFOpenError(cannot_create(target_, EISDIR));
  if (const AnsiString why = unwritable_reason(replaced_); !why.empty()) throw EFOpenError(cannot_replace(target_, why));
  // The folder is looked at first, so that the message names the user's file, not the temporary one.
  const AnsiString folder = extract_file_dir(replaced_);
  if (!folder.empty() && !directory_exists(folder)) throw EFOpenError(cannot_replace(target_, file_error_reason(ENOENT)));
  if (!folder.empty() && ::access(to_native_path(folder).c_str(), W_OK | X_OK) != 0)
    throw EFOpenError(cannot_replace(target_, file_error_reason(errno)));
  // The new version keeps the access rights the user gave the old one.
  struct stat old{};
  const bool replacing = ::stat(to_native_path(replaced_).c_str(), &old) == 0;
  lock_fd_ = make_temp(target_, temp_, replacing ? &old : nullptr);
  try {
    auto file = std::make_unique<TFileStream>(temp_, fmOpenWrite);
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
// then stays.
void c_write_stream_temp::renew_backup() {
  const AnsiString backup = backup_file_name(replaced_);
  const AnsiString staged = temp_file_name(backup);
  // A save killed after the backup was renewed left the backup as a second name of the file it
  // replaces: it is the backup already (and a rename between two names of one file does nothing).
  struct stat now{}, kept{};
  const bool known = ::stat(to_native_path(replaced_).c_str(), &now) == 0;
  if (known && ::lstat(to_native_path(backup).c_str(), &kept) == 0 && now.st_dev == kept.st_dev &&
      now.st_ino == kept.st_ino)
    return;
  // What a save killed between the two steps left is only a second name of an old version; one
  // that a running save holds (a save of "<file>.bak" itself) keeps the old backup as it is.
  const temp_state before = remove_unlocked(staged);
  if (before == temp_state::in_use || before == temp_state::left) return;
  // Locked while it has its second name, so that a sweep leaves that name; without the lock
  // only the new backup is at risk, never the old one.
  fd_holder old(open_to_lock(replaced_));
  if (old.fd >= 0) ::flock(old.fd, LOCK_EX | LOCK_NB);
  fd_holder copy;  // the copy's lock, where there is no second name
  if (!safe_save_can_use(save_feature::hard_links) ||
      ::link(to_native_path(replaced_).c_str(), to_native_path(staged).c_str()) != 0) {
    try {
      copy.fd = make_temp(replaced_, staged, known ? &now : nullptr);
    } catch (const EFOpenError&) {
      return;
    }
    std::error_code ec;
    fs::copy_file(std::string(to_native_path(replaced_)), std::string(to_native_path(staged)),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      delete_file(staged);
      return;
    }
  }
  safe_save_step(save_step::backup_staged);
  if (rename_file(staged, backup)) {
    safe_save_step(save_step::backup_renewed);
  } else if (names_file(staged, copy.fd >= 0 ? copy.fd : old.fd)) {
    delete_file(staged);
  }
}

bool c_write_stream_temp::commit() {
  if (!stream_) return false;
  try {
    stream_->flush();
    file_->Sync();
    file_->Close();
  } catch (const EStreamError& e) {
    error_ = e.what();
    stream_.reset();
    discard_temp();
    return false;
  }
  stream_.reset();
  safe_save_step(save_step::written);
  if (file_exists(replaced_)) renew_backup();
  if (rename_file(temp_, replaced_)) {
    safe_save_step(save_step::replaced);
    ::close(std::exchange(lock_fd_, -1));
    return true;
  }
  const int reason = errno;
  error_ = AnsiString(tr("Cannot replace \"", "\"")) + target_;
  if (names_file(temp_, lock_fd_)) {
    error_ += AnsiString(tr("\" (the new version stays as \"", "\" を置き換えられません（新しい版は \"")) + temp_ +
              tr("\"): ", "\" に残ります）: ") + file_error_reason(reason) + tr(".", "。");
  } else {
    // Something other than a save of this program took the temporary file away.
    error_ += tr("\": the new version was removed before it could take its place.",
                 "\" を置き換えられません: 新しい版が置き換える前に削除されました。");
  }
  return false;
}
