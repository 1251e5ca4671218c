#include "files/mapped_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/task_mem.h"

namespace paint {

mapped_file::mapped_file(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t whole = (size + page - 1) / page * page + slack;
    // The file is read, not mapped: a mapping of a file another program shortens while we decode
    // it would end the process on the next touch of a page past the new end. A file that shrinks
    // under the read gives no bytes here, and its reader meets the short file the ordinary way.
    // The room is fresh zero pages, large ones for a large file, so that the read costs a fault per
    // 2 MiB rather than per 4 KiB.
    void* room = dib_mem_alloc_zeroed(whole);
    if (room) {
      unsigned char* bytes = static_cast<unsigned char*>(room);
      size_t got = 0;
      while (got < size) {
        const ssize_t n = ::pread(fd, bytes + got, std::min<size_t>(size - got, size_t{1} << 30),
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      if (got == size) {
        data_ = bytes;
        size_ = size;
        mapped_ = whole;
      } else {
        task_mem_free(room);
      }
    }
  }
  ::close(fd);
}

mapped_file::~mapped_file() {
  if (data_) task_mem_free(data_);
}

void mapped_file::release(long long from, long long length) {
  if (!data_ || from < 0 || length <= 0 || static_cast<size_t>(from) >= size_) return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t start = (static_cast<size_t>(from) + page - 1) / page * page;
  const size_t end = std::min(static_cast<size_t>(from + length), size_) / page * page;
  if (start < end) madvise(data_ + start, end - start, MADV_DONTNEED);
}

}  // namespace paint
