// Control bases and standard controls: the backing image as device context, painting of
// windowless children on their parent, erase handling, change events, speed-button groups,
// page controls, the small control helpers.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include "platform/gui/buttons.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/control_backing.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/gui/timer.h"
#include "test_support.h"

namespace {

// QRgb holds red in bits 16 to 23 while COLORREF holds it in the low byte, so the channels are
// taken apart and put together again; comparing the raw values would swap red and blue.
COLORREF backing_pixel(TWinControl* c, int x, int y) {
  const QRgb p = c->backing_image()->pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A probe whose paint count, erase answer and fill colour the tests set from outside. A test can
// so tell apart what the erase did, what Paint did, and whether a paint ran at all.
class painter : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& m) override {
    // Answering 1 and returning keeps the message from the base class, so its background fill does
    // not run and the old pixels stay.
    if (m.Msg == WM_ERASEBKGND && !erase) {
      m.Result = 1;
      return;
    }
    TCustomControl::WndProc(m);
  }
  int paints = 0;
  bool erase = true;
  // With clNone Paint only counts; the pixels then show the work of the erase alone.
  TColor fill = clNone;

 protected:
  void Paint() override {
    ++paints;
    if (fill != clNone) {
      Canvas()->Brush->SetColor(fill);
      Canvas()->FillRect(TRect(0, 0, 4, 4));
    }
  }
};

// Fills far more than the sizes the tests give it (3 x 2 and 20 x 20), so a missing clip would
// show as blue pixels beyond its bounds.
class square : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  void Paint() override {
    Canvas()->Brush->SetColor(clBlue);
    Canvas()->FillRect(TRect(0, 0, 100, 100));  // clipped to the control's bounds
  }
};

class Controls : public ::testing::Test {
 protected:
  // The form owns the controls the tests create with it as owner, which is why most tests free
  // nothing themselves: Free in the destructor takes them along.
  Controls() { form = create_object<TForm>(nullptr); }
  ~Controls() override { form->Free(); }
  // A white painting control of w x h at the form's top-left.
  painter* add_painter(int w, int h) {
    auto* c = new painter(form);
    c->SetParent(form);
    c->SetBounds(0, 0, w, h);
    c->SetColor(clWhite);
    return c;
  }
  TForm* form;
};


// A resized backing image is what the old one drawn over the background colour (Qt's painter,
// source mode) makes, pixel for pixel, growing and shrinking either way.
TEST(ControlBacking, AResizedImageKeepsTheOldPixelsOverTheBackgroundAsThePainterDrawsThem) {
  // The seed is fixed and the numbers are cut down with % instead of a standard distribution,
  // whose results differ between libraries; a failing round can so be repeated anywhere.
  std::mt19937 random(20261215);
  for (int round = 0; round < 200; ++round) {
    // The old size may be 0 in either direction, which leaves the old image null and expects plain
    // background; the new size is always 1 to 70.
    const int ow = static_cast<int>(random() % 70), oh = static_cast<int>(random() % 70);
    const int w = 1 + static_cast<int>(random() % 70), h = 1 + static_cast<int>(random() % 70);
    // The top byte is cleared, so the background comes without alpha; QColor::fromRgb ignores
    // alpha and takes the colour as opaque.
    const QRgb background = static_cast<QRgb>(random()) & 0xFFFFFFu;
    QImage old;
    if (ow > 0 && oh > 0) {
      old = QImage(ow, oh, QImage::Format_RGB32);
      for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) old.setPixel(x, y, static_cast<QRgb>(random()) | 0xFF000000u);
    }
    QImage want(w, h, QImage::Format_RGB32);
    want.fill(QColor::fromRgb(background));
    if (!old.isNull()) {
      QPainter p(&want);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, old);
    }
    const QImage got = resized_backing_image(old, w, h, background);
    ASSERT_EQ(got.format(), QImage::Format_RGB32);
    ASSERT_EQ(got, want) << "round " << round << ": " << ow << "x" << oh << " to " << w << "x" << h;
  }
}

