// APD files come from the user's disk and other programs. Whatever the bytes, the reader must
// either refuse them with "error" (leaving nothing behind) or give a whole picture: one that
// composes, saves and reads back with the same layers.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/layer.h"
#include "document/pic.h"
#include "files/apd_loader.h"
#include "files/apd_saver.h"
#include "files/psd_loader.h"
#include "foundation/cx_image.h"
#include "foundation/stream.h"
#include "foundation/task_mem.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"

namespace {

struct pools {
  paint::TileMgr mgr;
  paint::ScTileMgr sc_mgr;
};

pools& the_pools() {
  static pools p;
  static hook_scope<hook<paint::TileMgr*()>> a(get_tile_mgr, [] { return &p.mgr; });
  static hook_scope<hook<paint::ScTileMgr*()>> b(get_sc_tile_mgr, [] { return &p.sc_mgr; });
  // Pictures of a thousand pixels a side reach every path; larger ones only spend time.
  static hook_scope<hook<size_t()>> planes(image_byte_limit, [] { return size_t{1} << 20; });
  static hook_scope<hook<long long()>> tiles(psd_decoded_byte_limit, [] { return 64LL << 20; });
  static hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
  return p;
}

std::unique_ptr<paint::Pic> load(pools& p, const std::string& bytes) {
  c_read_stream in(new TMemoryStream(bytes));
  return paint::load_apd(&p.mgr, in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pools& p = the_pools();
  std::unique_ptr<paint::Pic> pic;
  try {
    pic = load(p, std::string(reinterpret_cast<const char*>(data), size));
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
  std::unique_ptr<paint::Pic> back = load(p, memory->bytes());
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
