/*
 * Drives the brush engine through a fake brush type and checks what it hands on, paints and
 * records. A stroke runs from BeginPaint through StrokeBegin, StrokeMove and StrokeEnd to
 * EndPaint. The probe notes each call that reaches it, and the tests compare those notes with the
 * layer's pixels, its pen strokes and the undo stack. The engine also works through process-wide
 * state, such as the stroke tags, the shift key and the hooks, so tests set what they rely on
 * first.
 */
#include "brush/engine/brush_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "brush/engine/engine_services.h"
#include "brush/engine/engine_test_fixture.h"
#include "document/paint/paint_test_fixture.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/library/brush_links.h"
#include "brush/types/brush_type.h"
#include "document/image_object.h"
#include "document/layer_image.h"
#include "document/paint/paint_services.h"
#include "document/pen_points.h"
#include "document/undo/undo_paint.h"
#include "document/undo/undo_pen_stroke.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"

namespace {

using paint::c_brush;

// A brush type that notes what it was set up with and paints each point's pixel opaque in the
// engine's stroke colour.
struct probe_type : paint::c_brush_type {
  explicit probe_type(int id) { type_id = id; }
  // x, y, pressure and time of each call, in step with calls: put adds one entry to both.
  std::vector<std::array<double, 4>> points;
  std::vector<char> calls;  // 'b', 'm', 'e'
  c_brush* set_up_with = nullptr;
  double size_at_setup = 0;
  int stroke_opacity_at_setup = -1;

