#pragma once
// The control bases of the platform library, over Qt widgets.
//
// TControl is every control; TGraphicControl is windowless (drawn on its parent's image at its
// own place, its mouse messages routed to it by the parent); TWinControl is windowed (a Qt
// widget; every Qt event becomes one message delivered to WndProc). A subclass overrides
// WndProc, handles what it wants and passes the rest to the base, whose handling is what the
// platform does with a message (DefaultHandler for the last step). Mouse messages carry the
// MK_ flags in wParam and client coordinates in lParam (signed 16-bit, negative while a
// captured drag leaves the control); keys arrive as virtual-key codes.
//
// A control that draws itself (TCustomControl, forms, panels) keeps a backing image of its
// client size: that image is its device context. Canvas calls write to it at any time, also
// outside a paint message, and are presented at the next paint event; Invalidate marks an area
// for the control's Paint (after the background is erased), which runs before the presentation.
//
// Ownership: a control belongs to its owner component (freed with it) and to its parent (a
// parent frees its child controls when it is freed). Free a control with Free(), so its
// destroy handlers run while it is whole.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/draw/canvas.h"
#include "platform/gui/component.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/win_messages.h"

class QObject;
class QWidget;
class QImage;
class QEvent;
class TWinControl;
class TPopupMenu;
class TCustomForm;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Control styles (the platform library's ControlStyle set).
using TControlStyle = uint32_t;
constexpr TControlStyle csAcceptsControls = 0x0001;
constexpr TControlStyle csCaptureMouse = 0x0002;
constexpr TControlStyle csClickEvents = 0x0008;
constexpr TControlStyle csDoubleClicks = 0x0020;
constexpr TControlStyle csOpaque = 0x0080;

// The position and size record of WM_WINDOWPOSCHANGED (lParam points at it).
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // --- bounds (relative to the parent's client area; a form's are on the screen) ---
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  virtual void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  virtual void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int l, int t, int w, int h);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }
  virtual void SetClientWidth(int w) { SetWidth(w); }
  virtual void SetClientHeight(int h) { SetHeight(h); }
  // The client origin in screen coordinates.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent.
  bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  // Caption and Text are one text, as in the platform library.
  const AnsiString& Caption() const { return text_; }
  void SetCaption(const AnsiString& s) { SetText(s); }
  virtual AnsiString Text() const { return text_; }
  virtual void SetText(const AnsiString& s);

  TColor Color() const { return color_; }
  virtual void SetColor(TColor c);
  // The control's font. A change made to it, or through SetFont, repaints the control and ends
  // its following of the parent's font (ParentFont).
  TFont* Font() { return &font_; }
  void SetFont(const TFont& f);
  virtual void FontChanged();
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool v);

  AnsiString Hint;
  bool ShowHint = false;
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);
  TPopupMenu* PopupMenu = nullptr;
  TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

  // --- messages ---
  virtual void WndProc(TMessage& msg);
  // What the platform does with a message nobody handled.
  virtual void DefaultHandler(TMessage& msg);
  LRESULT Perform(UINT msg, WPARAM w = 0, LPARAM l = 0);

  // --- painting ---
  virtual void Invalidate();
  // Paints what is invalid now (the platform's UpdateWindow).
  virtual void Update();
  void Repaint() {
    Invalidate();
    Update();
  }
  void Refresh() { Repaint(); }

  // Puts the control on top of its siblings; a window of its own on top of the screen, active.
  void BringToFront();
  void SendToBack();

  // The mouse capture: while set, every mouse message goes to this control.
  bool MouseCapture() const;
  void SetMouseCapture(bool v);

  virtual void Click();

  // The form that holds the control (null for a control outside any form).
  TCustomForm* GetParentForm() const;
  virtual bool windowed() const { return false; }

 protected:
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Resize();
  // Bounds have been stored; windowed controls move their widget.
  virtual void bounds_changed(int old_w, int old_h);
  virtual void visible_changed() {}
  virtual void enabled_changed() {}
  virtual void text_changed() {}
  virtual void color_changed() {}

  void handle_mouse(TMessage& msg);
  void invalidate_rect_in_parent(const TRect& r);
  // Sends WM_WINDOWPOSCHANGED with the present bounds after they changed.
  void report_window_pos(bool moved, bool sized);
  // Takes the parent's font without ending ParentFont.
  void inherit_font(const TFont& f);

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  AnsiString text_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool parent_font_ = true;
  TCursor cursor_ = crDefault;
  TAlign align_ = alNone;
  bool clicked_ = false;
  bool inheriting_font_ = false;

  friend class TWinControl;
};

// A windowless control: no widget of its own; it paints on its parent's image at its bounds
// and receives the mouse messages its parent routes to it.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;

  // A canvas on the parent's image, origin at this control's top-left, clipped to its bounds.
  TCanvas* Canvas();
  void WndProc(TMessage& msg) override;

 protected:
  virtual void Paint() {}
  void visible_changed() override;
  void bounds_changed(int old_w, int old_h) override;

 private:
  void bind_canvas();
  std::unique_ptr<TCanvas> canvas_;
};

