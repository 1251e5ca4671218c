// The PSD reader's conversion of channel planes into tiles, and the merged image. A layer's
// transparency is decoded a band of 64 rows at a time, which decides the tiles that keep a block;
// its colour rows are then decoded one row at a time into a buffer of one row and go at once into
// those tiles, so every tile byte is written once. A tile that would stay empty (transparent, or a
// mask that masks nothing) is never given a block. Masks, alpha channels, one-colour layers and
// the earlier form of the layer conversion (fill_layer_tiles_banded) go a band at a time.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "files/block_prefault.h"
#include "files/psd_io.h"
#include "files/psd_loader.h"
#include "files/psd_pixels.h"

namespace paint {

namespace {

constexpr int side = 64;

// The span of band rows or columns that a rectangle [lo, hi) covers inside cell [cell, cell + 64),
// clipped to [0, limit).
struct span {
  int from, to;
  bool empty() const { return from >= to; }
};

span cover(int lo, int hi, int cell, int limit) {
  return {std::max({lo, cell, 0}), std::min({hi, cell + side, limit})};
}

bool any_nonzero(const unsigned char* rows, size_t stride, int count, size_t from, size_t to) {
  for (int r = 0; r < count; ++r) {
    const unsigned char* p = rows + stride * static_cast<size_t>(r);
    size_t i = from;
    for (; i + 8 <= to; i += 8) {
      uint64_t eight;
      std::memcpy(&eight, p + i, 8);
      if (eight) return true;
    }
    for (; i < to; ++i)
      if (p[i]) return true;
  }
  return false;
}

}  // namespace

void PsdLoader::fill_layer_tiles_banded(psd_record& record) {
  Layer* layer = record.layer;
  Tiles& grid = *layer->image->image;
  // Only what falls inside the canvas is read: the pixels past it are never shown.
  const int x0 = std::max(record.left, 0), x1 = std::min(record.right, width);
  const int y0 = std::max(record.top, 0), y1 = std::min(record.bottom, height);
  if (x0 >= x1 || y0 >= y1) return;
  const int from = x0 - record.left, to = x1 - record.left;
  const size_t stride = static_cast<size_t>(x1 - x0);

  // Channel id -1, 0, 1, 2 in this order; grey files take all colours from channel 0.
  psd_record::channel* slots[4] = {record.slot(-1), record.slot(0), grayscale ? record.slot(0) : record.slot(1),
                                   grayscale ? record.slot(0) : record.slot(2)};
  std::optional<psd_plane_rows> readers[4];
  for (int k = 0; k < 4; ++k)
    if (slots[k] && !(grayscale && k > 1)) readers[k].emplace(*in, slots[k]->plane, mapped, &row_buffers_[k]);
  // A missing colour plane reads as 0, a missing transparency plane as 255.
  const std::vector<unsigned char> zeros(stride, 0), opaque(stride, 255);

  for (int row = y0 / side; row <= (y1 - 1) / side; ++row) {
    const span ys = cover(record.top, record.bottom, row * side, height);
    const int count = ys.to - ys.from, first = ys.from - record.top;
    const unsigned char* rows[4];
    size_t strides[4];
    for (int k = 0; k < 4; ++k) {
      const int source = grayscale && k > 1 ? 1 : k;
      if (readers[source]) {
        rows[k] = k == source ? readers[k]->read(first, count, from, to) : rows[source];
        strides[k] = stride;
      } else {
        rows[k] = k == 0 ? opaque.data() : zeros.data();
        strides[k] = 0;
      }
    }
    for (int col = x0 / side; col <= (x1 - 1) / side; ++col) {
      const span xs = cover(record.left, record.right, col * side, width);
      const size_t a = static_cast<size_t>(xs.from - x0), b = static_cast<size_t>(xs.to - x0);
      if (readers[0] && !any_nonzero(rows[0], stride, count, a, b)) continue;
      tile4* tile = grid.get(col, row);
      unsigned char* out = begin_layer_tile(grid, tile);
      if (count < side || xs.to - xs.from < side) std::memset(out, 0, tile4::full_size);
      for (int r = 0; r < count; ++r) {
        const size_t at = static_cast<size_t>(r);
        const unsigned char* alpha = rows[0] + strides[0] * at;
        const unsigned char* red = rows[1] + strides[1] * at;
        const unsigned char* green = rows[2] + strides[2] * at;
        const unsigned char* blue = rows[3] + strides[3] * at;
        unsigned char* p = out + (static_cast<size_t>(ys.from + r - row * side) * side +
                                  static_cast<size_t>(xs.from - col * side)) * 4;
        interleave_bgra(p, blue + a, green + a, red + a, alpha + a, b - a);
      }
      end_layer_tile(tile, out);
    }
  }
}

void PsdLoader::fill_layer_tiles(psd_record& record) {
  Layer* layer = record.layer;
  Tiles& grid = *layer->image->image;
  // Tiles of a one-colour layer take their pixels through a view, a whole tile at a time.
  if (!row_conversion || grid.get(0, 0)->kind != tile_kind_full) return fill_layer_tiles_banded(record);
  // Only what falls inside the canvas is read: the pixels past it are never shown.
  const int x0 = std::max(record.left, 0), x1 = std::min(record.right, width);
  const int y0 = std::max(record.top, 0), y1 = std::min(record.bottom, height);
  if (x0 >= x1 || y0 >= y1) return;
  const int from = x0 - record.left, to = x1 - record.left;
  const size_t stride = static_cast<size_t>(x1 - x0);

  // Transparency, red, green, blue; grey files take all colours from channel 0.
  psd_record::channel* slots[4] = {record.slot(-1), record.slot(0), grayscale ? nullptr : record.slot(1),
                                   grayscale ? nullptr : record.slot(2)};
  std::optional<psd_plane_rows> readers[4];
  for (int k = 0; k < 4; ++k)
    if (slots[k]) readers[k].emplace(*in, slots[k]->plane, mapped, &row_buffers_[k]);
  // A missing colour plane reads as 0, a missing transparency plane as 255.
  zeros_.assign(stride, 0);
  opaque_.assign(stride, 255);

  const int first_col = x0 / side, last_col = (x1 - 1) / side;
  struct target {
    unsigned char* out;  // where the tile's first covered pixel of the band's first row goes
    size_t a, b;         // its columns within the band's rows
  };
  std::vector<target> targets;
  targets.reserve(static_cast<size_t>(last_col - first_col + 1));

  for (int row = y0 / side; row <= (y1 - 1) / side; ++row) {
    const span ys = cover(record.top, record.bottom, row * side, height);
    const int count = ys.to - ys.from, first = ys.from - record.top;
    // The transparency of the whole band comes first: it decides which tiles keep a block.
    const unsigned char* alpha_band = nullptr;
    if (readers[0]) alpha_band = readers[0]->read(first, count, from, to);
    for (int k = 1; k < 4; ++k)
      if (readers[k]) readers[k]->begin_band(first, count, from, to);

    // The blocks first, made present together; then what the band's rows leave uncovered in
    // each is cleared, and nothing more.
    targets.clear();
    blocks_.clear();
    for (int col = first_col; col <= last_col; ++col) {
      const span xs = cover(record.left, record.right, col * side, width);
      const size_t a = static_cast<size_t>(xs.from - x0), b = static_cast<size_t>(xs.to - x0);
      if (alpha_band && !any_nonzero(alpha_band, stride, count, a, b)) continue;
      tile4* tile = grid.get(col, row);
      charge(tile4::full_size);
      grid.mgr()->alloc(tile);
      blocks_.push_back(tile->data);
      targets.push_back({nullptr, a, b});
    }
    prefault_blocks(blocks_.data(), blocks_.size(), tile4::full_size);
    const int top = ys.from - row * side;
    const size_t row_bytes = static_cast<size_t>(side) * 4;
    for (size_t i = 0; i < targets.size(); ++i) {
      target& t = targets[i];
      unsigned char* block = blocks_[i];
      const int left = (x0 + static_cast<int>(t.a)) % side;  // the covered columns' start in the tile
      const int right = left + static_cast<int>(t.b - t.a);
      if (top > 0) std::memset(block, 0, row_bytes * static_cast<size_t>(top));
      if (top + count < side)
        std::memset(block + row_bytes * static_cast<size_t>(top + count), 0,
                    row_bytes * static_cast<size_t>(side - top - count));
      if (left > 0 || right < side)
        for (int r = 0; r < count; ++r) {
          unsigned char* line = block + row_bytes * static_cast<size_t>(top + r);
          std::memset(line, 0, static_cast<size_t>(left) * 4);
          std::memset(line + static_cast<size_t>(right) * 4, 0, static_cast<size_t>(side - right) * 4);
        }
      t.out = block + row_bytes * static_cast<size_t>(top) + static_cast<size_t>(left) * 4;
    }

    // Row by row: each row of the three colour planes is decoded into a buffer of one row and
    // goes at once into the tiles that keep it. Rows of tiles that stay empty are decoded too,
    // so that a damaged row fails the load wherever it lies.
    for (int r = 0; r < count; ++r) {
      const unsigned char* alpha = alpha_band ? alpha_band + stride * static_cast<size_t>(r) : opaque_.data();
      const unsigned char* colour[3];
      for (int k = 1; k < 4; ++k) colour[k - 1] = readers[k] ? readers[k]->row(first + r) : nullptr;
      const unsigned char* red = colour[0] ? colour[0] : zeros_.data();
      const unsigned char* green = grayscale ? red : colour[1] ? colour[1] : zeros_.data();
      const unsigned char* blue = grayscale ? red : colour[2] ? colour[2] : zeros_.data();
      const size_t line = static_cast<size_t>(r) * side * 4;
      for (const target& t : targets)
        interleave_bgra(t.out + line, blue + t.a, green + t.a, red + t.a, alpha + t.a, t.b - t.a);
    }
  }
}

unsigned char* PsdLoader::begin_layer_tile(Tiles& grid, tile4* tile) {
  charge(tile4::full_size);
  grid.mgr()->alloc(tile);
  // Whole raw tiles are written in place; compact kinds go through a view.
  if (tile->kind == tile_kind_full) return tile->data;
  scratch_.resize(tile4::full_size);
  return scratch_.data();
}

void PsdLoader::end_layer_tile(tile4* tile, const unsigned char* pixels) {
  if (pixels == tile->data) return;
  std::memset(tile->data, 0, static_cast<size_t>(tile->size));
  c_tile_w view(tile);
  std::memcpy(view.data(), pixels, tile4::full_size);
}

void PsdLoader::fill_mask_tiles(psd_record& record) {
  Layer* layer = record.layer;
  auto mask = std::make_unique<LayerMask>(layer);
  mask->default_value = record.mask_default;
  mask->flag1 = (record.mask_flags >> 1) & 1;
  mask->flag2 = (record.mask_flags >> 2) & 1;
  ScTiles& grid = *mask->grid;
  const unsigned char fill = record.mask_default;
  // The columns of the mask inside the canvas, the only ones read.
  const int x0 = std::max(record.mask_left, 0), x1 = std::min(record.mask_right, width);
  const size_t stride = static_cast<size_t>(std::max(x1 - x0, 0));
  psd_plane_rows reader(*in, record.slot(-2)->plane, mapped, &row_buffers_[4]);
  scratch_.resize(tile1::full_size);

  for (int row = 0; row < pic->tiles_y; ++row) {
    const span ys = cover(record.mask_top, record.mask_bottom, row * side, height);
    const unsigned char* rows = nullptr;
    if (!ys.empty() && x0 < x1)
      rows = reader.read(ys.from - record.mask_top, ys.to - ys.from, x0 - record.mask_left, x1 - record.mask_left);
    for (int col = 0; col < pic->tiles_x; ++col) {
      const span xs = cover(record.mask_left, record.mask_right, col * side, width);
      // Pixels outside the mask's rectangle take its default; an all-255 tile masks nothing,
      // which an empty tile says already.
      unsigned char* out = scratch_.data();
      std::memset(out, fill, tile1::full_size);
      if (rows && !xs.empty()) {
        for (int y = ys.from; y < ys.to; ++y)
          std::memcpy(out + static_cast<size_t>(y - row * side) * side + static_cast<size_t>(xs.from - col * side),
                      rows + static_cast<size_t>(y - ys.from) * stride + static_cast<size_t>(xs.from - x0),
                      static_cast<size_t>(xs.to - xs.from));
      } else if (fill == 255) {
        continue;
      }
      if (std::all_of(out, out + tile1::full_size, [](unsigned char v) { return v == 255; })) continue;
      tile1* tile = grid.get(col, row);
      charge(tile1::full_size);
      grid.mgr()->alloc(tile);
      c_sc_tile_w view(tile);
      std::memcpy(view.data(), out, tile1::full_size);
    }
  }
  layer->mask = std::move(mask);
}

void PsdLoader::fill_channel_tiles(ScTiles& grid, const psd_plane& plane) {
  psd_plane_rows reader(*in, plane, mapped, &row_buffers_[4]);
  const size_t width = static_cast<size_t>(plane.width);
  for (int row = 0; row < pic->tiles_y; ++row) {
    const int y0 = row * side, count = std::min(side, plane.height - y0);
    const unsigned char* rows = reader.read(y0, count);
    for (int col = 0; col < pic->tiles_x; ++col) {
      const size_t x0 = static_cast<size_t>(col) * side;
      const size_t n = std::min<size_t>(side, width - x0);
      if (!any_nonzero(rows, width, count, x0, x0 + n)) continue;
      tile1* tile = grid.get(col, row);
      charge(tile1::full_size);
      grid.mgr()->alloc(tile);
      c_sc_tile_w view(tile);
      std::memset(view.data(), 0, tile1::full_size);
      for (int r = 0; r < count; ++r)
        std::memcpy(view.data() + static_cast<size_t>(r) * side, rows + static_cast<size_t>(r) * width + x0, n);
    }
  }
}

void PsdLoader::ReadImageData() {
  const int colours = grayscale ? 1 : 3;
  const bool made_layer = pic->GetLayerCount() == 0;
  // The merged image is checked whole even when nothing of it is used, so that a file cut short
  // anywhere fails.
  const int compression = read_u16_be(*in);
  std::vector<psd_plane> planes(static_cast<size_t>(channel_count));
  for (psd_plane& p : planes) {
    p.width = width;
    p.height = height;
  }
  scan_psd_merged_planes(*in, compression, planes);
  if (!made_layer && channel_count <= colours) return;

  if (made_layer) {
    psd_record record;
    record.layer = pic->layers->new_layer(0);
    record.bottom = height;
    record.right = width;
    for (int i = 0; i < std::min(colours, channel_count); ++i) {
      psd_record::channel c;
      c.id = static_cast<int16_t>(i);
      c.slotted = true;
      c.plane = std::move(planes[static_cast<size_t>(i)]);
      record.channels.push_back(std::move(c));
    }
    FinishLayer(record);
  }

  // A file that counts its layers negatively keeps the merged transparency as its first extra
  // channel; the alpha channels follow it.
  const int first_alpha = colours + (negative_layer_count ? 1 : 0);
  for (int i = first_alpha; i < channel_count; ++i) {
    auto channel = std::make_unique<AlphaChannel>(pic.get());
    fill_channel_tiles(*channel->grid, planes[static_cast<size_t>(i)]);
    const size_t n = static_cast<size_t>(pic->channels.size());
    if (n < alpha_names.size()) channel->name = alpha_names[n];
    pic->channels.push_back(channel.get());
    channel.release();
  }
}

}  // namespace paint
