#include "vector/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/brush_engine_ref.h"
#include "document/path.h"
#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "vector/canvas_ui.h"

using namespace paint;

namespace {

struct seg {
  double ax, ay, bx, by;
};

void expect_line(const c_grid_line* line, const seg& e, double tol, const std::string& what) {
  const auto* s = dynamic_cast<const c_grid_sline*>(line);
  ASSERT_NE(s, nullptr) << what;
  EXPECT_NEAR(s->a.x, e.ax, tol) << what;
  EXPECT_NEAR(s->a.y, e.ay, tol) << what;
  EXPECT_NEAR(s->b.x, e.bx, tol) << what;
  EXPECT_NEAR(s->b.y, e.by, tol) << what;
}

void expect_group(const Grid& g, int group, const std::vector<seg>& lines, double tol) {
  const c_grid_lines* lines_of = g.groups[static_cast<unsigned>(group)];
  ASSERT_EQ(lines_of->lines.size(), lines.size()) << "group " << group;
  for (size_t i = 0; i < lines.size(); ++i)
    expect_line(lines_of->lines[static_cast<unsigned>(i)], lines[i], tol,
                "group " + std::to_string(group) + " line " + std::to_string(i));
}

GridDivisions even(int count0, int count1) {
  GridDivisions d;
  d.count0 = count0;
  d.count1 = count1;
  return d;
}

GridDivisions custom(const char* text0, const char* text1) {
  GridDivisions d;
  d.custom = true;
  d.text0 = text0;
  d.text1 = text1;
  return d;
}

// The grid the vanishing point A (50, 0) spans over the near edge B (0, 100) - C (100, 100), far
// edge through D (50, 50). Its sides through A cross y = 50 at s (25, 50) and r (75, 50), and its
// lines through A are exactly vertical at x = 50.
std::unique_ptr<Grid> issue_grid(const GridDivisions& d) {
  return build_one_point_grid({50, 0}, {0, 100}, {100, 100}, {50, 50}, d);
}

}  // namespace

TEST(GridBuild, OnePointGridDividesBothDirectionsInPerspective) {
  const auto g = issue_grid(even(4, 4));
  EXPECT_EQ(g->corner0.x, 0);
  EXPECT_EQ(g->corner1.x, 100);
  EXPECT_NEAR(g->corner2.x, 75, 1e-12);
  EXPECT_NEAR(g->corner2.y, 50, 1e-12);
  EXPECT_NEAR(g->corner3.x, 25, 1e-12);
  EXPECT_NEAR(g->corner3.y, 50, 1e-12);
  EXPECT_EQ(g->vanish1.x, 50);
  EXPECT_EQ(g->vanish1.y, 0);
  EXPECT_EQ(g->vanish2.x, 0);
  EXPECT_EQ(g->vanish2.y, 0);
  EXPECT_EQ(g->active_group, 0);
  // Across: the borders, then rows receding towards A (1 / (y - 0) is not even; 100 / y - 1 is).
  expect_group(*g, 1,
               {{0, 100, 100, 100},
                {25, 50, 75, 50},
                {10, 80, 90, 80},
                {50.0 / 3, 200.0 / 3, 250.0 / 3, 200.0 / 3},
                {150.0 / 7, 400.0 / 7, 550.0 / 7, 400.0 / 7}},
               1e-9);
  // Towards A: the borders, then lines meeting B-C at 25, 50 and 75 and the far edge at 37.5, 50
  // and 62.5. The middle one is vertical: slope and intercept put it at 28.07, not 25.
  expect_group(*g, 0,
               {{0, 100, 25, 50}, {100, 100, 75, 50}, {25, 100, 37.5, 50}, {50, 100, 50, 50}, {75, 100, 62.5, 50}},
               1e-9);
  ASSERT_EQ(g->display->sub_paths.size(), 10);
  for (const SubPath* sub : g->display->sub_paths) {
    ASSERT_EQ(sub->items.size(), 2);
    EXPECT_EQ(sub->items[0]->width, 10.0);
  }
  // The display follows the order the lines were added in: the four borders first.
  EXPECT_EQ(g->display->sub_paths[2]->items[1]->anchor.x, 100);  // B-C
  EXPECT_EQ(g->display->sub_paths[2]->items[1]->anchor.y, 100);
}

