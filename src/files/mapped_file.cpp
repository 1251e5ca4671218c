#include "files/mapped_file.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paint {

mapped_file::mapped_file(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t whole = (size + page - 1) / page * page + slack;
    // Zero pages first, then the file over their start: what lies past the file reads as 0.
    void* room = mmap(nullptr, whole, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room != MAP_FAILED) {
      void* file = mmap(room, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
      if (file == room) {
        data_ = static_cast<unsigned char*>(room);
        size_ = size;
        mapped_ = whole;
      } else {
        munmap(room, whole);
      }
    }
  }
  ::close(fd);
}

mapped_file::~mapped_file() {
  if (data_) munmap(data_, mapped_);
}

void mapped_file::release(long long from, long long length) {
  if (!data_ || from < 0 || length <= 0 || static_cast<size_t>(from) >= size_) return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t start = (static_cast<size_t>(from) + page - 1) / page * page;
  const size_t end = std::min(static_cast<size_t>(from + length), size_) / page * page;
  if (start < end) madvise(data_ + start, end - start, MADV_DONTNEED);
}

}  // namespace paint
