#pragma once
// The scrolling container of the widget set's lists. It does not scroll windows: each child keeps
// its bounds in content coordinates, and the box moves the child windows itself when an offset
// changes, parking the ones with no edge inside the body at (-100, -100) with size 0 x 0. The box
// holds a body (the parent window of the scrolled children, painted through a back buffer) and
// two bars, each with two arrow buttons and a thumb.
//
// The repeat timers of the arrows and of a held track belong to their button and bar: they exist
// from a press to its release and are freed with their control, so a box destroyed while an arrow
// is held is never called afterwards.
//
// A bar also serves a window that is no scroll box (a scroll pane, a panel column): with no box,
// it hands each new offset to its on_scroll and reads the offset it shows from its position.

#include <functional>
#include <memory>

#include "foundation/ptrvector.h"
#include "platform/gui/comctrls.h"
#include "widgets/control_bases.h"

class TBitmap;
class TTimer;
class TQVScrollBox;
class TQVScrollBar;

class TQVScrollButton : public sgui::TGraphicControl2 {
 public:
  TQVScrollButton(TComponent* owner, TQVScrollBar* bar, bool forward);
  ~TQVScrollButton() override;

  std::unique_ptr<TTimer> repeat_timer;
  TQVScrollBar* bar;
  bool pressed = false;
  // The end button (bottom or right) scrolls forward, the start button back.
  bool forward;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
  // One arrow step: 20 pixels on the bar's axis.
  void Step();

 private:
  void tick();
};

class TQVScrollThumb : public sgui::TGraphicControl2 {
 public:
  TQVScrollThumb(TComponent* owner, TQVScrollBar* bar);

  TQVScrollBar* bar;
  int press_x = 0;  // in bar coordinates
  int press_y = 0;
  int position_at_press = 0;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void Draw() override;
};

class TQVScrollBar : public sgui::TWinControl2 {
 public:
  TQVScrollBar(TComponent* owner, TQVScrollBox* box, bool vertical);
  ~TQVScrollBar() override;

  int page_direction = 0;
  std::unique_ptr<TTimer> page_timer;
  int pointer_x = 0;
  int pointer_y = 0;
  TQVScrollButton* end_button;
  TQVScrollButton* start_button;
  TQVScrollThumb* thumb;
  bool vertical;
  TQVScrollBox* box;
  int total = 100;
  int position = 0;
  int page = 101;
  // The owner's offset, for a bar without a box: it clamps the offset and sets position.
  std::function<void(int)> on_scroll;

  // Places the buttons and the thumb from total, page and position.
  void Layout();
  // Moves the box's offset on this bar's axis to v (clamped by the box).
  void ScrollTo(int v);
  // One page step towards the remembered pointer, when the thumb has not reached it.
  void PageStep();

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Resized() override;

 private:
  int length() const { return vertical ? Height() : Width(); }
  int along(int x, int y) const { return vertical ? y : x; }
  int thumb_start() const;
  int thumb_end() const;
};

class TQVScrollBody : public sgui::TWinControl2 {
 public:
  TQVScrollBody(TComponent* owner, TQVScrollBox* box);
  ~TQVScrollBody() override;

  std::unique_ptr<TBitmap> back_buffer;
  TQVScrollBox* box;

  void Draw() override;
  void Resized() override;
};

class TQVScrollBox : public sgui::TWinControl2 {
 public:
  explicit TQVScrollBox(TComponent* owner);
  ~TQVScrollBox() override;

  TQVScrollBar* vertical_bar;
  TQVScrollBar* horizontal_bar;
  TQVScrollBody* body;
  // Not owned: the children are freed with the body, their parent window.
  ptrvector<sgui::TWinControl2> children;
  int content_width = 0;
  int content_height = 0;
  int scroll_x = 0;
  int scroll_y = 0;
  bool vertical_only = false;

  // Lays out bars and body, places the children, updates the extent and repaints.
  virtual void Relayout();
  void PlaceChildren();
  void UpdateExtent();
  void SetScrollX(int x);
  void SetScrollY(int y);
  // Scrolls vertically so that the child is fully visible.
  void ScrollIntoView(sgui::TWinControl2* child);
  void SetChildBounds(sgui::TWinControl2* child, int left, int top, int width, int height);

  void Draw() override;
  void Resized() override;
};

// The vertical scrolling of a window whose content may be taller than it (a scroll pane, a panel
// column). While the content is cut, a bar of the widget set stands at the window's right edge
// (made the first time it is needed, a child of the window), the window places its content that
// much narrower and from the offset down, and the wheel over the window moves the offset. A
// window lower than the bar's two arrows is never cut: it shows the content's top, as one that
// holds it all does. While the content fits, the offset is 0 and no bar shows.
class c_content_scroll {
 public:
  static constexpr int bar_width = 15;
  // Pixels a wheel notch (a delta of 120) moves: three arrow steps.
  static constexpr int wheel_step = 60;

  // moved runs after the offset changed by the bar or the wheel (not by update).
  c_content_scroll(TWinControl* window, std::function<void()> moved);
  c_content_scroll(const c_content_scroll&) = delete;
  c_content_scroll& operator=(const c_content_scroll&) = delete;

  // Whether content of that height is cut in a window of that height.
  static bool cuts(int content_height, int window_height);
  // Takes whether the content is cut (cuts() of what the window measured), the content's height
  // and the window's client size: clamps the offset (0 when not cut), then shows and places the
  // bar while the content is cut, hides it otherwise. Answers the flag.
  bool update(bool cut, int content_height, int width, int height);
  // Moves the offset, clamped to the content, and tells the window.
  void scroll_to(int y);
  // A WM_MOUSEWHEEL over the window: while the content is cut, moves the offset 60 pixels a notch
  // against the wheel's turn and answers true, the message handled; otherwise false (any other
  // message too), and the message goes on.
  bool wheel(TMessage& msg);

  int offset = 0;
  bool cut = false;
  int content_height = 0;
  int window_height = 0;
  TQVScrollBar* bar = nullptr;  // child of the window

 private:
  TWinControl* window_;
  std::function<void()> moved_;
};

// A window showing one control, its content, at the height the content asks for (SetContentHeight):
// while the pane is lower, the content scrolls (c_content_scroll); while it fits, the content
// fills the pane, as a control aligned to the client area would, and the pane shows nothing else.
class TQVScrollPane : public sgui::TWinControl2 {
 public:
  explicit TQVScrollPane(TComponent* owner);

  // The content while it lives (a child, freed by its owner or with the pane).
  TControl* Content() const { return content_alive_.expired() ? nullptr : content_; }
  c_content_scroll scroll;

  // Makes the control the content, parented to the pane and placed by it.
  void SetContent(TControl* control);
  void SetContentHeight(int height);
  // Places the content (and the bar) for the pane's size, offset and content height.
  void Relayout();

  void WndProc(TMessage& msg) override;
  void Resized() override;

 private:
  TControl* content_ = nullptr;
  std::weak_ptr<void> content_alive_;
};

// The platform's scroll box with no window painting of its own.
class TScrollBox2 : public TScrollBox {
 public:
  explicit TScrollBox2(TComponent* owner);

 protected:
  void PaintWindow() override {}
};
