// The scroll box: layout of body and bars, placing and parking of children, offsets and thumbs,
// the arrow and page repeats, thumb drags, bringing a row into view, the body's drawing and the
// repeat timers' lifetime.

#include <gtest/gtest.h>

#include "platform/gui/draw/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/timer.h"
#include "widgets/scroll_box.h"

namespace {

constexpr uint32_t row_ink = 0x3366CC;

// A row that paints itself into the body's buffer as a plain block.
class test_row : public sgui::TWinControl2 {
 public:
  using sgui::TWinControl2::TWinControl2;
  void DrawTo(TCanvas* canvas, int x, int y) override {
    canvas->Brush->SetStyle(bsSolid);
    canvas->Brush->SetColor(static_cast<TColor>(row_ink));
    canvas->FillRect(TRect(x, y, x + Width(), y + Height()));
    ++drawn;
  }
  int drawn = 0;
};

class ScrollBox : public ::testing::Test {
 protected:
  ScrollBox() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 400, 300);
    box = new TQVScrollBox(form);
    box->SetParent(form);
    box->SetBounds(0, 0, 200, 150);
    form->Show();
  }
  ~ScrollBox() override {
    if (form) form->Free();
    ReleaseCapture();
  }

  test_row* add_row(int left, int top, int width, int height) {
    auto* row = new test_row(box->body);
    box->SetChildBounds(row, left, top, width, height);
    row->SetParent(box->body);
    row->Show();
    box->children.push_back(row);
    return row;
  }
  // Rows 100 wide and 20 high down to 20 x n.
  void add_rows(int n) {
    for (int i = 0; i < n; ++i) add_row(0, 20 * i, 100, 20);
    box->Relayout();
  }
  static TRect bounds(const TControl* c) { return c->BoundsRect(); }
  static void fire(TTimer* t) { t->OnTimer()(t); }
  static void press(TQVScrollBar* bar, int y) { bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, y)); }
  static void move(TQVScrollBar* bar, int y) { bar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, y)); }
  static void release(TQVScrollBar* bar, int y) { bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(7, y)); }

  TForm* form;
  TQVScrollBox* box;
};

TEST_F(ScrollBox, BodyAndBarsFillTheFrameInBothModes) {
  box->Relayout();
  EXPECT_EQ(bounds(box->body), Bounds(1, 1, 183, 133));
  EXPECT_EQ(bounds(box->vertical_bar), Bounds(184, 1, 15, 133));
  EXPECT_EQ(bounds(box->horizontal_bar), Bounds(1, 134, 183, 15));
  EXPECT_TRUE(box->horizontal_bar->Visible());
  box->vertical_only = true;
  box->Relayout();
  EXPECT_EQ(bounds(box->body), Bounds(1, 1, 183, 148));
  EXPECT_EQ(bounds(box->vertical_bar), Bounds(184, 1, 15, 148));
  EXPECT_FALSE(box->horizontal_bar->Visible());
  box->Repaint();
  TCanvas* c = box->Canvas();
  EXPECT_EQ(ColorToRGB(c->Pixels(190, 140)), 0xFFFFFFu) << "the corner square stays white";
  EXPECT_EQ(ColorToRGB(c->Pixels(183, 133)), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(c->Pixels(0, 50)), 0x141414u) << "sunken frame";
}

TEST_F(ScrollBox, ThumbFollowsExtentAndOffset) {
  add_rows(20);  // 400 high
  TQVScrollBar* v = box->vertical_bar;
  EXPECT_EQ(box->content_height, 400);
  EXPECT_EQ(box->content_width, 100);
  EXPECT_EQ(bounds(v->thumb), Bounds(0, 15, 15, 37));  // 98 x 133 / 400 + 5 at 15
  EXPECT_EQ(bounds(v->start_button), Bounds(0, 0, 15, 15));
  EXPECT_EQ(bounds(v->end_button), Bounds(0, 118, 15, 15));
  EXPECT_FALSE(box->horizontal_bar->thumb->Visible()) << "100 wide in a 183-pixel body";
  box->SetScrollY(1000);
  EXPECT_EQ(box->scroll_y, 267);
  EXPECT_EQ(v->position, 267);
  EXPECT_EQ(v->thumb->Top(), 80);  // 15 + 98 x 267 / 400
  box->SetScrollY(-5);
  EXPECT_EQ(box->scroll_y, 0);
  box->SetScrollX(50);
  EXPECT_EQ(box->scroll_x, 0) << "content narrower than the body";
}

