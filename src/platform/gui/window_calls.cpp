// The capture, focus and window calls of the controls.

#include "platform/gui/controls.h"

#include <QApplication>
#include <QWidget>

#include "platform/gui/control_state.h"
#include "platform/gui/control_widget.h"
#include "platform/gui/guard.h"
#include "platform/gui/qt_bridge.h"

using namespace control_state;

TControl* GetCaptureControl() { return g_capture; }

void SetCaptureControl(TControl* c) {
  if (c == g_capture) return;
  TControl* old = g_capture;
  g_capture = c;
  if (old) old->Perform(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(dynamic_cast<TWinControl*>(c)));
}

HWND SetCapture(HWND w) {
  HWND old = dynamic_cast<TWinControl*>(g_capture);
  SetCaptureControl(w);
  return old;
}

BOOL ReleaseCapture() {
  SetCaptureControl(nullptr);
  return TRUE;
}

HWND GetCapture() {
  if (!g_capture) return nullptr;
  if (g_capture->windowed()) return static_cast<TWinControl*>(g_capture);
  return g_capture->Parent();
}

HWND SetFocus(HWND w) {
  HWND old = g_focus;
  if (w) w->SetFocus();
  return old;
}

HWND GetFocus() {
  if (QWidget* f = QApplication::focusWidget()) {
    for (QWidget* w = f; w; w = w->parentWidget())
      if (TWinControl* c = control_of_widget(w)) return c;
  }
  return nullptr;
}

LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return w ? w->Perform(msg, wp, lp) : 0; }

BOOL PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || !qApp) return FALSE;
  std::weak_ptr<void> alive = w->lifetime();
  QMetaObject::invokeMethod(
      qApp,
      [w, msg, wp, lp, alive] {
        if (alive.expired()) return;
        guarded([&] { w->Perform(msg, wp, lp); });
      },
      Qt::QueuedConnection);
  return TRUE;
}

BOOL InvalidateRect(HWND w, const RECT* r, BOOL) {
  if (!w) return FALSE;
  if (r) w->InvalidateRect(TRect(*r));
  else w->Invalidate();
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!w) return FALSE;
  w->Update();
  return TRUE;
}

BOOL GetClientRect(HWND w, RECT* r) {
  if (!w || !r) return FALSE;
  *r = w->ClientRect().ToRECT();
  return TRUE;
}

BOOL ClientToScreen(HWND w, POINT* p) {
  if (!w || !p) return FALSE;
  const TPoint s = w->ClientToScreen(TPoint(p->x, p->y));
  *p = POINT{s.x, s.y};
  return TRUE;
}

BOOL ScreenToClient(HWND w, POINT* p) {
  if (!w || !p) return FALSE;
  const TPoint c = w->ScreenToClient(TPoint(p->x, p->y));
  *p = POINT{c.x, c.y};
  return TRUE;
}

BOOL IsWindowVisible(HWND w) { return w && w->Showing() ? TRUE : FALSE; }

BOOL EnableWindow(HWND w, BOOL enable) {
  if (!w) return FALSE;
  const bool was_disabled = !w->Enabled();
  w->SetEnabled(enable != FALSE);
  return was_disabled ? TRUE : FALSE;
}

BOOL LockWindowUpdate(HWND w) {
  if (w && g_locked) return FALSE;
  TWinControl* old = g_locked;
  g_locked = w;
  if (w && w->widget()) w->widget()->setUpdatesEnabled(false);
  if (!w && old && old->widget()) {
    old->widget()->setUpdatesEnabled(true);
    old->widget()->update();
  }
  return TRUE;
}

HDC GetDC(HWND w) {
  if (!w || !w->control_canvas()) return nullptr;
  return w->control_canvas()->Handle();
}

int ReleaseDC(HWND, HDC) { return 1; }
