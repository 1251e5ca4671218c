// The application's control registries and the capped idle walk over them, on a fake clock.

#include "widgets/idle_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/clock.h"
#include "widgets/control_bases.h"

namespace {

using paint::c_paint_app;

// Names in call order, written by both helper classes; the fixture empties it before each test.
std::vector<std::string> g_calls;

// Windowless and windowed controls that sit in their idle list from construction to
// destruction, note each IdleUpdate and run what a test gives them.
class idle_graphic : public sgui::TGraphicControl2 {
 public:
  explicit idle_graphic(std::string n) : sgui::TGraphicControl2(nullptr), name(std::move(n)) {
    add_idle_graphic_control(this);
  }
  ~idle_graphic() override { remove_idle_graphic_control(this); }
  void IdleUpdate() override {
    // The name is noted before the callback runs, because the callback may delete this control and
    // the name with it.
    g_calls.push_back(name);
    if (on_idle) on_idle();
  }
  std::string name;
  std::function<void()> on_idle;
};

class idle_win : public sgui::TWinControl2 {
 public:
  explicit idle_win(std::string n) : sgui::TWinControl2(nullptr), name(std::move(n)) { add_idle_win_control(this); }
  ~idle_win() override { remove_idle_win_control(this); }
  void IdleUpdate() override {
    g_calls.push_back(name);
    if (on_idle) on_idle();
  }
  std::string name;
  std::function<void()> on_idle;
};

class IdleWalk : public ::testing::Test {
 protected:
  IdleWalk() { g_calls.clear(); }
  // Built before the controls in a test body and destroyed after them, so their constructors and
  // destructors find lists to work on.
  c_paint_app app;
  fake_clock clock{1000};
};

TEST_F(IdleWalk, AControlAddedTwiceAndRemovedLeavesNoEntryInAnyList) {
  sgui::TWinControl2 win(nullptr);
  sgui::TGraphicControl2 graphic(nullptr);
  int navi_stand_in = 0, sub_view_stand_in = 0;  // the lists only hold and compare pointers
  auto* navi = reinterpret_cast<TNaviCtrl*>(&navi_stand_in);
  auto* sub_view = reinterpret_cast<TSubViewCtrl*>(&sub_view_stand_in);
  add_idle_win_control(&win);
  add_idle_win_control(&win);
  add_idle_graphic_control(&graphic);
  add_idle_graphic_control(&graphic);
  add_navi_ctrl(navi);
  add_navi_ctrl(navi);
  add_sub_view_ctrl(sub_view);
  add_sub_view_ctrl(sub_view);
  EXPECT_EQ(app.idle_win_controls.size(), 2);
  EXPECT_EQ(app.idle_graphic_controls.size(), 2);
  EXPECT_EQ(app.navi_ctrls.size(), 2);
  EXPECT_EQ(app.sub_view_ctrls.size(), 2);
  // One removal per control, although each stands twice: remove_from has to clear every entry.
  remove_idle_win_control(&win);
  remove_idle_graphic_control(&graphic);
  remove_navi_ctrl(navi);
  remove_sub_view_ctrl(sub_view);
  EXPECT_TRUE(app.idle_win_controls.empty());
  EXPECT_TRUE(app.idle_graphic_controls.empty());
  EXPECT_TRUE(app.navi_ctrls.empty());
  EXPECT_TRUE(app.sub_view_ctrls.empty());
}

TEST_F(IdleWalk, MoreThanTenMillisecondsStopsBothWalksAndTheNextPassStartsAgain) {
  idle_win w1("w1"), w2("w2"), w3("w3");
  idle_graphic g1("g1"), g2("g2");
  // The first control alone uses 11 ms. The walk stops before w2, and the windowless walk,
  // measured from the same start, stops before g1.
  w1.on_idle = [&] { clock.advance(11); };
  EXPECT_FALSE(walk_idle_controls(clock.now()));
  EXPECT_EQ(g_calls, std::vector<std::string>{"w1"});

  g_calls.clear();
  w1.on_idle = nullptr;
  // A fresh start time gives a fresh allowance, and the new walk begins at the front of the list,
  // not at w2 where the last one stopped.
  EXPECT_TRUE(walk_idle_controls(clock.now()));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"w1", "w2", "w3", "g1", "g2"}));

  // Exactly ten is not over the cap; the windowless walk stops where eleven are reached.
  g_calls.clear();
  // After w1 the elapsed time is 10, and 10 > 10 is false, so w2, w3 and g1 still run. g1 brings
  // it to 11, which keeps g2 from being called.
  w1.on_idle = [&] { clock.advance(10); };
  g1.on_idle = [&] { clock.advance(1); };
  EXPECT_FALSE(walk_idle_controls(clock.now()));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"w1", "w2", "w3", "g1"}));
}

