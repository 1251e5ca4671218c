// Forms: modal results, closing, bounds that come back as they were saved, placement on a
// screen, create and destroy handlers, hints over every window, and SIGTERM closing the main form.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QtTest/qtestspontaneevent.h>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "test_support.h"

namespace {

class Forms : public ::testing::Test {
 protected:
  Forms() : real_modal_(modal_dialog_hook, run_modal_loop) {}
  // The tests below run the real modal loop and end it from a posted event.
  hook_scope<decltype(modal_dialog_hook)> real_modal_;
};

struct dialog {
  dialog() {
    form = create_object<TForm>(nullptr);
    ok = new TButton(form);
    ok->SetParent(form);
    ok->SetCaption("OK");
    ok->ModalResult = mrOk;
    ok->Default = true;
    cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetCaption("Cancel");
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
  }
  ~dialog() { form->Free(); }
  TForm* form;
  TButton* ok;
  TButton* cancel;
};

void later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// A title is kept whole and shown cut at 4,096 bytes: X11 ends the connection over a title past
// its request length (16 MiB).
TEST_F(Forms, ALongTitleIsShownCut) {
  qvtest::language_scope japanese(0);
  TForm* form = create_object<TForm>(nullptr);
  form->SetCaption(std::string(16u << 20, 't'));
  EXPECT_EQ(form->Caption().size(), 16777216u);
  EXPECT_TRUE(form->window_widget()->windowTitle().toStdString() == std::string(4096, 't') + "…（以下 16773120 バイト省略）");
  form->Free();
}

TEST_F(Forms, ModalFormReturnsOneForOk) {
  dialog d;
  later([&] { d.ok->Click(); });
  EXPECT_EQ(d.form->ShowModal(), 1);
  EXPECT_FALSE(d.form->Visible()) << "a closed modal form is hidden";
}

TEST_F(Forms, ModalFormReturnsTwoForCancelAndForTheCloseBox) {
  dialog d;
  later([&] { d.cancel->Click(); });
  EXPECT_EQ(d.form->ShowModal(), 2);
  later([&] { QCoreApplication::postEvent(d.form->window_widget(), new QCloseEvent); });
  EXPECT_EQ(d.form->ShowModal(), 2);
}

TEST_F(Forms, EnterAndEscPressTheDefaultAndCancelButtons) {
  dialog d;
  later([&] {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(d.form->widget(), &e);
  });
  EXPECT_EQ(d.form->ShowModal(), 1);
  later([&] {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QCoreApplication::sendEvent(d.form->widget(), &e);
  });
  EXPECT_EQ(d.form->ShowModal(), 2);
}

TEST_F(Forms, CloseQueryCanKeepAModalFormOpen) {
  dialog d;
  int asked = 0;
  d.form->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
  later([&] {
    d.ok->Click();
    later([&] { d.cancel->Click(); });
  });
  EXPECT_EQ(d.form->ShowModal(), 2) << "the first close was refused";
  EXPECT_EQ(asked, 2);
}

TEST_F(Forms, CloseHidesUnlessTheHandlerSaysOtherwise) {
  TForm* f = create_object<TForm>(nullptr);
  f->Show();
  f->Close();
  EXPECT_FALSE(f->Visible());
  f->Show();
  f->OnClose = [](TObject*, TCloseAction& a) { a = caNone; };
  f->Close();
  EXPECT_TRUE(f->Visible());
  bool destroyed = false;
  f->OnDestroy = [&](TObject*) { destroyed = true; };
  f->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  f->Close();
  EXPECT_FALSE(destroyed) << "freed once the current event is done";
  QCoreApplication::processEvents();
  EXPECT_TRUE(destroyed);
}

TEST_F(Forms, CreateAndDestroyHandlersSeeTheWholeForm) {
  struct my_form : TForm {
    explicit my_form(TComponent* o) : TForm(o) {
      OnCreate = [this](TObject*) { created_with = Caption(); };
      SetCaption("made");
    }
    AnsiString created_with;
  };
  my_form* f = create_object<my_form>(nullptr);
  EXPECT_EQ(f->created_with, "made") << "the create handler runs after the constructor";
  AnsiString seen;
  f->OnDestroy = [&](TObject* sender) { seen = static_cast<my_form*>(sender)->created_with; };
  f->Free();
  EXPECT_EQ(seen, "made");
}

TEST_F(Forms, BoundsSavedAndRestoredTwiceStayTheSame) {
  struct saved {
    int l, t, w, h;
  };
  for (TFormBorderStyle style : {bsSizeable, bsToolWindow, bsSizeToolWin, bsNone, bsDialog}) {
    SCOPED_TRACE(static_cast<int>(style));
    saved s{};
    for (int round = 0; round < 3; ++round) {
      TForm* f = create_object<TForm>(nullptr);
      f->SetBorderStyle(style);
      if (style == bsSizeable) {
        auto* menu = new TMainMenu(f);
        auto* file = new TMenuItem(nullptr);
        file->SetCaption("&File");
        menu->Items()->Add(file);
        f->SetMenu(menu);
      }
      if (round == 0) f->SetBounds(30, 40, 320, 250);
      else f->SetBounds(s.l, s.t, s.w, s.h);
      f->Show();
      QCoreApplication::processEvents();
      const saved now{f->Left(), f->Top(), f->Width(), f->Height()};
      EXPECT_EQ(now.l, 30);
      EXPECT_EQ(now.t, 40);
      EXPECT_EQ(now.w, 320);
      EXPECT_EQ(now.h, 250);
      s = now;
      f->Free();
    }
  }
}

TEST_F(Forms, ClientSizeAndFrameAllowanceGoTogether) {
  TForm* f = create_object<TForm>(nullptr);
  f->SetBorderStyle(bsToolWindow);
  f->SetClientWidth(54);
  f->SetClientHeight(100);
  EXPECT_EQ(f->Width(), 60) << "a tool window's frame takes 6 pixels across";
  EXPECT_EQ(f->Height(), 121) << "and 21 down";
  f->SetBounds(0, 0, 70, 130);
  EXPECT_EQ(f->ClientWidth(), 64);
  EXPECT_EQ(f->ClientHeight(), 109);
  f->Free();
}

TEST_F(Forms, APlaceOnNoScreenFallsBackToCentring) {
  QScreen* s = QGuiApplication::primaryScreen();
  ASSERT_EQ(s->availableGeometry(), QRect(0, 0, 800, 800)) << "the offscreen platform's screen";
  TForm* f = create_object<TForm>(nullptr);
  f->SetBorderStyle(bsNone);
  f->SetBounds(-5000, 3000, 300, 200);
  f->Show();
  EXPECT_EQ(f->Left(), 250);
  EXPECT_EQ(f->Top(), 300);
  f->Hide();
  f->SetBounds(790, 590, 300, 200);
  f->Show();
  EXPECT_EQ(f->Left(), 790) << "a window that still touches a screen stays where it was put";
  f->Hide();
  f->Position = poScreenCenter;
  f->Show();
  EXPECT_EQ(f->Left(), 250);
  f->Free();
}

// A window manager taking a window in may report a place it passed through (the corner of the
// screen) before the one it gave the window. The first place reported once the window shows is
// not taken when it differs from the place asked for; the next one is.
TEST_F(Forms, TheFirstPlaceReportedAfterShowingIsNotTakenWhenItDiffers) {
  TForm* f = create_object<TForm>(nullptr);
  f->SetBounds(300, 200, 200, 150);
  f->Show();
  f->window_widget()->move(0, 0);
  EXPECT_EQ(f->Left(), 300);
  EXPECT_EQ(f->Top(), 200);
  f->window_widget()->move(40, 50);
  EXPECT_EQ(f->Left(), 40);
  EXPECT_EQ(f->Top(), 50);
  f->Free();
}

TEST_F(Forms, ControlsAreFreedWithTheirParent) {
  TForm* f = create_object<TForm>(nullptr);
  auto* panel = new TPanel(nullptr);
  panel->SetParent(f);
  auto* inner = new TButton(nullptr);
  inner->SetParent(panel);
  bool gone = false;
  struct watch : TLabel {
    using TLabel::TLabel;
    ~watch() override { *flag = true; }
    bool* flag = nullptr;
  };
  auto* label = new watch(nullptr);
  label->flag = &gone;
  label->SetParent(panel);
  f->Free();
  EXPECT_TRUE(gone);
}

// A modal window belongs to the window that has the focus and stays on top, and the program's
// stay-on-top windows step out of that layer while it shows, so that none of them can cover it;
// they are back on top when it is gone. The same for a message box.
TEST_F(Forms, AModalWindowStandsAboveEveryWindowOfTheProgram) {
  TForm* main = create_object<TForm>(nullptr);
  TForm* tool = create_object<TForm>(nullptr);
  tool->SetBorderStyle(bsSizeToolWin);
  tool->SetFormStyle(fsStayOnTop);
  tool->Show();
  main->Show();
  main->window_widget()->activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::focusWindow(), main->window_widget()->windowHandle());
  auto on_top = [](QWidget* w) { return (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint) != 0; };
  ASSERT_TRUE(on_top(tool->window_widget()));

