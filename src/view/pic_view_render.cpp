// The cell renderer: buffers and cells, tile stamps, the idle redraw and the display options.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/compose/dib_cache.h"
#include "document/pic.h"
#include "foundation/task_mgr.h"
#include "foundation/tool_kinds.h"
#include "platform/clock.h"
#include "view/pic_view.h"
#include "view/view_numbers.h"
#include "view/view_window.h"

namespace paint {

namespace {

constexpr int cell_size = 64;
constexpr int tile_size = 64;
// From this many cells to render, or tiles to recompose, in one pass the worker pool shares the
// work: below it waking the pool's threads costs about what they would save.
constexpr int pooled_cells = 128;
constexpr int pooled_tiles = 64;
constexpr uint32_t no_picture_grey = 0xBBBBBB;  // (187, 187, 187)
// Smoothing waits this long after a zoom or view change, so that interaction stays quick.
constexpr uint32_t smoothing_delay_ms = 500;

// Which image a rectangle is drawn from, the finer image of the supersampled blits and the mode.
struct source_choice {
  int factor;
  int finer;  // 0: none
  int mode;
};

source_choice smoothing_source(double zoom) {
  if (zoom < 0.15) return {8, 2, 4};
  if (zoom < 2) return {4, 1, 4};
  return {1, 0, 0};
}

source_choice normal_source(double zoom, int mode) {
  if (zoom < 0.15) return {8, 4, mode};
  if (zoom < 0.28) return {4, 2, mode};
  if (zoom < 0.6) return {2, 1, mode};
  if (zoom <= 2) return {1, 1, mode};
  return {1, 0, 0};
}

}  // namespace

bool is_exact_zoom(double zoom) { return zoom == 1 || zoom == 0.5 || zoom == 0.25 || zoom == 0.125; }

void load_quad_rect(Pic* pic, const Pos2d corners[4]) {
  int x0 = trunc_to_int(corners[0].x), y0 = trunc_to_int(corners[0].y), x1 = x0, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    const int x = trunc_to_int(corners[i].x), y = trunc_to_int(corners[i].y);
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  pic->LoadRect(x0, y0, x1 - x0, y1 - y0);
}

c_dib24* c_pic_view::source_image(int factor) const {
  if (factor == 1) return pic->composite.get();
  const int slot = factor == 2 ? 0 : factor == 4 ? 1 : 2;
  return pic->caches[slot] ? &pic->caches[slot]->dib : nullptr;
}

void c_pic_view::Paint() {
  if (!pic || !picture_buffer()) {
    // A minimised client has nothing to show.
    if (client_width > 0 && client_height > 0) view_window_fill(this, client_width, client_height, no_picture_grey);
    return;
  }
  // The view that drew the open operation paints it; this one catches up through its stamps.
  if (pic->paint_view && pic->paint_view != this) return;
  if (AllCellsClean()) {
    ++window_blits;
    view_window_blit(this, screen_buffer(), 0, 0, screen_buffer()->width, screen_buffer()->height, nullptr);
    return;
  }
  PaintCells(0);
}

void c_pic_view::PaintCells(int budget_ms) { RenderCells(0, 0, client_width, client_height, budget_ms); }

void c_pic_view::RenderCells(int x, int y, int w, int h, int budget_ms) {
  if (pic && !paper_mode && pic->whole_compose_due()) {
    // A picture just opened (Pic::defer_whole_compose): the navigator, which shows all of it,
    // waits for the whole compose of the idle pass; any other view composes what it is about to
    // draw first, with the tiles around it that the filtered blits read.
    if (IsNaviView()) return;
    const tile_range t = tiles_under(x, y, w, h);
    if (t.c0 <= t.c1 && t.r0 <= t.r1) pic->RecomposeTiles(t.c0 - 1, t.r0 - 1, t.c1 + 1, t.r1 + 1, 1);
  }
  const uint32_t t0 = timeGetTime();
  const int c0 = std::max(0, x / cell_size), r0 = std::max(0, y / cell_size);
  const int c1 = static_cast<int>(std::min<int64_t>((int64_t{x} + w) / cell_size, cell_cols - 1));
  const int r1 = static_cast<int>(std::min<int64_t>((int64_t{y} + h) / cell_size, cell_rows - 1));
  if (c0 > c1 || r0 > r1) return;
  const bool smoothing = high_quality2 && t0 - view_change_time >= smoothing_delay_ms;
  const uint32_t budget = static_cast<uint32_t>(std::max(budget_ms, 0));
  auto cell_at = [this](int c, int r) -> ViewCell& { return cells[static_cast<size_t>(r) * cell_cols + c]; };
  // With no cell flagged and none to smooth, the passes below only draw the overlays (paper mode
  // loads the work surface under every cell first, so it always goes through them).
  if (!paper_mode) {
    bool any = false;
    for (int r = r0; r <= r1 && !any; ++r)
      for (int c = c0; c <= c1 && !any; ++c) {
        const ViewCell& cell = cell_at(c, r);
        any = cell.dirty || cell.overlay_dirty || cell.rendered || (smoothing && cell.smooth_pending);
      }
    if (!any) {
      DrawOverlays();
      return;
    }
  }

  // Cells first..last of a row; whether they are smoothed is decided when they are begun, by the
  // time spent.
  auto render_row = [&](int r, int first, int last) {
    const bool smooth_now = smoothing && timeGetTime() - t0 < budget;
    for (int c = first; c <= last; ++c) {
      ViewCell& cell = cell_at(c, r);
      if (!cell.dirty && !(cell.smooth_pending && smooth_now)) continue;
      RenderRect(c * cell_size, r * cell_size, cell_size, cell_size, smooth_now);
      // Copied while its pixels are still in the cache; no later cell draws over it.
      CopyRectToScreen(c * cell_size, r * cell_size, cell_size, cell_size);
      cell.rendered = 1;
      if (smooth_now) cell.smooth_pending = 0;
    }
  };
  // Many cells go to the worker pool in runs of a few cells of a row, begun in order: each cell
  // writes only its own rectangle of the two buffers and its own flags, and the blits read the
  // picture's images, which nothing changes meanwhile. The paper's tiles are loaded and the
  // selection edge is drawn (both change shared state) on this thread alone.
  int to_render = 0;
  if (!paper_mode && !ShowsSelectionEdge() && get_task_mgr("") && !running_task_mgr())
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const ViewCell& cell = cell_at(c, r);
        to_render += cell.dirty || (smoothing && cell.smooth_pending);
      }
  if (to_render >= pooled_cells) {
    constexpr int run = 6;
    const int runs_per_row = (c1 - c0 + run) / run;
    run_claimed((r1 - r0 + 1) * runs_per_row, [&](int k) {
      const int first = c0 + k % runs_per_row * run;
      render_row(r0 + k / runs_per_row, first, std::min(first + run - 1, c1));
      return true;
    });
  } else {
    for (int r = r0; r <= r1; ++r) {
      if (paper_mode && pic)
        for (int c = c0; c <= c1; ++c) {
          const double l = c * cell_size, t = r * cell_size;
          const Pos2d corners[4] = {ScreenToPic(l, t), ScreenToPic(l + cell_size, t),
                                    ScreenToPic(l + cell_size, t + cell_size), ScreenToPic(l, t + cell_size)};
          load_quad_rect(pic, corners);
        }
      render_row(r, c0, c1);
    }
  }
  auto shown_again = [](const ViewCell& cell) { return cell.dirty || cell.overlay_dirty || cell.rendered; };
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const ViewCell& cell = cell_at(c, r);
      if (!cell.rendered && shown_again(cell)) CopyRectToScreen(c * cell_size, r * cell_size, cell_size, cell_size);
    }
  DrawOverlays();
  const view_window_dc memory(this, screen_buffer());
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      ViewCell& cell = cell_at(c, r);
      if (shown_again(cell)) BlitRectToWindow(c * cell_size, r * cell_size, cell_size, cell_size, memory.get());
      cell.dirty = cell.overlay_dirty = cell.rendered = 0;
    }
}

