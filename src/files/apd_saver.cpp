#include "files/apd_saver.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "files/apd_format.h"
#include "files/layer_blend_key.h"
#include "files/layer_tables.h"
#include "files/text_codec.h"
#include "foundation/dib.h"
#include "foundation/safe_save.h"
#include "platform/text_encoding.h"

namespace paint {

namespace {

constexpr int side = 64;
constexpr int max_count = 0xFFFF;
constexpr int preview_limit = 180;

void write_u16_le(c_write_stream& out, int v) { write_short(out, static_cast<short>(static_cast<uint16_t>(v))); }

void write_u32_le(c_write_stream& out, long long v) {
  if (v < 0 || v > 0xFFFFFFFFLL) throw "error";
  write_int(out, static_cast<int>(static_cast<uint32_t>(v)));
}

// A deflater that sends its output to the stream through a fixed buffer: whenever the buffer
// fills, and once more, partly, when the stream ends.
class layer_deflater {
 public:
  explicit layer_deflater(c_write_stream& out) : out_(out), buffer_(ApdSaver::out_buffer_size) {
    if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK) throw "error";
    z_.next_out = buffer_.data();
    z_.avail_out = static_cast<uInt>(buffer_.size());
  }
  ~layer_deflater() { deflateEnd(&z_); }
  layer_deflater(const layer_deflater&) = delete;
  layer_deflater& operator=(const layer_deflater&) = delete;

  void give(const unsigned char* data, size_t n) {
    z_.next_in = const_cast<unsigned char*>(data);
    z_.avail_in = static_cast<uInt>(n);
    while (z_.avail_in > 0) {
      if (deflate(&z_, Z_NO_FLUSH) != Z_OK) throw "error";
      if (z_.avail_out == 0) send_full();
    }
  }

  void finish() {
    for (;;) {
      const int r = deflate(&z_, Z_FINISH);
      if (z_.avail_out == 0) send_full();
      if (r == Z_STREAM_END) break;
      if (r != Z_OK) throw "error";
    }
    const size_t used = buffer_.size() - z_.avail_out;
    if (used > 0) out_.write(buffer_.data(), used);
  }

 private:
  void send_full() {
    out_.write(buffer_.data(), buffer_.size());
    z_.next_out = buffer_.data();
    z_.avail_out = static_cast<uInt>(buffer_.size());
  }

  c_write_stream& out_;
  z_stream z_{};
  std::vector<unsigned char> buffer_;
};

}  // namespace

std::string apd_stored_name(const AnsiString& name) {
  std::string bytes = utf8_to_cp932(name);
  bytes.resize(cp932_prefix_length(bytes, apd_name_size - 1));
  return bytes;
}

c_save_len::c_save_len(c_write_stream& out) : out_(out), at_(out.position()) { write_int(out_, 0); }

void c_save_len::end() {
  const long long end = out_.position();
  out_.seek(at_);
  write_u32_le(out_, end - at_ - 4);
  out_.seek(end);
}

void ApdSaver::preview_size(int& w, int& h) {
  while (w > preview_limit && h > preview_limit) {
    w /= 2;
    h /= 2;
  }
}

int ApdSaver::BlendIndex(const Layer* layer) {
  // The file's key of the layer, a plug-in's included, at its place in the table; a mode the
  // table has no place for (a pass-through folder among them) blends normally.
  return std::max(apd_blend_index(layer_file_blend_key(layer)), 0);
}

void ApdSaver::WriteHeader() {
  out->write(apd_signature, 7);
  write_byte(*out, 0);
  write_u32_le(*out, apd_header_size);
  write_u16_le(*out, pic->width);
  write_u16_le(*out, pic->height);
  write_u16_le(*out, pic->GetLayerCount());
  // Serial numbers only tell a picture's layers apart; the field keeps the low 16 bits.
  write_u16_le(*out, pic->layer_serial & 0xFFFF);
  const int current = pic->IndexOfLayer(pic->GetCurrentLayer());
  write_u16_le(*out, current < 0 ? 0xFFFF : current);
}

void ApdSaver::WritePreview() {
  int w = pic->width, h = pic->height;
  preview_size(w, h);
  recompose_stale_tiles();
  write_u16_le(*out, w);
  write_u16_le(*out, h);
  write_u32_le(*out, static_cast<long long>(w) * h * 4);
  // Each preview pixel is the mean of the composite pixels its area covers, the composite's
  // border of one pixel included. Read in place: a general resampler would copy the whole
  // composite first, and refuses one that its border makes larger than a picture may be.
  const c_dib24& composite = *pic->composite;
  const long long sw = composite.width, sh = std::abs(composite.height);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
  std::vector<uint64_t> sums(static_cast<size_t>(w) * 3);
  for (int py = h - 1; py >= 0; --py) {
    const int y0 = static_cast<int>(py * sh / h), y1 = std::max(y0 + 1, static_cast<int>((py + 1) * sh / h));
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = y0; y < y1; ++y) {
      const unsigned char* line = composite.pixel_address(0, y);
      for (int px = 0; px < w; ++px) {
        const int x0 = static_cast<int>(px * sw / w), x1 = std::max(x0 + 1, static_cast<int>((px + 1) * sw / w));
        uint64_t* sum = sums.data() + static_cast<size_t>(px) * 3;
        for (int x = x0; x < x1; ++x)
          for (int k = 0; k < 3; ++k) sum[k] += line[static_cast<size_t>(x) * 3 + static_cast<size_t>(k)];
      }
    }
    for (int px = 0; px < w; ++px) {
      const int x0 = static_cast<int>(px * sw / w), x1 = std::max(x0 + 1, static_cast<int>((px + 1) * sw / w));
      const uint64_t area = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
      unsigned char* d = row.data() + static_cast<size_t>(px) * 4;
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<unsigned char>((sums[static_cast<size_t>(px) * 3 + static_cast<size_t>(k)] + area / 2) / area);
      d[3] = 255;
    }
    out->write(row.data(), row.size());
  }
}

