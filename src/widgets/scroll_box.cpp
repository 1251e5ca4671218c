/*
 * Scrolls by moving child windows: the box keeps an offset per axis and the children's bounds in
 * content coordinates, and each scroll puts the children at content position minus offset. Presses
 * on the arrows, the thumb and the track all end in the bar's ScrollTo, which passes the wanted
 * offset to the box or, with no box, to on_scroll. The receiver clamps it, moves the content and
 * writes the accepted offset back into the bar's position, from which the thumb is laid out. A
 * second, smaller path serves windows with one tall content: c_content_scroll holds a single
 * vertical offset, makes its bar on demand and calls the window back to place the content.
 */
#include "widgets/scroll_box.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/timer.h"
#include "platform/gui/win_messages.h"

namespace {

constexpr int bar_thickness = 15;
constexpr int arrow_step = 20;
// The first delay is much longer than the repeat, so a short press gives one step and only a held
// one runs on.
constexpr unsigned arrow_first_delay = 600;
constexpr unsigned arrow_repeat = 40;
constexpr unsigned page_first_delay = 400;
constexpr unsigned page_repeat = 80;
constexpr TColor disabled_arrow = 0xC0C0C0;

// Half-open: 0 is inside, length is not, and a length of 0 contains nothing.
bool in_span(int v, int length) { return v >= 0 && v < length; }

}  // namespace

// --- TQVScrollButton ---------------------------------------------------------------------------

TQVScrollButton::TQVScrollButton(TComponent* owner, TQVScrollBar* b, bool fwd)
    : sgui::TGraphicControl2(owner), bar(b), forward(fwd) {}

TQVScrollButton::~TQVScrollButton() = default;

// Starts from the current offset and leaves clamping to the receiver: at offset 10 the start
// button asks for -10, and the box settles on 0.
void TQVScrollButton::Step() {
  TQVScrollBox* box = bar->box;
  // The box's destructor clears bar->box, so a step arriving after that has nowhere to go and ends
  // here.
  if (!box && !bar->on_scroll) return;
  const int offset = !box ? bar->position : bar->vertical ? box->scroll_y : box->scroll_x;
  bar->ScrollTo(offset + (forward ? arrow_step : -arrow_step));
}

void TQVScrollButton::tick() {
  Step();
  // Shortens the interval after the first tick. The timer is tested again because Step runs code
  // outside the button, which may have ended the press.
  if (repeat_timer) repeat_timer->SetInterval(arrow_repeat);
}

void TQVScrollButton::LeftDown(int, int, WPARAM) {
  pressed = true;
  // The first step comes with the press itself; the timer only supplies the later ones.
  Step();
  repeat_timer = std::make_unique<TTimer>(nullptr);
  repeat_timer->SetInterval(arrow_first_delay);
  repeat_timer->SetOnTimer([this](TObject*) { tick(); });
  Repaint();
}

void TQVScrollButton::LeftUp(int, int, WPARAM) {
  repeat_timer.reset();
  pressed = false;
  Repaint();
}

void TQVScrollButton::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, w, h));
  // Three x, y pairs, the corners of the arrow's triangle. On a 15 x 15 upward button they are (3,
  // 9), (11, 9) and (7, 3).
  int p[6];
  if (bar->vertical && !forward) {
    const int q[6] = {3, h - 6, w - 4, h - 6, w / 2, 3};
    std::copy(q, q + 6, p);
  } else if (bar->vertical) {
    const int q[6] = {3, 4, w - 4, 4, w / 2, h - 5};
    std::copy(q, q + 6, p);
  } else if (!forward) {
    const int q[6] = {w - 6, 3, w - 6, h - 4, 3, h / 2};
    std::copy(q, q + 6, p);
  } else {
    const int q[6] = {4, 3, 4, h - 4, w - 5, h / 2};
    std::copy(q, q + 6, p);
  }
  // Moves the arrow one pixel right and down, so that it appears to sink with the button.
  if (pressed)
    for (int& v : p) ++v;
  const TColor ink = Enabled() ? clBlack : disabled_arrow;
  c->Pen->SetColor(ink);
  c->Brush->SetColor(ink);
  draw_polygon(c, p, 2);
  if (pressed) draw_sunken_frame(c, 0, 0, w, h);
  else draw_raised_frame(c, 0, 0, w, h);
}

// --- TQVScrollThumb ----------------------------------------------------------------------------

TQVScrollThumb::TQVScrollThumb(TComponent* owner, TQVScrollBar* b) : sgui::TGraphicControl2(owner), bar(b) {}