  // Copies the values instead of reading them later, because a replay puts the user's brush and
  // stroke opacity back before it returns. The base set-up runs first.
  void setup() override {
    c_brush_type::setup();
    set_up_with = brush;
    size_at_setup = brush ? brush->size : 0;
    stroke_opacity_at_setup = paint::current_stroke_brush().ps_opacity;
  }
  // The call is noted before the bounds check, so a point off the picture still counts as
  // delivered, and the probe accepts it although no pixel changes.
  bool put(char call, double x, double y, double p, double t) {
    calls.push_back(call);
    points.push_back({x, y, p, t});
    paint::Pic* pc = pic();
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (!pc || !pc->Contains(ix, iy)) return true;
    pc->PrepareRect(ix, iy, 1, 1);
    paint::paper_pixel& px = static_cast<paint::be_bitmap*>(pc->GetPaperBuffer())->row(iy)[ix];
    // The words come in the order blue, green, red, and are already 16 bits wide, so they go into
    // the pixel unscaled.
    const uint16_t* words = get_color_words();
    px.a = 65535;
    px.b = words[0];
    px.g = words[1];
    px.r = words[2];
    return true;
  }
  bool stroke_begin(double x, double y, double p, double t) override { return put('b', x, y, p, t); }
  bool stroke_move(double x, double y, double p, double t) override { return put('m', x, y, p, t); }
  bool stroke_end(double x, double y, double p, double t) override { return put('e', x, y, p, t); }
  // Filled by render alone. The point calls do not add to it, so it shows the dabs the engine asks
  // for when it draws a line itself.
  std::vector<std::array<double, 3>> dabs;  // x, y, radius of every rendered dab
  void render(paint::c_paper*, double x, double y, double r, paint::dab_colour) override { dabs.push_back({x, y, r}); }
};

struct brush_engine : enginetest::fixture {
  probe_type* probe = nullptr;
  // The probe has to be registered after make, which replaces the engine and its registry with it.
  // That is why every call creates a new probe.
  void make_with_probe(int w = 128, int h = 128) {
    make(w, h);
    probe = new probe_type(77);
    // The slot has to hold the probe's type_id, as the engine finds a brush type by that number;
    // with another number brush_type() would not be the probe.
    brush->slots[paint::bp_type].set(77);
    probe->engine = engine.get();
    engine->registry.push_back(probe);
  }
  // The index of a point serves as its time. The first point is tested for before the last, so a
  // list of one point begins a stroke and never ends it.
  void stroke(std::initializer_list<std::array<double, 3>> pts, int mode = 2) {
    engine->BeginPaint(pic.get(), nullptr, mode);
    int i = 0;
    for (const auto& p : pts) {
      if (i == 0)
        engine->StrokeBegin(p[0], p[1], p[2], i);
      else if (i + 1 == static_cast<int>(pts.size()))
        engine->StrokeEnd(p[0], p[1], p[2], i);
      else
        engine->StrokeMove(p[0], p[1], p[2], i);
      ++i;
    }
    engine->EndPaint();
  }
};

// Each row gives the state the engine looks at, the kernel it must choose and the line eraser
// target it must leave. The multiply blend mode is used only at full stroke opacity, 256; at 255
// the dabs are laid with the normal kernel. The eraser and the transparent colour both override
// the blend mode, and shift turns either into the line eraser, provided that switch is on.
TEST_F(brush_engine, KernelChoiceFollowsToolTransparencyShiftAndStrokeOpacity) {
  make_with_probe();
  brush->set_blend_mode("乗算", false);
  // The switch is global, so its value is kept here and put back at the end for the tests that
  // follow.
  const bool line_eraser = g_line_eraser;
  struct row {
    int tool;
    bool transparent, shift, line_eraser_on;
    int ps_opacity;
    paint::span_kernel expected;
    int target_after;
  } rows[] = {
      {2, false, false, true, 256, paint::kernel_multiply, -2},
      {2, false, false, true, 255, paint::kernel_normal, -2},
      {3, false, false, true, 256, paint::kernel_erase, -2},
      {2, true, false, true, 256, paint::kernel_erase, -2},
      {3, false, true, true, 256, paint::kernel_line_eraser, -1},
      {2, true, true, true, 256, paint::kernel_line_eraser, -1},
      {3, false, true, false, 256, paint::kernel_erase, -2},
  };
  for (const row& r : rows) {
    engine->tool_number = static_cast<int16_t>(r.tool);
    colors.transparent_on = r.transparent;
    g_key_state.shift = r.shift;
    g_line_eraser = r.line_eraser_on;
    brush->slots[paint::bp_ps_opacity].set(r.ps_opacity);
    // GetCombineFunc changes both tags, so every row starts from the same state: a target of -2,
    // which arming turns into -1, and a stamp tag that is on, so that clearing it shows.
    paint::g_stroke_tags.line_eraser_target = -2;
    paint::g_stroke_tags.stamp = true;
    EXPECT_EQ(engine->GetCombineFunc(), r.expected) << r.tool << r.transparent << r.shift;
    EXPECT_EQ(paint::g_stroke_tags.line_eraser_target, r.target_after);
    // Only the pen with an ordinary colour leaves the stamp tag on; every erasing row clears it.
    EXPECT_EQ(paint::g_stroke_tags.stamp, r.tool == 2 && !r.transparent);
  }
  // An armed or found target stays as it is.
  paint::g_stroke_tags.line_eraser_target = 17;
  engine->tool_number = 3;
  g_key_state.shift = true;
  g_line_eraser = true;
  EXPECT_EQ(engine->GetCombineFunc(), paint::kernel_line_eraser);
  EXPECT_EQ(paint::g_stroke_tags.line_eraser_target, 17);
  g_key_state.shift = false;
  g_line_eraser = line_eraser;
  colors.transparent_on = false;
}

// BeginPaint alone must bind the type, before any point arrives, and EndPaint must let go of the
// picture.
TEST_F(brush_engine, SetUpBindsTheTypeToTheBrushAndItsKernel) {
  make_with_probe();
  brush->set_blend_mode("スクリーン", false);
  engine->tool_number = 2;
  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_EQ(engine->brush_type(), probe);
  EXPECT_EQ(probe->set_up_with, brush);
  EXPECT_EQ(probe->kernel, paint::kernel_screen);
  engine->EndPaint();
  EXPECT_EQ(engine->picture(), nullptr);
}

TEST_F(brush_engine, EveryStrokeEndIsToldOnceThePictureHasClosedItsPainting) {
  make_with_probe();
  std::vector<bool> open_when_told;
  // The lambda looks at the picture at the very moment of the call. A null paint_record there
  // shows that the painting was closed before the listener was told. The scope object takes the
  // listener out again when the test ends.
  hook_scope<decltype(paint::stroke_ended)> told{paint::stroke_ended,
                                                  [&] { open_when_told.push_back(pic->paint_record != nullptr); }};
  stroke({{{10, 10, 1}}, {{20, 20, 1}}});
  stroke({{{30, 10, 1}}, {{40, 20, 1}}});
  EXPECT_EQ(open_when_told, (std::vector<bool>{false, false}));
  engine->EndPaint();  // no stroke open: nothing to tell
  EXPECT_EQ(open_when_told.size(), 2u);
}

TEST_F(brush_engine, StrokeSerialsRunFromOneTo254) {
  make_with_probe();
  paint::g_stroke_tags.serial = 1;  // as at start-up
  engine->SetupStroke(pic.get(), nullptr, 2);
  EXPECT_EQ(paint::g_stroke_tags.serial, 2);
  // The serial stands at 2 after the first set-up, so 252 more bring it to 254. The next one wraps
  // to 1, which keeps 0 and 255 out of use.
  for (int i = 0; i < 252; ++i) engine->SetupStroke(pic.get(), nullptr, 2);
  EXPECT_EQ(paint::g_stroke_tags.serial, 254);
  engine->SetupStroke(pic.get(), nullptr, 2);
  EXPECT_EQ(paint::g_stroke_tags.serial, 1);
  // Setting up a stroke also disarms the line eraser, so a target found in one stroke does not
  // carry over to the next.
  EXPECT_EQ(paint::g_stroke_tags.line_eraser_target, -2);
}

// The rows depend on their order, as each starts from the colour the row before left. The new
// colour is the old one moved s / 256 of the way to the drawing colour. Green aims at 100 x 256 =
// 25600: from 0 a share of 128 gives 12800, the same share again 19200, and 256 reaches 25600.
TEST_F(brush_engine, SupplementRefillsThePreviousStrokeColourByItsShare) {
  make_with_probe();
  colors.set_drawing_color(0x0064c8);  // red 200, green 100, blue 0
  struct row {
    int s;
    uint16_t blue, green, red;
  } rows[] = {{0, 0, 0, 0}, {128, 0, 12800, 25600}, {128, 0, 19200, 38400}, {256, 0, 25600, 51200}};
  engine->SetColor(0);
  for (const row& r : rows) {
    brush->slots[paint::bp_supplement_s].set(r.s);
    engine->SetupStroke(pic.get(), nullptr, 2);
    EXPECT_EQ(engine->stroke_color[0], r.blue) << r.s;
    EXPECT_EQ(engine->stroke_color[1], r.green) << r.s;
    EXPECT_EQ(engine->stroke_color[2], r.red) << r.s;
    // The fourth word is 255 x 255 and does not depend on the share.
    EXPECT_EQ(engine->stroke_color[3], 65025);
  }
}

TEST_F(brush_engine, SetColorTakesPackedRgbAndReturnsBlue) {
  make_with_probe();
  // Red is in the low byte of the packed colour but last in stroke_color: 0x30201f gives blue
  // 0x3000, green 0x2000 and red 0x1f00.
  EXPECT_EQ(engine->SetColor(0x30201f), 0x3000);
  EXPECT_EQ(engine->stroke_color[2], 0x1f00);
  EXPECT_EQ(engine->stroke_color[1], 0x2000);
}

TEST_F(brush_engine, AlphaMixSettingsAreTakenOnlyFromABrushThatPaints) {
  make_with_probe();
  brush->slots[paint::bp_mix_a1].set(40);
  brush->slots[paint::bp_mix_a2].set(90);
  engine->SetupStroke(pic.get(), nullptr, 2);
  EXPECT_EQ(engine->alpha_mix.mix_a1, 40);
  EXPECT_EQ(engine->alpha_mix.mix_a2, 90);
  // With opacity 0 the set-up skips the mix settings, so the engine keeps the 90 of the stroke
  // before and not the 7 now in the slot.
  brush->slots[paint::bp_opacity].set(0);
  brush->slots[paint::bp_mix_a2].set(7);
  engine->SetupStroke(pic.get(), nullptr, 2);
  EXPECT_EQ(engine->alpha_mix.mix_a2, 90);
}

// No type is registered under 6. The painting must still open and close properly: one undo record
// is added, while every point is refused and the grid stays the same byte for byte.
TEST_F(brush_engine, AnUnregisteredTypeOpensAndClosesOneRecordAndPaintsNothing) {
  make_with_probe();
  brush->slots[paint::bp_type].set(6);
  const int before = pic->undo_stack.size();
  const std::vector<unsigned char> pixels = painttest::grid_bytes(layer);
  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_EQ(engine->brush_type(), nullptr);
  EXPECT_FALSE(engine->StrokeBegin(10, 10, 4096, 0));
  EXPECT_FALSE(engine->StrokeMove(20, 10, 4096, 1));
  EXPECT_FALSE(engine->StrokeEnd(30, 10, 4096, 2));
  EXPECT_FALSE(engine->DrawStraightLine(0, 0, 5, 50, 50, 5));
  engine->EndPaint();
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  EXPECT_EQ(painttest::grid_bytes(layer), pixels);
  EXPECT_TRUE(probe->points.empty());
  EXPECT_EQ(engine->stroke_counter, 1);
}

// The sizes handed in are diameters: 4 and 20 give radii of 2 and 10. Halfway, at x = 30, a dab
// has radius 2 + 20 x 0.2 = 6.
TEST_F(brush_engine, ALineFromTheLastStrokeEndGrowsFromItsSizeToTheCurrentOne) {
  make_with_probe();
  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_TRUE(engine->DrawLineFromLast({10, 10}, 4, {50, 10}, 20));
  engine->EndPaint();
  // Without this the loop below would pass on an empty list.
  ASSERT_GE(probe->dabs.size(), 3u);
  EXPECT_LT(probe->dabs.front()[0], 11);  // within a spacing step of the start
  for (const auto& d : probe->dabs) {
    EXPECT_DOUBLE_EQ(d[1], 10);
    EXPECT_GE(d[0], 10);
    EXPECT_LE(d[0], 50);
    // The radius runs from 2 at x = 10 to 10 at x = 50.
    EXPECT_NEAR(d[2], 2 + (d[0] - 10) * 0.2, 1e-9);
  }
  // Dabs fall at spacing steps, so the last one need not lie exactly on the end point.
  EXPECT_GT(probe->dabs.back()[0], 40);
}

TEST_F(brush_engine, ALineFromTheLastStrokeEndNeedsABrushType) {
  make_with_probe();
  brush->slots[paint::bp_type].set(6);
  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_FALSE(engine->DrawLineFromLast({10, 10}, 4, {50, 10}, 20));
  engine->EndPaint();
  EXPECT_TRUE(probe->dabs.empty());
}

TEST_F(brush_engine, NonFinitePointsAreRefusedEverywhere) {
  make_with_probe();
  // A vector layer also records the points, so a refused one that slipped through would show there
  // as well as in the probe.
  layer->vector = 1;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_FALSE(engine->StrokeBegin(nan, 1, 100, 0));
  EXPECT_FALSE(engine->StrokeBegin(1, 1, inf, 0));
  // The refused begins must leave nothing half open: a good one still starts the stroke. In the
  // same way the refused end below leaves the stroke open for the good end after it.
  EXPECT_TRUE(engine->StrokeBegin(1, 1, 100, 0));
  EXPECT_FALSE(engine->StrokeMove(2, -inf, 100, 1));
  EXPECT_FALSE(engine->StrokeMove(2, 2, 100, nan));
  EXPECT_FALSE(engine->StrokeEnd(inf, 2, 100, 2));
  EXPECT_FALSE(engine->DrawStraightLine(0, 0, nan, 5, 5, 1));
  EXPECT_TRUE(engine->StrokeEnd(3, 3, 100, 2));
  engine->EndPaint();
  ASSERT_EQ(probe->points.size(), 2u);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0]->raw_points.size(), 2);
}

