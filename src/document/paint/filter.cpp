#include "document/paint/filter.h"

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_paint.h"
#include "foundation/bitmap.h"
#include "foundation/color_helpers.h"
#include "platform/clock.h"

namespace paint {

namespace {

constexpr int side = 64;

// The masked blend of one byte: f where the pixel is fully selected, x where it is not at all.
inline unsigned char blend_by_selection(int x, int f, int e) {
  return static_cast<unsigned char>(f + (((x - f) * e + 256) >> 16));
}

// n / d for 0 <= n <= 65025 and 1 <= d <= 255, exactly, by a multiply: n * d stays below 2^24,
// so the rounding of the reciprocal never reaches the quotient.
struct reciprocal_table {
  uint32_t m[256];
  constexpr reciprocal_table() : m() {
    for (uint32_t d = 1; d < 256; ++d) m[d] = ((1u << 24) + d - 1) / d;
  }
};
constexpr reciprocal_table reciprocals;

inline int quotient(int n, int d) {
  const int q = static_cast<int>((static_cast<uint64_t>(n < 0 ? -n : n) * reciprocals.m[d]) >> 24);
  return n < 0 ? -q : q;
}

}  // namespace

Hsv filter_rgb_to_hsv(int r, int g, int b) {
  const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int d = max - min;
  Hsv out;
  out.v = static_cast<unsigned char>(max);
  if (d == 0) return out;
  out.s = static_cast<unsigned char>(quotient(d * 255, max));
  int h;
  if (max == g)
    h = quotient((b - r) * 60, d) + 120;
  else if (max == b)
    h = quotient((r - g) * 60, d) + 240;
  else
    h = quotient((g - b) * 60, d) + (g < b ? 360 : 0);
  out.h = h == 360 ? 0 : h;
  return out;
}

namespace {

// The application's 4-byte pool; the picture's own (the same one in the program) without it.
TileMgr* tile_pool(Pic* pic) {
  TileMgr* pool = get_tile_mgr();
  return pool ? pool : pic->tile_mgr;
}

}  // namespace

void filter_table_pixels(const c_filter_tables& f, const unsigned char* src, unsigned char* dst, const unsigned char* mask,
                         size_t stride) {
  // Each colour channel's own table followed by the master table, folded into one.
  unsigned char tb[256], tg[256], tr[256];
  for (int i = 0; i < 256; ++i) {
    tb[i] = f.master[f.blue[i]];
    tg[i] = f.master[f.green[i]];
    tr[i] = f.master[f.red[i]];
  }
  for (int y = 0; y < side; ++y) {
    const unsigned char* s = src + static_cast<size_t>(y) * side * 4;
    unsigned char* d = dst + static_cast<size_t>(y) * side * 4;
    if (!mask) {
      for (int x = 0; x < side; ++x, s += 4, d += 4) {
        d[0] = tb[s[0]];
        d[1] = tg[s[1]];
        d[2] = tr[s[2]];
        d[3] = f.alpha[s[3]];
      }
      continue;
    }
    const unsigned char* m = mask + static_cast<size_t>(y) * stride;
    for (int x = 0; x < side; ++x, s += 4, d += 4) {
      const int e = (255 - m[x]) * 257;
      d[0] = blend_by_selection(s[0], tb[s[0]], e);
      d[1] = blend_by_selection(s[1], tg[s[1]], e);
      d[2] = blend_by_selection(s[2], tr[s[2]], e);
      d[3] = blend_by_selection(s[3], f.alpha[s[3]], e);
    }
  }
}

void filter_hsv_pixels(const c_filter_tables& f, const unsigned char* src, unsigned char* dst, const unsigned char* mask,
                       size_t stride) {
  for (int y = 0; y < side; ++y) {
    const unsigned char* s = src + static_cast<size_t>(y) * side * 4;
    unsigned char* d = dst + static_cast<size_t>(y) * side * 4;
    const unsigned char* m = mask ? mask + static_cast<size_t>(y) * stride : nullptr;
    for (int x = 0; x < side; ++x, s += 4, d += 4) {
      if (m && !m[x]) continue;
      const Hsv hsv = filter_rgb_to_hsv(s[2], s[1], s[0]);
      unsigned char rgb[3];
      hsv_to_rgb(rgb, f.hue[hsv.h], f.saturation[hsv.s], f.value[hsv.v]);
      if (!m) {
        d[0] = rgb[2];
        d[1] = rgb[1];
        d[2] = rgb[0];
        continue;
      }
      const int e = (255 - m[x]) * 257;
      d[0] = blend_by_selection(s[0], rgb[2], e);
      d[1] = blend_by_selection(s[1], rgb[1], e);
      d[2] = blend_by_selection(s[2], rgb[0], e);
    }
  }
}

c_filter_tables::c_filter_tables() {
  for (int i = 0; i < 256; ++i)
    master[i] = red[i] = green[i] = blue[i] = alpha[i] = saturation[i] = value[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 360; ++i) hue[i] = i;
  hue[360] = 0;
}

Filter::Filter(Layer* l) : pic(l->pic), layer(l) {
  tile_info = std::make_unique<c_filter_tiles_info>(pic->tiles_x, pic->tiles_y);
  TileMgr* pool = tile_pool(pic);
  source = std::make_unique<Tiles>(pool, pic->tiles_x, pic->tiles_y);
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) {
      const tile4* from = image_tile(c, r);
      if (!tile_has_data(from)) continue;
      tile4* to = source->get(c, r);
      to->set_kind_color(from->kind_color());
      pool->alloc(to);
      copy_tile(to, from);
    }
}

