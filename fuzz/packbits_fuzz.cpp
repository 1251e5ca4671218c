// Packed image rows come straight from document files: any packet sequence must either decode
// inside the destination or be refused with "error", never write past it. Whatever decodes must
// encode and decode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/packbits.h"
#include "foundation/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the destination size, the rest is the packed data.
  size_t capacity = static_cast<size_t>(data[0]) << 4 | data[1];
  std::string packed(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<unsigned char> out(capacity);
  try {
    c_read_stream r(new TMemoryStream(packed));
    packbits_read(r, out.data(), capacity, packed.size());
  } catch (const char* e) {
    if (std::strcmp(e, "error") != 0) __builtin_trap();
    return 0;
  }

  auto* mem = new TMemoryStream;
  {
    c_write_stream w(mem);
    size_t n = packbits_write(w, out.data(), out.size());
    w.flush();
    if (n != mem->bytes().size() || n != packbits_encoded_size(out.data(), out.size())) __builtin_trap();
    std::vector<unsigned char> again(capacity);
    c_read_stream r(new TMemoryStream(mem->bytes()));
    packbits_read(r, again.data(), capacity, n);
    if (again != out) __builtin_trap();
  }
  return 0;
}
