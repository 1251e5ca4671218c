#include "files/psd_saver.h"

#include <algorithm>
#include <cstring>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "files/layer_blend_key.h"
#include "files/layer_tables.h"
#include "files/psd_layer_name.h"
#include "files/psd_packbits.h"
#include "files/psd_pixels.h"
#include "files/text_codec.h"
#include "foundation/base_helpers.h"
#include "foundation/dib.h"
#include "foundation/dprint.h"
#include "foundation/safe_save.h"
#include "platform/clock.h"

namespace paint {

namespace {

constexpr int side = 64;
constexpr int max_layers = 32767;
constexpr int max_channels = 56;

void write_u32_be(c_write_stream& out, long long v) {
  if (v < 0 || v > 0xFFFFFFFFLL) throw "error";
  const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  out.write(b, 4);
}

void write_text(c_write_stream& out, const char* text) { out.write(text, std::strlen(text)); }

void write_zeros(c_write_stream& out, long long n) {
  static const unsigned char zeros[4096] = {};
  for (; n > 0; n -= static_cast<long long>(sizeof zeros))
    out.write(zeros, static_cast<size_t>(std::min<long long>(n, sizeof zeros)));
}

// The first (or, from the end, the last) tile row or column of a grid holding a block; -1 when
// none does.
template <typename Grid>
int grid_extent(const Grid& g, bool rows, bool from_end) {
  const int outer = rows ? g.rows() : g.cols(), inner = rows ? g.cols() : g.rows();
  for (int k = 0; k < outer; ++k) {
    const int i = from_end ? outer - 1 - k : k;
    for (int j = 0; j < inner; ++j)
      if (tile_has_data(rows ? g.get(j, i) : g.get(i, j))) return i;
  }
  return -1;
}

}  // namespace

c_save_len_b::c_save_len_b(c_write_stream& out) : out_(out), at_(out.position()) { write_int_be(out_, 0); }

void c_save_len_b::end() {
  const long long end = out_.position();
  out_.seek(at_);
  write_u32_be(out_, end - at_ - 4);
  out_.seek(end);
}

PsdSaver::PsdSaver(Pic* picture, c_write_stream* stream) : out(stream), pic(picture) {}

PsdSaver::~PsdSaver() = default;

void PsdSaver::WriteHeader() {
  write_text(*out, "8BPS");
  write_short_be(*out, 1);
  write_zeros(*out, 6);
  write_short_be(*out, static_cast<short>(3 + pic->channels.size()));
  write_int_be(*out, pic->height);
  write_int_be(*out, pic->width);
  write_short_be(*out, 8);
  write_short_be(*out, 3);
}

void PsdSaver::WriteColorModeData() { write_int_be(*out, 0); }

void PsdSaver::WriteImageResources() {
  c_save_len_b section(*out);
  write_text(*out, "8BIM");
  write_short_be(*out, 1005);
  write_short_be(*out, 0);  // empty name and its pad byte
  write_int_be(*out, 16);
  write_int_be(*out, pic->h_res);
  write_short_be(*out, static_cast<short>(pic->h_res_unit));
  write_short_be(*out, static_cast<short>(pic->h_width_unit));
  write_int_be(*out, pic->v_res);
  write_short_be(*out, static_cast<short>(pic->v_res_unit));
  write_short_be(*out, static_cast<short>(pic->v_height_unit));

  if (pic->channels.size() > 0) {
    std::vector<std::string> names;
    long long size = 0;
    for (AlphaChannel* c : pic->channels) {
      std::string bytes = utf8_to_cp932(c->name);
      bytes.resize(cp932_prefix_length(bytes, 255));
      size += static_cast<long long>(bytes.size()) + 1;
      names.push_back(std::move(bytes));
    }
    write_text(*out, "8BIM");
    write_short_be(*out, 1006);
    write_short_be(*out, 0);
    write_u32_be(*out, size);
    for (const std::string& n : names) {
      write_byte(*out, static_cast<unsigned char>(n.size()));
      out->write(n.data(), n.size());
    }
    if (size & 1) write_byte(*out, 0);
  }

  write_text(*out, "8BIM");
  write_short_be(*out, 1024);
  write_byte(*out, 11);
  write_text(*out, "Layer State");
  write_int_be(*out, 2);
  const int current = pic->IndexOfLayer(pic->GetCurrentLayer());
  write_ushort_be(*out, current < 0 ? 0xFFFF : static_cast<unsigned short>(current));
  section.end();
}

void PsdSaver::WriteLayerAndMaskInfo() {
  c_save_len_b section(*out);
  WriteLayers();
  write_int_be(*out, 0);  // no global layer mask
  section.end();
}

void PsdSaver::WriteLayers() {
  c_save_len_b info(*out);
  const int count = pic->GetLayerCount();
  write_short_be(*out, static_cast<short>(count));
  for (int i = 0; i < count; ++i) WriteLayerRecord(pic->GetLayer(i));
  form.SetPosition(0);
  form.SetMin(0);
  form.SetMax(count);
  const Layer* previous = nullptr;
  for (const c_saver_channel& c : channels) {
    if (form.GetLabel() != c.layer->name) {
      form.SetLabel(c.layer->name);
      form.RepaintLabel();
    }
    WriteChannel(c);
    if (previous && c.layer != previous) {
      form.SetPosition(form.GetPosition() + 1);
      form.Repaint();
    }
    previous = c.layer;
  }
  // The format keeps the layer information at an even length.
  if ((out->position() & 1) != 0) write_byte(*out, 0);
  info.end();
}

void PsdSaver::WriteLayerRecord(Layer* layer) {
  // A folder's tiles hold the composite of its contents, which the compositor makes again: a
  // folder is written without pixels, as its end marker is.
  LayerImage* image = layer->image.get();
  int top = -1, left = 0, bottom = 0, right = 0;
  if (layer->kind == 0) {
    top = image->ContentTop(), left = image->ContentLeft();
    bottom = image->ContentBottom(), right = image->ContentRight();
  }
  if (top < 0) top = left = bottom = right = 0;
  // Whole tiles, cut at the canvas: the pixels past it are never shown.
  write_int_be(*out, top * side);
  write_int_be(*out, left * side);
  write_int_be(*out, std::min(bottom * side, pic->height));
  write_int_be(*out, std::min(right * side, pic->width));

  LayerMask* mask = layer->mask.get();
  write_short_be(*out, mask ? 5 : 4);
  for (int id = -1; id <= 2; ++id) {
    write_short_be(*out, static_cast<short>(id));
    channels.push_back({layer, top, left, bottom, right, id, out->position()});
    write_int_be(*out, 0);
  }
  c_saver_channel mask_channel;
  if (mask) {
    const ScTiles& g = *mask->grid;
    mask_channel = {layer, grid_extent(g, true, false), grid_extent(g, false, false), -1, -1, -2, 0};
    const int last_row = grid_extent(g, true, true), last_col = grid_extent(g, false, true);
    mask_channel.row1 = last_row < 0 ? -1 : last_row + 1;
    mask_channel.col1 = last_col < 0 ? -1 : last_col + 1;
    // An empty mask tile masks nothing. Where the rectangle would leave such tiles outside and
    // the default says otherwise, the rectangle takes the whole grid so they keep their meaning.
    const bool covers_grid = mask_channel.row0 == 0 && mask_channel.col0 == 0 && mask_channel.row1 == g.rows() &&
                             mask_channel.col1 == g.cols();
    if (mask->default_value != 255 && !covers_grid) mask_channel = {layer, 0, 0, g.rows(), g.cols(), -2, 0};
    write_short_be(*out, -2);
    mask_channel.length_at = out->position();
    write_int_be(*out, 0);
    channels.push_back(mask_channel);
  }

  write_text(*out, "8BIM");
  const AnsiString key = layer_file_blend_key(layer);
  out->write(key.data(), 4);
  write_byte(*out, layer->opacity);
  write_byte(*out, layer->clipping ? 1 : 0);
  write_byte(*out, static_cast<unsigned char>((layer->visible ? 0 : 2) | (layer->preserve_transparency ? 1 : 0)));
  write_byte(*out, 0);

  c_save_len_b extra(*out);
  WriteMaskData(layer, mask ? &mask_channel : nullptr);
  write_int_be(*out, 0);  // no blending ranges
  WriteName(layer);
  if (layer->kind != 0) WriteSectionDivider(layer);
  WriteUnicodeName(layer);
  extra.end();
}

void PsdSaver::WriteMaskData(Layer* layer, const c_saver_channel* mask) {
  if (!layer->mask) {
    write_int_be(*out, 0);
    return;
  }
  if (!mask) throw "program error";
  write_int_be(*out, 20);
  write_int_be(*out, mask->row0 * side);
  write_int_be(*out, mask->col0 * side);
  write_int_be(*out, std::min(mask->row1 * side, pic->height));
  write_int_be(*out, std::min(mask->col1 * side, pic->width));
  write_byte(*out, static_cast<unsigned char>(layer->mask->default_value));
  write_byte(*out, static_cast<unsigned char>((layer->mask->flag1 ? 2 : 0) | (layer->mask->flag2 ? 4 : 0)));
  write_short_be(*out, 0);
}

void PsdSaver::WriteName(Layer* layer) {
  const std::string bytes = psd_stored_name(layer->name, layer->color_word);
  write_byte(*out, static_cast<unsigned char>(bytes.size()));
  out->write(bytes.data(), bytes.size());
  write_zeros(*out, 3 - static_cast<long long>(bytes.size() % 4));
}

void PsdSaver::WriteSectionDivider(Layer* layer) {
  write_text(*out, "8BIMlsct");
  if (layer->kind == 3) {
    write_int_be(*out, 4);
    write_int_be(*out, layer->kind);
    return;
  }
  // A folder names its blending here too: other programs take a folder's mode from this block.
  write_int_be(*out, 12);
  write_int_be(*out, layer->kind);
  write_text(*out, "8BIM");
  out->write(layer_file_blend_key(layer).data(), 4);
}

void PsdSaver::WriteUnicodeName(Layer* layer) {
  const std::string units = utf8_to_utf16be(layer->name);
  write_text(*out, "8BIMluni");
  write_u32_be(*out, 4 + static_cast<long long>(units.size()));
  write_u32_be(*out, static_cast<long long>(units.size() / 2));
  out->write(units.data(), units.size());
}

template <typename Fill>
void PsdSaver::write_plane_rows(long long counts_at, int width, int rows, Fill fill) {
  const size_t w = static_cast<size_t>(width);
  counts_.resize(static_cast<size_t>(rows));
  for (int first = 0; first < rows; first += side) {
    const int count = std::min(side, rows - first);
    band_.resize(w * static_cast<size_t>(count));
    fill(first, count, band_.data());
    packed_.resize(psd_packbits_max_size(w) * static_cast<size_t>(count));
    size_t total = 0;
    for (int r = 0; r < count; ++r) {
      const size_t n = psd_packbits_encode(packed_.data() + total, band_.data() + w * static_cast<size_t>(r), w);
      counts_[static_cast<size_t>(first + r)] = static_cast<uint16_t>(n);
      total += n;
    }
    out->write(packed_.data(), total);
  }
  const long long end = out->position();
  out->seek(counts_at);
  std::vector<unsigned char> table(static_cast<size_t>(rows) * 2);
  for (size_t i = 0; i < counts_.size(); ++i) {
    table[2 * i] = static_cast<unsigned char>(counts_[i] >> 8);
    table[2 * i + 1] = static_cast<unsigned char>(counts_[i]);
  }
  out->write(table.data(), table.size());
  out->seek(end);
}

void PsdSaver::WriteChannel(const c_saver_channel& c) {
  const long long start = out->position();
  write_short_be(*out, 1);
  const int cols = c.col1 - c.col0, rows = c.row1 - c.row0;
  if (cols > 0 && rows > 0) {
    // The plane covers the channel's tiles cut at the canvas, as the record's rectangle says.
    const int width = std::min(c.col1 * side, pic->width) - c.col0 * side;
    const int height = std::min(c.row1 * side, pic->height) - c.row0 * side;
    if (width <= 0 || height <= 0) throw "error";
    const size_t stride = static_cast<size_t>(width);
    const long long counts_at = out->position();
    write_zeros(*out, 2LL * height);
    Layer* layer = c.layer;
    // Each tile column of a band gives the bytes of its columns inside the plane.
    auto columns = [&](int col) {
      return static_cast<size_t>(std::min(side, width - (col - c.col0) * side));
    };
    if (c.id == -2) {
      if (!layer->mask) throw "error";
      ScTiles& grid = *layer->mask->grid;
      write_plane_rows(counts_at, width, height, [&](int first, int count, unsigned char* band) {
        const int row = c.row0 + first / side;
        for (int col = c.col0; col < c.col1; ++col) {
          if (col < 0 || row < 0 || col >= grid.cols() || row >= grid.rows()) throw "error";
          c_sc_tile_r view(grid.get(col, row));
          unsigned char* dest = band + static_cast<size_t>(col - c.col0) * side;
          const size_t n = columns(col);
          for (int y = 0; y < count; ++y) {
            if (view.data())
              std::memcpy(dest + static_cast<size_t>(y) * stride, view.data() + y * side, n);
            else
              std::memset(dest + static_cast<size_t>(y) * stride, 255, n);
          }
        }
      });
    } else if (c.id >= -1 && c.id <= 2) {
      // Tile pixels are blue, green, red, alpha: id 2 is byte 0, id -1 byte 3.
      const int byte = c.id < 0 ? 3 : 2 - c.id;
      write_plane_rows(counts_at, width, height, [&](int first, int count, unsigned char* band) {
        const int row = c.row0 + first / side;
        for (int col = c.col0; col < c.col1; ++col) {
          if (col < 0 || row < 0 || col >= layer->pic->tiles_x || row >= layer->pic->tiles_y) throw "error";
          c_tile_r view(layer->RefreshComposedTile(col, row));
          unsigned char* dest = band + static_cast<size_t>(col - c.col0) * side;
          const size_t n = columns(col);
          for (int y = 0; y < count; ++y) {
            unsigned char* d = dest + static_cast<size_t>(y) * stride;
            if (!view.data()) {
              std::memset(d, 0, n);
              continue;
            }
            extract_channel(d, view.data() + static_cast<size_t>(y) * side * 4, n, byte);
          }
        }
      });
    } else {
      throw "nop";
    }
  }
  const long long end = out->position();
  out->seek(c.length_at);
  write_u32_be(*out, end - start);
  out->seek(end);
  if (out->position() != end) throw "error";
}

void PsdSaver::recompose_stale_tiles() {
  // A tile never composed since the picture was made has counter 0 and no dirty flag.
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) {
      c_pic_tile_info* e = pic->GetTileInfo(c, r);
      if (e->counter == 0) e->dirty |= 1;
    }
  pic->RecomposeTiles(0, 0, pic->tiles_x - 1, pic->tiles_y - 1, 3);
}