// The stroke object is the same one throughout: the layer holds it after drawing, the paint record
// refers to it, and after Undo the redo record has it. Its brush is a copy, so later changes to
// the user's brush do not reach it.
TEST_F(brush_engine, APenStrokeLayerKeepsTheStrokeWithItsPointsBrushAndColour) {
  make_with_probe();
  layer->vector = 1;
  layer->pen_stroke = 1;
  colors.set_drawing_color(0x102030);
  brush->set_size(21, false);
  stroke({{5, 6, 1000}, {7, 6, 2000}, {9, 6, 3000}});
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  paint::c_pen_points* s = layer->pen_strokes[0];
  ASSERT_EQ(s->raw_points.size(), 3);
  ASSERT_EQ(s->working_points.size(), 3);
  EXPECT_EQ(s->raw_points[1]->x, 7);
  EXPECT_EQ(s->raw_points[2]->pressure, 3000);
  EXPECT_EQ(s->working_points[0]->y, 6);
  ASSERT_NE(s->brush, nullptr);
  EXPECT_NE(s->brush, brush);
  EXPECT_EQ(s->brush->size, 21);
  EXPECT_EQ(s->color.first, 0x1000);   // blue
  EXPECT_EQ(s->color.second, 0x2000);  // green
  EXPECT_EQ(s->color.third, 0x3000);   // red
  // The stroke's pixels live in its object, not in the layer's grid.
  ASSERT_NE(s->image_object, nullptr);
  ASSERT_EQ(layer->image->objects.size(), 1);
  EXPECT_EQ(layer->image->objects[0], s->image_object);
  // tile_pixel gives red, green, blue and alpha, the reverse of the colour words: 0x102030 comes
  // back as 0x30, 0x20, 0x10.
  EXPECT_EQ(pictest::tile_pixel(s->image_object->grid->get(0, 0), 7, 6), (std::array<int, 4>{0x30, 0x20, 0x10, 255}));
  EXPECT_EQ(pictest::tile_pixel(layer->image->image->get(0, 0), 7, 6), (std::array<int, 4>{0, 0, 0, 0}));
  auto* record = dynamic_cast<paint::UndoPaintData*>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->pen_stroke, s);

  // Undo takes the stroke and its pixels off the layer; the redo record holds the stroke.
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  EXPECT_EQ(layer->image->objects.size(), 0);
  ASSERT_FALSE(pic->redo_stack.empty());
  auto* redo = dynamic_cast<paint::c_redo_vec_brush*>(pic->redo_stack.back());
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(redo->stroke, s);
  // The object with the pixels is gone by now, so a redo has to draw the stroke again from its
  // points.
  EXPECT_EQ(redo->stroke->image_object, nullptr);
}