TEST(GridBuild, NearlyVerticalSidesKeepTheirDigits) {
  // A far above the middle: every line towards it is within a few millionths of vertical. The
  // far edge meets the sides at x = 50 -+ 50 (1e7 + 50) / (1e7 + 100).
  const double half = 50 * (1e7 + 50) / (1e7 + 100);
  const auto g = build_one_point_grid({50, -1e7}, {0, 100}, {100, 100}, {50, 50}, even(4, 2));
  expect_group(*g, 0,
               {{0, 100, 50 - half, 50},
                {100, 100, 50 + half, 50},
                {25, 100, 50 - half / 2, 50},
                {50, 100, 50, 50},
                {75, 100, 50 + half / 2, 50}},
               1e-9);
}

TEST(GridBuild, OneDivisionLeavesTheFourBorders) {
  for (bool one_point : {true, false}) {
    const auto g = one_point ? issue_grid(even(1, 1))
                             : build_two_point_grid({0, 0}, {100, 0}, {100, 100}, {0, 100}, even(1, 1));
    EXPECT_EQ(g->groups[0]->lines.size(), 2) << one_point;
    EXPECT_EQ(g->groups[1]->lines.size(), 2) << one_point;
    EXPECT_EQ(g->display->sub_paths.size(), 4) << one_point;
  }
}

TEST(GridBuild, RatioTextsPlaceTheirDivisions) {
  // 2/7 and 5/7 of B-C: within the bisection's reach of a hundred-pixel edge.
  auto g = issue_grid(custom("2 3 2", "4 4 4 4"));
  expect_group(*g, 0,
               {{0, 100, 25, 50}, {100, 100, 75, 50}, {200.0 / 7, 100, 50 - 150.0 / 14, 50},
                {500.0 / 7, 100, 50 + 150.0 / 14, 50}},
               0.001);
  EXPECT_EQ(g->groups[1]->lines.size(), 5);
  expect_line(g->groups[1]->lines[2], {10, 80, 90, 80}, 1e-9, "quarter row");

  g = issue_grid(custom("1", "1"));
  EXPECT_EQ(g->groups[0]->lines.size(), 2);
  EXPECT_EQ(g->groups[1]->lines.size(), 2);
}

TEST(GridBuild, TargetsOutsideTheQuadrilateralAddNoLineAndFinish) {
  // Each text gives parameters of 0, 1 or beyond (or none): no bisection may chase them.
  for (const char* text : {"-1 3", "3 -1", "0 1", "1 0", "1e308 1e308", "1e308 1e308 1", "1 -1", "0", ""}) {
    const auto g = issue_grid(custom(text, text));
    EXPECT_EQ(g->groups[0]->lines.size(), 2) << text;
    EXPECT_EQ(g->groups[1]->lines.size(), 2) << text;
  }
}

TEST(GridBuild, AMalformedRatioTextThrowsTheConversionError) {
  for (const char* text : {" 2 3", "2\t3", "2 x", "2,5 1", "nan 1", "inf"})
    EXPECT_THROW(issue_grid(custom("2 3 2", text)), EConvertError) << text;
  EXPECT_THROW(issue_grid(custom("a", "4 4")), EConvertError);
}

TEST(GridRatios, RunningSumsOverTheTotal) {
  struct row {
    const char* text;
    std::vector<double> params;
  };
  const row rows[] = {
      {"2 3 2", {2.0 / 7, 5.0 / 7}},
      {"4 4 4 4", {0.25, 0.5, 0.75}},
      {"1", {}},
      {"", {}},
      {"2 3 2   ", {2.0 / 7, 5.0 / 7}},
      {"2 \t 3", {0.4}},
      {"3\t 1", {0.75}},  // the tab before the space is part of "3\t", which still reads as 3
      {"-1 3", {-0.5}},
      {"3 -1", {1.5}},
      {"0 0 0", {}},
      {"1 -1", {}},
      {"1e308 1e308", {0}},  // the total overflows
  };
  for (const row& r : rows) EXPECT_EQ(grid_ratio_params(r.text), r.params) << r.text;
}

