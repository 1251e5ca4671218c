// Files of the older layered format come from old folders and other people. Whatever the bytes,
// the reader must either refuse them with "error" or "nop" (leaving nothing behind), or give a
// whole picture, its vector layers' strokes drawn, that composes.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "brush_world.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "files/psd_loader.h"
#include "files/qv_loader.h"
#include "foundation/cx_image.h"
#include "foundation/stream.h"
#include "foundation/task_mem.h"
#include "platform/file_stream.h"

namespace {

struct world : fuzzing::brush_world {
  // Pictures of a thousand pixels a side reach every path; larger ones only spend time.
  hook_scope<hook<size_t()>> planes{image_byte_limit, [] { return size_t{1} << 20; }};
  hook_scope<hook<long long()>> tiles{psd_decoded_byte_limit, [] { return 64LL << 20; }};
};

world& the_world() {
  static world w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world& w = the_world();
  std::unique_ptr<paint::Pic> pic;
  try {
    c_read_stream in(new TMemoryStream(std::string(reinterpret_cast<const char*>(data), size)));
    pic = paint::load_qv(&w.pools.mgr, in);
  } catch (const char* text) {
    if (std::string(text) != "error" && std::string(text) != "nop") std::abort();
    return 0;
  } catch (const paint::qv_bad_alloc&) {
    return 0;
  }
  if (!pic || pic->width < 1 || pic->height < 1) std::abort();
  if (!w.brush_restored()) std::abort();
  for (int i = 0; i < pic->GetLayerCount(); ++i)
    for (const paint::c_pen_points* s : pic->GetLayer(i)->pen_strokes)
      if (!s->image_object) std::abort();
  pic->RecomposeAll(3);
  return 0;
}