// Two conditions have to hold together: the layer is a vector layer and the mode is 2. Mode 2 on a
// plain layer paints into the grid, and mode 8 on a vector layer leaves no stroke.
TEST_F(brush_engine, OnlyThePenOnAVectorLayerRecordsAStroke) {
  make_with_probe();
  stroke({{5, 6, 1000}, {9, 6, 1000}});
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 9, 6)[3], 255);
  layer->vector = 1;
  stroke({{5, 8, 1000}, {9, 8, 1000}}, 8);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  stroke({{5, 9, 1000}, {9, 9, 1000}}, 2);
  EXPECT_EQ(layer->pen_strokes.size(), 1);
}

TEST_F(brush_engine, ReplayUsesTheStrokesBrushAndColourForTheWholeSetUp) {
  make_with_probe();
  paint::c_pen_points record;
  record.brush = new c_brush;
  record.brush->set_size(33, false);
  // The replay looks up its type through the recorded brush, so that brush has to name the probe
  // itself.
  record.brush->slots[paint::bp_type].set(77);
  record.brush->slots[paint::bp_ps_opacity].set(100);
  record.color = paint::short3(0x0100, 0x0200, 0x0300);
  for (int i = 0; i < 4; ++i) record.add_point(10 + i, 20, 500 * i, i);
  // The user's brush and colour differ from the recorded ones on purpose, so that any mix-up shows
  // in the size, the pixel or the state afterwards.
  brush->set_size(3, false);
  colors.set_drawing_color(0xffffff);

  engine->ReplayStroke(pic.get(), nullptr, &record);
  EXPECT_EQ(probe->set_up_with, record.brush);
  EXPECT_EQ(probe->size_at_setup, 33);
  EXPECT_EQ(probe->stroke_opacity_at_setup, 100);
  EXPECT_EQ(probe->calls, (std::vector<char>{'b', 'm', 'm', 'e'}));
  EXPECT_EQ(probe->points[2][0], 12);
  // Laid over the layer at the recorded brush's stroke opacity: 255 x 100 / 256.
  EXPECT_EQ(pictest::layer_pixel(layer, 11, 20), (std::array<int, 4>{3, 2, 1, 99}));
  // Everything current before the replay is current again.
  EXPECT_EQ(engine->GetBrush(), brush);
  EXPECT_EQ(colors.drawing_color(), 0xffffffu);
  EXPECT_EQ(pic->current_command, 0);
  EXPECT_EQ(paint::current_stroke_brush().ps_opacity, 256);

  probe->calls.clear();
  // A record of one point is replayed as a begin without an end, and the engine has to cope with
  // that.
  paint::c_pen_points one;
  one.brush = new c_brush;
  one.brush->slots[paint::bp_type].set(77);
  one.add_point(1, 1, 1, 0);
  engine->ReplayStroke(pic.get(), nullptr, &one);
  EXPECT_EQ(probe->calls, (std::vector<char>{'b'}));
}

