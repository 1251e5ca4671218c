#include "foundation/safe_save.h"

#include <cerrno>
#include <filesystem>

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

}  // namespace

c_write_stream_temp::c_write_stream_temp(const AnsiString& target)
    : target_(target), replaced_(followed_links(target)), temp_(temp_file_name(replaced_)) {
  // Renaming over a folder fails only after the whole document is written; refuse it first.
  if (directory_exists(replaced_)) throw EFOpenError(cannot_create(target_, EISDIR));
  auto file = std::make_unique<TFileStream>(temp_, fmCreate);
  file_ = file.get();
  stream_ = std::make_unique<c_write_stream>(file.release());
  if (file_exists(replaced_)) {
    // The new version keeps the access rights the user gave the old one.
    std::error_code ec;
    fs::permissions(std::string(to_native_path(temp_)),
                    fs::status(std::string(to_native_path(replaced_)), ec).permissions(), ec);
  }
}

c_write_stream_temp::~c_write_stream_temp() {
  if (!stream_) return;
  stream_.reset();
  delete_file(temp_);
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