// The backing image is made at its new size only when it is read or drawn; whatever chain of
// resizes (growing, shrinking, to nothing, colour changes between them, reads in between) comes
// first, the image read is the one that resizing it at every step would have made.
TEST_F(Controls, AChainOfResizesLeavesTheImageThatEveryStepWouldHaveMade) {
  // The test keeps its own model, want, which is resized eagerly at each step, and compares it
  // with what the control hands out after resizes that may have piled up unread.
  std::mt19937 random(1216);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 150; ++round) {
    painter* c = add_painter(1 + pick(60), 1 + pick(60));
    TColor colour = static_cast<TColor>(random() & 0xFFFFFFu);
    c->SetColor(colour);
    // The model starts as a copy of the control's image. Writing pixels detaches that copy, so the
    // random picture has to be assigned back through the pointer before the two agree.
    QImage want = *c->backing_image();
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) want.setPixel(x, y, static_cast<QRgb>(random()) | 0xFF000000u);
    *c->backing_image() = want;
    const int steps = 1 + pick(6);
    for (int step = 0; step < steps; ++step) {
      // A colour change alone does not alter the model: pixels already there keep their values,
      // and the new colour shows only in the area that a later resize uncovers.
      if (pick(3) == 0) {
        colour = static_cast<TColor>(random() & 0xFFFFFFu);
        c->SetColor(colour);
      }
      // Each dimension is 0 in about one draw of eight and otherwise 1 to 70, so chains that pass
      // through an empty image are common.
      const int w = pick(8) == 0 ? 0 : 1 + pick(70), h = pick(8) == 0 ? 0 : 1 + pick(70);
      c->SetBounds(0, 0, w, h);
      const int cw = c->ClientWidth(), ch = c->ClientHeight();
      // A TColor has red in its low byte. For example 0x00FF8000 gives red 0x00, green 0x80 and
      // blue 0xFF, that is qRgb(0, 128, 255).
      const auto u = static_cast<uint32_t>(colour);
      const QRgb background =
          qRgb(static_cast<int>(u & 0xFF), static_cast<int>(u >> 8 & 0xFF), static_cast<int>(u >> 16 & 0xFF));
      // An empty client area loses the pixels for good: growing again from the null image gives
      // background only. An unchanged size leaves the model alone, even after a colour change.
      if (cw <= 0 || ch <= 0)
        want = QImage();
      else if (cw != want.width() || ch != want.height())
        want = resized_backing_image(want, cw, ch, background);
      // Reading makes the image at this point of the chain. Doing so in only about a quarter of
      // the steps leaves runs of several unread resizes, which is the case of interest.
      if (pick(4) == 0) {
        ASSERT_EQ(*c->backing_image(), want) << "round " << round << ", step " << step;
      }
    }
    ASSERT_EQ(*c->backing_image(), want) << "round " << round;
    // Freed here so that 150 rounds do not pile up controls on the form.
    c->Free();
  }
}