void PsdSaver::WriteImageData() {
  recompose_stale_tiles();
  write_short_be(*out, 1);
  const int planes = 3 + pic->channels.size();
  const long long table_at = out->position(), table_step = 2LL * pic->height;
  write_zeros(*out, table_step * planes);
  const c_dib24& composite = *pic->composite;
  for (int ch = 0; ch < 3; ++ch) {
    // The composite keeps a border of one pixel; its pixels are blue, green, red.
    const size_t byte = static_cast<size_t>(2 - ch);
    write_plane_rows(table_at + table_step * ch, pic->width, pic->height, [&](int first, int count, unsigned char* band) {
      for (int y = 0; y < count; ++y) {
        const unsigned char* s = composite.pixel_address(1, first + y + 1) + byte;
        unsigned char* d = band + static_cast<size_t>(y) * static_cast<size_t>(pic->width);
        for (int x = 0; x < pic->width; ++x) d[x] = s[static_cast<size_t>(x) * 3];
      }
    });
  }
  for (int i = 0; i < pic->channels.size(); ++i) {
    ScTiles& grid = *pic->channels[i]->grid;
    write_plane_rows(table_at + table_step * (3 + i), pic->width, pic->height,
                     [&](int first, int count, unsigned char* band) {
                       const int row = first / side;
                       for (int col = 0; col * side < pic->width; ++col) {
                         const tile1* tile = grid.get(col, row);
                         if (!tile) throw "error";
                         c_sc_tile_r view(tile);
                         const int n = std::min(side, pic->width - col * side);
                         for (int y = 0; y < count; ++y) {
                           unsigned char* d = band + static_cast<size_t>(y) * static_cast<size_t>(pic->width) +
                                              static_cast<size_t>(col) * side;
                           if (view.data())
                             std::memcpy(d, view.data() + y * side, static_cast<size_t>(n));
                           else
                             std::memset(d, 0, static_cast<size_t>(n));
                         }
                       }
                     });
  }
}

bool write_psd(Pic* pic, c_write_stream& out) {
  if (!pic) return false;
  // What the format cannot hold is refused before anything is written.
  if (pic->GetLayerCount() > max_layers || 3 + pic->channels.size() > max_channels) throw "error";
  if (!layer_tables_writable(*pic, 3 + pic->channels.size())) throw "error";
  const uint32_t start = timeGetTime();
  PsdSaver saver(pic, &out);
  saver.form.SetCaption("保存中");
  saver.WriteHeader();
  saver.WriteColorModeData();
  saver.WriteImageResources();
  saver.WriteLayerAndMaskInfo();
  saver.WriteImageData();
  dprint_time("save time:" + int_to_str(static_cast<int>(timeGetTime() - start)));
  return true;
}

bool save_psd(CPicture* pic, c_write_stream& out) { return write_psd(dynamic_cast<Pic*>(pic), out); }

bool save_psd_file(CPicture* pic, const AnsiString& path) {
  if (!pic) return false;
  c_write_stream_temp file(path);
  if (!save_psd(pic, *file.stream())) return false;
  return file.commit();
}

}  // namespace paint