  dialog d;
  bool dialog_on_top = false, tool_on_top = true;
  QWindow* owner = nullptr;
  later([&] {
    dialog_on_top = on_top(d.form->window_widget());
    owner = d.form->window_widget()->windowHandle()->transientParent();
    tool_on_top = on_top(tool->window_widget());
    d.ok->Click();
  });
  EXPECT_EQ(d.form->ShowModal(), 1);
  EXPECT_TRUE(dialog_on_top);
  EXPECT_EQ(owner, main->window_widget()->windowHandle());
  EXPECT_FALSE(tool_on_top) << "the tool window left the stay-on-top layer";
  EXPECT_TRUE(on_top(tool->window_widget())) << "and is back once the dialog is gone";
  EXPECT_FALSE(on_top(d.form->window_widget())) << "the dialog's form is an ordinary window again";

  auto real_boxes = message_box_hook.install(nullptr);
  bool box_on_top = false;
  tool_on_top = true;
  later([&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    box_on_top = on_top(box);
    tool_on_top = on_top(tool->window_widget());
    box->close();
  });
  MessageBox(nullptr, "text", "caption", MB_OK);
  message_box_hook.install(real_boxes);
  EXPECT_TRUE(box_on_top);
  EXPECT_FALSE(tool_on_top);
  EXPECT_TRUE(on_top(tool->window_widget()));
  tool->Free();
  main->Free();
}

