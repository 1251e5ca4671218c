#include "files/apd_loader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "files/apd_format.h"
#include "files/layer_blend_key.h"
#include "foundation/cx_image.h"
#include "foundation/stream.h"
#include "platform/text_encoding.h"

namespace paint {

namespace {

constexpr int side = 64;
// Compressed bytes are taken from the file in pieces of this size.
constexpr long long in_piece = 64 * 1024;

unsigned read_u16_le(c_stream& s) { return static_cast<uint16_t>(read_short(s)); }
long long read_u32_le(c_stream& s) { return static_cast<uint32_t>(read_int(s)); }

// An inflater over the next `size` bytes of the stream, which hands out exactly the bytes asked
// for and, at finish(), insists that the zlib stream ends there and then.
class layer_inflater {
 public:
  layer_inflater(c_read_stream& in, long long size)
      : in_(in), left_(size), input_(static_cast<size_t>(std::min(size, in_piece))) {
    if (inflateInit(&z_) != Z_OK) throw "error";
  }
  ~layer_inflater() { inflateEnd(&z_); }
  layer_inflater(const layer_inflater&) = delete;
  layer_inflater& operator=(const layer_inflater&) = delete;

  void take(unsigned char* dest, size_t n) {
    z_.next_out = dest;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (ended_) throw "error";  // the stream ends before the picture does
      step();
    }
  }

  // The stream must end without giving another byte; what follows it inside its size is skipped.
  void finish() {
    unsigned char more;
    while (!ended_) {
      z_.next_out = &more;
      z_.avail_out = 1;
      step();
      if (z_.avail_out == 0) throw "error";  // more pixels than the picture has
    }
    in_.skip(left_);
  }

 private:
  void step() {
    if (z_.avail_in == 0) {
      if (left_ == 0) throw "error";  // the data ends inside the stream
      const size_t n = static_cast<size_t>(std::min<long long>(left_, static_cast<long long>(input_.size())));
      in_.read(input_.data(), n);
      left_ -= static_cast<long long>(n);
      z_.next_in = input_.data();
      z_.avail_in = static_cast<uInt>(n);
    }
    const int r = inflate(&z_, Z_NO_FLUSH);
    if (r == Z_STREAM_END)
      ended_ = true;
    else if (r == Z_BUF_ERROR ? z_.avail_in > 0 : r != Z_OK)
      throw "error";
  }

  c_read_stream& in_;
  long long left_;
  std::vector<unsigned char> input_;
  z_stream z_{};
  bool ended_ = false;
};

bool any_alpha(const unsigned char* rows, size_t stride, int count, size_t from, size_t to) {
  for (int r = 0; r < count; ++r) {
    const unsigned char* p = rows + stride * static_cast<size_t>(r);
    for (size_t i = from * 4 + 3; i < to * 4; i += 4)
      if (p[i]) return true;
  }
  return false;
}

}  // namespace

int apd_blend_index(const AnsiString& key) {
  for (size_t i = 0; i < apd_blend_keys.size(); ++i)
    if (key == apd_blend_keys[i]) return static_cast<int>(i);
  return -1;
}

void ApdLoader::ReadHeader() {
  char signature[7];
  in->read(signature, sizeof signature);
  if (!std::equal(signature, signature + 7, apd_signature)) throw "error";
  read_byte(*in);  // version
  const long long size = read_u32_le(*in);
  if (size < apd_header_size) throw "error";
  check_remaining(*in, size);
  width = static_cast<int>(read_u16_le(*in));
  height = static_cast<int>(read_u16_le(*in));
  if (width < 1 || width > max_image_side || height < 1 || height > max_image_side) throw "error";
  header_layer_count = static_cast<int>(read_u16_le(*in));
  const int serial = static_cast<int>(read_u16_le(*in));
  current_layer_index = static_cast<int>(read_u16_le(*in));
  in->skip(size - apd_header_size);
  check_picture_size();
  pic = std::make_unique<Pic>(tile_mgr, width, height);
  // The loaded layers number themselves from here up.
  pic->layer_serial = serial;
}

void ApdLoader::SkipPreview() {
  read_u16_le(*in);
  read_u16_le(*in);
  const long long size = read_u32_le(*in);
  check_remaining(*in, size);
  in->skip(size);
}