TEST_F(ScrollBox, ThumbCoversTheTrackWhenTotalEqualsPage) {
  add_row(0, 0, 100, 133);
  box->Relayout();
  EXPECT_TRUE(box->vertical_bar->thumb->Visible());
  EXPECT_EQ(bounds(box->vertical_bar->thumb), Bounds(0, 15, 15, 103));
}

TEST_F(ScrollBox, ChildrenWithNoEdgeInsideAreParked) {
  test_row* low = add_row(0, 200, 100, 20);
  test_row* mid = add_row(0, 120, 100, 20);  // half inside
  test_row* tall = add_row(0, 0, 50, 400);   // 50 wide: x 0 and 50 both in the body
  test_row* spanning = add_row(0, -10, 300, 20);  // neither x edge inside
  box->Relayout();
  EXPECT_EQ(bounds(low), TRect(-100, -100, -100, -100));
  EXPECT_EQ(bounds(mid), Bounds(0, 120, 100, 20));
  EXPECT_EQ(bounds(tall), Bounds(0, 0, 50, 400));
  EXPECT_EQ(bounds(spanning), Bounds(0, -10, 300, 20)) << "its y edge 10 lies inside";
  box->SetScrollY(100);
  EXPECT_EQ(bounds(low), Bounds(0, 100, 100, 20));
  EXPECT_EQ(bounds(spanning), TRect(-100, -100, -100, -100));
  EXPECT_EQ(bounds(tall), TRect(-100, -100, -100, -100)) << "larger than the body, no edge in it";

  box->SetBounds(0, 0, 200, 17);  // a body with no height parks nothing
  EXPECT_EQ(box->body->Height(), 0);
  EXPECT_EQ(bounds(low), Bounds(0, 200 - box->scroll_y, 100, 20));
}

TEST_F(ScrollBox, AHeldArrowStepsAtOnceThenAt600And40ms) {
  add_rows(20);
  TQVScrollBar* v = box->vertical_bar;
  TQVScrollButton* down = v->end_button;
  press(v, 125);
  EXPECT_TRUE(down->pressed);
  EXPECT_EQ(box->scroll_y, 20);
  ASSERT_TRUE(down->repeat_timer);
  EXPECT_EQ(down->repeat_timer->Interval(), 600u);
  EXPECT_TRUE(down->repeat_timer->running());
  fire(down->repeat_timer.get());
  EXPECT_EQ(box->scroll_y, 40);
  EXPECT_EQ(down->repeat_timer->Interval(), 40u);
  for (int i = 0; i < 20; ++i) fire(down->repeat_timer.get());
  EXPECT_EQ(box->scroll_y, 267) << "stops at the end";
  release(v, 125);
  EXPECT_FALSE(down->pressed);
  EXPECT_FALSE(down->repeat_timer);
  EXPECT_FALSE(v->page_timer) << "an arrow press is no track press";

  press(v, 7);  // the up arrow
  EXPECT_EQ(box->scroll_y, 247);
  release(v, 7);
}

TEST_F(ScrollBox, ATrackPressPagesTowardsThePointerUntilTheThumbCoversIt) {
  add_rows(20);
  TQVScrollBar* v = box->vertical_bar;
  press(v, 60);  // below the thumb (15 .. 52): one half page, 66
  EXPECT_EQ(box->scroll_y, 66);
  ASSERT_TRUE(v->page_timer);
  EXPECT_EQ(v->page_timer->Interval(), 400u);
  fire(v->page_timer.get());  // the thumb (31 .. 68) covers 60
  EXPECT_EQ(box->scroll_y, 66);
  EXPECT_EQ(v->page_timer->Interval(), 80u);
  move(v, 100);  // the stopping point moves with the pointer
  fire(v->page_timer.get());
  EXPECT_EQ(box->scroll_y, 132);
  fire(v->page_timer.get());
  EXPECT_EQ(box->scroll_y, 198);
  fire(v->page_timer.get());  // thumb 63 .. 100 ends at the pointer: one more
  EXPECT_EQ(box->scroll_y, 264);
  fire(v->page_timer.get());
  EXPECT_EQ(box->scroll_y, 264);
  EXPECT_EQ(v->thumb->Top(), 79);
  release(v, 100);
  EXPECT_FALSE(v->page_timer);

  press(v, 20);  // above the thumb: back by 66
  EXPECT_EQ(box->scroll_y, 198);
  release(v, 20);
}