void c_pic_view::RenderRect(double x, double y, int w, int h, bool smooth) {
  if (w <= 0 || h <= 0 || !picture_buffer() || !pic) return;
  const int sx = floor_to_int(x), sy = floor_to_int(y);
  const Pos2d p = ScreenToPic(sx, sy);
  if (paper_mode) {
    BltPaper(pic->GetPaper(), angle, 1 / zoom, p.x, p.y, sx, sy, w, h);
  } else {
    const bool smoothed = smooth && !moving && antialias && !(is_exact_zoom(zoom) && angle == 0);
    const source_choice s = smoothed ? smoothing_source(zoom) : normal_source(zoom, high_quality ? 2 : 0);
    const double k = 1.0 / s.factor;
    BltComposite(source_image(s.factor), angle, k / zoom, p.x * k, p.y * k, sx, sy, w, h,
                 static_cast<uint32_t>(s.factor), s.finer ? source_image(s.finer) : nullptr, s.mode);
  }
  if (ShowsSelectionEdge()) DrawSelectEdgeInto(picture_buffer(), sx, sy, w, h);
}

void c_pic_view::CopyRectToScreen(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || !picture_buffer() || !screen_buffer()) return;
  screen_buffer()->copy_rect_from(*picture_buffer(), x, y, w, h);
}

