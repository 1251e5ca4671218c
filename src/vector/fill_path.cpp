#include "vector/fill_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/brush_engine.h"
#include "brush/kernels/bezier_halves.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/pic_view.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"
#include "vector/bezier.h"

namespace paint {

hook<void(BrushEngine*, const c_bitmap_shift<unsigned char>&, int, int, int, int, int, mask_fill_kind,
          const c_bitmap<unsigned char>*)>
    path_mask_fill([](BrushEngine* engine, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                      int opacity, mask_fill_kind kind, const c_bitmap<unsigned char>* texture) {
      switch (kind) {
        case mask_fill_kind::brush:
          engine->FillMaskWithBrush(mask, x0, y0, x1, y1, opacity);
          break;
        case mask_fill_kind::brush_textured:
          engine->FillMaskTexturedWithBrush(mask, x0, y0, x1, y1, opacity, texture);
          break;
        case mask_fill_kind::erase:
          engine->FillMask(mask, x0, y0, x1, y1, opacity, kernel_erase);
          break;
      }
    });

const char* const brush_texture_option = "ﾌﾞﾗｼﾃｸｽﾁｬ";
const char* const no_texture_option = "なし";

namespace {

constexpr int block = 64;
constexpr int no_line = -10000;
constexpr int paint_mode_erase = 3;
constexpr int paint_mode_select = 5;
constexpr int paint_mode_edit = 33;
constexpr int texture_effect_gradient = 2;

int block_floor(int v) { return v / block * block; }
int block_ceil(int v) { return (v + block - 1) / block * block; }

// The columns a run's pixels cover, [first, last] inclusive.
void run_extent(const c_fill_path_points& run, int& first, int& last) {
  first = last = run.x;
  for (const c_fill_path_point* p = run.first_point; p; p = p->next) {
    first = std::min(first, p->x);
    last = std::max(last, p->x);
  }
}

// The neighbour patterns of an edge pixel (above, below, left, right covered) and the share of the
// pixel the outline's mean position inside it leaves covered.
unsigned char edge_coverage(bool up, bool down, bool left, bool right, double fx, double fy, unsigned char keep) {
  double v;
  if (!up && down && left && right)
    v = 255 - 255 * fy;
  else if (up && !down && left && right)
    v = 255 * fy;
  else if (up && down && !left && right)
    v = 255 - 255 * fx;
  else if (up && down && left && !right)
    v = 255 * fx;
  else if (up && !down && left && !right)
    v = 255 * fx * fy;
  else if (!up && down && left && !right)
    v = 255 * fx * (1 - fy);
  else if (!up && down && !left && right)
    v = 255 * (1 - fx) * (1 - fy);
  else if (up && !down && !left && right)
    v = 255 * fy * (1 - fx);
  else if (up && !down && !left && !right)
    v = 255 * fy;
  else if (!up && !down && left && !right)
    v = 255 * fx;
  else if (!up && down && !left && !right)
    v = 255 - 255 * fy;
  else if (!up && !down && !left && right)
    v = 255 - 255 * fx;
  else
    return keep;
  return static_cast<unsigned char>(v);
}

}  // namespace

c_fill_path_points::~c_fill_path_points() {
  // A run along a long horizontal edge holds thousands of pixels: no recursion.
  while (first_point) {
    c_fill_path_point* next = first_point->next;
    delete first_point;
    first_point = next;
  }
}

c_fill_path_line::~c_fill_path_line() { delete_all(*this); }

c_fill_path_data::c_fill_path_data(PicView* v)
    : view(v),
      pic(v ? v->pic : nullptr),
      bottom_limit(pic ? pic->height + 1.0 : 1.0),
      left(pic ? pic->width : 0),
      top(pic ? pic->height : 0) {
  if (pic) lines.resize(static_cast<size_t>(pic->height) + 2);
}

c_fill_path_data::~c_fill_path_data() = default;

int c_fill_path_data::clipped_left() const { return std::max(0, left); }
int c_fill_path_data::clipped_top() const { return std::max(0, top); }
int c_fill_path_data::clipped_right() const { return pic ? std::min(pic->width, right) : 0; }
int c_fill_path_data::clipped_bottom() const { return pic ? std::min(pic->height, bottom) : 0; }
bool c_fill_path_data::clipped_box_empty() const {
  return clipped_left() >= clipped_right() || clipped_top() >= clipped_bottom();
}

void c_fill_path_data::add_sub_path(const SubPath* sub) {
  first_run = current_run = nullptr;
  current_point = nullptr;
  if (!sub || !pic) return;
  const ptrvector<c_path_item>& items = sub->items;
  const int n = items.size();
  auto segment = [this](const c_path_item* a, const c_path_item* b) {
    const bezier4 c{a->anchor, a->out_handle, b->in_handle, b->anchor};
    if (vec::in_path_range(c)) trace(c.p0, c.p1, c.p2, c.p3);
  };
  for (int i = 0; i + 1 < n; ++i) segment(items[i], items[i + 1]);
  if (n >= 2) segment(items[n - 1], items[0]);
  for (const c_path_item* item : items) {
    grow_box(item->anchor);
    grow_box(item->in_handle);
    grow_box(item->out_handle);
  }
  close_loop();
}

void c_fill_path_data::grow_box(const Pos2d& p) {
  if (!is_path_point(p)) return;
  left = std::min(left, static_cast<int>(p.x));
  top = std::min(top, static_cast<int>(p.y));
  right = std::max(right, static_cast<int>(p.x + 1));
  bottom = std::max(bottom, static_cast<int>(p.y + 1));
}

void c_fill_path_data::trace(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3) {
  if (p0.y < top_limit && p1.y < top_limit && p2.y < top_limit && p3.y < top_limit) return;
  if (p0.y > bottom_limit && p1.y > bottom_limit && p2.y > bottom_limit && p3.y > bottom_limit) return;
  // A piece wholly left or right of the canvas (every point in a column before 0 or from the width
  // on, truncated toward zero) fills no pixel of its own: what counts is the scan lines it crosses,
  // where it enters each (which orders the runs of a line) and the side it lies on. Such a piece
  // that stays on one scan line is not divided further: its first point is the first of the
  // pieces it would be divided into, and the rest would only add points beside the canvas. A
  // piece that passes from one line to the next is divided as before, so each line is entered
  // at the same point. An outline reaching far past the canvas then costs what its lines cost,
  // not what its length does.
  const double right_edge = pic->width;
  const bool off_side = (p0.x <= -1 && p1.x <= -1 && p2.x <= -1 && p3.x <= -1) ||
                        (p0.x >= right_edge && p1.x >= right_edge && p2.x >= right_edge && p3.x >= right_edge);
  const bool one_line = static_cast<int>(p0.y) == static_cast<int>(p3.y);
  if (std::fabs(p3.y - p0.y) < 0.5 && ((off_side && one_line) || std::fabs(p3.x - p0.x) < 0.5)) {
    plot(p0.x, p0.y);
    return;
  }
  bezier4 first, second;
  split_bezier_half({p0, p1, p2, p3}, first, second);
  trace(first.p0, first.p1, first.p2, first.p3);
  trace(second.p0, second.p1, second.p2, second.p3);
}

void c_fill_path_data::plot(double x, double y) {
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  if (py < -1 || py >= pic->height + 1) return;
  if (!current_run || py != last_y) {
    auto run = std::make_unique<c_fill_path_points>();
    run->x = px;
    run->y = py;
    if (current_run) {
      run->prev_y = current_run->y;
      current_run->next_y = py;
    }
    c_fill_path_points* r = run.get();
    line(py).push_back(run.release());
    if (!first_run) first_run = r;
    current_run = r;
    r->first_point = current_point = new c_fill_path_point;
    r->count = 1;
  } else if (px != last_x) {
    current_point->next = new c_fill_path_point;
    current_point = current_point->next;
    current_run->count++;
  }
  current_point->count++;
  current_point->sum_x += x;
  current_point->sum_y += y;
  current_point->x = px;
  last_x = px;
  last_y = py;
}

void c_fill_path_data::close_loop() {
  if (!first_run) return;
  c_fill_path_points* last = current_run;
  if (last->y == first_run->y) {
    first_run->prev_y = last->prev_y;
    last->prev_y = last->next_y = no_line;
  } else {
    first_run->prev_y = last->y;
    last->next_y = first_run->y;
  }
}

bool c_fill_path_data::rasterise(c_bitmap_shift<unsigned char>& mask, unsigned char antialias) {
  if (!pic || clipped_box_empty()) return false;
  const c_bitmap<unsigned char>* bm = mask.bitmap;
  if (!bm || mask.width != pic->width || mask.height != pic->height || mask.left < 1 || mask.top < 1 ||
      static_cast<long long>(mask.left) + mask.width + 1 > bm->width ||
      static_cast<long long>(mask.top) + mask.height + 1 > bm->height)
    throw "error";
  // Every block a consumer visits, with the margin the edge pass reads around them.
  const int x0 = block_floor(clipped_left()) - 1, x1 = std::min(pic->width, block_ceil(clipped_right()));
  const int y0 = block_floor(clipped_top()) - 1, y1 = std::min(pic->height, block_ceil(clipped_bottom()));
  for (int y = y0; y <= y1; ++y) std::memset(mask.row(y) + x0, 0, static_cast<size_t>(x1 - x0 + 1));
  fill_spans(mask);
  if (antialias) antialias_edges(mask);
  return true;
}

void c_fill_path_data::fill_spans(c_bitmap_shift<unsigned char>& mask) {
  const int x0 = clipped_left(), x1 = clipped_right();
  auto fill = [&](unsigned char* row, int first, int last) {
    const int from = std::max(x0, first), to = std::min(x1, last + 1);
    if (from < to) std::memset(row + from, 255, static_cast<size_t>(to - from));
  };
  for (int y = clipped_top(); y < clipped_bottom(); ++y) {
    c_fill_path_line& runs = line(y);
    std::stable_sort(runs.begin(), runs.end(),
                     [](const c_fill_path_points* a, const c_fill_path_points* b) { return a->x < b->x; });
    unsigned char* row = mask.row(y);
    const c_fill_path_points* open = nullptr;
    int open_first = 0, first = 0, last = 0;
    for (c_fill_path_points* run : runs) {
      if (run->prev_y == run->next_y) continue;
      run_extent(*run, first, last);
      if (!open) {
        open = run;
        open_first = first;
        run->side = 1;
      } else {
        run->side = 2;
        fill(row, open_first, last);
        open = nullptr;
      }
    }
    for (const c_fill_path_points* run : runs) {
      if (run->prev_y != run->next_y) continue;
      run_extent(*run, first, last);
      fill(row, first, last);
    }
  }
}

void c_fill_path_data::antialias_edges(c_bitmap_shift<unsigned char>& mask) {
  const int x0 = clipped_left(), x1 = clipped_right();
  for (int y = clipped_top(); y < clipped_bottom(); ++y) {
    unsigned char* above = mask.row(y - 1);
    unsigned char* row = mask.row(y);
    unsigned char* below = mask.row(y + 1);
    for (const c_fill_path_points* run : line(y))
      for (const c_fill_path_point* p = run->first_point; p; p = p->next) {
        const int x = p->x;
        if (x < x0 || x >= x1) continue;
        // Truncation toward zero puts outline points from just outside the picture's top and left
        // edges into row and column 0; they count as lying on the edge.
        const double fx = std::clamp(p->sum_x / p->count - x, 0.0, 1.0);
        const double fy = std::clamp(p->sum_y / p->count - y, 0.0, 1.0);
        row[x] = edge_coverage(above[x] != 0, below[x] != 0, row[x - 1] != 0, row[x + 1] != 0, fx, fy, row[x]);
      }
  }
}

std::unique_ptr<c_bitmap_shift<unsigned char>> c_fill_path_data::make_mask(unsigned char antialias,
                                                                           const AnsiString& texture_option,
                                                                           bool clear_all) {
  auto bitmap = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(pic->width) + 2, pic->height + 2);
  if (clear_all) bitmap->fill_rect(0, 0, static_cast<int>(bitmap->width), bitmap->height, 0);
  auto mask = std::make_unique<c_bitmap_shift<unsigned char>>(bitmap.get(), 1, 1, pic->width, pic->height, true);
  bitmap.release();
  if (!rasterise(*mask, antialias)) return clear_all ? std::move(mask) : nullptr;
  if (texture_option == brush_texture_option)
    if (c_brush* brush = get_cur_brush())
      if (const c_bitmap<unsigned char>* texture = brush->get_texture_plane())
        multiply_mask_by_texture(*mask, *texture, clipped_left(), clipped_top(), clipped_right(), clipped_bottom());
  return mask;
}