// Paint fills only the 4 x 4 corner, so in the 10 x 8 control the pixel (1, 1) shows the paint and
// (8, 6) shows the erase.
TEST_F(Controls, TheBackingImageIsTheDeviceContextAtAnyTime) {
  painter* c = add_painter(10, 8);
  c->fill = clRed;
  c->Repaint();
  EXPECT_EQ(c->paints, 1);
  EXPECT_EQ(backing_pixel(c, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(backing_pixel(c, 8, 6), RGB(255, 255, 255)) << "erased with the control's colour";
  // Drawing outside a paint message lands in the same pixels.
  c->Canvas()->Brush->SetColor(clLime);
  // The rectangle covers the pixels 5 and 6 in both directions, since its right and bottom edges
  // are exclusive. It lies outside both Paint's fill and the area made invalid below.
  c->Canvas()->FillRect(TRect(5, 5, 7, 7));
  EXPECT_EQ(backing_pixel(c, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(c->paints, 1);
  c->Update();
  EXPECT_EQ(c->paints, 1) << "nothing was invalid";
  // Only the pixels 0 and 1 in each direction become invalid. The erase has to be clipped to them
  // as well, or it would wipe the lime pixel at (5, 5).
  c->InvalidateRect(TRect(0, 0, 2, 2));
  c->Update();
  EXPECT_EQ(c->paints, 2);
  EXPECT_EQ(backing_pixel(c, 5, 5), RGB(0, 255, 0)) << "a paint of another area leaves these pixels";
}

// The fill stays clNone, so Paint draws nothing and only the erase can remove the red pixel set
// between the paints.
TEST_F(Controls, AnEraseAnswerOfOneLeavesTheBackground) {
  painter* c = add_painter(6, 6);
  c->Repaint();
  c->Canvas()->SetPixel(5, 5, clRed);
  c->erase = false;
  c->Repaint();
  EXPECT_EQ(backing_pixel(c, 5, 5), RGB(255, 0, 0));
  c->erase = true;
  c->Repaint();
  EXPECT_EQ(backing_pixel(c, 5, 5), RGB(255, 255, 255));
}

TEST_F(Controls, WindowlessChildrenPaintOnTheirParentAtTheirPlace) {
  painter* parent = add_painter(20, 20);
  auto* child = new square(form);
  child->SetParent(parent);
  // The child covers x 5 to 7 and y 6 to 7. The checks take its first and last pixel, then the
  // first pixel to the right and the first one below.
  child->SetBounds(5, 6, 3, 2);
  parent->Repaint();
  EXPECT_EQ(backing_pixel(parent, 5, 6), RGB(0, 0, 255));
  EXPECT_EQ(backing_pixel(parent, 7, 7), RGB(0, 0, 255));
  EXPECT_EQ(backing_pixel(parent, 8, 6), RGB(255, 255, 255)) << "clipped to the child's bounds";
  EXPECT_EQ(backing_pixel(parent, 5, 8), RGB(255, 255, 255));
  child->Hide();
  // Update paints only what is invalid, so the white pixel shows that Hide itself invalidated the
  // place the child left.
  parent->Update();
  EXPECT_EQ(backing_pixel(parent, 5, 6), RGB(255, 255, 255)) << "hiding repaints the place";
}

TEST_F(Controls, EditChangeFollowsEveryChangeComboChangeOnlyTheUsers) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  int edit_changes = 0;
  edit->OnChange = [&](TObject*) { ++edit_changes; };
  // An edit reports the program's own SetText too, unlike the combo box below.
  edit->SetText("12");
  EXPECT_EQ(edit_changes, 1);
  EXPECT_EQ(edit->Text(), "12");

  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  std::vector<AnsiString> changes;
  // The handler stores the text it reads at the time of the call, so the test also checks that the
  // control already holds the new text when OnChange runs.
  combo->OnChange = [&](TObject* s) { changes.push_back(static_cast<TComboBox*>(s)->Text()); };
  combo->Items()->Add("640 x 480");
  combo->Items()->Add("800 x 600");
  combo->SetText("800");
  combo->SetItemIndex(0);
  combo->Items()->Clear();
  EXPECT_TRUE(changes.empty()) << "the program's own changes fire nothing";
  combo->Items()->Add("640 x 480");
  combo->Items()->Add("800 x 600");
  // Emptied so that the typed 7 becomes the whole text. The final comparison covers this call as
  // well: an event fired here would add an entry to the list.
  combo->SetText("");
  QLineEdit* line = combo->combo()->lineEdit();
  // The key goes straight to the inner line edit, the way Qt delivers typing, so the change counts
  // as the user's.
  QKeyEvent k(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QCoreApplication::sendEvent(line, &k);
  // Moving the index by call is a program's change and must stay silent. Qt emits activated for a
  // choice made by the user, so the signal sent by hand stands for the pick, and only it adds "800
  // x 600".
  combo->combo()->setCurrentIndex(1);
  Q_EMIT combo->combo()->activated(1);
  EXPECT_EQ(changes, (std::vector<AnsiString>{"7", "800 x 600"}));
}

TEST_F(Controls, AComboListOpenedFromAPressTakesThePointerFromTheComboBox) {
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  combo->Items()->Add("640 x 480");
  // The press on the combo box captures the pointer; its release goes to the list that opens,
  // so a capture left in place would send the next click anywhere to the combo box.
  combo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 10));
  EXPECT_EQ(GetCaptureControl(), combo);
  combo->combo()->showPopup();
  EXPECT_EQ(GetCaptureControl(), nullptr) << "the list has the pointer";
  combo->combo()->hidePopup();
}

TEST_F(Controls, ComboItemsFromAFile) {
  qvtest::scratch_dir dir;
  // The file ends with a line break, which must not become a third, empty item; saving writes the
  // break after the last item again, so the copy matches byte for byte.
  qvtest::write_file(dir.file("presets.txt"), "640 x 480\r\n800 x 600\r\n");
  auto* combo = new TComboBox(form);
  combo->Items()->LoadFromFile(dir.file("presets.txt"));
  EXPECT_EQ(combo->Items()->Count(), 2);
  EXPECT_EQ(combo->Items()->Strings(1), "800 x 600");
  combo->Items()->SaveToFile(dir.file("copy.txt"));
  EXPECT_EQ(qvtest::read_file(dir.file("copy.txt")), "640 x 480\r\n800 x 600\r\n");
}

TEST_F(Controls, MemoLinesAndText) {
  auto* memo = new TMemo(form);
  memo->Lines()->Add("first");
  memo->Lines()->Add("second");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // Breaks stand between the lines with none after the last, whereas a text set with a final break
  // keeps it and still counts two lines.
  EXPECT_EQ(memo->Text(), "first\r\nsecond");
  memo->SetText("a\r\nb\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), "b");
  memo->Lines()->Clear();
  // An empty memo has no lines, although its Qt document still holds one empty block.
  EXPECT_EQ(memo->Lines()->Count(), 0);
}

// A line goes into or out of a memo where it stands: the document is edited at that line, never
// set anew, so a line costs the same however many the memo holds.
TEST_F(Controls, MemoLinesAreEditedWhereTheyStandNotRebuilt) {
  auto* memo = new TMemo(form);
  TStrings* lines = memo->Lines();
  for (int i = 0; i < 1000; ++i) lines->Add("line " + std::to_string(i));
  QTextDocument* d = memo->editor()->document();
  // A mark on the first line's block: a text set anew would make new blocks without it.
  d->firstBlock().setUserState(7);
  struct change {
    int at, removed, added;
  };
  std::vector<change> changes;
  // Connected after the thousand lines are in, so only the edits made below are recorded. The
  // signal gives the position, the characters removed and the characters added.
  QObject::connect(d, &QTextDocument::contentsChange,
                   [&](int at, int removed, int added) { changes.push_back({at, removed, added}); });
  // One call on the lines may raise several signals, so they are folded into the lowest position
  // and the summed counts, and the record is emptied for the next call. With no signal the
  // position is -1.
  auto edits = [&] {
    int at = -1, removed = 0, added = 0;
    for (const change& c : changes) {
      at = at < 0 ? c.at : std::min(at, c.at);
      removed += c.removed;
      added += c.added;
    }
    changes.clear();
    return std::vector<int>{at, removed, added};
  };
  // "line 0" to "line 999" take 5000 + 2890 characters and 999 breaks: the end is at 8889.
  lines->Add("added");
  // Qt counts a line break as one character: the six added are the break and the five letters of
  // "added". A rebuilt text would report thousands.
  EXPECT_EQ(edits(), (std::vector<int>{8889, 0, 6}));
  // Line 500 starts after 500 lines of 5 + their digits (1390) and their breaks.
  lines->Insert(500, "z");
  // 2500 + 1390 + 500 = 4390, and the two characters added are "z" and its break.
  EXPECT_EQ(edits(), (std::vector<int>{4390, 0, 2}));
  // "line 10" starts after ten lines of 6 characters and a break.
  lines->Delete(10);
  EXPECT_EQ(edits(), (std::vector<int>{70, 8, 0}));
  // 1000 lines, two added and one deleted make 1001. The deletion at 10 moves "z" from 500 to 499
  // and "added" from 1001 to 1000.
  EXPECT_EQ(lines->Count(), 1001);
  EXPECT_EQ(lines->Strings(10), "line 11");
  EXPECT_EQ(lines->Strings(499), "z");
  EXPECT_EQ(lines->Strings(1000), "added");
  EXPECT_EQ(d->firstBlock().userState(), 7);
}

// The lines of a memo's text as the platform's memo counts them: a final line break starts none,
// and a line added after it goes where it would have started.
TEST_F(Controls, MemoLinesAroundAFinalLineBreak) {
  struct {
    const char* text;
    std::function<void(TStrings*)> edit;
    const char* after;
    // Given separately because the text does not show it at a glance: "a\r\n" has one line,
    // "\r\nb" has two and the empty text has none.
    int count;
  } cases[] = {
      {"", [](TStrings* l) { l->Add("c"); }, "c", 1},
      {"a\r\nb", [](TStrings* l) { l->Add("c"); }, "a\r\nb\r\nc", 3},
      {"a\r\nb\r\n", [](TStrings* l) { l->Add("c"); }, "a\r\nb\r\nc", 3},
      {"a", [](TStrings* l) { l->Add("x\ny"); }, "a\r\nx\r\ny", 3},
      {"a\r\nb", [](TStrings* l) { l->Insert(0, "z"); }, "z\r\na\r\nb", 3},
      {"a\r\nb", [](TStrings* l) { l->Insert(1, "z"); }, "a\r\nz\r\nb", 3},
      {"a", [](TStrings* l) { l->Insert(-3, "z"); }, "z\r\na", 2},
      {"a", [](TStrings* l) { l->Insert(9, "z"); }, "a\r\nz", 2},
      {"a\r\nb", [](TStrings* l) { l->Delete(0); }, "b", 1},
      {"a\r\nb", [](TStrings* l) { l->Delete(1); }, "a\r\n", 1},
      {"a\r\nb\r\n", [](TStrings* l) { l->Delete(1); }, "a\r\n", 1},
      {"a", [](TStrings* l) { l->Delete(0); }, "", 0},
      {"\r\n", [](TStrings* l) { l->Add("b"); }, "\r\nb", 2},
  };
  // Each case gets a new memo, so no text or line break carries over from the one before.
  for (const auto& c : cases) {
    auto* memo = new TMemo(form);
    memo->SetText(c.text);
    c.edit(memo->Lines());
    EXPECT_EQ(memo->Text(), c.after) << "from \"" << c.text << "\"";
    EXPECT_EQ(memo->Lines()->Count(), c.count) << "from \"" << c.text << "\"";
  }
  auto* memo = new TMemo(form);
  memo->SetText("a");
  // Index 1 is just past the only line. Insert pulls an index out of range to the nearest end, as
  // -3 and 9 in the cases show, but Delete and Strings throw.
  EXPECT_THROW(memo->Lines()->Delete(1), std::out_of_range);
  EXPECT_THROW(memo->Lines()->Strings(-1), std::out_of_range);
}

TEST_F(Controls, AMemoThatKeepsSoManyLinesDropsTheFirst) {
  auto* memo = new TMemo(form);
  memo->SetMaxLines(3);
  // The fourth line pushes out "1" and the fifth pushes out "2"; the break after a dropped line
  // goes with it, so the text starts directly with "3".
  for (const char* line : {"1", "2", "3", "4", "5"}) memo->Lines()->Add(line);
  EXPECT_EQ(memo->Text(), "3\r\n4\r\n5");
  EXPECT_EQ(memo->Lines()->Count(), 3);
}

// A log's view follows its end while it shows the end, also past a line taller than the view,
// and stays where the reader scrolled it otherwise.
TEST_F(Controls, AMemoShowingItsEndFollowsItPastALineTallerThanTheView) {
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(0, 0, 680, 140);
  form->SetBounds(0, 0, 700, 160);
  form->Show();
  QScrollBar* bar = memo->editor()->verticalScrollBar();
  // Events run after each line so that layout and scrolling left for later are done before the
  // scroll bar is read.
  const auto add = [&](const std::string& line) {
    memo->Lines()->Add(line);
    QCoreApplication::processEvents();
  };
  add("line");
  add(std::string(4096, 'z'));
  // Guards the premise: unless the long line wraps to well beyond the view, the checks after it
  // would prove nothing about tall lines.
  ASSERT_GT(bar->maximum(), 20);
  EXPECT_EQ(bar->value(), bar->maximum());
  add("after");
  add("again");
  EXPECT_EQ(bar->value(), bar->maximum());
  // Stands for the reader scrolling back to the top; from here on a new line must leave the view
  // alone.
  bar->setValue(0);
  add("unseen");
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(Controls, SpeedButtonGroupsAndTheirDownState) {
  std::vector<TSpeedButton*> b;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    auto* s = new TSpeedButton(form);
    s->SetParent(form);
    s->SetBounds(i * 25, 0, 25, 25);
    // The shared non-zero index makes the three buttons one group, in which pressing one releases
    // the others.
    s->GroupIndex = 1;
    s->OnClick = [&](TObject*) { ++clicks; };
    b.push_back(s);
  }
  b[1]->SetDown(true);
  EXPECT_EQ(clicks, 0) << "setting the state runs no handler";
  EXPECT_TRUE(b[1]->Down());
  b[2]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  b[2]->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b[2]->Down());
  EXPECT_FALSE(b[1]->Down()) << "one button of a group is down";
  b[0]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // Positions are relative to the button that gets the message, and that button is 25 wide, so x =
  // 40 is outside it. The press must then be undone, leaving the third button down.
  b[0]->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 3));
  EXPECT_EQ(clicks, 1) << "a release outside the button is no click";
  EXPECT_TRUE(b[2]->Down());
}