void TQVScrollThumb::LeftDown(int x, int y, WPARAM) {
  // Kept in bar coordinates because the thumb moves under the pointer during the drag; its own
  // coordinates would shift with it.
  press_x = x + Left();
  press_y = y + Top();
  position_at_press = bar->position;
}

// Works from the press, not from the previous drag event, so rounding does not add up and
// returning the pointer returns the offset. On a vertical bar 200 long the track is 185 - 15 - 5 =
// 165; with a total of 1000, moving 33 pixels adds 1000 * 33 / 165 = 200 to the position at the
// press.
void TQVScrollThumb::LeftDrag(int x, int y, WPARAM) {
  const TQVScrollButton* start = bar->start_button;
  const TQVScrollButton* end = bar->end_button;
  int track, moved;
  if (bar->vertical) {
    track = end->Top() - (start->Top() + start->Height()) - 5;
    moved = y + Top() - press_y;
  } else {
    track = end->Left() - (start->Left() + start->Width()) - 5;
    moved = x + Left() - press_x;
  }
  // A bar of 35 pixels or less leaves no room to drag in, and the division below needs a track
  // above 0.
  if (track <= 0) return;
  bar->ScrollTo(bar->total * moved / track + position_at_press);
}

void TQVScrollThumb::Draw() { draw_raised_frame(Canvas(), 0, 0, Width(), Height()); }

// --- TQVScrollBar ------------------------------------------------------------------------------

TQVScrollBar::TQVScrollBar(TComponent* owner, TQVScrollBox* b, bool vert)
    : sgui::TWinControl2(owner), vertical(vert), box(b) {
  focus_on_click = false;
  end_button = new TQVScrollButton(this, this, true);
  end_button->SetParent(this);
  start_button = new TQVScrollButton(this, this, false);
  start_button->SetParent(this);
  thumb = new TQVScrollThumb(this, this);
  thumb->SetParent(this);
}

TQVScrollBar::~TQVScrollBar() = default;

int TQVScrollBar::thumb_start() const { return vertical ? thumb->Top() : thumb->Left(); }
int TQVScrollBar::thumb_end() const { return thumb_start() + (vertical ? thumb->Height() : thumb->Width()); }

void TQVScrollBar::Layout() {
  // The initial total of 100 and page of 101 keep the thumb hidden until real extents are set.
  thumb->SetVisible(total >= page);
  // Both divisions below are by total. With nothing to scroll the buttons keep their former
  // bounds.
  if (total == 0) return;
  const int len = length();
  start_button->SetBounds(0, 0, bar_thickness, bar_thickness);
  if (vertical) end_button->SetBounds(0, len - bar_thickness, bar_thickness, bar_thickness);
  else end_button->SetBounds(len - bar_thickness, 0, bar_thickness, bar_thickness);
  // The 35 is two arrows of 15 plus the 5 added to the thumb's length, so the thumb meets the end
  // arrow exactly at the last offset. For length 200, total 1000, page 200 and position 800: track
  // 165, thumb length 33 + 5 = 38, thumb offset 15 + 132 = 147, and 147 + 38 = 185, where the end
  // button starts.
  const int track = len - 35;
  const int thumb_length = track * page / total + 5;
  const int thumb_offset = bar_thickness + track * position / total;
  if (vertical) thumb->SetBounds(0, thumb_offset, bar_thickness, thumb_length);
  else thumb->SetBounds(thumb_offset, 0, thumb_length, bar_thickness);
}

// Does not touch position: that changes only when the receiver accepts the offset and writes it
// back, so the thumb never shows an unclamped value.
void TQVScrollBar::ScrollTo(int v) {
  if (!box) {
    if (on_scroll) on_scroll(v);
    return;
  }
  if (vertical) box->SetScrollY(v);
  else box->SetScrollX(v);
}

// Moves half a page, and checks the thumb against the pointer on each call, so a held press stops
// once the thumb gets there. The direction stays as the press set it, which keeps the thumb from
// swinging back and forth around the pointer.
void TQVScrollBar::PageStep() {
  const int p = along(pointer_x, pointer_y);
  const bool towards = page_direction > 0 ? thumb_end() <= p : p < thumb_start();
  if (towards) ScrollTo(position + page / 2 * page_direction);
}