void c_fill_path_data::fill(int opacity, unsigned char antialias, const AnsiString& texture_option) {
  // A brush that paints its texture in the drawing and background colours does so inside the
  // engine, whatever the option says.
  c_brush* brush = get_cur_brush();
  const c_bitmap<unsigned char>* texture = brush ? brush->get_texture_plane() : nullptr;
  if (texture && brush->slots[bp_texture_effect].w0 == texture_effect_gradient)
    paint_mask(paint_mode_edit, opacity, antialias, no_texture_option, mask_fill_kind::brush_textured, texture);
  else
    paint_mask(paint_mode_edit, opacity, antialias, texture_option, mask_fill_kind::brush, nullptr);
}

void c_fill_path_data::erase(int opacity, unsigned char antialias, const AnsiString& texture_option) {
  paint_mask(paint_mode_erase, opacity, antialias, texture_option, mask_fill_kind::erase, nullptr);
}

void c_fill_path_data::paint_mask(int paint_mode, int opacity, unsigned char antialias,
                                  const AnsiString& texture_option, mask_fill_kind kind,
                                  const c_bitmap<unsigned char>* texture) {
  BrushEngine* engine = get_paint_engine();
  if (!pic || !engine) return;
  std::unique_ptr<c_bitmap_shift<unsigned char>> mask = make_mask(antialias, texture_option, false);
  if (!mask) return;
  run_paint_pass(engine, pic, view, paint_mode, [&] {
    path_mask_fill(engine, *mask, clipped_left(), clipped_top(), clipped_right(), clipped_bottom(), opacity, kind,
                   texture);
  });
}

