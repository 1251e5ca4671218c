// The image record another program sends: refused, or every pixel it announces lies inside it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/pasted_image_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> record(data, data + size);
  pasted_image_record r;
  AnsiString error;
  if (!read_pasted_image_record(record.data(), record.size(), r, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (r.width > 0 && r.height > 0) {
    const size_t last = (static_cast<size_t>(r.width) * r.height - 1) * 4 + 3;
    volatile unsigned char sink = r.pixels[0] ^ r.pixels[last];
    (void)sink;
  }
  return 0;
}
