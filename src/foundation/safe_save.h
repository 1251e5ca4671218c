#pragma once
// Safe saving: the document is written to "<target>.qvtmp" and moved over the target only when
// every byte, the flush to disk and the close have succeeded, so a crash or a full disk never
// leaves the user's file half-written. The replaced version stays as "<target>.bak", which is
// renewed in one step: the old version is linked (or, where the file system has no links, copied)
// as "<target>.bak.qvtmp" and that name is renamed over "<target>.bak", so that at every instant
// one of the two versions is there as the backup. Each file is synced before its rename and the
// folder after it, so that after a crash too each name holds a whole version, and the backup's
// rename reaches the disk before the target's. The new file takes the replaced one's owner and
// group where this process may give them (the superuser), and its access rights.
//
// Locks: a save holds an exclusive flock on its temporary file from before the file has a name
// (where the file system makes unnamed files; elsewhere from just after, and a save whose file
// was taken in between makes it again) until the file is in place, and on the replaced file
// while that has its second name. A temporary file is removed (by a save or by the sweep of
// stale ones) only by a process that holds its lock and has seen, under that lock, that the name
// still names the file it locked; what cannot be opened or locked is left where it is. Where the
// file system keeps no locks, saves go on without them, and the sweep removes nothing there.
// A save whose "<target>.qvtmp" is taken by something it may not remove takes the first free
// "<target>.qvtmp-<n>" instead (likewise for the backup's second name); one that another save
// holds stops it.
//
// Side files take the file's name with ".qvtmp", ".bak", ".bak.qvtmp" (or "-<n>") after it. Where
// such a name would pass the longest name the folder holds (NAME_MAX as pathconf gives it), the
// file's name is cut short, never inside a UTF-8 character, and marked with "~" and eight hex
// digits of a hash of the whole name it stands for: "<first bytes>~1a2b3c4d.qvtmp". So a file of
// any name the folder takes saves with its backup, two long names that begin alike get side files
// of their own, and the sweep takes exactly the names a save of that file gives.
//
// A target that is a symbolic link is saved through: the file it names (found by following the
// whole chain of links, and possibly not there yet when the link dangles) is the one written,
// with its ".qvtmp" and ".bak" beside it, and the link itself stays as it is. A target that is a
// folder is refused before anything is written.

#include <memory>
#include <string_view>

#include "foundation/stream.h"
#include "platform/hook.h"

// path + ".qvtmp" and path + ".bak", or, where that is too long a name, the cut and marked one.
AnsiString temp_file_name(const AnsiString& path);
AnsiString backup_file_name(const AnsiString& path);
// stem followed by tail, as the name of a file in folder that stands for the file named whole (an
// auto-save of a picture): as it is where the folder holds a name that long, else cut and marked
// as a side file's name is.
AnsiString name_to_fit(const AnsiString& folder, std::string_view stem, std::string_view whole, std::string_view tail);

// Why a save may not replace the file at path: "" when it may (or when nothing is there yet). A
// file whose access rights let nobody write it is refused even where the system would let this
// process write it anyway (the superuser): the user has marked it read-only.
AnsiString unwritable_reason(const AnsiString& path);
// Removes the temporary files of a save of target that no running save holds (what a save that
// was killed midway leaves beside the file: "<file>.qvtmp", and "<file>.bak.qvtmp", a second name
// of an old version, or the same with "-<n>" after them); true when one went. One that cannot be
// opened or locked stays.
bool remove_stale_temp_file(const AnsiString& target);
// The same for every file saved into folder: each "<name>.qvtmp" (or "<name>.qvtmp-<n>") there
// that no running save holds, and those beside the files its symbolic links name. Answers how
// many went.
int remove_stale_temp_files(const AnsiString& folder);