TEST_F(Controls, SpeedButtonGlyphLeavesItsKeyColourOut) {
  painter* parent = add_painter(10, 10);
  auto* s = new TSpeedButton(form);
  s->SetParent(parent);
  s->SetBounds(0, 0, 8, 8);
  s->Flat = true;
  TBitmap glyph;
  glyph.SetSize(2, 2);
  glyph.Canvas()->Brush->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 2, 2));
  // The other three pixels keep the fuchsia key colour. With the glyph's corner at (3, 3), the red
  // pixel (1, 0) lands at (4, 3).
  glyph.Canvas()->SetPixel(1, 0, clRed);
  s->SetGlyph(&glyph);
  parent->Repaint();
  // The 2 x 2 glyph is centred at (3, 3); only its red pixel is drawn.
  EXPECT_EQ(backing_pixel(parent, 4, 3), RGB(255, 0, 0));
  // The parent is white, so this pixel shows the button's own face through the glyph. clBtnFace
  // names a system colour and has to be resolved before it can be compared with a pixel.
  EXPECT_EQ(backing_pixel(parent, 3, 3), ColorToRGB(clBtnFace));
}

TEST_F(Controls, PageControlChangesByTheUserOnly) {
  auto* pc = new TPageControl(form);
  pc->SetParent(form);
  auto* a = new TTabSheet(form);
  a->SetCaption("layer");
  a->SetPageControl(pc);
  auto* b = new TTabSheet(form);
  b->SetCaption("color");
  b->SetPageControl(pc);
  int changes = 0;
  pc->OnChange = [&](TObject*) { ++changes; };
  // The first sheet added becomes the active page without a call.
  EXPECT_EQ(pc->ActivePage(), a);
  EXPECT_TRUE(a->Visible());
  EXPECT_FALSE(b->Visible());
  pc->SetActivePage(b);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  auto* bar = pc->widget()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tabText(1), "color");
  // QTabBar emits tabBarClicked for a mouse click and not for a change made by the program, so
  // sending it by hand stands for the user's click on the first tab.
  Q_EMIT bar->tabBarClicked(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pc->ActivePage(), a);
  // A hidden tab is taken out of the bar, and its sheet then has no index, although it still
  // belongs to the page control.
  b->SetTabVisible(false);
  EXPECT_EQ(bar->count(), 1);
  EXPECT_EQ(b->PageIndex(), -1);
}