void c_pic_view::BlitRectToWindow(int x, int y, int w, int h, HDC memory) {
  const c_dib24* from = screen_buffer();
  if (!from) return;
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x1 = std::min<int64_t>(from->width, int64_t{x} + w);
  const int64_t y1 = std::min<int64_t>(from->height, int64_t{y} + h);
  if (x0 >= x1 || y0 >= y1) return;
  ++window_blits;
  view_window_blit(this, from, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                   static_cast<int>(y1 - y0), memory);
}

bool c_pic_view::AllCellsClean() {
  if (!pic) return true;
  if (tile_stamps.size() != static_cast<size_t>(pic->tiles_x) * static_cast<size_t>(pic->tiles_y)) return false;
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c)
      if (tile_stamps[static_cast<size_t>(r) * pic->tiles_x + c].stamp != pic->GetTileStamp(c, r)) return false;
  return std::none_of(cells.begin(), cells.end(), [](const ViewCell& c) { return c.dirty || c.overlay_dirty; });
}

void c_pic_view::flag_changed_tile(int col, int row) {
  if (col < 0 || row < 0 || col >= pic->tiles_x || row >= pic->tiles_y) return;
  const size_t index = static_cast<size_t>(row) * pic->tiles_x + col;
  if (index >= tile_stamps.size()) return;
  const int counter = pic->GetTileStamp(col, row);
  if (tile_stamps[index].stamp == counter) return;
  tile_stamps[index].stamp = counter;
  ++stamps_taken;
  const double l = col * tile_size, t = row * tile_size;
  const Pos2d corners[4] = {PicToScreen(l, t), PicToScreen(l + tile_size, t), PicToScreen(l, t + tile_size),
                            PicToScreen(l + tile_size, t + tile_size)};
  double minx = corners[0].x, miny = corners[0].y, maxx = minx, maxy = miny;
  for (const Pos2d& p : corners) {
    minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
  }
  const int c0 = std::max(0, trunc_to_int(minx / cell_size)), r0 = std::max(0, trunc_to_int(miny / cell_size));
  const int c1 = std::min(cell_cols - 1, trunc_to_int((maxx + 1) / cell_size));
  const int r1 = std::min(cell_rows - 1, trunc_to_int((maxy + 1) / cell_size));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      ViewCell& cell = cells[static_cast<size_t>(r) * cell_cols + c];
      cell.dirty = cell.smooth_pending = 1;
    }
}

c_pic_view::tile_range c_pic_view::visible_tiles() const { return tiles_under(0, 0, client_width, client_height); }