void TQVScrollBar::LeftDown(int x, int y, WPARAM) {
  const int p = along(x, y);
  const int track_start = vertical ? start_button->Top() + start_button->Height()
                                   : start_button->Left() + start_button->Width();
  const int track_end = vertical ? end_button->Top() : end_button->Left();
  if (p < track_start || p >= track_end) return;
  page_direction = p < thumb_start() ? -1 : 1;
  // PageStep reads the direction and the pointer, so they must be set before the call below.
  pointer_x = x;
  pointer_y = y;
  PageStep();
  page_timer = std::make_unique<TTimer>(nullptr);
  page_timer->SetInterval(page_first_delay);
  page_timer->SetOnTimer([this](TObject*) {
    PageStep();
    if (page_timer) page_timer->SetInterval(page_repeat);
  });
}

void TQVScrollBar::LeftDrag(int x, int y, WPARAM) {
  // Only remembers the pointer; the running page timer picks it up at its next tick.
  pointer_x = x;
  pointer_y = y;
}

void TQVScrollBar::LeftUp(int, int, WPARAM) { page_timer.reset(); }

void TQVScrollBar::Resized() { Layout(); }

// --- TQVScrollBody -----------------------------------------------------------------------------

TQVScrollBody::TQVScrollBody(TComponent* owner, TQVScrollBox* b)
    : sgui::TWinControl2(owner), back_buffer(std::make_unique<TBitmap>()), box(b) {
  erase_background = false;
  focus_on_click = false;
}

TQVScrollBody::~TQVScrollBody() = default;

void TQVScrollBody::Draw() {
  const int bw = Width(), bh = Height();
  TCanvas* b = back_buffer->Canvas();
  b->Brush->SetStyle(bsSolid);
  b->Brush->SetColor(clBtnFace);
  b->FillRect(TRect(0, 0, bw, bh));
  // The box pointer is null once the box's destructor has run; the body then paints just its
  // background.
  if (box)
    for (sgui::TWinControl2* child : box->children) {
      if (!child->Visible()) continue;
      const int top = child->Top();
      // Parked children sit at -100 with height 0, so neither edge passes and they are skipped.
      if (in_span(top, bh) || in_span(top + child->Height(), bh)) child->DrawTo(b, child->Left(), top);
    }
  Canvas()->Draw(0, 0, back_buffer.get());
}

// Keeps the buffer as large as the body, since Draw fills and copies it at the body's size.
void TQVScrollBody::Resized() { back_buffer->SetSize(Width(), Height()); }

// --- TQVScrollBox ------------------------------------------------------------------------------

TQVScrollBox::TQVScrollBox(TComponent* owner) : sgui::TWinControl2(owner) {
  erase_background = false;
  focus_on_click = false;
  vertical_bar = new TQVScrollBar(this, this, true);
  vertical_bar->SetParent(this);
  horizontal_bar = new TQVScrollBar(this, this, false);
  horizontal_bar->SetParent(this);
  body = new TQVScrollBody(this, this);
  body->SetParent(this);
}

TQVScrollBox::~TQVScrollBox() {
  // The parts outlive this part of the box until the platform frees them: they must not reach
  // back into it meanwhile.
  vertical_bar->box = nullptr;
  horizontal_bar->box = nullptr;
  body->box = nullptr;
}

// Records the content bounds but applies only the size to the window. The position takes effect at
// the next PlaceChildren, so callers follow a batch of these with Relayout.
void TQVScrollBox::SetChildBounds(sgui::TWinControl2* child, int left, int top, int width, int height) {
  child->content_left = left;
  child->content_top = top;
  child->content_width = width;
  child->content_height = height;
  child->SetBounds(child->Left(), child->Top(), width, height);
}

void TQVScrollBox::Relayout() {
  const int cw = ClientWidth(), ch = ClientHeight();
  // 17 is a one-pixel margin on each side plus the 15-pixel bar. A client width of 300 gives a
  // body from 1 to 284 and a bar from 284 to 299.
  const int inner_w = std::max(0, cw - 17);
  if (vertical_only) {
    horizontal_bar->Hide();
    body->SetBounds(1, 1, inner_w, std::max(0, ch - 2));
    vertical_bar->SetBounds(cw - 16, 1, bar_thickness, std::max(0, ch - 2));
  } else {
    horizontal_bar->Show();
    const int inner_h = std::max(0, ch - 17);
    body->SetBounds(1, 1, inner_w, inner_h);
    vertical_bar->SetBounds(cw - 16, 1, bar_thickness, inner_h);
    horizontal_bar->SetBounds(1, ch - 16, inner_w, bar_thickness);
  }
  // Must follow the sizing above: placing the children and measuring the extent both read the
  // body's size.
  PlaceChildren();
  UpdateExtent();
  Invalidate();
}

