// Pen-stroke files come from the user's disk and other people. Whatever the bytes, reading must
// either refuse them with "error" (adding nothing to the layer) or add whole strokes, drawn, that
// write out and read back as the same number of strokes.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "brush_world.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "files/pen_stroke_file.h"
#include "foundation/stream.h"
#include "foundation/task_mem.h"
#include "platform/file_stream.h"

namespace {

using world = fuzzing::brush_world;

world& the_world() {
  static world w;
  return w;
}

std::unique_ptr<paint::Pic> vector_picture(world& w) {
  auto pic = std::make_unique<paint::Pic>(&w.pools.mgr, 96, 64);
  paint::Layer* layer = pic->layers->new_layer(0);
  layer->vector = 1;
  pic->SetCurrentLayer(layer);
  return pic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world& w = the_world();
  std::unique_ptr<paint::Pic> pic = vector_picture(w);
  paint::Layer* layer = pic->GetLayer(0);
  try {
    c_read_stream in(new TMemoryStream(std::string(reinterpret_cast<const char*>(data), size)));
    paint::read_pen_strokes(pic.get(), layer, in);
  } catch (const char* text) {
    if (std::string(text) != "error" || layer->pen_strokes.size() != 0) std::abort();
    return 0;
  } catch (const paint::qv_bad_alloc&) {
    return 0;
  }
  if (!w.brush_restored()) std::abort();
  for (const paint::c_pen_points* s : layer->pen_strokes)
    if (!s->brush) std::abort();

  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  paint::write_pen_strokes(pic.get(), layer, out);
  out.flush();
  std::unique_ptr<paint::Pic> back = vector_picture(w);
  c_read_stream in(new TMemoryStream(memory->bytes()));
  paint::read_pen_strokes(back.get(), back->GetLayer(0), in);
  if (back->GetLayer(0)->pen_strokes.size() != layer->pen_strokes.size()) std::abort();
  return 0;
}
