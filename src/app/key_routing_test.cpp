// Key routing with its key-input targets, the size-text parser, the brush-size steps and closing
// a view.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/app.h"
#include "app/brush_size_steps.h"
#include "app/key_cmd_lookup.h"
#include "app/key_routing.h"
#include "app/navi_uis.h"
#include "app/size_text.h"
#include "app/view_list.h"
#include "foundation/key_state.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"

namespace paint {
namespace {

// The replaced hooks ignore the slider they are given, so any non-null address will do as long as
// nothing dereferences it.
TQVSlider* fake_slider() { return reinterpret_cast<TQVSlider*>(0x1000); }
s_slider* fake_s_slider() { return reinterpret_cast<s_slider*>(0x2000); }
// One byte past the view gives each view a canvas address of its own, 0x10 becoming 0x11, so a
// canvas can be traced back to its view.
PicView* canvas_of(c_view* v) { return reinterpret_cast<PicView*>(reinterpret_cast<char*>(v) + 1); }

// The held keys and the targets are globals that outlive a test, so they are reset around each
// one.
struct KeyRouting : ::testing::Test {
  void SetUp() override { g_key_state = c_key_state(); }
  void TearDown() override {
    // Passing null to either setter clears both targets.
    set_key_input_slider(nullptr);
    g_key_state = c_key_state();
  }
  std::vector<int> typed, s_typed;
  // Declared after the vectors its lambda fills, so the real hook is back before those vectors are
  // destroyed.
  hook_scope<decltype(slider_key_input)> a{slider_key_input, [this](TQVSlider*, int key, int) { typed.push_back(key); }};
  hook_scope<decltype(s_slider_key_down)> b{s_slider_key_down,
                                            [this](s_slider*, int key, int) { s_typed.push_back(key); }};
};

// The target is set on purpose: even a slider gets no key while there is no application.
TEST_F(KeyRouting, NothingHappensWithoutAnApplication) {
  set_key_input_slider(fake_slider());
  route_key_down(66, 0);
  EXPECT_TRUE(typed.empty());
  EXPECT_EQ(find_key_cmd(66), nullptr);
}

TEST_F(KeyRouting, ATargetTakesKeysAndSwallowsReleases) {
  c_paint_app app;
  c_tool_data tools;
  app.create_key_tables();
  set_key_input_slider(fake_slider());
  route_key_down(16, 1);  // Shift reaches the slider too; it does not reach the held-key state
  route_key_down(50, 1);
  route_key_up(16, 0);
  // Two presses and one release were sent, and only the presses arrived.
  EXPECT_EQ(typed, (std::vector<int>{16, 50}));
  EXPECT_FALSE(g_key_state.shift);

  set_key_input_s_slider(fake_s_slider());  // one target at a time
  EXPECT_EQ(get_key_input_slider(), nullptr);
  route_key_down(51, 0);
  EXPECT_EQ(s_typed, (std::vector<int>{51}));
  // Still two entries, so 51 went to the new target alone.
  EXPECT_EQ(typed.size(), 2u);

  set_key_input_slider(fake_slider());
  EXPECT_EQ(get_key_input_s_slider(), nullptr);
  // Leaves no target at all, since the line before had already cleared the other one.
  set_key_input_slider(nullptr);
  route_key_down(16, 1);  // now the application's: Shift is held
  EXPECT_TRUE(g_key_state.shift);
  route_key_up(16, 0);
  EXPECT_FALSE(g_key_state.shift);
  EXPECT_EQ(typed.size(), 2u);
}

// Any non-digits separate the numbers, so "w1280h720" gives 1280 and 720, and fewer than two
// numbers fail. 2147483647, the largest int, is accepted and one more is not. A failure writes
// nothing: in "10x20x99999999999" the third number overflows, and the valid 10 and 20 are not
// handed out either.
TEST(SizeText, DigitRunsGiveWidthHeightAndThird) {
  struct row {
    const char* text;
    bool ok;
    int w, h, third;
  };
  // -1 marks an output left untouched.
  const row rows[] = {{"640", false, -1, -1, -1},
                      {"x640x480", true, 640, 480, -1},
                      {"1280*720 350", true, 1280, 720, 350},
                      {"1280 x 720", true, 1280, 720, -1},
                      {"w1280h720", true, 1280, 720, -1},
                      {"", false, -1, -1, -1},
                      {"2147483647x1", true, 2147483647, 1, -1},
                      {"2147483648x1", false, -1, -1, -1},
                      {"10x99999999999999999999", false, -1, -1, -1},
                      {"10x20x99999999999", false, -1, -1, -1}};
  for (const row& r : rows) {
    // Preset afresh for each row to a value no run of digits can give, so an output that was not
    // written shows.
    int w = -1, h = -1, third = -1;
    EXPECT_EQ(parse_size_text(r.text, w, h, third), r.ok) << r.text;
    EXPECT_EQ(w, r.w) << r.text;
    EXPECT_EQ(h, r.h) << r.text;
    EXPECT_EQ(third, r.third) << r.text;
  }
}

TEST(BrushSizeSteps, NextListedSizeSkipsTheEqualOneAndEmptyLines) {
  TStringList list;
  list.SetText("1.0\n2.0\n\n5.0\n10.0\n");
  struct row {
    double x, down, up;
  };
  // Sizes are matched with a small tolerance: 5.0005 counts as 5.0 and steps down to 2.0, not 5.0.
  // An unlisted 3.0 goes to its neighbours 2.0 and 5.0. Past either end the size comes back as it
  // was, as with 20.0 going up or 0.5 going down.
  const row rows[] = {{5.0, 2.0, 10.0}, {5.0005, 2.0, 10.0}, {3.0, 2.0, 5.0},
                      {20.0, 10.0, 20.0}, {0.5, 0.5, 1.0},    {1.0, 1.0, 2.0}};
  for (const row& r : rows) {
    EXPECT_EQ(next_brush_size_down_in(list, r.x), r.down) << r.x;
    EXPECT_EQ(next_brush_size_up_in(list, r.x), r.up) << r.x;
  }
  TStringList empty;
  // With no sizes listed, both directions return the size given.
  EXPECT_EQ(next_brush_size_down_in(empty, 7.0), 7.0);
  EXPECT_EQ(next_brush_size_up_in(empty, 7.0), 7.0);
}

TEST(NaviUis, RegisterWithTheApplicationOnly) {
  auto* ui = reinterpret_cast<c_navi_ui*>(0x40);
  add_navi_ui(ui);  // no application: nothing
  c_paint_app app;
  add_navi_ui(ui);
  // A count of one also shows that the add made before the application existed was not kept for
  // later.
  EXPECT_EQ(app.navi_uis.size(), 1);
  remove_navi_ui(ui);
  EXPECT_TRUE(app.navi_uis.empty());
}

TEST(CloseView, QueuesTheViewAndItsPictureWhenNoOtherViewShowsIt) {
  c_paint_app app;
  auto* v1 = reinterpret_cast<c_view*>(0x10);
  auto* v2 = reinterpret_cast<c_view*>(0x20);
  auto* v3 = reinterpret_cast<c_view*>(0x30);
  auto* p1 = reinterpret_cast<CPicture*>(0x100);
  auto* p2 = reinterpret_cast<CPicture*>(0x200);
  // v1 and v2 share p1 while v3 alone shows p2, which covers both outcomes for a closed view's
  // picture.
  std::map<c_view*, CPicture*> shows{{v1, p1}, {v2, p1}, {v3, p2}};
  // The views are made-up addresses, so picture, canvas and mirror access all go through hooks
  // that never dereference them.
  hook_scope<decltype(view_picture)> pics(view_picture, [&](c_view* v) { return shows[v]; });
  hook_scope<decltype(view_canvas)> canvases(view_canvas,
                                             [](c_view* v) { return canvas_of(v); });
  std::vector<std::pair<c_view*, PicView*>> unlinked;
  hook_scope<decltype(view_forget_mirror)> mirror(view_forget_mirror,
                                                  [&](c_view* v, PicView* closed) { unlinked.push_back({v, closed}); });
  for (c_view* v : {v1, v2, v3}) app.views.push_back(v);
  app.pictures.push_back(p1);
  app.pictures.push_back(p2);

  EXPECT_TRUE(is_app_view(canvas_of(v1)));
  app.close_view(nullptr);
  app.close_view(v1);  // p1 is still shown by v2
  EXPECT_FALSE(is_app_view(canvas_of(v1)));
  EXPECT_EQ(app.dead_views.size(), 1);
  EXPECT_EQ(app.dead_pictures.size(), 0);
  // Each remaining view is told, in list order, which canvas closed, whether or not it showed the
  // same picture; the closed view itself is not told.
  EXPECT_EQ(unlinked, (std::vector<std::pair<c_view*, PicView*>>{{v2, canvas_of(v1)},
                                                                 {v3, canvas_of(v1)}}));
  // No other view shows p2, so it moves from pictures to dead_pictures and p1 stays.
  app.close_view(v3);
  EXPECT_EQ(app.dead_views.size(), 2);
  ASSERT_EQ(app.dead_pictures.size(), 1);
  EXPECT_EQ(app.dead_pictures[0], p2);
  EXPECT_EQ(app.pictures.size(), 1);
  app.close_view(v3);  // already closed: nothing
  EXPECT_EQ(app.dead_views.size(), 2);

  // The lists hold addresses with no objects behind them, so they are emptied before the
  // application is destroyed and could treat them as real.
  app.views.clear();
  app.dead_views.clear();
  app.pictures.clear();
  app.dead_pictures.clear();
}

}  // namespace
}  // namespace paint