// Hovering a control that has a hint shows the hint in every window of the program, whether that
// window is the active one or not: window 0, a stay-on-top tool window such as the tool box (which
// a window manager does not activate while window 0 has the keyboard) and another window such as
// the key settings window. The pointer is still on a speed button, as a person leaves it.
TEST_F(Forms, AHintShowsOnHoverWhetherItsWindowIsActiveOrNot) {
  struct window {
    TForm* form;
    TSpeedButton* button;
    const char* hint;
  };
  auto make = [](const char* hint, TFormBorderStyle border) {
    TForm* form = create_object<TForm>(nullptr);
    form->SetBorderStyle(border);
    if (border == bsToolWindow) form->SetFormStyle(fsStayOnTop);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 60);
    auto* button = new TSpeedButton(panel);
    button->SetParent(panel);
    button->SetBounds(20, 10, 25, 25);
    button->Hint = hint;
    button->ShowHint = true;
    form->Show();
    return window{form, button, hint};
  };
  const window windows[] = {make("ブラシツール(B)", bsToolWindow), make("key settings", bsSizeable),
                            make("window 0", bsSizeable)};
  TForm* main = windows[2].form;
  main->window_widget()->activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::focusWindow(), main->window_widget()->windowHandle());
  for (const window& w : windows) {
    SCOPED_TRACE(w.hint);
    QWidget* panel = w.button->Parent()->widget();
    const QPoint at(w.button->Left() + 12, w.button->Top() + 12);
    QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    qApp->notify(panel, &move);
    QElapsedTimer waited;
    waited.start();
    while (!(QToolTip::isVisible() && QToolTip::text() == QString::fromUtf8(w.hint)) && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), w.hint);
    QToolTip::hideText();
    QCoreApplication::processEvents();
  }
  for (const window& w : windows) w.form->Free();
}