void ApdLoader::ReadLayers() {
  layer_header_size = static_cast<int>(std::min<long long>(read_u32_le(*in), 0x7FFFFFFF));
  if (layer_header_size < apd_layer_header_size) throw "error";
  const int count = header_layer_count;
  // The writer always gives a picture a layer: a file without any is damaged.
  if (count < 1) throw "error";
  // Every layer has its header and its data size at least.
  check_remaining(*in, count * (layer_header_size + 4LL));
  check_layer_tables(count, 0);
  layer_count = count;
  form.SetPosition(0);
  form.SetMin(0);
  form.SetMax(count);
  for (int i = 0; i < count; ++i) {
    Layer* layer = pic->layers->new_layer(i);
    form.Repaint();
    ReadLayer(layer);
    form.SetPosition(i + 1);
    form.RepaintBar();
  }
}

void ApdLoader::ReadLayer(Layer* layer) {
  char name[apd_name_size];
  in->read(name, sizeof name);
  layer->name = utf8_or_cp932(std::string_view(name, strnlen(name, sizeof name)));
  form.SetLabel(layer->name);
  form.RepaintLabel();
  const int blend = read_byte(*in);
  const int opacity = read_byte(*in);
  const int flags = read_byte(*in);
  check_remaining(*in, layer_header_size - apd_layer_header_size);
  in->skip(layer_header_size - apd_layer_header_size);
  // The file counts opacity to 128; a larger value is full opacity.
  layer->opacity = static_cast<unsigned char>(std::min(opacity * 255 / 128, 255));
  layer->apd_opacity = std::min(opacity, 128);
  layer->visible = flags & 1;
  layer->preserve_transparency = (flags >> 1) & 1;
  layer->UpdateOpacityTable();

  const long long size = read_u32_le(*in);
  check_remaining(*in, size);
  inflate_pixels(layer, size);
  // An index past the table names no mode: the layer blends normally.
  set_layer_blend_key(layer, blend < static_cast<int>(apd_blend_keys.size()) ? apd_blend_keys[blend] : "norm");
  pic->InvalidateLayer(layer);
}

void ApdLoader::inflate_pixels(Layer* layer, long long size) {
  Tiles& grid = *layer->image->image;
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> band(stride * static_cast<size_t>(std::min(side, height)));
  layer_inflater source(*in, size);
  // The stream runs from the bottom row up: tile rows come bottom first, and a band's first row
  // is the lowest row of its tiles.
  for (int row = pic->tiles_y - 1; row >= 0; --row) {
    const int y0 = row * side, y1 = std::min(y0 + side, height), count = y1 - y0;
    source.take(band.data(), stride * static_cast<size_t>(count));
    for (int col = 0; col < pic->tiles_x; ++col) {
      const int x0 = col * side, x1 = std::min(x0 + side, width);
      if (!any_alpha(band.data(), stride, count, static_cast<size_t>(x0), static_cast<size_t>(x1))) continue;
      tile4* tile = grid.get(col, row);
      charge(tile4::full_size);
      grid.mgr()->alloc(tile);
      c_tile_w view(tile);
      std::memset(view.data(), 0, tile4::full_size);
      for (int y = y0; y < y1; ++y)
        std::memcpy(view.data() + static_cast<size_t>(y - y0) * side * 4,
                    band.data() + static_cast<size_t>(y1 - 1 - y) * stride + static_cast<size_t>(x0) * 4,
                    static_cast<size_t>(x1 - x0) * 4);
    }
  }
  source.finish();
}

std::unique_ptr<Pic> load_apd(TileMgr* mgr, c_read_stream& in) {
  ApdLoader loader(mgr, &in);
  loader.form.SetCaption("読み込み中");
  loader.ReadHeader();
  loader.SkipPreview();
  loader.ReadLayers();
  loader.ChooseCurrentLayer();
  return loader.TakePic();
}

std::unique_ptr<Pic> load_apd_file(TileMgr* mgr, const AnsiString& path) {
  c_read_stream in(new TFileStream(path, fmOpenRead));
  return load_apd(mgr, in);
}

}  // namespace paint