TEST(GridBuild, TwoPointGridOfARectangleDividesEvenly) {
  // No vanishing point either way: both directions divide parallel to their sides.
  const auto g = build_two_point_grid({0, 0}, {100, 0}, {100, 50}, {0, 50}, even(4, 4));
  EXPECT_EQ(g->vanish1.x, 0);
  EXPECT_EQ(g->vanish1.y, 0);
  EXPECT_EQ(g->vanish2.x, 0);
  EXPECT_EQ(g->vanish2.y, 0);
  expect_group(*g, 0, {{0, 0, 0, 50}, {100, 0, 100, 50}, {25, 0, 25, 50}, {50, 0, 50, 50}, {75, 0, 75, 50}}, 1e-12);
  expect_group(*g, 1,
               {{0, 0, 100, 0}, {0, 50, 100, 50}, {0, 12.5, 100, 12.5}, {0, 25, 100, 25}, {0, 37.5, 100, 37.5}},
               1e-12);
}

TEST(GridBuild, TwoPointGridWithOneVanishingPoint) {
  // A-D and B-C meet at (50, 75); A-B and D-C are parallel. The rows recede towards y = 75:
  // 1 / (75 - y) runs evenly from 1/75 at A-B to 1/15 at D-C.
  const auto g = build_two_point_grid({0, 0}, {100, 0}, {60, 60}, {40, 60}, even(4, 4));
  EXPECT_NEAR(g->vanish1.x, 50, 1e-12);
  EXPECT_NEAR(g->vanish1.y, 75, 1e-12);
  expect_group(*g, 0, {{0, 0, 40, 60}, {100, 0, 60, 60}, {25, 0, 45, 60}, {50, 0, 50, 60}, {75, 0, 55, 60}}, 1e-9);
  expect_group(*g, 1,
               {{0, 0, 100, 0},
                {40, 60, 60, 60},
                {25, 37.5, 75, 37.5},
                {100.0 / 3, 50, 200.0 / 3, 50},
                {37.5, 56.25, 62.5, 56.25}},
               1e-9);
}

TEST(GridBuild, TwoPointGridFollowsBothVanishingPoints) {
  // The unit square under (u, v) -> 100 (u, v) / (1 + u + v): A (0, 0), B (50, 0),
  // C (100/3, 100/3), D (0, 50); vanishing points (0, 100) and (100, 0). The quarter lines are
  // the images of u, v = 1/4, 1/2, 3/4.
  const auto g = build_two_point_grid({0, 0}, {50, 0}, {100.0 / 3, 100.0 / 3}, {0, 50}, even(4, 4));
  EXPECT_NEAR(g->vanish1.x, 0, 1e-9);
  EXPECT_NEAR(g->vanish1.y, 100, 1e-9);
  EXPECT_NEAR(g->vanish2.x, 100, 1e-9);
  EXPECT_NEAR(g->vanish2.y, 0, 1e-9);
  expect_group(*g, 0,
               {{0, 0, 0, 50},
                {50, 0, 100.0 / 3, 100.0 / 3},
                {20, 0, 100.0 / 9, 400.0 / 9},
                {100.0 / 3, 0, 20, 40},
                {300.0 / 7, 0, 300.0 / 11, 400.0 / 11}},
               1e-9);
  expect_group(*g, 1,
               {{0, 0, 50, 0},
                {0, 50, 100.0 / 3, 100.0 / 3},
                {0, 20, 400.0 / 9, 100.0 / 9},
                {0, 100.0 / 3, 40, 20},
                {0, 300.0 / 7, 400.0 / 11, 300.0 / 11}},
               1e-9);
}

