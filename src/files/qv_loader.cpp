/*
 * Reads a layered picture whose layer pixels or pen strokes sit in blocks of their own between the
 * layer records and the channel data. ReadLayers goes over the records twice in stream order:
 * ReadLayerData fills tiles or strokes from every own block, then read_channel_data and
 * FinishLayer deal with compression codes and masks. The own_layers_ flag tells FinishLayer which
 * kind of layer it is given. load_qv drives the whole read, takes the picture out of the loader
 * and draws the strokes last.
 */
#include "files/qv_loader.h"

#include <algorithm>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "files/pen_stroke_file.h"
#include "files/pen_stroke_file_io.h"
#include "files/psd_io.h"
#include "files/psd_pixels.h"
#include "foundation/base_helpers.h"
#include "foundation/dprint.h"
#include "foundation/packbits.h"
#include "platform/file_stream.h"

namespace paint {

namespace {

constexpr size_t plane_size = 64 * 64;
// 16384 bytes: blue at 0, green at 4096, red at 8192 and alpha at 12288.
constexpr size_t packed_tile_size = 4 * plane_size;
// A stroke's reserved byte and point count; a point's four doubles.
constexpr long long stroke_head_bytes = 5;
constexpr long long point_bytes = 32;

}  // namespace

void c_qv_loader::ReadLayers() {
  std::vector<psd_record> records = ReadLayerRecords();
  own_layers_ = true;
  // All own blocks precede the first layer's channel data, so this pass has to end before the next
  // loop starts.
  for (psd_record& record : records) ReadLayerData(record);
  for (size_t i = 0; i < records.size(); ++i) {
    psd_record& record = records[i];
    form.SetLabel(record.layer->name);
    form.Repaint();
    read_channel_data(record);
    // The next layer's channel data starts here, so the position is kept and restored wherever
    // FinishLayer leaves the stream.
    const long long next = in->position();
    FinishLayer(record);
    record.channels.clear();
    record.channels.shrink_to_fit();
    seek_to(*in, next);
    form.SetPosition(static_cast<int>(i) + 1);
    form.RepaintBar();
  }
  own_layers_ = false;
}

void c_qv_loader::ReadLayerData(psd_record& record) {
  Layer* layer = record.layer;
  layer->vector = read_byte(*in) != 0 ? 1 : 0;
  if (layer->vector)
    read_strokes(layer);
  else
    read_tiles(layer);
}

void c_qv_loader::read_strokes(Layer* layer) {
  const long long count = read_u32_be(*in);
  // Tested before the loop, so a huge count fails at once: 100000 strokes need at least 500000
  // bytes.
  check_remaining(*in, count * stroke_head_bytes);
  for (long long i = 0; i < count; ++i) {
    read_byte(*in);  // reserved
    const long long points = read_u32_be(*in);
    check_remaining(*in, points * point_bytes);
    auto stroke = std::make_unique<c_pen_points>();
    for (long long k = 0; k < points; ++k) {
      const double x = checked_coordinate(read_finite_double(*in));
      const double y = checked_coordinate(read_finite_double(*in));
      const double pressure = read_finite_double(*in), stamp = read_finite_double(*in);
      stroke->add_point(x, y, pressure, stamp);
    }
    stroke->update_bounds();
    // The unique_ptr lets go only after the stroke has been added, so a throw while adding still
    // frees it.
    layer->pen_strokes.push_back(stroke.get());
    stroke.release();
  }
}

void c_qv_loader::read_tiles(Layer* layer) {
  Tiles& grid = *layer->image->image;
  // One buffer serves every tile; nothing of the previous one survives, since each accepted tile
  // writes all 16384 bytes.
  std::vector<unsigned char> planes(packed_tile_size);
  const unsigned char* blue = planes.data();
  const unsigned char* alpha = blue + 3 * plane_size;
  for (int row = 0; row < pic->tiles_y; ++row) {
    for (int col = 0; col < pic->tiles_x; ++col) {
      const int marker = read_byte(*in);
      if (marker == 0) continue;
      if (marker != 1) throw "error";
      const long long length = read_u32_be(*in);
      check_remaining(*in, length);
      const long long start = in->position();
      // A tile must fill its four planes exactly, with its last packet ending where its length says.
      if (packbits_read(*in, planes.data(), planes.size(), static_cast<size_t>(length)) != packed_tile_size ||
          in->position() != start + length)
        throw "error";
      // A transparent tile is kept as no tile at all, as every reader does.
      if (std::all_of(alpha, alpha + plane_size, [](unsigned char a) { return a == 0; })) continue;
      tile4* tile = grid.get(col, row);
      unsigned char* out = begin_layer_tile(grid, tile);
      interleave_bgra(out, blue, blue + plane_size, blue + 2 * plane_size, alpha, plane_size);
      end_layer_tile(tile, out);
    }
  }
}

void c_qv_loader::read_channel_data(psd_record& record) {
  for (psd_record::channel& c : record.channels) {
    if (c.id == -2) {
      // A mask's rows follow its code; without a mask record the rows cover nothing.
      c.plane.width = record.has_mask ? record.mask_right - record.mask_left : 0;
      c.plane.height = record.has_mask ? record.mask_bottom - record.mask_top : 0;
      scan_psd_plane(*in, c.plane);
      if (c.plane.compression == 1) dprint("channelid " + int_to_str(c.id));
      continue;
    }
    // These two bytes are the whole channel here; reading on would eat into the next channel's
    // code.
    const int compression = read_u16_be(*in);
    if (compression != 0 && compression != 1) throw "nop";
    if (compression == 1) dprint("channelid " + int_to_str(c.id));
  }
}

void c_qv_loader::FinishLayer(psd_record& record) {
  // The layer a file without layers gets for its merged image is filled as in any PSD file.
  if (!own_layers_) {
    PsdLoader::FinishLayer(record);
    return;
  }
  if (!record.layer || !record.layer->pic) throw "error";
  // read_tiles or read_strokes has already taken in the layer's content, so only the mask is left
  // to fill.
  if (record.has_mask && record.slot(-2)) fill_mask_tiles(record);
  pic->InvalidateLayer(record.layer);
}

std::unique_ptr<Pic> load_qv(TileMgr* mgr, c_read_stream& in) {
  std::unique_ptr<Pic> pic;
  {
    // The inner block ends the loader before drawing starts; TakePic has handed over the picture
    // by then.
    c_qv_loader loader(mgr, &in);
    loader.ReadFile();
    pic = loader.TakePic();
  }
  for (int i = 0; i < pic->GetLayerCount(); ++i) {
    Layer* layer = pic->GetLayer(i);
    if (layer->vector) draw_layer_pen_strokes(layer);
  }
  return pic;
}

std::unique_ptr<Pic> load_qv_file(TileMgr* mgr, const AnsiString& path) {
  c_read_stream in(new TFileStream(path, fmOpenRead));
  return load_qv(mgr, in);
}

}  // namespace paint
