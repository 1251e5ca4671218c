// Packed tile blocks come back from undo swap files, which a damaged disk or a stray write can
// corrupt. The first byte picks the storage mode (odd: colour plus alpha, even: packed), the
// rest is the block. Whatever the bytes, unpacking must either throw "error" and leave the tile
// alone, or produce a raw tile that packs and unpacks back to the same pixels.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_rle.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  unsigned char mode = (data[0] & 1) ? tile_mode_color_alpha : tile_mode_packed;
  tile4 t;
  t.size = static_cast<int>(size - 1);
  t.data = static_cast<unsigned char*>(task_mem_alloc(size - 1));
  if (size > 1) std::memcpy(t.data, data + 1, size - 1);
  t.mode = mode;

  std::vector<unsigned char> pixels(tile4::full_size);
  bool decoded = true;
  try {
    unpack_tile_to(&t, pixels.data());
  } catch (const char*) {
    decoded = false;
  }
  try {
    unpack_tile(&t);
  } catch (const char*) {
    if (decoded || t.mode != mode || t.size != static_cast<int>(size - 1)) std::abort();
    return 0;
  }
  if (!decoded || t.mode != tile_mode_raw || t.size != tile4::full_size) std::abort();
  if (std::memcmp(t.data, pixels.data(), pixels.size()) != 0) std::abort();

  pack_tile(&t);
  std::vector<unsigned char> again(tile4::full_size);
  if (t.mode == tile_mode_packed) {
    unpack_tile_to(&t, again.data());
  } else {
    std::memcpy(again.data(), t.data, again.size());
  }
  if (again != pixels) std::abort();
  return 0;
}
