#pragma once

#include <cstddef>

namespace paint {

// The bytes of a whole file read into memory of their own, with room after them that reads as 0, so
// that decoders may look a little past the last row. Empty (data() null) when the file cannot be
// read whole.
class mapped_file {
 public:
  static constexpr size_t slack = 4096;
  explicit mapped_file(const char* path);
  ~mapped_file();
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  // Lets go of the pages wholly inside [from, from + length): bytes that are done with no longer
  // count as the process's memory. They read as 0 afterwards: release only what is never met again.
  void release(long long from, long long length);

 private:
  unsigned char* data_ = nullptr;
  size_t size_ = 0, mapped_ = 0;
};

}  // namespace paint