void ApdSaver::WriteLayers() {
  write_u32_le(*out, apd_layer_header_size);
  const int count = pic->GetLayerCount();
  form.SetPosition(0);
  form.SetMin(0);
  form.SetMax(count);
  for (int i = 0; i < count; ++i) {
    Layer* layer = pic->GetLayer(i);
    form.SetLabel(layer->name);
    form.Repaint();
    WriteLayer(layer);
    form.SetPosition(i + 1);
    form.RepaintBar();
  }
}

void ApdSaver::WriteLayer(Layer* layer) {
  std::string name = apd_stored_name(layer->name);
  name.resize(apd_name_size, '\0');
  out->write(name.data(), name.size());
  write_byte(*out, static_cast<unsigned char>(BlendIndex(layer)));
  write_byte(*out, static_cast<unsigned char>(layer->apd_opacity != -1 ? layer->apd_opacity : layer->opacity * 128 / 255));
  write_byte(*out, static_cast<unsigned char>((layer->visible ? 1 : 0) | (layer->preserve_transparency ? 2 : 0)));

  // Rows go bottom first, so tile rows do too; a band holds one tile row's canvas rows with its
  // lowest row first. A folder's tiles hold what its contents compose to: it is written empty,
  // as its end marker is.
  const size_t stride = static_cast<size_t>(pic->width) * 4;
  std::vector<unsigned char> band(stride * static_cast<size_t>(std::min(side, pic->height)));
  c_save_len length(*out);
  layer_deflater zip(*out);
  for (int row = pic->tiles_y - 1; row >= 0; --row) {
    const int y0 = row * side, y1 = std::min(y0 + side, pic->height), count = y1 - y0;
    for (int col = 0; col < pic->tiles_x; ++col) {
      const int x0 = col * side, x1 = std::min(x0 + side, pic->width);
      const size_t n = static_cast<size_t>(x1 - x0) * 4;
      c_tile_r view(layer->kind == 0 ? layer->RefreshComposedTile(col, row) : nullptr);
      for (int y = y0; y < y1; ++y) {
        unsigned char* d = band.data() + static_cast<size_t>(y1 - 1 - y) * stride + static_cast<size_t>(x0) * 4;
        if (view.data())
          std::memcpy(d, view.data() + static_cast<size_t>(y - y0) * side * 4, n);
        else
          std::memset(d, 0, n);
      }
    }
    zip.give(band.data(), stride * static_cast<size_t>(count));
  }
  zip.finish();
  length.end();
}

bool write_apd(Pic* pic, c_write_stream& out) {
  if (!pic) return false;
  // What the format cannot hold is refused before anything is written.
  if (pic->GetLayerCount() < 1 || pic->GetLayerCount() > max_count) throw "error";
  if (!layer_tables_writable(*pic, 0)) throw "error";
  ApdSaver saver(pic, &out);
  saver.form.SetCaption("保存中");
  saver.WriteHeader();
  saver.WritePreview();
  saver.WriteLayers();
  return true;
}

bool save_apd(CPicture* pic, c_write_stream& out) { return write_apd(dynamic_cast<Pic*>(pic), out); }

bool save_apd_file(CPicture* pic, const AnsiString& path) {
  if (!pic) return false;
  c_write_stream_temp file(path);
  if (!save_apd(pic, *file.stream())) return false;
  return file.commit();
}

bool apd_keeps_everything(const Pic& pic) {
  if (pic.channels.size() > 0) return false;
  // The format has no resolution: a file reads back with a new picture's (600 pixels an inch).
  constexpr int32_t fresh_res = 600 * 65536;
  if (pic.h_res != fresh_res || pic.v_res != fresh_res || pic.h_res_unit != 1 || pic.v_res_unit != 1 ||
      pic.h_width_unit != 1 || pic.v_height_unit != 1)
    return false;
  for (const Layer* l : pic.layers->layers) {
    const bool drops = l->kind != 0 || l->clipping || l->mask || l->vector || l->pen_stroke || !l->pen_strokes.empty() ||
                       (l->color_word & 255) != 0 || apd_blend_index(layer_file_blend_key(l)) < 0 ||
                       utf8_or_cp932(apd_stored_name(l->name)) != l->name;
    if (drops) return false;
  }
  return true;
}

}  // namespace paint
