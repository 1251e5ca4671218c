#include "document/paint/filter.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "document/compose/blend_simd.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_paint.h"
#include "foundation/bitmap.h"
#include "foundation/color_helpers.h"
#include "foundation/task_mgr.h"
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

namespace {

// The plain per-pixel statements: the form on processors without AVX2, and the definition the
// vector form is held to.
void hsv_pixels_plain(const c_filter_tables& f, const unsigned char* src, unsigned char* dst, const unsigned char* mask,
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

// The same statements sixteen pixels at a time, in 16-bit lanes, with the tables read by gathers
// and the two divisions made in single precision on 32-bit lanes. Both divide integers below 2^16
// by divisors below 256, where the single-precision quotient truncates to the integer one: a
// quotient that is not whole lies at least 1/255 from the integers, far beyond its rounding.

// The tables as the vector form reads them, rebuilt when the filter's tables change: for every
// hue index what hsv_to_rgb takes from the mapped hue, the weight of the one of q and t its
// sector uses (bits 0-7: 255 - position for q in even sectors, position for t in odd ones) and
// the sector (bits 8-10), or bit 14 for a hue outside 0..359, which gives black; and the
// saturation and value tables in slices of 16 entries, saturation in the low half of each
// slice and value in the high half, for byte shuffles. The 512-bit form reads the hue entries as
// 16-bit words (padded to six blocks of 64) and the saturation and value tables whole.
struct wide_tables {
  int32_t hue_info[361];
  alignas(64) uint16_t hue_words[384];
  alignas(64) unsigned char saturation[256];
  alignas(64) unsigned char value[256];
  alignas(32) unsigned char slices[16][32];
  alignas(32) unsigned char slice_starts[16][32];  // 16 k in every byte
  c_filter_tables made_from;
  bool made = false;
};

// Out of line, so that the loops hold the tables' address instead of asking for the thread's copy
// again and again.
__attribute__((noinline)) const wide_tables* widened(const c_filter_tables& f) {
  thread_local wide_tables w;
  if (w.made && std::memcmp(w.made_from.hue, f.hue, sizeof f.hue) == 0 &&
      std::memcmp(w.made_from.saturation, f.saturation, sizeof f.saturation) == 0 &&
      std::memcmp(w.made_from.value, f.value, sizeof f.value) == 0)
    return &w;
  for (int i = 0; i < 361; ++i) {
    const int hue = f.hue[i];
    if (hue < 0 || hue >= 360) {
      w.hue_info[i] = 1 << 14;
      continue;
    }
    const int position = ((hue * 1092 + 128) >> 8) & 255, sector = hue / 60;
    w.hue_info[i] = (sector % 2 ? position : 255 - position) | sector << 8;
  }
  for (int i = 0; i < 384; ++i) w.hue_words[i] = static_cast<uint16_t>(i < 361 ? w.hue_info[i] : 0);
  std::memcpy(w.saturation, f.saturation, sizeof w.saturation);
  std::memcpy(w.value, f.value, sizeof w.value);
  for (int i = 0; i < 256; ++i) {
    w.slices[i / 16][i % 16] = f.saturation[i];
    w.slices[i / 16][16 + i % 16] = f.value[i];
  }
  for (int k = 0; k < 16; ++k) std::memset(w.slice_starts[k], 16 * k, 32);
  std::memcpy(w.made_from.hue, f.hue, sizeof f.hue);
  std::memcpy(w.made_from.saturation, f.saturation, sizeof f.saturation);
  std::memcpy(w.made_from.value, f.value, sizeof f.value);
  w.made = true;
  return &w;
}

// Each pixel's bytes gathered by channel within its 128-bit half: four blue, four green, four red,
// four alpha.
alignas(32) constexpr char by_channel[32] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                            0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// For red, green and blue: by sector (0..7), 0xFF where the channel takes the value, then where
// it takes q or t. Sectors 0..5 give (v, q, p), (t, v, p), (p, v, q), (p, t, v), (q, p, v),
// (v, p, t); sector 7 stands for a saturation of 0, which gives the value everywhere.
// Both 128-bit halves of each table hold the same 16 bytes, as the byte shuffles read them.
alignas(32) constexpr char sector_masks[3][2][32] = {
    {{-1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, -1},
     {0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0}},
    {{0, -1, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, -1},
     {-1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0}},
    {{0, 0, 0, -1, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, -1},
     {0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0}},
};

namespace avx2 {
#define QV_HSV_TARGET QV_AVX2
#define QV_HSV_VBMI 0
#include "document/paint/filter_hsv_simd.inc"
#undef QV_HSV_VBMI
#undef QV_HSV_TARGET
}  // namespace avx2

namespace vbmi {
#define QV_HSV_TARGET __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512vbmi")))
#define QV_HSV_VBMI 1
#include "document/paint/filter_hsv_simd.inc"
#undef QV_HSV_VBMI
#undef QV_HSV_TARGET
}  // namespace vbmi

bool has_vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512vbmi");
}
const bool vbmi_present = has_vbmi();

}  // namespace