TEST_F(ScrollBox, DraggingTheThumbScrollsByTrackShare) {
  add_rows(20);
  TQVScrollBar* v = box->vertical_bar;
  press(v, 20);  // on the thumb
  move(v, 69);   // 49 of 98 track pixels: half of 400
  EXPECT_EQ(box->scroll_y, 200);
  move(v, 500);
  EXPECT_EQ(box->scroll_y, 267);
  release(v, 500);
}

TEST_F(ScrollBox, AThumbDragOnATrackOfNoLengthDoesNothing) {
  box->SetBounds(0, 0, 200, 52);  // vertical bar 35 long: the arrows touch the thumb's room
  add_rows(20);
  TQVScrollBar* v = box->vertical_bar;
  TQVScrollThumb* thumb = v->thumb;
  thumb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 1));
  thumb->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 30));
  thumb->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 30));
  EXPECT_EQ(box->scroll_y, 0);
}

TEST_F(ScrollBox, ScrollIntoViewAlignsTheTopOrTheBottom) {
  add_rows(20);
  box->SetScrollY(150);
  box->ScrollIntoView(box->children[2]);  // 40 .. 60, above
  EXPECT_EQ(box->scroll_y, 40);
  box->ScrollIntoView(box->children[12]);  // 240 .. 260, below 40 + 133
  EXPECT_EQ(box->scroll_y, 127);
  box->ScrollIntoView(box->children[8]);  // 160 .. 180, inside
  EXPECT_EQ(box->scroll_y, 127);
  test_row* tall = add_row(120, 20, 40, 300);
  box->Relayout();
  box->ScrollIntoView(tall);  // taller than the body, its top above: the top wins
  EXPECT_EQ(box->scroll_y, 20);
}

TEST_F(ScrollBox, TheBodyPaintsTheRowsInViewIntoItsBuffer) {
  test_row* shown = add_row(0, 10, 100, 20);
  test_row* parked = add_row(0, 300, 100, 20);
  box->Relayout();
  box->body->Repaint();
  TCanvas* c = box->body->Canvas();
  EXPECT_EQ(ColorToRGB(c->Pixels(50, 15)), row_ink);
  EXPECT_EQ(ColorToRGB(c->Pixels(150, 15)), ColorToRGB(clBtnFace)) << "right of the row";
  EXPECT_EQ(ColorToRGB(c->Pixels(50, 100)), ColorToRGB(clBtnFace));
  EXPECT_GT(shown->drawn, 0);
  EXPECT_EQ(parked->drawn, 0);
  EXPECT_EQ(box->body->back_buffer->Width(), 183);
  EXPECT_EQ(box->body->back_buffer->Height(), 133);
}

TEST_F(ScrollBox, ArrowButtonsDrawTheirTriangleAndFrame) {
  add_rows(20);
  TQVScrollBar* v = box->vertical_bar;
  v->Repaint();
  TQVScrollButton* up = v->start_button;
  auto at = [&](int x, int y) { return ColorToRGB(up->Canvas()->Pixels(x, y)); };
  EXPECT_EQ(at(7, 4), 0u) << "the tip of the up arrow";
  EXPECT_EQ(at(7, 8), 0u);
  EXPECT_EQ(at(2, 8), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(0, 5), 0xF0F0F0u) << "raised";
  press(v, 7);
  EXPECT_EQ(at(0, 5), 0x141414u) << "sunken while pressed";
  EXPECT_EQ(at(8, 9), 0u) << "shifted one pixel";
  release(v, 7);
}

TEST_F(ScrollBox, RepeatTimersDieWithTheirButtonAndBar) {
  add_rows(20);
  TQVScrollBar* v = box->vertical_bar;
  press(v, 125);  // the down arrow held
  ASSERT_TRUE(v->end_button->repeat_timer);
  std::weak_ptr<void> arrow_timer = v->end_button->repeat_timer->lifetime();
  v->Perform(WM_LBUTTONUP, 0, MAKELPARAM(7, 125));
  press(v, 100);  // the track held
  ASSERT_TRUE(v->page_timer);
  std::weak_ptr<void> page_timer = v->page_timer->lifetime();
  // Hold the arrow again and free the whole window while both are held.
  v->end_button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 7));
  arrow_timer = v->end_button->repeat_timer->lifetime();
  form->Free();
  form = nullptr;
  EXPECT_TRUE(arrow_timer.expired());
  EXPECT_TRUE(page_timer.expired());
}

}  // namespace