// The object is added to the layer's image and returned, but no pen stroke joins the layer and no
// undo record stays behind. Colour, paint kind and stroke opacity must be back as they were, as
// this runs inside other edits.
TEST_F(brush_engine, DrawingAPenStrokeAlongItsPathRecordsNoNewStroke) {
  make_with_probe();
  layer->vector = 1;
  paint::c_pen_points record;
  record.brush = new c_brush;
  record.brush->slots[paint::bp_type].set(77);
  record.color = paint::short3(0, 0, 0xff00);
  colors.set_drawing_color(0x00ff00);
  const int records = pic->undo_stack.size();
  paint::c_vec_object* object = engine->DrawPenStroke(pic.get(), nullptr, &record);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(layer->image->objects.size(), 1);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  EXPECT_EQ(engine->pen_record, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(pic->paint_kind, 0);
  EXPECT_EQ(colors.drawing_color(), 0x00ff00u);
  EXPECT_EQ(engine->GetBrush(), brush);  // the record's brush is not kept: a record may free it
  EXPECT_EQ(paint::current_stroke_brush().ps_opacity, 256);
}

TEST_F(brush_engine, TheEngineIsTheApplicationsWhileItExists) {
  make_with_probe();
  EXPECT_EQ(paint::get_brush_engine(), engine.get());
  EXPECT_EQ(paint::get_paint_engine(), engine.get());
  // The engine has to take itself out of both services when it is destroyed, or they would hand
  // out a dangling pointer.
  engine.reset();
  EXPECT_EQ(paint::get_brush_engine(), nullptr);
  EXPECT_EQ(paint::get_paint_engine(), nullptr);
}

// A second engine made while the first lives is the application's until it ends, whichever of the
// two ends first; the services never lead to an engine that is gone.
TEST_F(brush_engine, EnginesMayEndInAnyOrder) {
  // When the second engine ends first, the services go back to the first. When the first ends
  // first, they must stay with the second, and its later end must not bring the first one back.
  for (bool first_ends_first : {true, false}) {
    make_with_probe();
    auto second = std::make_unique<paint::BrushEngine>();
    EXPECT_EQ(paint::get_brush_engine(), second.get());
    EXPECT_EQ(paint::get_paint_engine(), second.get());
    paint::BrushEngine* survivor = first_ends_first ? second.get() : engine.get();
    if (first_ends_first)
      engine.reset();
    else
      second.reset();
    EXPECT_EQ(paint::get_brush_engine(), survivor);
    EXPECT_EQ(paint::get_paint_engine(), survivor);
    // One of the two is already empty, and resetting it again does nothing.
    engine.reset();
    second.reset();
    EXPECT_EQ(paint::get_brush_engine(), nullptr);
    EXPECT_EQ(paint::get_paint_engine(), nullptr);
  }
}

TEST_F(brush_engine, AManagerTipThatCannotBeReadIsNoticed) {
  make_with_probe();
  paint::BrushBitmap tip(8);
  paint::set_engine_brush_bitmap(&tip);
  EXPECT_EQ(engine->tip_source(), &tip);
  EXPECT_FALSE(engine->tip_unreadable);
  // Null stands for a tip that could not be read: it raises the flag but does not replace the tip
  // in use.
  paint::set_engine_brush_bitmap(nullptr);
  EXPECT_TRUE(engine->tip_unreadable);
  EXPECT_EQ(engine->tip_source(), &tip);  // kept for when a readable tip comes
}

}  // namespace
