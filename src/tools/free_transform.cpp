#include "tools/free_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_paint.h"
#include "foundation/task_mem.h"

namespace paint {

double clamp_transform_scale(double scale) {
  if (!(scale >= min_transform_scale)) return min_transform_scale;  // also NaN
  return std::min(scale, max_transform_scale);
}

double scale_by_steps(double value, int64_t steps) {
  // 0.99^1400 is below 1 / 10^6, the whole allowed range: further steps change nothing that
  // clamping leaves.
  constexpr int64_t most = 1400;
  steps = std::clamp<int64_t>(steps, -most, most);
  if (steps <= 0) {
    for (int64_t i = 0; i < -steps; ++i) value *= 0.99;
  } else {
    for (int64_t i = 0; i < steps; ++i) value *= 1.0101010101010102;
  }
  return value;
}

tf_bitmap::tf_bitmap(int width, int height, bool cleared) : width_(width), height_(height) {
  if (width < 0 || height < 0) throw "error";
  const size_t row_bytes = 4 * (static_cast<size_t>(width) + 2);
  const size_t bytes = row_bytes * (static_cast<size_t>(height) + 2);
  // One block for all rows: a picture's worth of separate rows costs a page fault or more each,
  // where one large block comes in large pages.
  block_ = static_cast<unsigned char*>(cleared ? task_mem_alloc_zeroed(bytes) : task_mem_alloc(bytes));
  if (!block_) throw "error";
  rows_.reserve(static_cast<size_t>(height) + 2);
  for (int y = 0; y < height + 2; ++y) rows_.push_back(block_ + row_bytes * static_cast<size_t>(y));
  if (cleared) return;
  // The border is transparent in any case.
  std::memset(rows_.front(), 0, row_bytes);
  std::memset(rows_.back(), 0, row_bytes);
  for (unsigned char* row : rows_) {
    std::memset(row, 0, 4);
    std::memset(row + row_bytes - 4, 0, 4);
  }
}

tf_bitmap::~tf_bitmap() { task_mem_free(block_); }

Pos2d transform_source_point(const transform_params& p, double width, double height, double x, double y) {
  if (p.scale == 0) return {0, 0};
  const double u = (x - width / 2) / p.scale, v = (y - height / 2) / p.scale;
  const double c = std::cos(p.angle), s = std::sin(p.angle);
  return {u * c - v * s + p.centre_x, u * s + v * c + p.centre_y};
}

// Lifting runs in two passes: the first makes everything (the copy, the layer's new tiles) and
// changes nothing; the second trades blocks and allocates nothing. Running out of memory thus
// leaves the layer as it was.
c_transform_src::c_transform_src(PicView* v, Layer* l) : view(v), layer(l) {
  if (!layer || !layer->pic) throw "error";
  pic = layer->pic;
  cols = pic->tiles_x;
  rows = pic->tiles_y;
  params = {pic->width / 2.0, pic->height / 2.0, 1, 0};
  tile_flags.assign(2 * static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
  undo = std::make_unique<UndoPaintData>(pic->tile_mgr, cols, rows);
  undo->layer = layer;
  // Every pixel of the copy is written below, the border by the copy itself.
  bitmap = std::make_unique<tf_bitmap>(cols * 64, rows * 64, false);
  Tiles fresh(pic->tile_mgr, cols, rows);
  const bool selected = pic->has_selection && pic->work && pic->work->selection;
  const c_bitmap_shift<unsigned char>* mask = selected ? pic->work->selection.get() : nullptr;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const tile4* tile = layer->GetImageTile(c, r);
      if (!tile_has_data(tile) || (selected && !pic->work->mask_tile_used(c, r))) {
        for (int y = 0; y < 64; ++y) std::memset(bitmap->pixel(64 * c, 64 * r + y), 0, 64 * 4);
        continue;
      }
      tile4* out = fresh.get(c, r);
      out->set_kind_color(tile->kind_color() & ~0xFFu);
      pic->tile_mgr->alloc(out);
      c_tile_r in(tile);
      unsigned char* kept = out->data;
      std::memcpy(kept, in.data(), tile4::full_size);
      // Pixels past the picture's edge stay in the layer and out of the copy.
      const int w = std::min(64, pic->width - 64 * c), h = std::min(64, pic->height - 64 * r);
      bool content = false;
      for (int y = 0; y < 64; ++y) {
        unsigned char* copy = bitmap->pixel(64 * c, 64 * r + y);
        if (y >= h) {
          std::memset(copy, 0, 64 * 4);
          continue;
        }
        const unsigned char* m = mask ? mask->row(64 * r + y) + 64 * c : nullptr;
        unsigned char* keep = kept + static_cast<size_t>(y) * 64 * 4;
        if (!m) {
          std::memcpy(copy, keep, static_cast<size_t>(w) * 4);
          unsigned any = 0;
          for (int x = 0; x < w; ++x) {
            any |= keep[4 * x + 3];
            keep[4 * x + 3] = 0;
          }
          content |= any != 0;
        } else {
          for (int x = 0; x < w; ++x, copy += 4, keep += 4) {
            const int a = keep[3];
            const int lifted = m[x] * a / 255;
            copy[0] = keep[0];
            copy[1] = keep[1];
            copy[2] = keep[2];
            copy[3] = static_cast<unsigned char>(lifted);
            keep[3] = static_cast<unsigned char>(a * (255 - m[x]) / 255);
            content |= lifted != 0;
          }
          copy -= 4 * w;
        }
        if (w < 64) std::memset(copy + 4 * w, 0, static_cast<size_t>(64 - w) * 4);
      }
      tile_flags[2 * (static_cast<size_t>(r) * cols + c)] = content ? 1 : 0;
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      tile4* out = fresh.get(c, r);
      if (!out->data) continue;
      tile4* tile = layer->GetImageTile(c, r);
      undo->image_copies->get(c, r)->exchange(*tile);
      undo->image_marks->Set(c, r, 1);
      tile->exchange(*out);
      pic->InvalidateTile(layer, c, r);
    }
}

c_transform_src::~c_transform_src() = default;

Pos2d c_transform_src::source_point(double x, double y) const {
  return transform_source_point(params, pic->width, pic->height, x, y);
}

std::unique_ptr<UndoPaintData> c_transform_src::take_record() { return std::move(undo); }

void c_transform_src::restore_layer() {
  if (!undo) return;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (!undo->HasImageTile(c, r)) continue;
      layer->GetImageTile(c, r)->exchange(*undo->image_copies->get(c, r));
      undo->image_copies->get(c, r)->free_block();
      undo->image_marks->Set(c, r, 0);
      pic->InvalidateTile(layer, c, r);
    }
}