TEST(GridBuild, DegenerateClicksGiveAGridWithoutHanging) {
  // Four clicks on one spot, or on one line: the lines collapse, the build still ends.
  const auto same = build_two_point_grid({10, 10}, {10, 10}, {10, 10}, {10, 10}, even(4, 4));
  EXPECT_EQ(same->groups[0]->lines.size(), 2);
  const auto flat = build_one_point_grid({0, 0}, {10, 0}, {20, 0}, {30, 0}, even(4, 4));
  EXPECT_GE(flat->groups[0]->lines.size(), 2);
  // A vanishing point far outside the path range makes a line the overlay cannot hold.
  EXPECT_THROW(build_one_point_grid({0, 0}, {0, 100}, {100, 100.000001}, {50, 1e9}, even(2, 2)), const char*);
}

namespace {

struct fake_engine : CBrushEngine {
  void ReplayStroke(Pic*, PicView*, c_pen_points*) override {}
  c_vec_object* DrawPenStroke(Pic*, PicView*, c_pen_points*) override { return nullptr; }
};

struct overlay : CCanvasUI {
  std::vector<std::string> calls;
  ~overlay() override { clear(); }
  void clear() {
    for (SubPath* s : held) delete s;
    held.clear();
  }
  void ClearOutlinePath() override {
    calls.push_back("clear");
    clear();
  }
  void AddOutlinePath(SubPath* sub) override {
    calls.push_back("add");
    held.push_back(sub);
  }
  void RefreshOverlay() override { calls.push_back("refresh"); }
  std::vector<SubPath*> held;
};

struct shown_heard : PicListener {
  shown_heard() : PicListener("shown") {}
  std::vector<std::string> heard;
  void OnShowSubPath(SubPath*, int mode, int flag) override {
    heard.push_back(std::to_string(mode) + " " + std::to_string(flag));
  }
};

struct GridSnap : pictest::fixture {
  fake_engine engine;
  overlay ui;
  shown_heard views;
  void SetUp() override {
    make(100, 100);
    pic->AddListener(&views);
  }
  void TearDown() override {
    pic->RemoveListener(&views);
    pictest::fixture::TearDown();
  }
  void expect_engine_line(double x1, double y1, double x2, double y2) {
    EXPECT_EQ(engine.ruler_kind, 1);
    EXPECT_NEAR(engine.ruler_x1, x1, 1e-9);
    EXPECT_NEAR(engine.ruler_y1, y1, 1e-9);
    EXPECT_NEAR(engine.ruler_x2, x2, 1e-9);
    EXPECT_NEAR(engine.ruler_y2, y2, 1e-9);
  }
};

}  // namespace

TEST_F(GridSnap, TheNearestLineOfTheActiveGroupBecomesTheRuler) {
  auto g = issue_grid(even(4, 4));
  g->active_group = 1;
  grid_snap_to_nearest_line(g.get(), pic.get(), &engine, &ui, {50, 78});
  expect_engine_line(10, 80, 90, 80);
  ASSERT_NE(pic->ruler_sub_path, nullptr);
  ASSERT_EQ(pic->ruler_sub_path->items.size(), 2);
  EXPECT_NEAR(pic->ruler_sub_path->items[1]->anchor.x, 90, 1e-9);
  EXPECT_EQ(pic->ruler_sub_path->items[1]->width, 3.0);
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"clear", "add", "refresh"}));
  ASSERT_EQ(ui.held.size(), 1);
  EXPECT_NEAR(ui.held[0]->items[0]->anchor.x, 10, 1e-9);
  EXPECT_EQ(views.heard, (std::vector<std::string>{"2 1"}));

  // The next hover replaces the ruler sub-path instead of adding one.
  g->active_group = 0;
  grid_snap_to_nearest_line(g.get(), pic.get(), &engine, &ui, {49, 60});
  expect_engine_line(50, 100, 50, 50);
  EXPECT_EQ(pic->ruler_path->sub_paths.size(), 1);
  EXPECT_EQ(views.heard, (std::vector<std::string>{"2 1", "-2 0", "2 1"}));
  EXPECT_EQ(ui.held.size(), 1);
}