TEST_F(Controls, LabelsSizeThemselvesToTheirText) {
  auto* l = new TLabel(form);
  l->SetParent(form);
  l->SetCaption("");
  const int empty_width = l->Width();
  l->SetCaption("一二三");
  EXPECT_GT(l->Width(), empty_width);
  // Without automatic sizing the width of 5 stays, even though the new caption needs more room.
  l->SetAutoSize(false);
  l->SetBounds(0, 0, 5, 5);
  l->SetCaption("longer text");
  EXPECT_EQ(l->Width(), 5);
}

TEST_F(Controls, AlignmentLaysChildrenOut) {
  // Without a border the client area equals the form's bounds, so the expected rectangles can be
  // given exactly.
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 200, 100);
  auto* top = new TPanel(form);
  top->SetParent(form);
  top->SetHeight(20);
  top->SetAlign(alTop);
  auto* rest = new TPanel(form);
  rest->SetParent(form);
  rest->SetAlign(alClient);
  EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 200, 20));
  // The top panel takes its 20 rows first and the client panel gets what is left. TRect holds
  // edges, not sizes, so the height here is 80.
  EXPECT_EQ(rest->BoundsRect(), TRect(0, 20, 200, 100));
  form->SetBounds(0, 0, 300, 150);
  EXPECT_EQ(rest->BoundsRect(), TRect(0, 20, 300, 150));
}

