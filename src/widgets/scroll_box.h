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

// The platform's scroll box with no window painting of its own.
class TScrollBox2 : public TScrollBox {
 public:
  explicit TScrollBox2(TComponent* owner);

 protected:
  void PaintWindow() override {}
};