TEST_F(Forms, ToolWindowsBelongToTheMainForm) {
  TCustomForm* before = Application->MainForm();
  TForm* main = create_object<TForm>(nullptr);
  Application->set_main_form(main);
  TForm* tool = create_object<TForm>(nullptr);
  tool->SetBorderStyle(bsSizeToolWin);
  TForm* plain = create_object<TForm>(nullptr);
  tool->SetVisible(true);
  plain->SetVisible(true);
  ASSERT_NE(tool->window_widget()->windowHandle(), nullptr);
  EXPECT_EQ(tool->window_widget()->windowHandle()->transientParent(), main->window_widget()->windowHandle());
  EXPECT_EQ(plain->window_widget()->windowHandle()->transientParent(), nullptr);
  // The main form going first leaves the tool window on its own, not with a dangling owner.
  Application->set_main_form(before);
  main->Free();
  EXPECT_EQ(tool->window_widget()->windowHandle()->transientParent(), nullptr);
  tool->Free();
  plain->Free();
}

TEST(FormsDeathTest, SigtermClosesTheMainFormAsItsCloseCommandDoes) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        TForm* main = create_object<TForm>(Application);
        Application->set_main_form(main);
        Application->ShowMainForm = false;
        int asked = 0;
        main->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 0; };
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        Application->Run();
        // Leave without the leak check of the forked process.
        ::_exit(asked == 1 && Application->Terminated() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Writes down the widgets that get a show event, in order.
class show_log : public QObject {
 public:
  std::vector<QObject*> shown;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show) shown.push_back(watched);
    return false;
  }
};

}  // namespace

// A window frame shown with its contents after: the frame is shown first, then its children, each
// once; a child hidden before stays hidden. Without, Qt's own order: the children first.
TEST(WindowFrame, ShownBeforeItsContentsWhenAsked) {
  for (const bool after : {true, false}) {
    QWidget frame;
    frame.resize(100, 80);
    auto* client = new QWidget(&frame);
    auto* inner = new QWidget(client);
    auto* hidden = new QWidget(&frame);
    hidden->hide();
    show_log log;
    for (QObject* o : std::vector<QObject*>{&frame, client, inner, hidden}) o->installEventFilter(&log);
    show_window_frame(&frame, after);
    EXPECT_TRUE(frame.isVisible()) << after;
    EXPECT_TRUE(client->isVisible()) << after;
    EXPECT_TRUE(inner->isVisible()) << after;
    EXPECT_FALSE(hidden->isVisible()) << after;
    const std::vector<QObject*> first_frame{&frame, inner, client};
    const std::vector<QObject*> qt_order{inner, client, &frame};
    EXPECT_EQ(log.shown, after ? first_frame : qt_order) << after;
    // Shown again later, as Qt shows any window.
    frame.hide();
    client->hide();
    log.shown.clear();
    show_window_frame(&frame, after);
    EXPECT_EQ(log.shown, std::vector<QObject*>{&frame}) << after;
    EXPECT_FALSE(client->isVisible()) << after;
  }
}