TEST_F(Controls, ScrollBoxMovesItsChildren) {
  auto* box = new TScrollBox(form);
  box->SetParent(form);
  box->SetBounds(0, 0, 100, 100);
  auto* child = new TPanel(form);
  child->SetParent(box);
  child->SetBounds(0, 150, 50, 50);
  // The range reaches the lowest child edge: 150 + 50 = 200.
  EXPECT_EQ(box->VertScrollBar.Range, 200);
  box->VertScrollBar.SetPosition(60);
  EXPECT_EQ(child->Top(), 90) << "scrolling moves the children";
  // At position 60 the child spans 90 to 140 and sticks out below the 100-pixel box. ScrollInView
  // moves it just far enough for its bottom edge to meet the client area's.
  box->ScrollInView(child);
  EXPECT_EQ(child->Top() + child->Height(), box->ClientHeight());
}

TEST_F(Controls, Helpers) {
  auto* p = new TPanel(form);
  p->SetParent(form);
  int paints = 0;
  p->OnPaint = [&](TObject*) { ++paints; };
  set_bounds_if_changed(p, 1, 2, 30, 40);
  EXPECT_EQ(control_left(p), 1);
  // Right and bottom are position plus size: 1 + 30 = 31 and 2 + 40 = 42.
  EXPECT_EQ(control_right(p), 31);
  EXPECT_EQ(control_top(p), 2);
  EXPECT_EQ(control_bottom(p), 42);
  set_control_width(p, 10);
  set_control_height(p, 12);
  EXPECT_EQ(p->BoundsRect(), TRect(1, 2, 11, 14));
  forward_size(p, 7, 8);
  EXPECT_EQ(p->Width(), 7);
  EXPECT_EQ(p->Height(), 8);
  // A null control is accepted and nothing happens; the same holds for a null timer below.
  forward_size(nullptr, 1, 1);
  paints = 0;
  set_control_enabled(p, true);
  EXPECT_EQ(paints, 0) << "no change, no repaint";
  set_control_enabled(p, false);
  EXPECT_FALSE(p->Enabled());
  // The count is up without an Update or a run of the event loop, so the helper repaints at once
  // when the state changes.
  EXPECT_EQ(paints, 1);
  set_font_size(p, 12);
  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; the minus sign marks a character
  // height instead of a cell height.
  EXPECT_EQ(p->Font()->Height(), -16);
  EXPECT_FALSE(p->ParentFont());
  EXPECT_TRUE(shift_has_left_button(ssLeft | ssShift));
  EXPECT_FALSE(shift_has_left_button(ssRight));
  TTimer t(nullptr);
  set_timer_interval(&t, 40);
  EXPECT_EQ(t.Interval(), 40u);
  set_timer_interval(nullptr, 40);
  EXPECT_EQ(canvas_handle(p->Canvas()), p->Canvas()->Handle());
}

