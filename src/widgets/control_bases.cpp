/*
 * Turns window messages into the virtual operations of the two control bases, and holds the back
 * buffer and glyph row helpers that controls draw with. In both bases the platform handles a
 * message first, a lifetime check follows, and a switch then calls the operation; the windowed
 * router answers erasing and IME composition ahead of that path. The drag flags set by a press
 * decide which operation a later move reaches. The left press and release also keep a process-wide
 * capture record, which the windowed destructor clears if it still names the dying control.
 */
#include "widgets/control_bases.h"

#include <cstring>
#include <exception>
#include <memory>

#include "foundation/dprint.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/ime.h"

namespace sgui {

namespace {

// Set by a windowed left press or by set_capture_window; null when no press is recorded.
HWND g_capture_window = nullptr;

// The IME result buffer: 1034 bytes of text and room for the terminator after a full one.
constexpr DWORD ime_text_limit = 1034;

// The macro sign-extends the low word: 0xFFFD reads as -3, where a plain LOWORD would give 65533.
// Drags outside the client area depend on this.
inline int pointer_x(LPARAM l) { return GET_X_LPARAM(l); }
inline int pointer_y(LPARAM l) { return GET_Y_LPARAM(l); }

}  // namespace

HWND capture_window() { return g_capture_window; }
// Changes the record alone; the platform's own capture is not touched.
void set_capture_window(HWND w) { g_capture_window = w; }

// --- TWinControl2 ------------------------------------------------------------------------------

TWinControl2::TWinControl2(TComponent* owner) : TCustomControl(owner) {}

// A control freed between press and release would otherwise leave the record pointing at freed
// memory.
TWinControl2::~TWinControl2() {
  if (g_capture_window == this) g_capture_window = nullptr;
}

void TWinControl2::WndProc(TMessage& msg) {
  try {
    route(msg);
  } catch (const std::exception& e) {
    dprint(AnsiString("exception in a control's message: ") + e.what());
  } catch (...) {
    // Reached for thrown values not derived from std::exception, which carry no text to print.
    dprint("exception in a control's message");
  }
}

void TWinControl2::route(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND) {
    // A result of 1 tells the window system that the background is already dealt with, so nothing
    // is painted before Draw.
    if (!erase_background) msg.Result = 1;
    else TCustomControl::WndProc(msg);
    return;
  }
  if (msg.Msg == WM_IME_COMPOSITION) {
    // lParam flags which parts of the composition changed. The finished text is taken here and the
    // message stops, because the default handling on Windows would deliver the same text again as
    // character messages.
    if (msg.LParam & GCS_RESULTSTR) {
      char buffer[ime_text_limit + 1];
      HIMC context = ImmGetContext(this);
      long n = ImmGetCompositionStringA(context, static_cast<DWORD>(GCS_RESULTSTR), buffer, ime_text_limit);
      ImmReleaseContext(this, context);
      // The call returns the number of bytes copied, without a terminator, or a negative error
      // code. An error becomes an empty text, and n = 1034 puts the terminator in the last
      // element, buffer[1034].
      if (n < 0) n = 0;
      if (n > static_cast<long>(ime_text_limit)) n = ime_text_limit;
      buffer[n] = 0;
      TextTyped(AnsiString(buffer));
      return;
    }
    if (!erase_background) msg.Result = 1;
    else TCustomControl::WndProc(msg);
    return;
  }

  // The platform's handling and every operation may free the control.
  std::weak_ptr<void> alive = lifetime();
  TCustomControl::WndProc(msg);
  // After this point members are read, so a control that was freed by the platform's handling has
  // to leave now.
  if (alive.expired()) return;

