#include "platform/gui/screen.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt_bridge.h"

namespace {
TScreen g_screen;

TRect rect_of(const QRect& r) { return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

QScreen* screen_at(int i) {
  const auto screens = QGuiApplication::screens();
  return i >= 0 && i < screens.size() ? screens[i] : nullptr;
}
}  // namespace

TScreen* Screen = &g_screen;

bool lies_on_a_monitor(int left, int top, int width, int height) {
  if (!Screen) return true;
  // 64-bit sums: a hand-written place near the int limit must not wrap around.
  const long long l = left, t = top;
  const long long r = l + (width > 0 ? width : 1), b = t + (height > 0 ? height : 1);
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect m = Screen->MonitorBounds(i);
    if (l < m.Right && m.Left < r && t < m.Bottom && m.Top < b) return true;
  }
  return false;
}

int TScreen::Width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

TRect TScreen::WorkAreaRect() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? rect_of(s->availableGeometry()) : TRect();
}

int TScreen::MonitorCount() const { return static_cast<int>(QGuiApplication::screens().size()); }

TRect TScreen::MonitorBounds(int i) const {
  QScreen* s = screen_at(i);
  return s ? rect_of(s->geometry()) : TRect();
}

TRect TScreen::MonitorWorkArea(int i) const {
  QScreen* s = screen_at(i);
  return s ? rect_of(s->availableGeometry()) : TRect();
}

int TScreen::FormCount() const { return form_count(); }
TCustomForm* TScreen::Forms(int i) const { return form_at(i); }

TCustomForm* TScreen::ActiveForm() const {
  for (int i = 0; i < form_count(); ++i)
    if (form_at(i)->Active()) return form_at(i);
  return nullptr;
}

TStringList TScreen::Fonts() const {
  TStringList l;
  for (const QString& f : QFontDatabase::families()) l.Add(astr(f));
  l.Sort();
  return l;
}

c_cursor* TScreen::Cursors(TCursor slot) const { return screen_cursor_slot(slot); }
void TScreen::SetCursors(TCursor slot, c_cursor* cursor) { set_screen_cursor_slot(slot, cursor); }
TCursor TScreen::Cursor() const { return screen_cursor(); }
void TScreen::SetCursor(TCursor c) { set_screen_cursor_id(c); }