// Test seams. safe_save_step is called as a save passes each step below, so that a test can stop
// it there (in a process of its own) or let another process look at the files meanwhile; the
// default does nothing. safe_save_can_use says whether a save may try a file system's feature;
// a test turns one off to run, where the disk has both, the path for disks without it. The first
// three steps come again for the backup's copy where there are no links.
enum class save_step {
  temp_made,       // the temporary file exists: unnamed, or (without unnamed files) named but not locked
  temp_locked,     // its lock is held; without unnamed files it may have been taken away meanwhile
  temp_named,      // it has its ".qvtmp" name, locked
  written,         // every byte is on the disk and the stream is closed
  backup_staged,   // the replaced version has the name "<file>.bak.qvtmp" too
  backup_renewed,  // ... and that name has been moved over "<file>.bak"
  replaced,        // the new version has the target's name
};
enum class save_feature {
  unnamed_files,  // O_TMPFILE: a file that has no name until it is linked into the folder
  hard_links,     // a second name for the replaced version, instead of a copy
};
extern hook<void(save_step)> safe_save_step;
extern hook<bool(save_feature)> safe_save_can_use;
// The system calls of a save and of the sweep that a test may make fail, or watch in their order.
// safe_save_fault is asked before each: 0 lets the call run, an errno value makes it fail with
// that value, unmade. fd is the file the call is about (for a rename, the file renamed, -1 when
// none is open; for a folder's sync, the folder) and path its name (for a rename, the name
// it leaves).
enum class save_call {
  lock,         // flock (LOCK_EX | LOCK_NB) of a temporary file, or of the replaced one while it has a second name
  give_owner,   // fchown of a new file to the owner and group of the file it replaces
  sync_file,    // fsync of a file before it is renamed
  rename,       // a rename over the backup or the target
  sync_folder,  // fsync of the folder after a rename
};
extern hook<int(save_call, int fd, const AnsiString& path)> safe_save_fault;

// Owns the write stream over the temporary file until commit. Protocol: construct (creates the
// temporary file, throwing the platform's EFOpenError when it cannot or cannot lock it where the
// file system keeps locks, when the target is a folder or read-only or its name too long for its
// folder, or when another save of it is running), write the whole document through stream(),
// then commit. Every message names the target, also a write's on a full disk. Without a successful
// commit the temporary file is removed and the target is never touched, but for the last step:
// the new version in place, its folder's sync failed.
class c_write_stream_temp {
 public:
  explicit c_write_stream_temp(const AnsiString& target);
  virtual ~c_write_stream_temp();
  c_write_stream_temp(const c_write_stream_temp&) = delete;
  c_write_stream_temp& operator=(const c_write_stream_temp&) = delete;

  // Null after commit.
  c_write_stream* stream() const { return stream_.get(); }
  // True when the new document is in place under the target name and on the disk. On false
  // error() says why (naming the file and the reason) and the target is as it was, unless only the
  // folder's sync after the final rename failed (the message says the new version is in place).
  // When the final move fails, the complete new version is kept as "<name>.unsaved-<n><ext>"
  // (cut and marked as above where that is too long) beside the file, a name no sweep takes (as
  // "<file>.qvtmp" only where it cannot be moved), so the user can still recover it; the message
  // names it only when it is there.
  bool commit();
  const AnsiString& error() const { return error_; }

  const AnsiString& target_path() const { return target_; }
  // The file the save replaces: the target, or the file its links lead to.
  const AnsiString& replaced_path() const { return replaced_; }
  const AnsiString& temp_path() const { return temp_; }

 private:
  AnsiString target_;
  AnsiString replaced_;
  size_t longest_;  // the longest name the folder of replaced_ holds
  AnsiString temp_;
  AnsiString error_;
  std::unique_ptr<c_write_stream> stream_;
  TFileStream* file_;  // owned by stream_
  // A descriptor of the temporary file holding its lock from before the file has its name until
  // the file is in place or removed, so that a stale temporary file is told from one in use;
  // open for writing, without the lock where the file system keeps none.
  int lock_fd_ = -1;

  void discard_temp();
  int renew_backup();
  AnsiString keep_new_version();
};