void c_fill_path_data::select(int opacity, unsigned char antialias, const AnsiString& texture_option,
                              unsigned char replace) {
  select_mask(opacity, antialias, texture_option, 0, replace);
}

void c_fill_path_data::deselect(int opacity, unsigned char antialias, const AnsiString& texture_option) {
  select_mask(opacity, antialias, texture_option, 1, 0);
}

void c_fill_path_data::select_mask(int opacity, unsigned char antialias, const AnsiString& texture_option, int subtract,
                                   unsigned char replace) {
  BrushEngine* engine = get_paint_engine();
  if (!pic || !engine) return;
  std::unique_ptr<c_bitmap_shift<unsigned char>> mask = make_mask(antialias, texture_option, replace != 0);
  if (!mask) return;
  run_paint_pass(engine, pic, view, paint_mode_select, [&] {
    pic->SelectFromMask(*mask, clipped_left(), clipped_top(), clipped_right(), clipped_bottom(), opacity, subtract,
                        replace);
  });
}

void c_fill_path_data::fill_tiles(Tiles* grid, int color, int opacity, unsigned char antialias) {
  if (!pic || !grid) return;
  std::unique_ptr<c_bitmap_shift<unsigned char>> mask = make_mask(antialias, no_texture_option, false);
  if (!mask) return;
  opacity = std::clamp(opacity, 0, 256);
  const int x0 = clipped_left(), y0 = clipped_top(), x1 = clipped_right(), y1 = clipped_bottom();
  const unsigned char b = static_cast<unsigned char>(color >> 16), g = static_cast<unsigned char>(color >> 8),
                      r = static_cast<unsigned char>(color);
  t_tile_mgr<64, 4>* pool = grid->mgr() ? grid->mgr() : pic->tile_mgr;
  const int col_end = std::min(grid->cols(), (x1 + block - 1) / block);
  const int row_end = std::min(grid->rows(), (y1 + block - 1) / block);
  struct cell {
    int col, row;
  };
  std::vector<cell> painted;
  for (int row = y0 / block; row < row_end; ++row)
    for (int col = x0 / block; col < col_end; ++col)
      if (!mask->is_tile_empty(col, row)) painted.push_back({col, row});
  // Every block first, so that running out of memory leaves the grid as it was.
  std::vector<t_tile<64, 4>*> given;
  try {
    for (const cell& c : painted) {
      t_tile<64, 4>* tile = grid->get(c.col, c.row);
      if (tile->data) continue;
      pool->alloc(tile);
      given.push_back(tile);
    }
  } catch (...) {
    for (t_tile<64, 4>* tile : given) pool->release(tile);
    throw;
  }
  for (const cell& c : painted) {
    c_tile_w pixels(grid->get(c.col, c.row));
    unsigned char* data = pixels.data();
    std::memset(data, 0, t_tile<64, 4>::full_size);
    const int tx0 = std::max(x0, c.col * block), tx1 = std::min(x1, c.col * block + block);
    const int ty0 = std::max(y0, c.row * block), ty1 = std::min(y1, c.row * block + block);
    for (int y = ty0; y < ty1; ++y) {
      const unsigned char* m = mask->row(y);
      unsigned char* out = data + (static_cast<size_t>(y - c.row * block) * block + (tx0 - c.col * block)) * 4;
      for (int x = tx0; x < tx1; ++x, out += 4) {
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = static_cast<unsigned char>((opacity * m[x]) >> 8);
      }
    }
  }
}

