/*
 * Byte streams over a file descriptor and over a string in memory, with the texts of their errors.
 * Read and Write return short counts, and the base class turns a short count into an exception
 * worded by the virtual FailureText. The file stream keeps the errno of a failed transfer in
 * error_ for that wording, so the message must be built before another transfer changes it.
 */
#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/language.h"

hook<bool(const AnsiString&, long long, long long)> file_write_fault(
    [](const AnsiString&, long long, long long) { return false; });

// Measures by moving: the position is noted, the end sought, and the position put back. Both
// streams below override it with a way that leaves the position alone.
long long TStream::Size() {
  long long pos = Seek(0, soFromCurrent);
  long long end = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return end;
}

namespace {

// Fills %1 and %2 in a single pass, so a path that itself contains "%2" is copied as it stands.
// Numbered markers let a translation use them in either order.
AnsiString format(const char* pattern, const AnsiString& a, const AnsiString& b) {
  AnsiString out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == '1') {
      out += a;
      ++p;
    } else if (p[0] == '%' && p[1] == '2') {
      out += b;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

AnsiString file_error_reason(int error) {
  switch (error) {
    // Zero is what a read leaves in error_ when it met the end of the file rather than a failure.
    case 0: return tr("the data ends early", "データが途中で終わっています");
    case ENOSPC: return tr("the disk is full", "ディスクがいっぱいです");
    case EDQUOT: return tr("the disk quota is used up", "ディスクの使用量の上限に達しました");
    case EACCES:
    case EPERM: return tr("permission denied", "アクセスが許可されていません");
    case EROFS: return tr("the disk is read-only", "ディスクが読み取り専用です");
    case EFBIG: return tr("the file would pass the size the system allows", "ファイルがシステムの上限の大きさを超えます");
    case ENOENT: return tr("no such file or folder", "ファイルまたはフォルダがありません");
    case EISDIR: return tr("it is a folder", "フォルダです");
    case EEXIST: return tr("something of that name is there already", "同じ名前のものが既にあります");
    case ELOOP: return tr("the name is a link", "その名前はリンクです");
    case EIO: return tr("the disk reported an error", "ディスクでエラーが起きました");
    case ENAMETOOLONG: return tr("the name is too long", "名前が長すぎます");
    default: return std::strerror(error);
  }
}

void TStream::ReadBuffer(void* buffer, long long count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError(FailureText(false));
}

void TStream::WriteBuffer(const void* buffer, long long count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(FailureText(true));
}

AnsiString TStream::FailureText(bool writing) const {
  return writing ? tr("Stream write error", "ストリームの書き込みエラー") : tr("Stream read error", "ストリームの読み込みエラー");
}

AnsiString cannot_read_text(const AnsiString& path, const AnsiString& reason) {
  return format(tr("Cannot read \"%1\": %2.", "\"%1\" を読み込めません: %2。"), path, reason);
}

AnsiString cannot_write_text(const AnsiString& path, const AnsiString& reason) {
  return format(tr("Cannot write \"%1\": %2.", "\"%1\" に書き込めません: %2。"), path, reason);
}

AnsiString TFileStream::FailureText(bool writing) const {
  return (writing ? cannot_write_text : cannot_read_text)(path_, file_error_reason(error_));
}

TFileStream::TFileStream(const AnsiString& path, unsigned mode, unsigned permissions) : path_(path) {
  int flags = O_CLOEXEC;
  // The two create modes are compared whole before the low bits are masked: 0xFF00 & 3 is 0 and
  // 0xFF01 & 3 is 1, which would pass for fmOpenRead and fmOpenWrite.
  if (mode == fmCreate)
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  else if (mode == fmCreateNew)
    flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  else if ((mode & 3) == fmOpenWrite)
    flags |= O_WRONLY;
  else if ((mode & 3) == fmOpenReadWrite)
    flags |= O_RDWR;
  else
    flags |= O_RDONLY;
  fd_ = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
  if (fd_ < 0) {
    // Copied at once, because building the message may change errno.
    const int error = errno;
    throw EFOpenError(format(mode == fmCreate || mode == fmCreateNew ? tr("Cannot create file \"%1\": %2.", "ファイル \"%1\" を作成できません: %2。")
                                              : tr("Cannot open file \"%1\": %2.", "ファイル \"%1\" を開けません: %2。"),
                             path, file_error_reason(error)));
  }
  struct stat st{};
  // Linux lets a folder be opened for reading, so it is turned away here. The descriptor is closed
  // by hand because a constructor that throws never gets its destructor run.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError(format(tr("Cannot open file \"%1\": %2.", "ファイル \"%1\" を開けません: %2。"), path,
                             file_error_reason(EISDIR)));
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

long long TFileStream::Read(void* buffer, long long count) {
  if (fd_ < 0 || count <= 0) return 0;
  char* p = static_cast<char*>(buffer);
  long long done = 0;
  // One read may deliver less than asked, so the loop goes on to the count, the end or an error.
  // Asking 100 bytes of a 60-byte file gets 60, then 0, and returns 60 with error_ at 0.
  while (done < count) {
    ssize_t r = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error_ = r < 0 ? errno : 0;
      break;
    }
    done += r;
  }
  return done;
}

