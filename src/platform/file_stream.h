#pragma once
// Stand-ins for VCL's TStream family: a byte stream with read, write, seek, position and size.
// Read and Write return how many bytes they moved; ReadBuffer and WriteBuffer throw when the
// count falls short, so a full disk or a truncated file is never mistaken for success.

#include <string>
#include <vector>

#include "platform/ansi_string.h"
#include "platform/hook.h"

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };
// fmCreateNew makes a new file and fails when anything (a file, a link) has the name already.
enum : unsigned { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 0xFF00, fmCreateNew = 0xFF01 };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual long long Read(void* buffer, long long count) = 0;
  virtual long long Write(const void* buffer, long long count) = 0;
  virtual long long Seek(long long offset, int origin) = 0;
  long long Position() { return Seek(0, soFromCurrent); }
  void SetPosition(long long pos) { Seek(pos, soFromBeginning); }
  virtual long long Size();

  // Throw EReadError / EWriteError, with FailureText, when the count falls short.
  void ReadBuffer(void* buffer, long long count);
  void WriteBuffer(const void* buffer, long long count);
  // The message of a read or write that fell short.
  virtual AnsiString FailureText(bool writing) const;
};

class TFileStream : public TStream {
 public:
  // permissions apply to a file that fmCreate makes (0600 for files only this user may read).
  TFileStream(const AnsiString& path, unsigned mode, unsigned permissions = 0644);
  ~TFileStream() override;  // closes without reporting; call Close to learn of a failure
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  long long Read(void* buffer, long long count) override;
  long long Write(const void* buffer, long long count) override;
  long long Seek(long long offset, int origin) override;
  long long Size() override;

  // Pushes the written bytes to the disk (fsync); throws EWriteError on failure.
  void Sync();
  // Closes the file; throws EWriteError when the system reports a failure. Idempotent.
  void Close();
  const AnsiString& path() const { return path_; }
  // errno of the last failed read or write; 0 when none failed (a read may still have ended).
  int LastError() const { return error_; }
  // Names the file and the reason the system gave (full disk, permission, read-only, ...).
  AnsiString FailureText(bool writing) const override;

 private:
  AnsiString path_;
  int fd_ = -1;
  int error_ = 0;  // errno of the last failed read or write; 0 when the data simply ended
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}
  long long Read(void* buffer, long long count) override;
  long long Write(const void* buffer, long long count) override;
  long long Seek(long long offset, int origin) override;
  long long Size() override { return static_cast<long long>(data_.size()); }
  const std::string& bytes() const { return data_; }

 private:
  std::string data_;
  long long pos_ = 0;
};

// Why a file operation failed, from its errno, in the current language ("the disk is full", ...).
AnsiString file_error_reason(int error);
// "Cannot read \"<path>\": <reason>." in the interface's language: how every read error names
// its file.
AnsiString cannot_read_text(const AnsiString& path, const AnsiString& reason);
// "Cannot write \"<path>\": <reason>.": how every write error names its file.
AnsiString cannot_write_text(const AnsiString& path, const AnsiString& reason);

// The whole content of a file; throws EFOpenError when it cannot be opened and EReadError when it
// cannot be read to its end.
std::string read_whole_file(const AnsiString& path);

// Test seam for the disk: when it returns true for a write of count bytes at position pos of the
// file at path, the write fails as on a full disk (ENOSPC). The default never fails.
extern hook<bool(const AnsiString& path, long long pos, long long count)> file_write_fault;
