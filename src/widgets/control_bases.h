#pragma once
// The two bases of every control of the widget set. Both turn window messages into a small set
// of virtual operations that receive client coordinates (sign-extended, negative outside the
// window while the pointer is captured) and the MK_ key flags of wParam.
//
// TWinControl2 is windowed: the platform handles each message first (routing pointer messages to
// windowless children included), then the router calls the operation; the whole routing runs
// inside a handler that drops every exception to the debug output, so a failing handler never
// unwinds into the window system (the message keeps the result it had). TGraphicControl2 is
// windowless and lets exceptions through to the parent's router.
//
// Drag flags live from a press to the matching release. A windowed left press records its
// window as the process-wide capture window, which the left release clears.

#include "platform/ansi_string.h"
#include "platform/gui/controls.h"

class TBitmap;

namespace sgui {

class TWinControl2 : public TCustomControl {
 public:
  explicit TWinControl2(TComponent* owner);
  ~TWinControl2() override;

  // The control's bounds in the content coordinates of the scroll box that holds it.
  int content_left = 0;
  int content_top = 0;
  int content_width = 0;
  int content_height = 0;
  bool right_drag = false;
  bool left_drag = false;
  // False: WM_ERASEBKGND is answered 1 without erasing.
  bool erase_background = true;
  // A left press first takes the keyboard focus.
  bool focus_on_click = true;
  // False: no pointer operation is called (focus, keys, resize and erasing go on).
  bool mouse_enabled = true;

  void WndProc(TMessage& msg) override;
  // Invalidates the whole client area without erasing, when the window and its parent exist.
  void InvalidateNoErase();

  // --- the operations the router calls, in this order ---
  virtual void SetLayoutWidth(int width);
  virtual void LeftDown(int x, int y, WPARAM keys);
  // A double click is a second press unless a control says otherwise.
  virtual void LeftDoubleClick(int x, int y, WPARAM keys);
  virtual void LeftDrag(int x, int y, WPARAM keys);
  virtual void LeftUp(int x, int y, WPARAM keys);
  virtual void RightDown(int x, int y, WPARAM keys);
  virtual void RightDrag(int x, int y, WPARAM keys);
  virtual void RightUp(int x, int y, WPARAM keys);
  // A move with neither drag flag set.
  virtual void MouseHover(int x, int y, WPARAM keys);
  virtual void TabletProximity(LPARAM lparam);
  virtual void FocusGained(WPARAM losing);
  virtual void FocusLost(WPARAM gaining);
  virtual void KeyPressed(WPARAM key);
  virtual void KeyReleased(WPARAM key);
  virtual void CharTyped(char c);
  // An IME result, whole.
  virtual void TextTyped(AnsiString text);
  // Paints the control on its own canvas.
  virtual void Draw();
  // Paints the control into another canvas with its top-left corner at (x, y).
  virtual void DrawTo(TCanvas* canvas, int x, int y);
  virtual void Resized();
  virtual void Reserved();
  // Refreshes the control from the application's state (idle list members).
  virtual void IdleUpdate();

 protected:
  void Paint() override { Draw(); }

 private:
  void route(TMessage& msg);
};

class TGraphicControl2 : public TGraphicControl {
 public:
  explicit TGraphicControl2(TComponent* owner);
  ~TGraphicControl2() override;

  bool left_drag = false;

  void WndProc(TMessage& msg) override;
  // Draws at once on the parent's canvas, when visible with a parent whose window exists.
  void RepaintNow();

  // --- the operations the router calls, in this order ---
  virtual void SetLayoutWidth(int width);
  virtual void LeftDown(int x, int y, WPARAM keys);
  virtual void LeftDoubleClick(int x, int y, WPARAM keys);
  virtual void LeftDrag(int x, int y, WPARAM keys);
  virtual void LeftUp(int x, int y, WPARAM keys);
  virtual void RightDown(int x, int y, WPARAM keys);
  // Paints on the parent's canvas.
  virtual void Draw();
  virtual void DrawTo(TCanvas* canvas, int x, int y);
  // DrawTo at the control's own place in a canvas whose origin is the parent's (x, y).
  virtual void DrawToParent(TCanvas* canvas, int x, int y);
  virtual void Resized();
  virtual void Reserved();
  virtual void IdleUpdate();

 protected:
  void Paint() override { Draw(); }
};

// The window that took the capture on its left press (null after the release). Only compared
// and passed to ReleaseCapture, never called through.
HWND capture_window();
void set_capture_window(HWND w);

// A back buffer for drawing without flicker: draw into bitmap's canvas; destruction copies the
// whole bitmap to the target canvas at (left, top) and frees it.
class c_canvas_double_buffer {
 public:
  c_canvas_double_buffer(TCanvas* target, int left, int top, int width, int height);
  virtual ~c_canvas_double_buffer();
  c_canvas_double_buffer(const c_canvas_double_buffer&) = delete;
  c_canvas_double_buffer& operator=(const c_canvas_double_buffer&) = delete;

  TBitmap* bitmap = nullptr;
  TCanvas* target = nullptr;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

}  // namespace sgui

// One row of a small glyph from a pattern text: '1' black (grey 0x808080 when not enabled), '2'
// white, anything else leaves the pixel.
void draw_pattern_row(TCanvas* canvas, int x, int y, const char* pattern, bool enabled);
void draw_pattern_row_enabled(TCanvas* canvas, int x, int y, const char* pattern);
