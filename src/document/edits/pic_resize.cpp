// Canvas size changes: margins added (or, negative, cropped) on each side, with every
// picture-sized part rebuilt at the new size and the content shifted by (left, top). Each change
// is built completely beside the picture first and then traded in by moves alone, so running out
// of memory half-way leaves the picture as it was.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "document/edits/canvas_size_temp.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_copy.h"
#include "document/tiles/tile_paste.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_canvas.h"
#include "document/vec_path.h"
#include "foundation/cx_image.h"

namespace paint {

namespace {

using layer_data = UndoCanvasSize::c_layer_data;

int tiles_for(int pixels) { return (pixels + 63) >> 6; }

// Whether a crop by these margins cuts into the old tile whose top-left pixel is (x, y).
bool tile_cropped(const UndoCanvasSize& r, int x, int y, int width, int height) {
  return (r.left < 0 && x < -r.left) || (r.right < 0 && r.right + width < x + 64) || (r.top < 0 && y < -r.top) ||
         (r.bottom < 0 && r.bottom + height < y + 64);
}

// How a change moves content: by (dx, dy), keeping only what lands inside the rectangle
// [x0, x1) x [y0, y1), where the old picture and the new one overlap.
struct canvas_shift {
  canvas_shift(int dx_, int dy_, int from_width, int from_height, int to_width, int to_height)
      : dx(dx_), dy(dy_), x0(std::max(dx_, 0)), y0(std::max(dy_, 0)),
        x1(std::min(dx_ + from_width, to_width)), y1(std::min(dy_ + from_height, to_height)) {}
  int dx, dy, x0, y0, x1, y1;
};

// Pixels of the grid outside the shift's rectangle take the value an empty tile shows, and tiles
// wholly outside it go back to the pool. Edge tiles hold pixels past the picture's edge (dabs are
// painted in whole tiles) that would otherwise show where the canvas grows.
template <int N, int B>
void clear_outside(t_tiles<N, B>& g, const canvas_shift& s, unsigned char value) {
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      t_tile<N, B>* t = g.get(c, r);
      if (!tile_has_data(t)) continue;
      const int tx = c * N, ty = r * N;
      if (tx >= s.x0 && ty >= s.y0 && tx + N <= s.x1 && ty + N <= s.y1) continue;
      if (tx + N <= s.x0 || ty + N <= s.y0 || tx >= s.x1 || ty >= s.y1) {
        release_tile(g.mgr(), t);
        continue;
      }
      t_tile_w<N, B> w(t);
      const int left = std::clamp(s.x0 - tx, 0, N), right = std::clamp(s.x1 - tx, 0, N);
      for (int j = 0; j < N; ++j) {
        unsigned char* row = w.data() + static_cast<size_t>(j) * N * B;
        if (ty + j < s.y0 || ty + j >= s.y1) {
          std::memset(row, value, static_cast<size_t>(N) * B);
          continue;
        }
        std::memset(row, value, static_cast<size_t>(left) * B);
        std::memset(row + static_cast<size_t>(right) * B, value, static_cast<size_t>(N - right) * B);
      }
    }
}

// The selection inside the overlap, moved; the rest of the new mask stays clear. Selecting
// everything fills the mask's whole tile-rounded window, past the picture's edge.
void shift_selection(const c_bitmap_shift<unsigned char>& from, c_bitmap_shift<unsigned char>& to,
                     const canvas_shift& s) {
  if (s.x0 >= s.x1) return;
  for (int y = s.y0; y < s.y1; ++y)
    std::memcpy(to.row(y) + s.x0, from.row(y - s.dy) + (s.x0 - s.dx), static_cast<size_t>(s.x1 - s.x0));
}

// Draws every tile of src into dst moved by the shift, then clears what lies outside the overlap.
// Tiles that land wholly outside dst are skipped, so they give dst no cleared blocks.
template <int N, int B>
void shift_grid(t_tiles<N, B>& dst, const t_tiles<N, B>& src, const canvas_shift& s, unsigned char empty_value) {
  const int64_t w = static_cast<int64_t>(dst.cols()) * N, h = static_cast<int64_t>(dst.rows()) * N;
  for (int r = 0; r < src.rows(); ++r)
    for (int c = 0; c < src.cols(); ++c) {
      const t_tile<N, B>* t = src.get(c, r);
      if (!tile_has_data(t)) continue;
      const int64_t x = static_cast<int64_t>(c) * N + s.dx, y = static_cast<int64_t>(r) * N + s.dy;
      if (x + N <= 0 || y + N <= 0 || x >= w || y >= h) continue;
      if constexpr (B == 4)
        paste_tile_at(&dst, t, static_cast<int>(x), static_cast<int>(y));
      else
        paste_sc_tile_at(&dst, t, static_cast<int>(x), static_cast<int>(y));
    }
  clear_outside(dst, s, empty_value);
}

// The grids a layer gets at the target size: its content shifted, fresh composed tiles and tile
// information.
void prepare_layer(layer_data& d, int columns, int rows, const canvas_shift& s) {
  Layer* l = d.layer;
  d.new_image = std::make_unique<Tiles>(l->image->image->mgr(), columns, rows);
  d.new_image->set_format(l->color_word);
  shift_grid(*d.new_image, *l->image->image, s, 0);
  d.new_composed = std::make_unique<Tiles>(l->image->composed->mgr(), columns, rows);
  if (l->mask) {
    d.new_mask = std::make_unique<ScTiles>(l->mask->grid->mgr(), columns, rows);
    shift_grid(*d.new_mask, *l->mask->grid, s, static_cast<unsigned char>(l->mask->default_value));
  }
  d.new_tile_info = std::make_unique<LayerTilesInfo>(columns, rows);
}

// Copies of the layer's tiles (and mask tiles) that the change crops, in grids of the old size.
void save_cropped(layer_data& d, const UndoCanvasSize& r, int width, int height) {
  Layer* l = d.layer;
  Tiles& image = *l->image->image;
  d.saved_image = std::make_unique<Tiles>(image.mgr(), image.cols(), image.rows());
  d.saved_image->set_format(l->color_word);
  ScTiles* mask = l->mask ? l->mask->grid.get() : nullptr;
  if (mask) d.saved_mask = std::make_unique<ScTiles>(mask->mgr(), mask->cols(), mask->rows());
  for (int row = 0; row < image.rows(); ++row)
    for (int col = 0; col < image.cols(); ++col) {
      if (!tile_cropped(r, col * 64, row * 64, width, height)) continue;
      copy_tile_into(*d.saved_image, d.saved_image->get(col, row), image.get(col, row));
      if (mask) copy_tile_into(*d.saved_mask, d.saved_mask->get(col, row), mask->get(col, row));
    }
}

// Puts the saved cropped tiles into the rebuilt grid; the rebuilt ones go into the saved grid.
template <int N, int B>
void exchange_saved(t_tiles<N, B>* rebuilt, t_tiles<N, B>* saved) noexcept {
  if (!rebuilt || !saved) return;
  for (int r = 0; r < saved->rows(); ++r)
    for (int c = 0; c < saved->cols(); ++c)
      if (tile_has_data(saved->get(c, r))) rebuilt->get(c, r)->exchange(*saved->get(c, r));
}

template <class Sub>
void shift_items(Sub* sub, double dx, double dy) {
  if (!sub) return;
  for (auto* item : sub->items)
    for (Pos2d* p : {&item->anchor, &item->in_handle, &item->out_handle}) {
      p->x += dx;
      p->y += dy;
    }
}

void shift_points(ptrvector<c_pen_point>& points, double dx, double dy) {
  for (c_pen_point* p : points) {
    p->x += dx;
    p->y += dy;
  }
}

// Image objects and pen strokes are placed in picture coordinates and move with the pixels.
void shift_layer_geometry(Layer* l, int dx, int dy) noexcept {
  for (c_vec_object* o : l->image->objects) {
    o->x += dx;
    o->y += dy;
    shift_items(o->sub_path, dx, dy);
  }
  for (c_pen_points* s : l->pen_strokes) {
    shift_points(s->raw_points, dx, dy);
    shift_points(s->working_points, dx, dy);
    shift_items(s->path, dx, dy);
    // The unset box (left above right) stays unset.
    if (s->left <= s->right) {
      s->left += dx;
      s->right += dx;
    }
    if (s->top <= s->bottom) {
      s->top += dy;
      s->bottom += dy;
    }
  }
}

// Whatever prepared grids a record's layer entries still hold (none installed, or the former
// grids after installing) go when the change is over, however it ends.
struct drop_prepared {
  UndoCanvasSize& record;
  ~drop_prepared() {
    for (layer_data* d : record.layer_data) {
      d->new_image.reset();
      d->new_composed.reset();
      d->new_mask.reset();
      d->new_tile_info.reset();
    }
  }
};

}  // namespace

