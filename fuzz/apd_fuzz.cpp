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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