TEST_F(GridSnap, EquallyNearLinesGiveTheFirst) {
  // Rows at y = 0 (border), 100 (border) and 50 (the division), in that order.
  auto g = build_two_point_grid({0, 0}, {100, 0}, {100, 100}, {0, 100}, even(2, 2));
  g->active_group = 1;
  grid_snap_to_nearest_line(g.get(), nullptr, &engine, nullptr, {50, 25});
  expect_engine_line(0, 0, 100, 0);
  grid_snap_to_nearest_line(g.get(), nullptr, &engine, nullptr, {50, 75});
  expect_engine_line(0, 100, 100, 100);
  grid_snap_to_nearest_line(g.get(), nullptr, &engine, nullptr, {50, 60});
  expect_engine_line(0, 50, 100, 50);
}

TEST_F(GridSnap, NoGridOrNoSuchGroupChangesNothing) {
  auto g = issue_grid(even(4, 4));
  engine.ruler_kind = 3;
  grid_snap_to_nearest_line(nullptr, pic.get(), &engine, &ui, {50, 78});
  for (int group : {2, -1}) {
    g->active_group = group;
    grid_snap_to_nearest_line(g.get(), pic.get(), &engine, &ui, {50, 78});
  }
  Grid empty;
  grid_snap_to_nearest_line(&empty, pic.get(), &engine, &ui, {50, 78});
  EXPECT_EQ(engine.ruler_kind, 3);
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(pic->ruler_sub_path, nullptr);
}

TEST(GridLine, DistanceIsPerpendicularAndExactForVerticalLines) {
  struct row {
    Pos2d a, b, p;
    double d;
  };
  const row rows[] = {
      {{50, 100}, {50, 50}, {40, 0}, 10},       // vertical, beyond the segment
      {{0, 0}, {100, 0}, {-30, 7}, 7},          // horizontal
      {{0, 0}, {3, 4}, {4, -3}, 5},             // slanted: p is perpendicular at the start
      {{0, 0}, {3, 4}, {6, 8}, 0},              // on the line past b
      {{10, 10}, {10, 10}, {13, 14}, 5},        // a line of no length: the distance to its point
      {{50, 0}, {50 + 1e-13, 100}, {60, 50}, 10},  // a hair off vertical
  };
  for (const row& r : rows) EXPECT_NEAR(c_grid_sline(r.a, r.b).distance(r.p), r.d, 1e-9) << r.p.x;
}

TEST(GridRulerKind, StoresTheSettingAndKindZeroStopsTheEngine) {
  c_config_file config(700);
  hook_scope<decltype(main_config_hook)> with_config(main_config_hook, [&] { return &config; });
  fake_engine engine;
  hook_scope<decltype(get_brush_engine)> with_engine(get_brush_engine, [&]() -> CBrushEngine* { return &engine; });
  const int saved = g_setting_30501;
  engine.ruler_kind = 1;
  set_ruler_kind(7);
  EXPECT_EQ(g_setting_30501, 7);
  EXPECT_EQ(config_get_int(&config, "n30501", -1), 7);
  EXPECT_EQ(engine.ruler_kind, 1);
  set_ruler_kind(0);
  EXPECT_EQ(config_get_int(&config, "n30501", -1), 0);
  EXPECT_EQ(engine.ruler_kind, 0);
  g_setting_30501 = saved;
}

TEST(GridRulerKind, WithoutSettingsStoreOrEngineOnlyTheGlobalMoves) {
  const int saved = g_setting_30501;
  set_ruler_kind(0);
  EXPECT_EQ(g_setting_30501, 0);
  g_setting_30501 = saved;
}

