// APD files come from the user's disk and other programs. Whatever the bytes, the reader must
// either refuse them with "error" (leaving nothing behind) or give a whole picture: one that
// composes, saves and reads back with the same layers.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "layered_file_fuzz.h"
#include "document/layer.h"
#include "document/pic.h"
#include "files/apd_loader.h"
#include "files/apd_saver.h"
#include "files/psd_loader.h"
#include "foundation/stream.h"
#include "foundation/task_mem.h"

namespace {

// A picture costs per tile of its grid (tables, compositing, a layer's tiles), not only per pixel:
// one pixel wide and 30000 tall is 469 tiles. Inputs whose header asks for more tiles than a
// picture of 1024 x 1024 pixels has are passed over before they are read.
constexpr long long max_tiles = 16 * 16;

bool too_many_tiles(const uint8_t* data, size_t size) {
  // Signature (7), version (1), header size (4), then width and height, little-endian.
  if (size < 16) return false;
  const long long w = data[12] | data[13] << 8, h = data[14] | data[15] << 8;
  return ((w + 63) / 64) * ((h + 63) / 64) > max_tiles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (too_many_tiles(data, size)) return 0;
  std::unique_ptr<paint::Pic> pic;
  try {
    pic = fuzzing::load(paint::load_apd, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const char* text) {
    if (std::string(text) != "error") std::abort();
    return 0;
  } catch (const paint::qv_bad_alloc&) {
    return 0;
  }
  if (!pic || pic->width < 1 || pic->height < 1) std::abort();
  pic->RecomposeAll(3);
  if (static_cast<long long>(pic->width) * pic->height > 256 * 256) return 0;

  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  if (!paint::write_apd(pic.get(), out)) std::abort();
  out.flush();
  std::unique_ptr<paint::Pic> back = fuzzing::load(paint::load_apd, memory->bytes());
  if (back->GetLayerCount() != pic->GetLayerCount()) std::abort();
  for (int i = 0; i < pic->GetLayerCount(); ++i) {
    const paint::Layer* a = pic->GetLayer(i);
    const paint::Layer* b = back->GetLayer(i);
    if (a->visible != b->visible || a->opacity != b->opacity || a->blend_key != b->blend_key ||
        a->preserve_transparency != b->preserve_transparency)
      std::abort();
  }
  return 0;
}
