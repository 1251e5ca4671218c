// Cursor files come from the resource folder, where anything may lie: any bytes must be refused
// or read into a whole image (every pixel there, the hotspot on one of them).

#include <cstddef>
#include <cstdint>

#include "foundation/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cursor_image c;
  AnsiString error;
  if (!read_cursor_file(data, size, c, error)) {
    if (error.empty() || !c.pixels.empty()) __builtin_trap();
    return 0;
  }
  if (c.width < 1 || c.height < 1 || c.width > max_cursor_side || c.height > max_cursor_side) __builtin_trap();
  if (c.pixels.size() != static_cast<size_t>(c.width) * c.height) __builtin_trap();
  if (c.hotspot_x < 0 || c.hotspot_x >= c.width || c.hotspot_y < 0 || c.hotspot_y >= c.height) __builtin_trap();
  return 0;
}
