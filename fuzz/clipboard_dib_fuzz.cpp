// A DIB on the clipboard may come from any program: the check must refuse a block or prove that
// every row it announces lies inside it. Each row's first and last byte are read here, so a
// layout that points past the block trips the address sanitizer; then the paste draws the DIB
// into a picture's tiles, with and without its alpha.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/clipboard_dib.h"
#include "document/tiles/tiles.h"
#include "foundation/cx_image.h"
#include "foundation/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static hook_scope<hook<size_t()>> limit(image_byte_limit, [] { return size_t{48} << 20; });
  // A copy of exactly the input's size, so that any read past it is caught.
  std::vector<uint8_t> block(data, data + size);
  packed_dib_layout d;
  AnsiString error;
  if (!check_packed_dib(block.data(), block.size(), d, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (d.bytes > block.size() || d.width < 1 || d.height < 1) __builtin_trap();
  volatile unsigned sink = 0;
  for (int y = 0; y < d.height; ++y) {
    const unsigned char* row = d.row(block.data(), y);
    sink = sink + row[0] + row[d.stride - 1];
  }
  for (size_t i = 0; i < d.color_count; ++i) sink = sink + block[d.colors_offset + 4 * i + 3];
  (void)sink;
  // A 200 x 150 picture: wider and taller DIBs are clipped, smaller ones fill part of it.
  static paint::TileMgr pool;
  for (bool keep_alpha : {false, true}) {
    paint::Tiles grid(&pool, 4, 3);
    paint::dib_into_tiles(block.data(), d, grid, 200, 150, keep_alpha);
  }
  return 0;
}