  const int x = pointer_x(msg.LParam), y = pointer_y(msg.LParam);
  const WPARAM keys = msg.WParam;
  switch (msg.Msg) {
    case WM_SETFOCUS: FocusGained(msg.WParam); break;
    case WM_KILLFOCUS: FocusLost(msg.WParam); break;
    case WM_WINDOWPOSCHANGED: Resized(); break;
    // Or-ing keeps the flags the platform has already answered. The two added here make dialog
    // navigation pass arrows and Tab on as key messages.
    case WM_GETDLGCODE: msg.Result |= DLGC_WANTARROWS | DLGC_WANTTAB; break;
    case WM_KEYDOWN: KeyPressed(msg.WParam); break;
    case WM_KEYUP: KeyReleased(msg.WParam); break;
    case WM_CHAR: CharTyped(static_cast<char>(msg.WParam & 0xFF)); break;
    case WM_MOUSEMOVE:
      if (!mouse_enabled) break;
      // The left drag wins when both buttons are down.
      if (left_drag) LeftDrag(x, y, keys);
      else if (right_drag) RightDrag(x, y, keys);
      else MouseHover(x, y, keys);
      break;
    case WM_LBUTTONDOWN:
      if (!mouse_enabled) break;
      if (focus_on_click) {
        SetFocus();
        // Changing the focus runs the focus handlers of this and other controls, and one of them
        // may free this control.
        if (alive.expired()) return;
      }
      // A windowless child that took the press keeps its capture: the window already holds it.
      if (GetCapture() != this) SetCapture(this);
      g_capture_window = this;
      // Set before the call, so a LeftDown that throws still leaves a drag for the release to end.
      left_drag = true;
      LeftDown(x, y, keys);
      break;
    case WM_LBUTTONUP:
      if (!mouse_enabled) break;
      // Capture and record are given up before LeftUp runs, so neither is left behind if LeftUp
      // throws or frees the control.
      ReleaseCapture();
      g_capture_window = nullptr;
      LeftUp(x, y, keys);
      if (alive.expired()) return;
      // The flag stays true while LeftUp runs, so a handler can still see the drag it is ending.
      // Clearing it writes to the object, hence the check before it.
      left_drag = false;
      break;
    case WM_LBUTTONDBLCLK:
      if (!mouse_enabled) break;
      // The second press of a double click arrives as this message in place of a button-down, so
      // it has to start the drag itself.
      left_drag = true;
      LeftDoubleClick(x, y, keys);
      break;
    case WM_RBUTTONDOWN:
      if (!mouse_enabled) break;
      right_drag = true;
      RightDown(x, y, keys);
      break;
    case WM_RBUTTONUP:
      if (!mouse_enabled) break;
      RightUp(x, y, keys);
      if (alive.expired()) return;
      right_drag = false;
      break;
    case WT_PROXIMITY:
      TabletProximity(msg.LParam);
      dprint("proximity");
      break;
    default: break;
  }
}

void TWinControl2::InvalidateNoErase() {
  if (!HandleAllocated() || !Parent() || !Parent()->HandleAllocated()) return;
  RECT r{0, 0, Width(), Height()};
  ::InvalidateRect(this, &r, FALSE);
}

void TWinControl2::SetLayoutWidth(int width) { SetWidth(width); }
void TWinControl2::LeftDown(int, int, WPARAM) {}
void TWinControl2::LeftDoubleClick(int x, int y, WPARAM keys) { LeftDown(x, y, keys); }
void TWinControl2::LeftDrag(int, int, WPARAM) {}
void TWinControl2::LeftUp(int, int, WPARAM) {}
void TWinControl2::RightDown(int, int, WPARAM) {}
void TWinControl2::RightDrag(int, int, WPARAM) {}
void TWinControl2::RightUp(int, int, WPARAM) {}
void TWinControl2::MouseHover(int, int, WPARAM) {}
void TWinControl2::TabletProximity(LPARAM) {}
void TWinControl2::FocusGained(WPARAM) {}
void TWinControl2::FocusLost(WPARAM) {}
void TWinControl2::KeyPressed(WPARAM) {}
void TWinControl2::KeyReleased(WPARAM) {}
void TWinControl2::CharTyped(char) {}
void TWinControl2::TextTyped(AnsiString) {}
void TWinControl2::Draw() {}
void TWinControl2::DrawTo(TCanvas*, int, int) {}
void TWinControl2::Resized() {}
void TWinControl2::Reserved() {}
void TWinControl2::IdleUpdate() {}

