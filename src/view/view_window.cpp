/*
 * Supplies the default hooks that bring a view's pixels to the screen. Fill and blit go through
 * the view's canvas, and scrolling goes through its control's window. Without a window, or when
 * the system call fails, the uncovered strips are computed instead, so the caller gets rectangles
 * to redraw either way.
 */
#include "view/view_window.h"

#include "platform/gui/controls.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/draw/region.h"
#include "platform/gui/front_surface.h"
#include "view/pic_view.h"

namespace paint {

namespace {

TWinControl* window_of(TControl* control) { return dynamic_cast<TWinControl*>(control); }

void fill_on_canvas(c_pic_view* view, int w, int h, uint32_t colour) {
  if (!view->canvas || w <= 0 || h <= 0) return;
  view->canvas->Brush->SetColor(static_cast<TColor>(colour));
  view->canvas->FillRect(TRect(0, 0, w, h));
}

void blit_to_canvas(c_pic_view* view, const c_dib24* from, int x, int y, int w, int h, HDC memory) {
  if (!view->canvas || !from) return;
  if (memory)
    BitBlt(view->canvas->Handle(), x, y, w, h, memory, x, y, SRCCOPY);
  else
    blt_dib24_rect(view->canvas->Handle(), x, y, w, h, from);
}

// With flags 0 the system invalidates nothing, so the returned rectangles are the caller's only
// notice of what needs drawing.
std::vector<TRect> scroll_front_surface(c_pic_view* view, int dx, int dy) {
  if (TWinControl* window = window_of(view->control)) {
    c_gdi_region uncovered;
    if (ScrollWindowEx(window, dx, dy, nullptr, nullptr, &uncovered, nullptr, 0) != RGN_ERROR)
      return uncovered.rects;
  }
  return uncovered_by_scroll(view->client_width, view->client_height, dx, dy);
}

}  // namespace

hook<void(c_pic_view*, int, int, uint32_t)> view_window_fill(fill_on_canvas);
hook<void(c_pic_view*, const c_dib24*, int, int, int, int, HDC)> view_window_blit(blit_to_canvas);
hook<std::vector<TRect>(c_pic_view*, int, int)> view_window_scroll(scroll_front_surface);

std::vector<TRect> uncovered_by_scroll(int w, int h, int dx, int dy) {
  if (w <= 0 || h <= 0) return {};
  const TRect client(0, 0, w, h);
  // A 100 x 50 client moved by (10, 0) still covers x 10 to 100, which leaves the strip from x 0
  // to 10.
  return combine_rects({client}, {client.Offset(dx, dy).Intersect(client)}, RGN_DIFF);
}

bool has_window_handle(TControl* control) {
  TWinControl* window = window_of(control);
  return window && window->HandleAllocated();
}

view_window_dc::view_window_dc(c_pic_view* view, const c_dib24* buffer) {
  // Otherwise dc_ stays empty and get() returns null, which sends blit_to_canvas down its
  // blt_dib24_rect branch.
  if (view->canvas && buffer) dc_.emplace(view->canvas->Handle(), buffer);
}

}  // namespace paint