// A scroll pane of 200 x 150 with one content control (rows stand in its children). While the
// content fits, the pane shows it alone and fills itself with it; while the content is taller,
// a bar at the right edge and the wheel over anything in the pane move it.
class ScrollPane : public ::testing::Test {
 protected:
  ScrollPane() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 400, 300);
    pane = new TQVScrollPane(form);
    pane->SetParent(form);
    pane->SetBounds(0, 0, 200, 150);
    content = new sgui::TWinControl2(nullptr);
    row = new test_row(content);
    row->SetParent(content);
    row->SetBounds(0, 380, 100, 20);  // the last row of 400
    pane->SetContent(content);
    form->Show();
  }
  ~ScrollPane() override {
    form->Free();
    ReleaseCapture();
  }
  // One notch of the wheel over the last row (negative: towards the user, down the content).
  void notch(int notches) { row->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120 * notches)), 0); }
  bool bar_shows() const { return pane->scroll.bar && pane->scroll.bar->Visible(); }

  TForm* form;
  TQVScrollPane* pane;
  sgui::TWinControl2* content;
  test_row* row;
};

TEST_F(ScrollPane, ContentThatFitsFillsThePaneWithNoBar) {
  for (int height : {100, 150}) {
    pane->SetContentHeight(height);
    EXPECT_EQ(content->BoundsRect(), Bounds(0, 0, 200, 150)) << height;
    EXPECT_EQ(pane->scroll.bar, nullptr) << "no bar is made";
    notch(-1);
    EXPECT_EQ(content->Top(), 0) << "the wheel goes on to the window";
  }
  // Lower than the bar's two arrows, a pane shows the content's top and no bar.
  pane->SetContentHeight(400);
  pane->SetBounds(0, 0, 200, 29);
  EXPECT_EQ(content->BoundsRect(), Bounds(0, 0, 200, 29));
  EXPECT_FALSE(bar_shows());
  notch(-1);
  EXPECT_EQ(content->Top(), 0);
}

TEST_F(ScrollPane, ContentTallerThanThePaneScrollsByTheWheelAndTheBarToItsLastRow) {
  pane->SetContentHeight(400);
  ASSERT_TRUE(bar_shows());
  TQVScrollBar* bar = pane->scroll.bar;
  EXPECT_EQ(bar->BoundsRect(), Bounds(185, 0, 15, 150));
  EXPECT_EQ(content->BoundsRect(), Bounds(0, 0, 185, 400)) << "narrower by the bar, as tall as it asks";
  EXPECT_EQ(bar->thumb->BoundsRect(), Bounds(0, 15, 15, 48));  // 115 x 150 / 400 + 5

  notch(-1);
  EXPECT_EQ(content->Top(), -60) << "three arrow steps a notch";
  notch(-4);
  EXPECT_EQ(content->Top(), -250) << "clamped where the content's bottom meets the pane's";
  EXPECT_EQ(content->Top() + row->Top() + row->Height(), 150) << "the last row shows whole";
  EXPECT_EQ(bar->position, 250);
  EXPECT_EQ(bar->thumb->Top(), 86);  // 15 + 115 x 250 / 400
  notch(1);
  EXPECT_EQ(content->Top(), -190);

  bar->start_button->Step();
  EXPECT_EQ(content->Top(), -170);
  bar->end_button->Step();
  bar->end_button->Step();
  EXPECT_EQ(content->Top(), -210);
  // The thumb dragged to the track's end (115 - 5 track pixels: the whole content).
  bar->thumb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  bar->thumb->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 200));
  bar->thumb->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 200));
  EXPECT_EQ(content->Top(), -250);

  // A taller pane keeps the content's bottom at its own; one that holds it all drops the bar.
  pane->SetBounds(0, 0, 200, 300);
  EXPECT_EQ(content->Top(), -100);
  pane->SetContentHeight(250);
  EXPECT_FALSE(bar_shows());
  EXPECT_EQ(content->BoundsRect(), Bounds(0, 0, 200, 300));
}

TEST_F(ScrollPane, AFreedContentIsForgotten) {
  pane->SetContentHeight(400);
  content->Free();
  EXPECT_EQ(pane->Content(), nullptr);
  pane->SetBounds(0, 0, 200, 100);  // relaid out without it
  EXPECT_TRUE(bar_shows());
}
