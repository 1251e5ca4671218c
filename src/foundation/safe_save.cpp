#include "foundation/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/file_system.h"
#include "platform/language.h"

namespace fs = std::filesystem;

AnsiString temp_file_name(const AnsiString& path) { return path + ".qvtmp"; }

AnsiString backup_file_name(const AnsiString& path) { return path + ".bak"; }

namespace {

// A link when the file system has them (instant, and the target never disappears), else a copy.
// A backup that cannot be made does not stop the save.
void make_backup(const AnsiString& target) {
  AnsiString bak = backup_file_name(target);
  delete_file(bak);
  std::error_code ec;
  fs::create_hard_link(std::string(to_native_path(target)), std::string(to_native_path(bak)), ec);
  if (ec) fs::copy_file(std::string(to_native_path(target)), std::string(to_native_path(bak)), ec);
}

AnsiString cannot_create(const AnsiString& target, int reason) {
  return AnsiString(tr("Cannot create file \"", "ファイル \"")) + target + tr("\": ", "\" を作成できません: ") +
         file_error_reason(reason) + tr(".", "。");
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

AnsiString cannot_replace(const AnsiString& target, const AnsiString& reason) {
  return AnsiString(tr("Cannot save \"", "\"")) + target + tr("\": ", "\" を保存できません: ") + reason + tr(".", "。");
}

enum class temp_state { none, removed, in_use };

// A save holds an exclusive lock on its temporary file while it writes; one that nobody holds was
// left by a save that did not finish.
temp_state remove_unlocked(const AnsiString& temp) {
  const AnsiString native = to_native_path(temp);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return temp_state::none;
    // Unreadable, or not a file to read: no save of this program is writing it.
    return delete_file(temp) ? temp_state::removed : temp_state::none;
  }
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  const bool removed = free && delete_file(temp);
  ::close(fd);
  return free ? (removed ? temp_state::removed : temp_state::none) : temp_state::in_use;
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
  try {
    return remove_unlocked(temp_file_name(followed_links(target))) == temp_state::removed;
  } catch (const EFOpenError&) {
    return false;  // a chain of links that leads nowhere has no temporary file of its own
  }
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
  // The temporary file of a save that was killed midway may be read-only (it takes the target's
  // rights) and would stop this one; another save still writing it is left alone.
  // The folder is looked at first, so that the message names the user's file, not the temporary one.
  const AnsiString folder = extract_file_dir(replaced_);
  if (!folder.empty() && !directory_exists(folder)) throw EFOpenError(cannot_replace(target_, file_error_reason(ENOENT)));
  if (!folder.empty() && ::access(to_native_path(folder).c_str(), W_OK | X_OK) != 0)
    throw EFOpenError(cannot_replace(target_, file_error_reason(errno)));
  if (remove_unlocked(temp_) == temp_state::in_use)
    throw EFOpenError(cannot_replace(target_, tr("another save of this file is running", "このファイルの別の保存が実行中です")));
  auto file = std::make_unique<TFileStream>(temp_, fmCreate);
  file_ = file.get();
  stream_ = std::make_unique<c_write_stream>(file.release());
  lock_fd_ = ::open(to_native_path(temp_).c_str(), O_RDONLY | O_CLOEXEC);
  if (lock_fd_ >= 0) ::flock(lock_fd_, LOCK_EX | LOCK_NB);
  if (file_exists(replaced_)) {
    // The new version keeps the access rights the user gave the old one.
    std::error_code ec;
    fs::permissions(std::string(to_native_path(temp_)),
                    fs::status(std::string(to_native_path(replaced_)), ec).permissions(), ec);
  }
}

c_write_stream_temp::~c_write_stream_temp() {
  if (stream_) {
    stream_.reset();
    delete_file(temp_);
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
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
    delete_file(temp_);
    return false;
  }
  stream_.reset();
  if (file_exists(replaced_)) make_backup(replaced_);
  if (rename_file(temp_, replaced_)) return true;
  const int reason = errno;
  error_ = AnsiString(tr("Cannot replace \"", "\"")) + target_ + tr("\" (the new version stays as \"", "\" を置き換えられません（新しい版は \"") +
           temp_ + tr("\"): ", "\" に残ります）: ") + file_error_reason(reason) + tr(".", "。");
  return false;
}