c_pic_view::tile_range c_pic_view::tiles_under(int x, int y, int w, int h) const {
  const double right = static_cast<double>(x) + w, bottom = static_cast<double>(y) + h;
  const Pos2d corners[4] = {ScreenToPic(x, y), ScreenToPic(right, y), ScreenToPic(right, bottom), ScreenToPic(x, bottom)};
  int minx = trunc_to_int(corners[0].x), miny = trunc_to_int(corners[0].y), maxx = minx, maxy = miny;
  for (const Pos2d& p : corners) {
    const int px = trunc_to_int(p.x), py = trunc_to_int(p.y);
    minx = std::min(minx, px), maxx = std::max(maxx, px);
    miny = std::min(miny, py), maxy = std::max(maxy, py);
  }
  tile_range range;
  range.c0 = std::max(0, minx / tile_size);
  range.r0 = std::max(0, miny / tile_size);
  range.c1 = std::min(pic->tiles_x, maxx / tile_size + 1) - 1;
  range.r1 = std::min(pic->tiles_y, maxy / tile_size + 1) - 1;
  return range;
}

void c_pic_view::OnPicUpdate() {
  if (pic && pic->paint_view == this) UpdateVisibleTiles();
}

void c_pic_view::OnPicResized(Pic* resized) {
  if (!pic || resized != pic) return;
  tile_stamps.assign(static_cast<size_t>(pic->tiles_x) * static_cast<size_t>(pic->tiles_y), TileStamp());
  quiet_walk.valid = false;
  // The old row may lie beyond the smaller picture.
  resume_row = 0;
  Redraw();
}

void c_pic_view::UpdateVisibleTiles() {
  if (!pic || !picture_buffer()) return;
  const tile_range range = visible_tiles();
  for (int r = range.r0; r <= range.r1; ++r)
    for (int c = range.c0; c <= range.c1; ++c) flag_changed_tile(c, r);
  PaintCells(0);
}

void c_pic_view::UpdateChangedTiles() {
  if (!pic || (pic->paint_view && pic->paint_view != this)) return;
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) flag_changed_tile(c, r);
  PaintCells(0);
}

void c_pic_view::RedrawIncremental(int mask, int& budget_ms, bool& done) {
  if (!pic || !picture_buffer() || pic->tiles_y <= 0) return;
  const uint32_t t0 = timeGetTime();
  const tile_range range = visible_tiles();
  const int rows = pic->tiles_y;
  if (resume_row < 0 || resume_row >= rows) resume_row = 0;
  const uint32_t budget = static_cast<uint32_t>(std::max(budget_ms, 0));
  const uint64_t serial = pic_tile_change_serial();
  const quiet_walk_state& q = quiet_walk;
  // RecomposeTile rebuilds a missing tree before it looks at the flags: such a walk is not passed over.
  if (q.valid && pic->root && q.serial == serial && q.mask == mask && q.tiles_x == pic->tiles_x && q.tiles_y == pic->tiles_y &&
      q.range.c0 == range.c0 && q.range.r0 == range.r0 && q.range.c1 == range.c1 && q.range.r1 == range.r1) {
    // Nothing to recompose or flag: the cells are drawn as at the end of a whole walk.
    ++walks_passed_over;
    budget_ms = static_cast<int>(budget - (timeGetTime() - t0));
    PaintCells(budget_ms);
    return;
  }
  quiet_walk.valid = false;
  if (RecomposePooled(range, mask, t0, budget, budget_ms, done)) return;
  const uint64_t stamps_before = stamps_taken;
  for (int i = resume_row;;) {
    int next = i + 1;
    if (i >= range.r0 && i <= range.r1)
      for (int j = range.c0; j <= range.c1; ++j) {
        // The bilinear blits read one pixel beyond the tile, so the neighbours are made too.
        pic->RecomposeTile(j, i, mask);
        pic->RecomposeTile(j + 1, i, mask);
        pic->RecomposeTile(j + 1, i + 1, mask);
        pic->RecomposeTile(j, i + 1, mask);
        flag_changed_tile(j, i);
      }
    const uint32_t elapsed = timeGetTime() - t0;
    if (elapsed > budget) {
      PaintCells(0);
      resume_row = next >= rows ? 0 : next;
      budget_ms = 0;
      done = false;
      return;
    }
    if (next >= rows) next = 0;
    if (next == resume_row || rows == 1) {
      if (stamps_taken == stamps_before && pic_tile_change_serial() == serial)
        quiet_walk = {true, serial, mask, pic->tiles_x, pic->tiles_y, range};
      budget_ms = static_cast<int>(budget - (timeGetTime() - t0));
      PaintCells(budget_ms);
      resume_row = next;
      return;
    }
    i = next;
  }
}

