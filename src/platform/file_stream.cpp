#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

hook<bool(const AnsiString&, long long, long long)> file_write_fault(
    [](const AnsiString&, long long, long long) { return false; });

long long TStream::Size() {
  long long pos = Seek(0, soFromCurrent);
  long long end = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, long long count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, long long count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

TFileStream::TFileStream(const AnsiString& path, unsigned mode, unsigned permissions) : path_(path) {
  int flags = O_CLOEXEC;
  if (mode == fmCreate)
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  else if ((mode & 3) == fmOpenWrite)
    flags |= O_WRONLY;
  else if ((mode & 3) == fmOpenReadWrite)
    flags |= O_RDWR;
  else
    flags |= O_RDONLY;
  fd_ = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
  if (fd_ < 0) {
    const char* what = mode == fmCreate ? "Cannot create file " : "Cannot open file ";
    throw EFOpenError(what + ("\"" + path + "\". ") + std::strerror(errno));
  }
  struct stat st{};
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Cannot open file \"" + path + "\". Is a directory");
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

long long TFileStream::Read(void* buffer, long long count) {
  if (fd_ < 0 || count <= 0) return 0;
  char* p = static_cast<char*>(buffer);
  long long done = 0;
  while (done < count) {
    ssize_t r = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

long long TFileStream::Write(const void* buffer, long long count) {
  if (fd_ < 0 || count <= 0) return 0;
  if (file_write_fault(path_, Position(), count)) return 0;
  const char* p = static_cast<const char*>(buffer);
  long long done = 0;
  while (done < count) {
    ssize_t r = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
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
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL)
    throw EWriteError("Cannot write \"" + path_ + "\". " + std::strerror(errno));
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw EWriteError("Cannot close \"" + path_ + "\". " + std::strerror(errno));
}

long long TMemoryStream::Read(void* buffer, long long count) {
  long long n = std::clamp<long long>(Size() - pos_, 0, std::max<long long>(count, 0));
  if (n > 0) std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

long long TMemoryStream::Write(const void* buffer, long long count) {
  if (count <= 0) return 0;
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
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}