void run_paint_pass(BrushEngine* engine, Pic* pic, PicView* view, int paint_mode, const std::function<void()>& work) {
  auto top = [pic] { return pic->undo_stack.empty() ? nullptr : pic->undo_stack.back(); };
  const UndoData* before = top();
  auto take_back = [&] {
    if (top() == before) return;
    pic->Undo();
    pic->ClearRedo();
  };
  try {
    engine->BeginPaint(pic, view, paint_mode);
  } catch (...) {
    // The picture's pass may be open while the engine's stroke set-up failed: close the picture's
    // alone, the engine has no stroke to finish.
    if (pic->paint_kind) {
      pic->EndPaint();
      take_back();
    }
    throw;
  }
  try {
    work();
  } catch (...) {
    engine->EndPaint();
    take_back();
    throw;
  }
  engine->EndPaint();
}

void multiply_mask_by_texture(c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& texture, int x0,
                              int y0, int x1, int y1) {
  const int tw = static_cast<int>(texture.width), th = texture.height;
  if (tw <= 0 || th <= 0) return;
  x0 = std::max(0, x0), y0 = std::max(0, y0);
  x1 = std::min(mask.width, x1), y1 = std::min(mask.height, y1);
  for (int y = y0; y < y1; ++y) {
    unsigned char* m = mask.row(y);
    const unsigned char* t = texture.row(y % th);
    for (int x = x0; x < x1; ++x) {
      const unsigned v = m[x];
      if (v) m[x] = static_cast<unsigned char>((v * t[x % tw] * 257 + 1024) >> 16);
    }
  }
}

}  // namespace paint