// --- TGraphicControl2 --------------------------------------------------------------------------

TGraphicControl2::TGraphicControl2(TComponent* owner) : TGraphicControl(owner) {}

TGraphicControl2::~TGraphicControl2() = default;

// There is no handler for exceptions here, no capture is taken, and a move without a left press
// calls nothing.
void TGraphicControl2::WndProc(TMessage& msg) {
  std::weak_ptr<void> alive = lifetime();
  TGraphicControl::WndProc(msg);
  if (alive.expired()) return;
  const int x = pointer_x(msg.LParam), y = pointer_y(msg.LParam);
  const WPARAM keys = msg.WParam;
  switch (msg.Msg) {
    case WM_MOUSEMOVE:
      if (left_drag) LeftDrag(x, y, keys);
      break;
    case WM_LBUTTONDOWN:
      left_drag = true;
      LeftDown(x, y, keys);
      break;
    case WM_LBUTTONUP:
      LeftUp(x, y, keys);
      // The same rule as in the windowed router: a LeftUp that frees the control must not be
      // followed by a write to left_drag.
      if (alive.expired()) return;
      left_drag = false;
      break;
    case WM_LBUTTONDBLCLK:
      left_drag = true;
      LeftDoubleClick(x, y, keys);
      break;
    case WM_RBUTTONDOWN: RightDown(x, y, keys); break;
    case WM_WINDOWPOSCHANGED: Resized(); break;
    default: break;
  }
}

void TGraphicControl2::RepaintNow() {
  if (!Visible() || !Parent() || !Parent()->HandleAllocated()) return;
  Canvas();
  Draw();
}

void TGraphicControl2::SetLayoutWidth(int width) { SetWidth(width); }
void TGraphicControl2::LeftDown(int, int, WPARAM) {}
void TGraphicControl2::LeftDoubleClick(int x, int y, WPARAM keys) { LeftDown(x, y, keys); }
void TGraphicControl2::LeftDrag(int, int, WPARAM) {}
void TGraphicControl2::LeftUp(int, int, WPARAM) {}
void TGraphicControl2::RightDown(int, int, WPARAM) {}
void TGraphicControl2::Draw() {}
void TGraphicControl2::DrawTo(TCanvas*, int, int) {}
void TGraphicControl2::DrawToParent(TCanvas* canvas, int x, int y) {
  // A control at Left 8, Top 4 in a parent drawn at (100, 50) paints at (108, 54).
  if (Visible()) DrawTo(canvas, x + Left(), y + Top());
}
void TGraphicControl2::Resized() {}
void TGraphicControl2::Reserved() {}
void TGraphicControl2::IdleUpdate() {}

// --- c_canvas_double_buffer --------------------------------------------------------------------

c_canvas_double_buffer::c_canvas_double_buffer(TCanvas* t, int l, int tp, int w, int h)
    : bitmap(new TBitmap()), target(t), left(l), top(tp), width(w), height(h) {
  bitmap->SetSize(w, h);
}

c_canvas_double_buffer::~c_canvas_double_buffer() {
  // The copy must come before the delete. The target canvas has to outlive this object; with a
  // null target the drawing is discarded.
  if (target) blt_bitmap(target->Handle(), left, top, width, height, bitmap, 0, 0);
  delete bitmap;
}

}  // namespace sgui

// Each character is one pixel to the right, up to the terminating zero. Disabling changes just the
// '1' pixels; '2' stays white.
void draw_pattern_row(TCanvas* canvas, int x, int y, const char* pattern, bool enabled) {
  const TColor ink = enabled ? clBlack : static_cast<TColor>(0x808080);
  for (int i = 0; pattern[i]; ++i) {
    if (pattern[i] == '1') canvas->SetPixel(x + i, y, ink);
    else if (pattern[i] == '2') canvas->SetPixel(x + i, y, clWhite);
  }
}

void draw_pattern_row_enabled(TCanvas* canvas, int x, int y, const char* pattern) {
  draw_pattern_row(canvas, x, y, pattern, true);
}