TEST_F(Controls, ADamagedGlyphFileLeavesTheButtonWithoutGlyph) {
  qvtest::scratch_dir dir;
  // The file begins with the bitmap signature "BM", so the refusal has to come from what follows
  // it. Neither this file nor a missing one may throw.
  qvtest::write_file(dir.file("broken.bmp"), "BM this is not a bitmap");
  auto* s = new TSpeedButton(form);
  load_button_glyph(s, dir.file("broken.bmp"));
  EXPECT_TRUE(s->Glyph()->Empty());
  load_button_glyph(s, dir.file("missing.bmp"));
  EXPECT_TRUE(s->Glyph()->Empty());
}

TEST_F(Controls, ParentFontFollowsUntilTheControlsOwnFontChanges) {
  auto* p = new TPanel(form);
  p->SetParent(form);
  auto* child = new TLabel(form);
  child->SetParent(p);
  TFont big;
  big.SetHeight(-20);
  p->SetFont(big);
  EXPECT_EQ(child->Font()->Height(), -20);
  // Changing the font object in place is enough to cut the tie to the parent, without a call to
  // SetFont on the child.
  child->Font()->SetHeight(-9);
  EXPECT_FALSE(child->ParentFont());
  big.SetHeight(-30);
  p->SetFont(big);
  EXPECT_EQ(child->Font()->Height(), -9);
}

}  // namespace

