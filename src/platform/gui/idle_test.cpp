// The idle pass runs when the event loop is about to wait: again at once while a pass says it
// is not done, not again before the next event once it is; also inside modal loops and popup
// menus, but never inside itself; and an idle program's passes wait for events. A wait for work
// done elsewhere serves the timers and the idle pass, inside a running loop only.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/timer.h"

namespace {

class Idle : public ::testing::Test {
 protected:
  Idle() {
    // Events other tests left behind must not count as this test's passes.
    QCoreApplication::processEvents();
  }
  ~Idle() override { Application->OnIdle = nullptr; }
};

TEST_F(Idle, NotDoneRunsAgainWithoutAnEventAndDoneWaitsForOne) {
  QEventLoop loop;
  int passes = 0, at_timer = -1;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++passes;
    done = passes >= 5;
    if (passes == 5) QTimer::singleShot(50, [&] { at_timer = passes; });
    if (passes == 6) loop.quit();
  };
  loop.exec();
  EXPECT_EQ(at_timer, 5) << "a done pass waits: nothing ran until the timer's event";
  EXPECT_EQ(passes, 6) << "the timer's event brought exactly one more pass";
}

TEST_F(Idle, AnExceptionInAStepReachesTheBoxAndTheNextPassRuns) {
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  QEventLoop loop;
  int passes = 0;
  Application->OnIdle = [&](TObject*, bool&) {
    ++passes;
    if (passes == 1) {
      QTimer::singleShot(0, [] {});
      throw Exception("idle step failed");
    }
    loop.quit();
  };
  loop.exec();
  EXPECT_EQ(boxes, std::vector<AnsiString>{"idle step failed"});
  EXPECT_EQ(passes, 2);
}

TEST_F(Idle, ThePassRunsInsideAModalForm) {
  hook_scope<decltype(modal_dialog_hook)> real(modal_dialog_hook, run_modal_loop);
  TForm* form = create_object<TForm>(nullptr);
  int passes_while_modal = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    if (!form->Modal()) return;
    done = false;
    if (++passes_while_modal == 3) form->SetModalResult(mrOk);
  };
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(passes_while_modal, 3);
  form->Free();
}

TEST_F(Idle, AStepThatOpensAModalFormNeverReentersThePass) {
  hook_scope<decltype(modal_dialog_hook)> real(modal_dialog_hook, run_modal_loop);
  TForm* form = create_object<TForm>(nullptr);
  QEventLoop loop;
  int depth = 0, deepest = 0, result = -1;
  bool first = true;
  Application->OnIdle = [&](TObject*, bool&) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (first) {
      first = false;
      QTimer::singleShot(30, [&] { form->SetModalResult(mrCancel); });
      result = form->ShowModal();
      loop.quit();
    }
    --depth;
  };
  loop.exec();
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(deepest, 1);
  form->Free();
}

TEST_F(Idle, ThePassRunsInsideAPopupMenu) {
  hook_scope real_menu(popup_menu_hook, nullptr);  // this test wants the menu itself on screen
  TPopupMenu menu(nullptr);
  auto* item = new TMenuItem(nullptr);
  item->SetCaption("item");
  menu.Items()->Add(item);
  int passes_in_popup = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    done = false;
    if (++passes_in_popup == 3) popup->close();
  };
  menu.Popup(20, 20);
  EXPECT_EQ(passes_in_popup, 3);
}

// What an idle program costs in processor time depends on the machine and its load; the figure
// is measured in idle_bench.cpp. Here: passes that are done wait for events, so half a second of
// an idle window brings a handful of passes, not the thousands a spinning loop would run.
TEST_F(Idle, ADonePassWaitsForEventsWhileTheProgramIsIdle) {
  TForm* form = create_object<TForm>(nullptr);
  form->Show();
  Application->OnIdle = [](TObject*, bool& done) { done = true; };
  QCoreApplication::processEvents();
  const long long passes_before = Application->IdlePasses();
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_LT(Application->IdlePasses() - passes_before, 20) << "a done pass waits for events";
  form->Free();
}

TEST_F(Idle, TimerHandlersThatThrowKeepTheTimerRunning) {
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  QEventLoop loop;
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(1);
  timer.SetOnTimer([&](TObject*) {
    if (++ticks == 1) throw Exception("tick failed");
    timer.SetEnabled(false);
    loop.quit();
  });
  EXPECT_TRUE(timer.running());
  loop.exec();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(boxes, std::vector<AnsiString>{"tick failed"});
}

TEST(Timer, RunsOnlyEnabledWithAnIntervalAndAHandler) {
  TTimer t(nullptr);
  EXPECT_FALSE(t.running()) << "no handler yet";
  t.SetOnTimer([](TObject*) {});
  EXPECT_TRUE(t.running());
  t.SetInterval(0);
  EXPECT_FALSE(t.running()) << "interval 0 stops it";
  t.SetInterval(200);
  EXPECT_TRUE(t.running());
  t.SetEnabled(false);
  EXPECT_FALSE(t.running());
}

// Waiting for a descriptor while another process or thread does the work: inside a running loop
// the timers and the idle pass are served until the descriptor is ready; outside one nothing is.
TEST_F(Idle, ServingTheWindowsWhileWaitingHappensOnlyInsideALoop) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  bool timer_ran = false;
  QTimer::singleShot(0, [&] { timer_ran = true; });
  serve_windows_until_ready(pipe_fds[0], POLLIN, std::chrono::milliseconds(100));
  EXPECT_FALSE(timer_ran) << "outside a loop nothing is served";
  QCoreApplication::processEvents();
  EXPECT_TRUE(timer_ran);

  int passes = 0;
  Application->OnIdle = [&](TObject*, bool&) { ++passes; };
  bool ready = false;
  QEventLoop loop;
  QTimer::singleShot(0, [&] {
    // The "work" ends when a timer served during the wait says so.
    QTimer::singleShot(50, [&] { ASSERT_EQ(::write(pipe_fds[1], "x", 1), 1); });
    const int passes_before = passes;
    serve_windows_until_ready(pipe_fds[0], POLLIN, std::chrono::seconds(60));
    pollfd p{pipe_fds[0], POLLIN, 0};
    ready = ::poll(&p, 1, 0) == 1;
    EXPECT_GT(passes, passes_before) << "idle passes ran during the wait";
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(ready) << "the wait ended when the descriptor was ready";
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