long long TFileStream::Write(const void* buffer, long long count) {
  if (fd_ < 0 || count <= 0) return 0;
  // Asked once for the whole request, before a byte is written. Position() seeks, so Write needs a
  // file that can seek.
  if (file_write_fault(path_, Position(), count)) {
    error_ = ENOSPC;
    return 0;
  }
  const char* p = static_cast<const char*>(buffer);
  long long done = 0;
  while (done < count) {
    ssize_t r = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // A write of nothing without an error is a full disk by another name.
      error_ = r < 0 ? errno : ENOSPC;
      break;
    }
    done += r;
  }
  return done;
}

long long TFileStream::Seek(long long offset, int origin) {
  if (fd_ < 0) throw EStreamError("Stream is closed");
  int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) throw EStreamError("Seek error on \"" + path_ + "\"");
  return r;
}

long long TFileStream::Size() {
  struct stat st{};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

void TFileStream::Sync() {
  // EINVAL means the descriptor is of a kind that cannot be synced, such as a pipe, and is not
  // counted as a failure.
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) {
    error_ = errno;
    throw EWriteError(FailureText(true));
  }
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  // Cleared before the close, so that neither a second Close nor the destructor closes the same
  // number again after a failure.
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = errno;
    throw EWriteError(FailureText(true));
  }
}

long long TMemoryStream::Read(void* buffer, long long count) {
  // Seek may leave the position past the end, which makes the difference negative; the clamp turns
  // it into 0. With 10 bytes, position 8 and count 5, n is 2.
  long long n = std::clamp<long long>(Size() - pos_, 0, std::max<long long>(count, 0));
  if (n > 0) std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

long long TMemoryStream::Write(const void* buffer, long long count) {
  if (count <= 0) return 0;
  // A write past the end fills the gap with zero bytes: 2 bytes written at position 10 of a 4-byte
  // stream make it 12 long, with bytes 4 to 9 zero.
  if (pos_ + count > Size()) data_.resize(static_cast<size_t>(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

long long TMemoryStream::Seek(long long offset, int origin) {
  long long base = origin == soFromCurrent ? pos_ : origin == soFromEnd ? Size() : 0;
  pos_ = std::max<long long>(0, base + offset);
  return pos_;
}

std::string read_whole_file(const AnsiString& path) {
  TFileStream f(path, fmOpenRead);
  std::string out;
  char buf[65536];
  for (;;) {
    long long n = f.Read(buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    // Asked after each piece, so a read that failed halfway throws instead of passing for a
    // shorter file.
    if (f.LastError()) throw EReadError(f.FailureText(false));
    if (n <= 0) break;
  }
  return out;
}