namespace {

// A windowed control that, going away, tells a window that the pointer left it, as the window
// system does when a child window under the pointer is destroyed.
class leaving_child : public TCustomControl {
 public:
  leaving_child(TComponent* owner, TWinControl* told) : TCustomControl(owner), told_(told) {}
  // Sent while the parent is in the middle of freeing its children, so told_ must still be able to
  // take messages at that point.
  ~leaving_child() override { told_->Perform(CM_MOUSELEAVE, 0, 0); }

 private:
  TWinControl* told_;
};

}  // namespace

// There is no expectation here: the test passes by getting through the final Free without the host
// using its remembered hover child, which is destroyed by then.
TEST_F(Controls, ALeaveWhileChildrenAreFreedDoesNotReachAFreedHoverChild) {
  auto* host = new TCustomControl(form);
  host->SetParent(form);
  host->SetBounds(0, 0, 100, 100);
  // Created before the square, and therefore freed after it; in the other order the leave would
  // arrive while the square still lives.
  auto* leaver = new leaving_child(host, host);
  leaver->SetParent(host);
  leaver->SetBounds(60, 60, 10, 10);
  auto* hovered = new square(host);
  hovered->SetParent(host);
  hovered->SetBounds(0, 0, 20, 20);
  form->Show();
  host->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // the square is the hover child
  // The children are freed last first: the square, then the child that sends the leave.
  host->Free();
}

TEST_F(Controls, AControlAwaitsTheScreenFromItsWindowsShowingUntilTheSystemExposesIt) {
  auto* child = new TCustomControl(form);
  child->SetParent(form);
  child->SetBounds(0, 0, 50, 50);
  EXPECT_FALSE(child->AwaitingScreen()) << "a hidden window awaits nothing";
  form->Show();
  EXPECT_TRUE(child->AwaitingScreen()) << "shown, its exposure not yet delivered";
  // The exposure comes as an event from the window system, so the flag can only drop once events
  // are processed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(child->AwaitingScreen());
  child->Hide();
  EXPECT_FALSE(child->AwaitingScreen());
}