void filter_hsv_pixels(const c_filter_tables& f, const unsigned char* src, unsigned char* dst, const unsigned char* mask,
                       size_t stride) {
  if (g_blend_kernel_level >= 4 && vbmi_present)
    vbmi::hsv_pixels(f, src, dst, mask, stride);
  else if (g_blend_kernel_level >= 2)
    avx2::hsv_pixels(f, src, dst, mask, stride);
  else
    hsv_pixels_plain(f, src, dst, mask, stride);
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

bool Filter::in_place(int col, int row) const {
  const tile4* target = image_tile(col, row);
  const tile4* original = source->get(col, row);
  return tile_has_data(target) && tile_has_data(original) && target->kind == tile_kind_full &&
         (target->mode == tile_mode_raw || target->mode == tile_mode_refused) && target->size == tile4::full_size;
}

bool Filter::PreviewFirst(int c0, int r0, int c1, int r1, int& budget, bool& done) {
  const uint32_t start = timeGetTime();
  c0 = std::max(c0, 0), r0 = std::max(r0, 0);
  c1 = std::min(c1, tile_info->cols() - 1), r1 = std::min(r1, tile_info->rows() - 1);
  if (c0 > c1 || r0 > r1) return false;
  // After the first row the rows go to the worker pool, each claimed whole, in order, until the
  // budget has run out after a row that had work: the rows done are the first ones, as one by
  // one, though a row or two more may have been begun side by side before the time ran out. A tile
  // whose block is written in place is filtered there; the rest (packed or compact blocks, which
  // take and give back pool blocks) and the flags and invalidation follow on this thread, row by
  // row, in the same order.
  const int cols = c1 - c0 + 1;
  std::vector<unsigned char> filtered(static_cast<size_t>(r1 - r0 + 1) * static_cast<size_t>(cols));
  std::atomic<bool> processed_any{false};
  auto filter_row = [&](int k) {
    const int r = r0 + k;
    bool processed = false;
    for (int c = c0; c <= c1; ++c) {
      if (tile_info->get(c, r).done) continue;
      processed = true;
      if (!in_place(c, r)) continue;
      filter_tile(image_tile(c, r), source->get(c, r), c, r);
      filtered[static_cast<size_t>(k) * static_cast<size_t>(cols) + static_cast<size_t>(c - c0)] = 1;
    }
    if (processed) processed_any.store(true, std::memory_order_relaxed);
    return !(processed_any.load(std::memory_order_relaxed) &&
             static_cast<int>(timeGetTime() - start) > budget - 10);
  };
  // The first row on this thread alone, so that a budget spent by it stops the pass there.
  int rows_done = 1;
  if (filter_row(0)) rows_done += run_claimed(r1 - r0, [&](int k) { return filter_row(k + 1); });
  bool processed = false;
  for (int k = 0; k < rows_done; ++k) {
    const int r = r0 + k;
    for (int c = c0; c <= c1; ++c) {
      c_filter_tile_info& info = tile_info->get(c, r);
      if (info.done) continue;
      processed = true;
      if (!filtered[static_cast<size_t>(k) * static_cast<size_t>(cols) + static_cast<size_t>(c - c0)]) {
        process(c, r);
        continue;
      }
      info.done = 1;
      info.changed = 1;
      pic->InvalidateTile(layer, c, r);
    }
  }
  if (!processed) return false;
  if (r0 + rows_done <= r1) {
    done = false;
    budget = 0;
    pic->FlushPaper();
    return true;
  }
  pic->FlushPaper();
  if (HasWork()) done = false;
  return true;
}

bool Filter::HasWork() const {
  for (size_t i = 0; i < tile_info->count(); ++i)
    if (!(*tile_info)[i].done) return true;
  return false;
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