using event_translator = std::function<bool(TWinControl* control, QWidget* widget, QEvent* event)>;

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  bool windowed() const override { return true; }
  HWND Handle() { return this; }
  bool HandleAllocated() const { return widget_ != nullptr; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(static_cast<size_t>(i)); }
  // The windowless child whose bounds hold the client point, topmost first; disabled and
  // hidden children are passed over.
  TControl* ControlAtPos(TPoint p, bool allow_disabled = false) const;

  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  void SetColor(TColor c) override;
  void FontChanged() override;

  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool v);

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void WndProc(TMessage& msg) override;
  void DefaultHandler(TMessage& msg) override;
  void Invalidate() override;
  // Marks r (client coordinates) for repainting; erase is accepted for compatibility (the
  // background is always erased before Paint unless WM_ERASEBKGND answers non-zero).
  void InvalidateRect(const TRect& r);
  void Update() override;
  // Shown, but its window not yet put on screen by the window system: whatever it paints shows
  // only once the window is exposed.
  bool AwaitingScreen() const;

  // Lays out the children that have an alignment.
  void Realign();

  // --- for the window part itself and the input services built on it ---
  QWidget* widget() const { return widget_; }
  // The widget the child controls are placed in.
  virtual QWidget* client_widget() const { return widget_; }
  // The top-level widget of a form (its frame), else widget().
  virtual QWidget* window_widget() const { return widget_; }
  // The backing image, null for a control that does not draw itself.
  QImage* backing_image() const;
  // Runs the pending paint (erase and Paint) into the backing image; called before presenting.
  void paint_pending();
  // Draws the backing image onto the widget (the widget's paint event).
  void present(QWidget* target, const TRect& r);
  // The canvas of a control that draws itself (null otherwise).
  TCanvas* control_canvas() const { return canvas_.get(); }
  // A Qt event reached the widget; true when it was consumed.
  virtual bool route_event(QEvent* e);
  // A child widget of a wrapped Qt control forwards its input here.
  bool route_native_event(QWidget* source, QEvent* e);
  // The bounds changed on the window system's side (a form resized by the user).
  void sync_bounds_from_widget();
  // Moves the front surface's pixels inside area (client coordinates) by (dx, dy), together with
  // the part of the pending paint that lies there; pixels that leave the area are lost, and the
  // area's pixels that nothing moved into keep what they showed. Shown at the next paint event.
  void scroll_front_surface(const TRect& area, int dx, int dy);

  // Input services register how further Qt event types become messages (tablet, drops).
  static void register_event_translator(int qt_event_type, event_translator t);

  // Key events: the form's handlers first when it previews keys, then the control's.
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char& key);

 protected:
  // Creates the widget; wrapped Qt controls pass their own.
  void create_widget(QWidget* w = nullptr, bool draws_itself = false);
  // Routes the input of an inner widget of a wrapped Qt control (a combo box's edit line).
  void watch_native_child(QWidget* child);
  virtual void DoEnter();
  virtual void DoExit();
  // Paints the control itself (forms, panels and custom controls draw here).
  virtual void PaintWindow() {}
  void bounds_changed(int old_w, int old_h) override;
  virtual void apply_geometry();
  virtual void AlignControls();
  // A child control moved or changed its size.
  virtual void child_bounds_changed(TControl* c) { (void)c; }

  void insert_control(TControl* c);
  void remove_control(TControl* c);
  void paint_children(const TRect& r);
  void destroy_children();

  QWidget* widget_ = nullptr;
  QObject* filter_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  bool tab_stop_ = false;
  bool native_ = false;  // a wrapped Qt control: unhandled input goes back to Qt

 private:
  friend class TControl;
  friend class TGraphicControl;
  struct backing;
  std::unique_ptr<backing> backing_;
  std::vector<TControl*> controls_;
  TControl* hover_child_ = nullptr;
  bool in_paint_ = false;
};

// A windowed control that draws itself on its canvas in Paint.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  TCanvas* Canvas() { return canvas_.get(); }

 protected:
  virtual void Paint() {}
  void PaintWindow() override { Paint(); }
};

// The mouse capture shared by the whole program (SetCapture's window or a windowless control).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* c);

// Win32-style window calls on our controls.
HWND SetCapture(HWND w);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND w);
HWND GetFocus();
LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// Queued: delivered from the event loop, never inside the caller.
BOOL PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
BOOL InvalidateRect(HWND w, const RECT* r, BOOL erase);
BOOL UpdateWindow(HWND w);
BOOL GetClientRect(HWND w, RECT* r);
BOOL ClientToScreen(HWND w, POINT* p);
BOOL ScreenToClient(HWND w, POINT* p);
BOOL IsWindowVisible(HWND w);
BOOL EnableWindow(HWND w, BOOL enable);
// Suspends painting of one window (null resumes it).
BOOL LockWindowUpdate(HWND w);
// The device context of a control that draws itself (its canvas's); ReleaseDC does nothing.
HDC GetDC(HWND w);
int ReleaseDC(HWND w, HDC dc);

// The control that owns a widget (null for widgets that are not ours).
TWinControl* control_of_widget(const QWidget* w);