bool c_transform_src::tile_needed(int col, int row) const {
  const double x = 64.0 * col, y = 64.0 * row;
  const Pos2d p[4] = {source_point(x, y), source_point(x + 64, y), source_point(x, y + 64),
                      source_point(x + 64, y + 64)};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Pos2d& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  // A sample reads its right and lower neighbours: one pixel of margin on each side.
  auto tile_of = [](double v, int limit) {
    const double t = std::floor(v / 64);
    return static_cast<int>(std::clamp(t, -1.0, static_cast<double>(limit) + 1));
  };
  const int c0 = std::max(0, tile_of(x0 - 1, cols)), c1 = std::min(cols, tile_of(x1 + 1, cols) + 1);
  const int r0 = std::max(0, tile_of(y0 - 1, rows)), r1 = std::min(rows, tile_of(y1 + 1, rows) + 1);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c)
      if (has_content(c, r)) return true;
  return false;
}

namespace {

int64_t fixed(double v) {
  // Far outside any picture every sample is transparent; the clamp keeps the steps defined.
  return static_cast<int64_t>(std::llround(std::clamp(v, -1e12, 1e12) * 65536));
}

}  // namespace

void c_transform_src::render_tile(tile4* dest, int col, int row, Pos2d source, double inv_scale, double a) const {
  (void)col;
  (void)row;
  const int64_t step_xx = fixed(std::cos(a) * inv_scale), step_xy = fixed(std::sin(a) * inv_scale);
  const int64_t step_yx = -step_xy, step_yy = step_xx;
  // Sample positions count from pixel centres: the source pixel X covers [X, X + 1) and is read
  // at full weight at X + 0.5.
  const int64_t start_x = fixed(source.x - 0.5), start_y = fixed(source.y - 0.5);
  const int64_t w = pic->width, h = pic->height;
  unsigned char* out = dest->data;
  unsigned any = 0;
  for (int j = 0; j < 64; ++j) {
    int64_t sx = start_x + j * step_yx, sy = start_y + j * step_yy;
    for (int i = 0; i < 64; ++i, sx += step_xx, sy += step_xy, out += 4) {
      const int64_t X = sx >> 16, Y = sy >> 16;
      if (X < -1 || Y < -1 || X >= w || Y >= h) {
        std::memset(out, 0, 4);
        continue;
      }
      const unsigned fx = static_cast<unsigned>(sx >> 8) & 255, fy = static_cast<unsigned>(sy >> 8) & 255;
      const unsigned w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
      const unsigned char* p0 = bitmap->pixel(static_cast<int>(X), static_cast<int>(Y));
      const unsigned char* p1 = bitmap->pixel(static_cast<int>(X), static_cast<int>(Y) + 1);
      for (int k = 0; k < 4; ++k)
        out[k] = static_cast<unsigned char>((p0[k] * w00 + p0[4 + k] * w10 + p1[k] * w01 + p1[4 + k] * w11 + 32768) >> 16);
      any |= out[3];
    }
  }
  // A tile that shows nothing goes back to the pool rather than be composed for nothing.
  if (!any) pic->tile_mgr->release(dest);
}

FloatObject* c_transform_src::render(double centre_x, double centre_y, double scale, double angle, FloatObject* object) {
  std::unique_ptr<FloatObject> made;
  if (!object) {
    made = std::make_unique<FloatObject>(pic);
    object = made.get();
  }
  object->Clear();
  object->x = object->y = 0;
  params = {centre_x, centre_y, clamp_transform_scale(scale), angle};
  const double inv_scale = 1 / params.scale;
  try {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (!tile_needed(c, r)) continue;
        tile4* tile = object->grid->get(c, r);
        pic->tile_mgr->alloc(tile);
        render_tile(tile, c, r, source_point(64.0 * c + 0.5, 64.0 * r + 0.5), inv_scale, angle);
      }
  } catch (...) {
    object->Clear();
    throw;
  }
  made.release();
  return object;
}

}  // namespace paint