void TQVScrollBox::PlaceChildren() {
  // Without a window handle there is nothing on screen to lock. With one, the lock lets the moved
  // children appear together instead of one by one.
  const bool locked = HandleAllocated();
  if (locked) LockWindowUpdate(this);
  const int bw = body->Width(), bh = body->Height();
  for (sgui::TWinControl2* child : children) {
    const int x = child->content_left - scroll_x, y = child->content_top - scroll_y;
    const int w = child->content_width, h = child->content_height;
    // A child is parked when both its edges on one axis lie outside the body. At scroll_y 400, a
    // 20-high row at content top 360 spans -40 to -20 and is parked, while one at 380 spans -20 to
    // 0 and stays, as 0 counts as inside. A body without size parks nothing.
    const bool out = bw != 0 && bh != 0 &&
                     ((!in_span(x, bw) && !in_span(x + w, bw)) || (!in_span(y, bh) && !in_span(y + h, bh)));
    const TRect target = out ? TRect(-100, -100, -100, -100) : TRect(x, y, x + w, y + h);
    // In a long list most rows stay parked from one step to the next; the comparison spares them a
    // window move.
    if (child->BoundsRect() != target) child->SetBoundsRect(target);
  }
  // The body shows what the children draw into it at their new places.
  body->InvalidateNoErase();
  if (locked) LockWindowUpdate(nullptr);
  UpdateWindow(this);
}

// Measures the visible children from 0, 0 to their farthest edges; hidden ones add nothing. It
// then hands extent, page and offset to both bars, which is how an accepted scroll reaches the
// thumbs.
void TQVScrollBox::UpdateExtent() {
  int w = 0, h = 0;
  for (const sgui::TWinControl2* child : children) {
    if (!child->Visible()) continue;
    w = std::max(w, child->content_left + child->content_width);
    h = std::max(h, child->content_top + child->content_height);
  }
  content_width = w;
  content_height = h;
  if (content_width < body->Width()) scroll_x = 0;
  if (content_height < body->Height()) scroll_y = 0;
  horizontal_bar->total = content_width;
  horizontal_bar->page = body->Width();
  horizontal_bar->position = scroll_x;
  horizontal_bar->Layout();
  vertical_bar->total = content_height;
  vertical_bar->page = body->Height();
  vertical_bar->position = scroll_y;
  vertical_bar->Layout();
}

void TQVScrollBox::SetScrollY(int y) {
  const int page = body->ClientHeight();
  // Content 10000 high in a body of 398 allows offsets from 0 to 9602; content lower than the body
  // allows only 0.
  const int v = content_height < page ? 0 : std::min(content_height - page, std::max(0, y));
  // At either end a held arrow or track keeps asking for the same offset, and this avoids placing
  // and repainting for nothing.
  if (v == scroll_y) return;
  scroll_y = v;
  PlaceChildren();
  UpdateExtent();
}

void TQVScrollBox::SetScrollX(int x) {
  const int page = body->ClientWidth();
  // The same clamp on the other axis: content 260 wide in a body of 283 stays at 0.
  const int v = content_width < page ? 0 : std::min(content_width - page, std::max(0, x));
  if (v == scroll_x) return;
  scroll_x = v;
  PlaceChildren();
  UpdateExtent();
}

// Scrolls by the least that is needed, and not at all for a child already in full view. With a
// body of 398 at offset 0, a child from 400 to 420 gives 420 - 398 = 22.
void TQVScrollBox::ScrollIntoView(sgui::TWinControl2* child) {
  const int top = child->content_top, bottom = top + child->content_height;
  const int bh = body->Height();
  int v = scroll_y;
  if (top < scroll_y) v = top;
  else if (bottom > scroll_y + bh) v = bottom - bh;
  SetScrollY(v);
}

void TQVScrollBox::Draw() {
  TCanvas* c = Canvas();
  const int cw = ClientWidth(), ch = ClientHeight();
  draw_sunken_frame(c, 0, 0, cw, ch);
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clWhite);
  // With both bars shown, the corner between their ends belongs to neither, so the box paints it
  // itself.
  c->FillRect(TRect(cw - 17, ch - 17, cw, ch));
}

void TQVScrollBox::Resized() { Relayout(); }

// --- c_content_scroll --------------------------------------------------------------------------

c_content_scroll::c_content_scroll(TWinControl* window, std::function<void()> moved)
    : window_(window), moved_(std::move(moved)) {}