TEST_F(IdleWalk, TheCapIsMeasuredAcrossTheClocksWrap) {
  // Six ticks below the point where the 32-bit clock returns to 0.
  clock.set(0xFFFFFFFAu);
  idle_win w1("w1"), w2("w2");
  w1.on_idle = [&] { clock.advance(8); };  // wraps to 2: 8 ms have passed
  // Before w2 the check computes 2 - 0xFFFFFFFA, which is 8 in unsigned arithmetic and within the
  // cap.
  EXPECT_TRUE(walk_idle_win_controls(0xFFFFFFFAu));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"w1", "w2"}));
}

TEST_F(IdleWalk, ControlsMadeAndDeletedDuringTheWalkAreCalledSafely) {
  auto* early = new idle_graphic("early");
  auto* maker = new idle_graphic("maker");
  auto* victim = new idle_graphic("victim");
  auto* self = new idle_graphic("self");
  auto* tail = new idle_graphic("tail");
  std::vector<std::unique_ptr<idle_graphic>> made;
  // While maker runs, the next index is 2. Deleting early pulls it back to 1; deleting victim
  // leaves it at 1, where self now stands. The two new controls are appended, so this same walk
  // reaches them.
  maker->on_idle = [&] {
    delete early;   // before the walk's place
    delete victim;  // after it, not reached yet
    made.push_back(std::make_unique<idle_graphic>("new1"));
    made.push_back(std::make_unique<idle_graphic>("new2"));
  };
  // Called from index 1 with next at 2, self takes its own entry out; next falls back to 1, which
  // is now tail.
  self->on_idle = [&] { delete self; };
  EXPECT_TRUE(walk_idle_graphic_controls(clock.now()));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"early", "maker", "self", "tail", "new1", "new2"}));
  // What remains is maker, tail and the two new controls, in that order.
  ASSERT_EQ(app.idle_graphic_controls.size(), 4);
  EXPECT_EQ(app.idle_graphic_controls[0], maker);
  EXPECT_EQ(app.idle_graphic_controls[1], tail);

  // A control that stands twice and deletes itself at its first entry is not called again.
  g_calls.clear();
  // early and victim are gone by now, so this callback must not run a second time.
  maker->on_idle = nullptr;
  // Destroying the new controls takes them off the list, leaving maker and tail ahead of the two
  // entries added next.
  made.clear();
  auto* twice = new idle_graphic("twice");
  add_idle_graphic_control(twice);
  // The first entry of twice is called at index 2 with next at 3. Its removal drops both entries
  // but moves next back by one only, since the second was not yet passed. Next is then 2, equal to
  // the list's size, and the walk ends.
  twice->on_idle = [&] { delete twice; };
  EXPECT_TRUE(walk_idle_graphic_controls(clock.now()));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"maker", "tail", "twice"}));
  delete maker;
  delete tail;
  EXPECT_TRUE(app.idle_graphic_controls.empty());
}

// A plain TEST without the fixture, so that no application object exists.
TEST(IdleWalkWithoutApplication, RegistriesAndWalksDoNothing) {
  ASSERT_EQ(paint::get_app(), nullptr);
  sgui::TWinControl2 win(nullptr);
  add_idle_win_control(&win);
  remove_idle_win_control(&win);
  // The start time 0 is never compared with the clock: without an application the walk returns
  // true at once, which reads as finished rather than cut short.
  EXPECT_TRUE(walk_idle_controls(0));
}

}  // namespace
