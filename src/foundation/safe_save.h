#pragma once
// Safe saving: the document is written to "<target>.qvtmp" and moved over the target only when
// every byte, the flush to disk and the close have succeeded, so a crash or a full disk never
// leaves the user's file half-written. The replaced version stays as "<target>.bak".
//
// A target that is a symbolic link is saved through: the file it names (found by following the
// whole chain of links, and possibly not there yet when the link dangles) is the one written,
// with its ".qvtmp" and ".bak" beside it, and the link itself stays as it is. A target that is a
// folder is refused before anything is written.

#include <memory>

#include "foundation/stream.h"

AnsiString temp_file_name(const AnsiString& path);    // path + ".qvtmp"
AnsiString backup_file_name(const AnsiString& path);  // path + ".bak"

// Why a save may not replace the file at path: "" when it may (or when nothing is there yet). A
// file whose access rights let nobody write it is refused even where the system would let this
// process write it anyway (the superuser): the user has marked it read-only.
AnsiString unwritable_reason(const AnsiString& path);
// Removes the temporary file of a save of target that no running save is writing (what a save
// that was killed midway leaves beside the file); true when there was one to remove.
bool remove_stale_temp_file(const AnsiString& target);
// The same for every file saved into folder: each "<name>.qvtmp" there that no running save
// writes, and those beside the files its symbolic links name. Answers how many went.
int remove_stale_temp_files(const AnsiString& folder);

// Owns the write stream over the temporary file until commit. Protocol: construct (creates the
// temporary file, throwing the platform's EFOpenError when it cannot, when the target is a folder
// or read-only, or when another save of it is running), write the whole document
// through stream(), then commit. Without a successful commit the temporary file is removed and
// the target is never touched.
class c_write_stream_temp {
 public:
  explicit c_write_stream_temp(const AnsiString& target);
  virtual ~c_write_stream_temp();
  c_write_stream_temp(const c_write_stream_temp&) = delete;
  c_write_stream_temp& operator=(const c_write_stream_temp&) = delete;

  // Null after commit.
  c_write_stream* stream() const { return stream_.get(); }
  // True when the new document is in place under the target name. On false the target is as it
  // was, error() says why (naming the file and the reason), and the temporary file is kept only
  // when it holds the complete document (the final move failed), so the user can still recover it.
  bool commit();
  const AnsiString& error() const { return error_; }

  const AnsiString& target_path() const { return target_; }
  // The file the save replaces: the target, or the file its links lead to.
  const AnsiString& replaced_path() const { return replaced_; }
  const AnsiString& temp_path() const { return temp_; }

 private:
  AnsiString target_;
  AnsiString replaced_;
  AnsiString temp_;
  AnsiString error_;
  std::unique_ptr<c_write_stream> stream_;
  TFileStream* file_;  // owned by stream_
  // A descriptor of the temporary file holding its lock while this save writes it, so that a
  // stale temporary file is told from one in use; -1 when none.
  int lock_fd_ = -1;
};
