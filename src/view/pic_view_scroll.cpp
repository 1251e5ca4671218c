// Scrolling: a step that moves the picture buffer along, and the drag that moves the window's
// pixels and renders only what they uncover.

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/pic.h"
#include "view/pic_view.h"
#include "view/view_numbers.h"
#include "view/view_window.h"

namespace paint {

namespace {

constexpr int block_size = 32;

}  // namespace

void c_pic_view::ScrollBy(double dx, double dy) {
  const int c = trunc_to_int(-dx), d = trunc_to_int(-dy);
  if (!pic || (c == 0 && d == 0)) return;
  const Pos2d origin = ScreenToPic(0, 0), moved = ScreenToPic(c, d);
  double cx = center_x + moved.x - origin.x, cy = center_y + moved.y - origin.y;
  if (!std::isfinite(cx) || !std::isfinite(cy)) return;
  if (cx < 0 || cx >= pic->width || cy < 0 || cy >= pic->height) {
    cx = std::clamp(cx, 0.0, static_cast<double>(pic->width));
    cy = std::clamp(cy, 0.0, static_cast<double>(pic->height));
    if (cx == center_x && cy == center_y) return;
    center_x = cx;
    center_y = cy;
    InvalidateAll();
    Paint();
    ViewChanged();
    return;
  }
  center_x = cx;
  center_y = cy;
  if (ShowsSelectionEdge() || !picture_buffer()) {
    // The marching ants are tied to client positions, so nothing can be moved along.
    Redraw();
  } else {
    c_dib24* buffer = picture_buffer();
    buffer->shift(-c, -d);
    ++window_blits;
    view_window_blit(this, buffer, 0, 0, buffer->width, buffer->height, nullptr);
    // The uncovered strips: the vertical one in full height, the horizontal one beside it.
    auto render_strip = [this](int x, int y, int w, int h) {
      InvalidateRect(x, y, w, h);
      RenderCells(x, y, w, h, 0);
    };
    int x0 = 0, x1 = client_width;
    if (c > 0) {
      render_strip(client_width - c, 0, c, client_height);
      x1 = client_width - c;
    } else if (c < 0) {
      render_strip(0, 0, -c, client_height);
      x0 = -c;
    }
    if (d > 0)
      render_strip(x0, client_height - d, x1 - x0, d);
    else if (d < 0)
      render_strip(x0, 0, x1 - x0, -d);
  }
  ViewChanged();
}

void c_pic_view::ScrollWindowBy(double dx, double dy) {
  const int c = trunc_to_int(-dx), d = trunc_to_int(-dy);
  if (!pic || (c == 0 && d == 0)) return;
  const Pos2d origin = ScreenToPic(0, 0), moved = ScreenToPic(c, d);
  const double cx = center_x + moved.x - origin.x, cy = center_y + moved.y - origin.y;
  if (!std::isfinite(cx) || !std::isfinite(cy) || (cx == center_x && cy == center_y)) return;
  center_x = cx;
  center_y = cy;
  if (ShowsSelectionEdge()) {
    Redraw();
  } else if (picture_buffer()) {
    // Neither buffer moves and no cell flag changes: the drag ends with a full redraw.
    const std::vector<TRect> uncovered = view_window_scroll(this, -c, -d);
    const int cols = (client_width + block_size - 1) / block_size;
    const int rows = (client_height + block_size - 1) / block_size;
    std::vector<unsigned char> touched(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    for (const TRect& r : uncovered) {
      const TRect in = r.Intersect(TRect(0, 0, client_width, client_height));
      if (in.IsEmpty()) continue;
      for (int by = in.Top / block_size; by <= (in.Bottom - 1) / block_size; ++by)
        for (int bx = in.Left / block_size; bx <= (in.Right - 1) / block_size; ++bx)
          touched[static_cast<size_t>(by) * cols + bx] = 1;
    }
    const view_window_dc memory(this, screen_buffer());
    for (int by = 0; by < rows; ++by)
      for (int bx = 0; bx < cols; ++bx) {
        if (!touched[static_cast<size_t>(by) * cols + bx]) continue;
        const int x = bx * block_size, y = by * block_size;
        RenderRect(x, y, block_size, block_size, false);
        CopyRectToScreen(x, y, block_size, block_size);
        BlitRectToWindow(x, y, block_size, block_size, memory.get());
      }
  }
  ViewChanged();
}

}  // namespace paint
