/*
 * Answers questions about the desktop from Qt's current screen list and works out where windows
 * may go. TScreen holds no data: sizes, areas and monitors are asked of Qt at each call, while
 * forms and cursors are forwarded to functions elsewhere. The placement functions reach the
 * monitors through the Screen pointer, and a new window's cascade place passes through the same
 * fitting step as a given one.
 */
#include "platform/gui/screen.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "platform/gui/cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt_bridge.h"

namespace {
TScreen g_screen;

// Right and Bottom lie one past the last pixel, so x 0 and width 1920 give Right 1920;
// QRect::right() would give 1919.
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
  // An empty size counts as one pixel, so a bare point can still be tested.
  const long long r = l + (width > 0 ? width : 1), b = t + (height > 0 ? height : 1);
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect m = Screen->MonitorBounds(i);
    // Touching edges do not count: a window starting at 1920 is off a monitor spanning 0 to 1920.
    if (l < m.Right && m.Left < r && t < m.Bottom && m.Top < b) return true;
  }
  return false;
}

namespace {

// The far edge of a span, held at the int limit.
int far_edge(int from, int size) { return static_cast<int>(std::min<long long>(1LL * from + size, INT_MAX)); }

long long overlap(const TRect& a, const TRect& b) {
  const long long w = std::min<long long>(a.Right, b.Right) - std::max<long long>(a.Left, b.Left);
  const long long h = std::min<long long>(a.Bottom, b.Bottom) - std::max<long long>(a.Top, b.Top);
  // Both sides are tested because two negative gaps would multiply into a positive area.
  return w > 0 && h > 0 ? w * h : 0;
}

// The work area of the monitor that shows most of the rectangle; none when no monitor shows any.
bool work_area_of(const TRect& r, TRect& area) {
  long long most = 0;
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const long long shown = overlap(r, Screen->MonitorBounds(i));
    // On a tie the lower-numbered monitor stays; with no overlap the caller's area is left
    // untouched.
    if (shown > most) {
      most = shown;
      area = Screen->MonitorWorkArea(i);
    }
  }
  return most > 0;
}

}  // namespace

TRect fit_into_work_area(int left, int top, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const TRect given(left, top, far_edge(left, width), far_edge(top, height));
  if (!Screen || Screen->MonitorCount() == 0) return given;
  // The primary work area is set first, as the fallback for centring when no monitor shows the
  // bounds.
  TRect area = Screen->WorkAreaRect();
  const bool shown = work_area_of(given, area);
  if (area.Width() <= 0 || area.Height() <= 0) return given;
  // Shrinking comes before clamping, so that the upper limit below cannot fall under the lower
  // one, which std::clamp requires.
  const int w = std::min(width, area.Width());
  const int h = std::min(height, area.Height());
  if (!shown) {
    const int l = area.Left + (area.Width() - w) / 2, t = area.Top + (area.Height() - h) / 2;
    return TRect(l, t, l + w, t + h);
  }
  // In an area from 0 to 1920, a 400 wide window at 1800 moves to 1520.
  const int l = std::clamp(left, area.Left, area.Right - w);
  const int t = std::clamp(top, area.Top, area.Bottom - h);
  return TRect(l, t, l + w, t + h);
}

TPoint default_window_place(int width, int height) {
  static int placed = 0;
  // Offsets run 0, 24, up to 168; the ninth window starts again at 0.
  const int step = 24 * (placed++ % 8);
  const TRect area = Screen ? Screen->WorkAreaRect() : TRect();
  const TRect r = fit_into_work_area(area.Left + 40 + step, area.Top + 40 + step, width, height);
  return TPoint(r.Left, r.Top);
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
