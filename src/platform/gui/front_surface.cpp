#include "platform/gui/front_surface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/gui/qt_bridge.h"

namespace {

TRect client_part(HWND w, const RECT* r) {
  const TRect client = w->ClientRect();
  return r ? TRect(*r).Intersect(client) : client;
}

// The pixel of the window under the point, from the front surface of the innermost control
// that has one there, or as the widget paints itself.
std::optional<COLORREF> own_window_pixel(int x, int y) {
  QWidget* top = QApplication::topLevelAt(QPoint(x, y));
  if (!top) return std::nullopt;
  QWidget* w = top->childAt(top->mapFromGlobal(QPoint(x, y)));
  if (!w) w = top;
  for (QWidget* v = w; v; v = v->parentWidget()) {
    TWinControl* c = control_of_widget(v);
    if (!c || c->widget() != v || !c->backing_image() || c->backing_image()->isNull()) continue;
    const QPoint p = v->mapFromGlobal(QPoint(x, y));
    const QImage* img = c->backing_image();
    if (!img->rect().contains(p)) break;
    c->paint_pending();
    return colorref(QColor(img->pixel(p)));
  }
  const QPoint p = w->mapFromGlobal(QPoint(x, y));
  const QImage shot = w->grab(QRect(p, QSize(1, 1))).toImage();
  if (shot.isNull()) return std::nullopt;
  return colorref(QColor(shot.pixel(0, 0)));
}

}  // namespace

hook<std::optional<COLORREF>(int, int)> desktop_pixel_hook([](int x, int y) -> std::optional<COLORREF> {
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen) return std::nullopt;
  const QRect g = screen->geometry();
  const QImage shot = screen->grabWindow(0, x - g.x(), y - g.y(), 1, 1).toImage();
  if (shot.isNull() || shot.width() < 1 || shot.height() < 1) return std::nullopt;
  return colorref(QColor(shot.pixel(0, 0)));
});

int ScrollWindowEx(HWND w, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* update_box,
                   UINT flags) {
  if (!w || !w->backing_image()) return RGN_ERROR;
  const TRect s = client_part(w, scroll);
  const TRect area = s.Intersect(client_part(w, clip));
  w->scroll_front_surface(area, dx, dy);
  const std::vector<TRect> uncovered = combine_rects({area}, {area.Offset(dx, dy)}, RGN_DIFF);
  if (update) update->rects = uncovered;
  if (update_box) {
    c_gdi_region box;
    box.rects = uncovered;
    GetRgnBox(&box, update_box);
  }
  if (flags & SW_INVALIDATE)
    for (const TRect& r : uncovered) w->InvalidateRect(r);
  return region_kind(uncovered);
}

COLORREF screen_pixel_color(int x, int y) {
  if (!qApp) return CLR_INVALID;
  if (std::optional<COLORREF> c = desktop_pixel_hook(x, y)) return *c;
  return own_window_pixel(x, y).value_or(CLR_INVALID);
}