bool Pic::ResizeCanvas(int left, int top, int right, int bottom) {
  if (!left && !top && !right && !bottom) return false;
  const int64_t w = width, h = height, l = left, t = top, r = right, b = bottom;
  if (-l >= w || -r >= w || -t >= h || -b >= h || -(l + r) >= w || -(t + b) >= h) return false;
  const int64_t new_width = w + l + r, new_height = h + t + b;
  if (new_width < 0 || new_width > max_image_side || new_height < 0 || new_height > max_image_side) return false;
  PushUndo(ResizeCanvasCore(left, top, right, bottom));
  if (width != new_width || height != new_height) throw "error";
  return true;
}

UndoCanvasSize* Pic::ResizeCanvasCore(int left, int top, int right, int bottom) {
  FinishPaint();
  auto record = std::make_unique<UndoCanvasSize>(left, top, right, bottom);
  drop_prepared dropping{*record};
  const int new_width = width + left + right, new_height = height + top + bottom;
  const int columns = tiles_for(new_width), rows = tiles_for(new_height);
  const canvas_shift shift(left, top, width, height, new_width, new_height);
  for (Layer* l : layers->layers) {
    auto d = std::make_unique<layer_data>(l);
    save_cropped(*d, *record, width, height);
    prepare_layer(*d, columns, rows, shift);
    record->layer_data.push_back(d.get());
    d.release();
  }
  c_canvas_size_temp temp(this, new_width, new_height);
  std::vector<std::unique_ptr<ScTiles>> channel_grids;
  for (AlphaChannel* ch : channels) {
    auto grid = std::make_unique<ScTiles>(ch->grid->mgr(), columns, rows);
    shift_grid(*grid, *ch->grid, shift, 0);
    channel_grids.push_back(std::move(grid));
  }
  // Slots for the former channel grids now, so that taking them in allocates nothing.
  record->channel_tiles.resize(static_cast<unsigned>(channels.size()));
  notify_listeners([&](PicListener* l) { l->OnPicResizing(this, new_width, new_height); });
  if (temp.has_pixels()) {
    shift_selection(*work->selection, *temp.paper->selection, shift);
    if (left < 0 || top < 0 || right < 0 || bottom < 0) record->selection = std::move(work->selection);
    install_canvas(temp, *record);
    for (int i = 0; i < channels.size(); ++i) {
      record->channel_tiles[static_cast<size_t>(i)] = channels[static_cast<size_t>(i)]->grid.release();
      channels[static_cast<size_t>(i)]->grid = std::move(channel_grids[static_cast<size_t>(i)]);
    }
    for (Layer* l : layers->layers) shift_layer_geometry(l, left, top);
    notify_listeners([&](PicListener* l) { l->OnPicResized(this); });
  }
  finish_canvas_change(new_width, new_height);
  return record.release();
}

