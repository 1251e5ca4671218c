// PSD files come from the user's disk, other programs and the network. Whatever the bytes, the
// reader must either refuse them with "error" or "nop" (leaving nothing behind), or give a whole
// picture: one that composes, saves and reads back with the same layers.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "layered_file_fuzz.h"
#include "document/layer.h"
#include "document/pic.h"
#include "files/psd_loader.h"
#include "files/psd_saver.h"
#include "foundation/stream.h"
#include "foundation/task_mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<paint::Pic> pic;
  try {
    pic = fuzzing::load(paint::load_psd, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const char* text) {
    if (std::string(text) != "error" && std::string(text) != "nop") std::abort();
    return 0;
  } catch (const paint::qv_bad_alloc&) {
    return 0;
  }
  if (!pic || pic->width < 1 || pic->height < 1) std::abort();
  pic->RecomposeAll(3);
  // A grey file may hold more alpha channels than an RGB file can.
  if (static_cast<long long>(pic->width) * pic->height > 256 * 256 || 3 + pic->channels.size() > 56) return 0;

  auto* memory = new TMemoryStream;
  {
    c_write_stream out(memory);
    if (!paint::write_psd(pic.get(), out)) std::abort();
    out.flush();
    std::unique_ptr<paint::Pic> back = fuzzing::load(paint::load_psd, memory->bytes());
    if (back->GetLayerCount() != pic->GetLayerCount() || back->channels.size() != pic->channels.size()) std::abort();
    for (int i = 0; i < pic->GetLayerCount(); ++i) {
      const paint::Layer* a = pic->GetLayer(i);
      const paint::Layer* b = back->GetLayer(i);
      if (a->kind != b->kind || a->visible != b->visible || a->opacity != b->opacity || a->clipping != b->clipping)
        std::abort();
    }
  }
  return 0;
}