bool c_pic_view::RecomposePooled(const tile_range& range, int mask, uint32_t t0, uint32_t budget, int& budget_ms,
                                 bool& done) {
  if (range.c0 > range.c1 || range.r0 > range.r1) return false;
  const int rows = pic->tiles_y, last_col = std::min(range.c1 + 1, pic->tiles_x - 1);
  const int below = range.r1 + 1 < rows ? range.r1 + 1 : -1;
  int dirty = 0;
  for (int r = range.r0; r <= (below >= 0 ? below : range.r1); ++r)
    for (int c = range.c0; c <= last_col; ++c) dirty += (pic->tile_info->peek(c, r).dirty & mask) != 0;
  if (dirty < pooled_tiles || !get_task_mgr("") || running_task_mgr()) return false;
  // The shown rows in the order the loop above takes them, from resume_row on, the row under the
  // last one after it where that is not shown (a clean tile costs only the look at its flags).
  std::vector<int> order;
  for (int k = 0; k < rows; ++k) {
    const int i = (resume_row + k) % rows;
    if (i < range.r0 || i > range.r1) continue;
    order.push_back(i);
    if (i == range.r1 && below >= 0) order.push_back(below);
  }
  const int made = pic->RecomposeRows(order, range.c0, last_col, mask, [&] { return timeGetTime() - t0 <= budget; });
  // The rows under those made whose own turn did not come; then every shown row made is drawn.
  int last_shown = -1;
  for (int k = 0; k < made; ++k) {
    const int i = order[static_cast<size_t>(k)];
    if (i == below) continue;
    for (int j = range.c0; j <= last_col; ++j) pic->RecomposeTile(j, i + 1, mask);
    for (int j = range.c0; j <= range.c1; ++j) flag_changed_tile(j, i);
    last_shown = i;
  }
  // As above, a pass whose time ran out draws plain and asks for another.
  const bool all_made = made == static_cast<int>(order.size());
  if (!all_made || timeGetTime() - t0 > budget) {
    PaintCells(0);
    if (!all_made && last_shown >= 0) resume_row = last_shown + 1 >= rows ? 0 : last_shown + 1;
    budget_ms = 0;
    done = false;
    return true;
  }
  budget_ms = static_cast<int>(budget - (timeGetTime() - t0));
  PaintCells(budget_ms);
  return true;
}

void c_pic_view::Idle(int& budget_ms, bool& done) { RedrawIncremental(1, budget_ms, done); }

void c_pic_view::SetAntialias(bool on) {
  if (antialias == (on ? 1 : 0)) return;
  antialias = on ? 1 : 0;
  Redraw();
}

void c_pic_view::SetHighQuality(bool on) {
  if (high_quality == (on ? 1 : 0)) return;
  high_quality = on ? 1 : 0;
  Redraw();
}

void c_pic_view::SetHighQuality2(bool on) {
  if (high_quality2 == (on ? 1 : 0)) return;
  high_quality2 = on ? 1 : 0;
  Redraw();
}

void c_pic_view::SetToolNumber(int n) {
  const auto kind = [](int t) { return is_select_paint(static_cast<unsigned short>(t)); };
  if (n == tool_number) return;
  const bool selection_shows_differently = kind(n) || kind(tool_number);
  tool_number = static_cast<int16_t>(n);
  if (!selection_shows_differently) return;
  InvalidateAll();
  if (has_window_handle(control)) Redraw();
}

}  // namespace paint