RedoCanvasSize* Pic::RestoreCanvasSize(UndoCanvasSize* record) {
  if (float_object) throw "error";
  UndoCanvasSize& r = *record;
  auto redo = std::make_unique<RedoCanvasSize>(r.left, r.top, r.right, r.bottom);
  drop_prepared dropping{r};
  const int old_width = width - r.left - r.right, old_height = height - r.top - r.bottom;
  const int columns = tiles_for(old_width), rows = tiles_for(old_height);
  const canvas_shift shift(-r.left, -r.top, width, height, old_width, old_height);
  // The record fits only the layer list and channels it was made with.
  if (r.layer_data.size() != layers->layers.size() || r.channel_tiles.size() != channels.size()) throw "error";
  for (int i = 0; i < r.channel_tiles.size(); ++i) {
    const ScTiles* grid = r.channel_tiles[static_cast<size_t>(i)];
    if (!grid || grid->cols() != columns || grid->rows() != rows) throw "error";
  }
  for (int i = 0; i < r.layer_data.size(); ++i) {
    layer_data& d = *r.layer_data[static_cast<size_t>(i)];
    if (d.layer != layers->layers[static_cast<size_t>(i)]) throw "error";
    prepare_layer(d, columns, rows, shift);
    if (d.saved_image && (d.saved_image->cols() != columns || d.saved_image->rows() != rows)) throw "error";
    if (d.new_mask && d.saved_mask && (d.saved_mask->cols() != columns || d.saved_mask->rows() != rows))
      throw "error";
  }
  c_canvas_size_temp temp(this, old_width, old_height);
  notify_listeners([&](PicListener* l) { l->OnPicResizing(this, old_width, old_height); });
  if (temp.has_pixels()) {
    if (r.selection)
      std::swap(r.selection, temp.paper->selection);
    else
      shift_selection(*work->selection, *temp.paper->selection, shift);
    for (layer_data* d : r.layer_data) {
      exchange_saved(d->new_image.get(), d->saved_image.get());
      exchange_saved(d->new_mask.get(), d->saved_mask.get());
    }
    install_canvas(temp, r);
    for (int i = 0; i < channels.size(); ++i) {
      channels[static_cast<size_t>(i)]->grid.reset(r.channel_tiles[static_cast<size_t>(i)]);
      r.channel_tiles[static_cast<size_t>(i)] = nullptr;
    }
    r.channel_tiles.resize(0);
    for (Layer* l : layers->layers) shift_layer_geometry(l, -r.left, -r.top);
    notify_listeners([&](PicListener* l) { l->OnPicResized(this); });
  }
  finish_canvas_change(old_width, old_height);
  return redo.release();
}

void Pic::install_canvas(c_canvas_size_temp& temp, UndoCanvasSize& record) noexcept {
  temp.exchange();
  for (layer_data* d : record.layer_data) {
    Layer* l = d->layer;
    std::swap(l->image->image, d->new_image);
    std::swap(l->image->composed, d->new_composed);
    std::swap(l->tile_info, d->new_tile_info);
    if (l->mask && d->new_mask) std::swap(l->mask->grid, d->new_mask);
  }
}

// Throws "error" when the change was not made (a display buffer had no memory); the tree and
// the tiles are renewed either way.
void Pic::finish_canvas_change(int new_width, int new_height) {
  DiscardTree();
  RebuildTree();
  CheckSizes(new_width, new_height);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) InvalidateTile(nullptr, c, r);
}

}  // namespace paint