TEST(FocusRay, TheFirstStepOffTheCanvasInOneGo) {
  struct row {
    Pos2d focus, p;
    double w, h;
    Pos2d end;
  };
  const row rows[] = {
      {{50, 50}, {60, 50}, 100, 100, {110, 50}},        // 100 is still on the canvas
      {{50, 50}, {60, 70}, 100, 100, {80, 110}},        // y leaves first
      {{50, 50}, {40, 45}, 100, 100, {-10, 20}},        // towards the origin
      {{50, 50}, {50.25, 50}, 100, 100, {100.25, 50}},  // 200 steps of a quarter pixel
      {{50, 50}, {150, 50}, 100, 100, {150, 50}},       // p off the canvas: p
      {{50, 50}, {50, 50}, 100, 100, {50, 50}},         // no direction: p
      {{0, 0}, {100, 100}, 100, 100, {200, 200}},       // the corner is on the canvas
  };
  for (const row& r : rows) {
    const Pos2d e = focus_ray_end(r.focus, r.p, r.w, r.h);
    EXPECT_EQ(e.x, r.end.x) << r.p.x << "," << r.p.y;
    EXPECT_EQ(e.y, r.end.y) << r.p.x << "," << r.p.y;
  }
}

TEST(FocusRay, AHoverAHairFromTheFocusEndsJustPastTheEdge) {
  // Steps of 2^-40 pixel: 50 * 2^40 of them reach the edge; the walk would take hours.
  const double step = std::ldexp(1.0, -40);
  Pos2d e = focus_ray_end({50, 50}, {50 + step, 50}, 100, 100);
  EXPECT_EQ(e.x, 100 + step);
  EXPECT_EQ(e.y, 50);
  // The smallest double as a step: too many to count, so the first double past the edge.
  e = focus_ray_end({0, 30}, {std::nextafter(0.0, 1.0), 30}, 100, 100);
  EXPECT_EQ(e.x, std::nextafter(100.0, 200.0));
  EXPECT_EQ(e.y, 30);
  e = focus_ray_end({30, 100}, {30, std::nextafter(100.0, 0.0)}, 100, 100);
  EXPECT_EQ(e.x, 30);
  EXPECT_LT(e.y, 0);
  EXPECT_GT(e.y, -1e-13);  // within one step of the edge
}

TEST(GridBuild, WithoutDivisionsGivenTheSettingsAndSharedTextsDecide) {
  const int saved0 = g_grid_divisions_1, saved1 = g_grid_divisions_2;
  const bool saved_custom = g_custom_grid;
  const AnsiString text0 = g_grid_ratio_text0, text1 = g_grid_ratio_text1;
  EXPECT_EQ(text0, "2 3 2");
  EXPECT_EQ(text1, "4 4 4 4");

  g_grid_divisions_1 = 1;  // group 0: the borders only
  g_grid_divisions_2 = 2;  // group 1: one row between them
  auto g = build_one_point_grid({50, 0}, {0, 100}, {100, 100}, {50, 50});
  EXPECT_EQ(g->groups[0]->lines.size(), 2);
  ASSERT_EQ(g->groups[1]->lines.size(), 3);
  expect_line(g->groups[1]->lines[2], {50.0 / 3, 200.0 / 3, 250.0 / 3, 200.0 / 3}, 1e-9, "middle row");

  g_custom_grid = true;
  g_grid_ratio_text0 = "1 1";
  g_grid_ratio_text1 = "1";
  g = build_two_point_grid({0, 0}, {100, 0}, {100, 50}, {0, 50});
  ASSERT_EQ(g->groups[0]->lines.size(), 3);
  expect_line(g->groups[0]->lines[2], {50, 0, 50, 50}, 1e-12, "custom half");
  EXPECT_EQ(g->groups[1]->lines.size(), 2);

  g_grid_divisions_1 = saved0;
  g_grid_divisions_2 = saved1;
  g_custom_grid = saved_custom;
  g_grid_ratio_text0 = text0;
  g_grid_ratio_text1 = text1;
}