Filter::~Filter() = default;

tile4* Filter::image_tile(int col, int row) const {
  return layer->image && layer->image->image ? layer->image->image->get(col, row) : nullptr;
}

bool Filter::selection_block(int col, int row, const unsigned char*& mask, size_t& stride) const {
  mask = nullptr;
  stride = 0;
  if (!pic->has_selection) return true;
  if (!pic->work->mask_tile_used(col, row)) return false;
  const auto* selection = static_cast<const c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
  mask = selection->row(row * side) + static_cast<size_t>(col) * side;
  stride = static_cast<size_t>(selection->stride);
  return true;
}

void Filter::apply_kernel(tile4* target, const tile4* source_tile, int col, int row, kernel_fn kernel) const {
  c_tile_r in(source_tile);
  c_tile_w out(target);
  const unsigned char* mask;
  size_t stride;
  if (!in.data() || !out.data() || !selection_block(col, row, mask, stride)) return;
  kernel(*this, in.data(), out.data(), mask, stride);
}

void Filter::filter_tile(tile4* target, const tile4* source_tile, int col, int row) {
  apply_kernel(target, source_tile, col, row, filter_table_pixels);
}

void c_filter_hsv::filter_tile(tile4* target, const tile4* source_tile, int col, int row) {
  apply_kernel(target, source_tile, col, row, filter_hsv_pixels);
}

void Filter::process_silently(int col, int row) {
  filter_tile(image_tile(col, row), source->get(col, row), col, row);
  c_filter_tile_info& info = tile_info->get(col, row);
  info.done = 1;
  info.changed = 1;
}

void Filter::process(int col, int row) {
  process_silently(col, row);
  pic->InvalidateTile(layer, col, row);
}

void Filter::PreviewStep(int& budget, bool& done) {
  const uint32_t start = timeGetTime();
  const int rows = tile_info->rows(), cols = tile_info->cols();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c)
      if (!tile_info->get(c, r).done) process(c, r);
    if (r + 1 < rows && static_cast<int>(timeGetTime() - start) > budget - 10) {
      done = false;
      budget = 0;
      pic->FlushPaper();
      return;
    }
  }
  pic->FlushPaper();
}

void Filter::ResetTiles() {
  for (size_t i = 0; i < tile_info->count(); ++i) (*tile_info)[i].done = 0;
}

void Filter::Revert() {
  for (int r = 0; r < tile_info->rows(); ++r)
    for (int c = 0; c < tile_info->cols(); ++c) {
      tile4* target = image_tile(c, r);
      const tile4* original = source->get(c, r);
      if (!tile_info->get(c, r).changed || !tile_has_data(target) || !tile_has_data(original)) continue;
      copy_tile(target, original);
      pic->InvalidateTile(layer, c, r);
    }
  pic->FlushPaper();
}

void Filter::Commit() {
  auto record = std::make_unique<UndoPaintData>(tile_pool(pic), pic->tiles_x, pic->tiles_y);
  record->layer = layer;
  // Everything that can fail comes first, so a failure leaves the originals with the filter.
  for (int r = 0; r < tile_info->rows(); ++r)
    for (int c = 0; c < tile_info->cols(); ++c)
      if (!tile_info->get(c, r).done) process_silently(c, r);
  for (int r = 0; r < tile_info->rows(); ++r)
    for (int c = 0; c < tile_info->cols(); ++c) {
      tile4* original = source->get(c, r);
      if (!tile_has_data(original)) continue;
      record->image_copies->get(c, r)->exchange(*original);
      pic->InvalidateTile(layer, c, r);
      record->image_marks->Set(c, r, 1);
    }
  pic->PushUndo(record.release());
  pic->FlushPaper();
}

}  // namespace paint