bool c_content_scroll::cuts(int content, int height) {
  // Below the two arrows a bar has no track: such a window shows the content's top.
  return content > height && height >= 2 * bar_thickness;
}

// Stores the measurements first, because scroll_to and wheel later clamp and decide by them
// without measuring again.
bool c_content_scroll::update(bool is_cut, int content, int width, int height) {
  content_height = content;
  window_height = height;
  cut = is_cut;
  // Resizing can leave the old offset too large: content 1000 at offset 300 in a window growing
  // from 700 to 800 comes back to 200.
  offset = cut ? std::clamp(offset, 0, std::max(0, content - height)) : 0;
  if (!cut) {
    if (bar && bar->Visible()) bar->Hide();
    return false;
  }
  if (!bar) {
    bar = new TQVScrollBar(window_, nullptr, true);
    bar->SetParent(window_);
    // The callback holds this object's address, so the object must stay where it is while the bar
    // can call it; the deleted copy operations help to keep that rule.
    bar->on_scroll = [this](int y) { scroll_to(y); };
  }
  bar->total = content;
  bar->page = height;
  bar->position = offset;
  const TRect place(width - bar_width, 0, width, height);
  if (bar->BoundsRect() != place) bar->SetBoundsRect(place);  // lays the bar out when it changes
  else bar->Layout();
  if (!bar->Visible()) bar->Show();
  return true;
}

void c_content_scroll::scroll_to(int y) {
  const int v = cut ? std::clamp(y, 0, std::max(0, content_height - window_height)) : 0;
  if (v == offset) return;
  offset = v;
  if (bar) {
    bar->position = offset;
    bar->Layout();
  }
  // Runs last, when the offset and bar already agree. The window's callback may call update, as
  // the pane's does, without looping, since update does not call moved_.
  if (moved_) moved_();
}

bool c_content_scroll::wheel(TMessage& msg) {
  if (msg.Msg != WM_MOUSEWHEEL || !cut) return false;
  // The high word is signed: without the cast a turn of -120 would read as 65416. Here -120 adds
  // 60 to the offset, and a finer turn of 40 takes off 20.
  const int delta = static_cast<int16_t>(HIWORD(msg.WParam));
  scroll_to(offset - delta * wheel_step / 120);
  msg.Result = 0;
  // Also true when the offset is already at its end, so the message stops here as long as the
  // content is cut.
  return true;
}

// --- TQVScrollPane -----------------------------------------------------------------------------

TQVScrollPane::TQVScrollPane(TComponent* owner) : sgui::TWinControl2(owner), scroll(this, [this] { Relayout(); }) {
  erase_background = false;
  focus_on_click = false;
}

void TQVScrollPane::SetContent(TControl* control) {
  content_ = control;
  // The weak token lets Content() answer null after the control has been freed elsewhere, instead
  // of a dangling pointer.
  content_alive_ = control ? control->lifetime() : std::weak_ptr<void>();
  if (!control) return;
  // Platform alignment would compete with the bounds that Relayout sets.
  control->SetAlign(alNone);
  if (control->Parent() != this) control->SetParent(this);
  Relayout();
}

void TQVScrollPane::SetContentHeight(int height) {
  if (height == scroll.content_height) return;
  // Written straight into the scroll state; Relayout reads it from there to decide whether the
  // content is cut.
  scroll.content_height = height;
  Relayout();
}

void TQVScrollPane::Relayout() {
  const int cw = ClientWidth(), ch = ClientHeight();
  // Comes before placing because it clamps the offset used below, and before the content test so
  // that the bar is kept right even without content.
  const bool cut = scroll.update(c_content_scroll::cuts(scroll.content_height, ch), scroll.content_height, cw, ch);
  TControl* content = Content();
  if (!content) return;
  // Fitting, the content fills the pane however low it is.
  const int top = -scroll.offset;
  // In a 300 x 700 pane, content 1000 high at offset 60 gets left 0, top -60, right 285 and bottom
  // 940; content 500 high gets the whole pane.
  const TRect place(0, top, cut ? cw - c_content_scroll::bar_width : cw, top + (cut ? scroll.content_height : ch));
  if (content->BoundsRect() != place) content->SetBoundsRect(place);
}

void TQVScrollPane::WndProc(TMessage& msg) {
  if (!scroll.wheel(msg)) sgui::TWinControl2::WndProc(msg);
}

void TQVScrollPane::Resized() { Relayout(); }

// --- TScrollBox2 -------------------------------------------------------------------------------

TScrollBox2::TScrollBox2(TComponent* owner) : TScrollBox(owner) {}
