#include "brush/types/bt_normal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/dab/brush_data.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/bisector.h"
#include "brush/types/brush_random.h"
#include "document/paint/paint_test_fixture.h"
#include "foundation/config_globals.h"
#include "foundation/task_mgr.h"
#include "document/paint/paper.h"

namespace {

using paint::Pos2d;

// The normal brush, noting every dab it places (after symmetry and division) and every position
// that reaches the symmetry step.
struct recording_normal : paint::c_bt_normal {
  std::vector<std::array<double, 3>> dabs;
  std::vector<std::array<double, 2>> rendered;
  bool fail_setup = false;
  void setup() override {
    if (fail_setup) throw std::bad_alloc();
    c_bt_normal::setup();
  }
  void dab(paint::c_paper* paper, double x, double y, double r, paint::dab_colour c, paint::span_kernel k) override {
    if (!k) dabs.push_back({x, y, r});
    c_bt_normal::dab(paper, x, y, r, c, k);
  }
  void dab_symmetric(paint::c_paper* paper, double x, double y, double r, paint::dab_colour c) override {
    rendered.push_back({x, y});
    c_bt_normal::dab_symmetric(paper, x, y, r, c);
  }
};

struct normal_brush : enginetest::fixture {
  recording_normal* type = nullptr;
  void SetUp() override {
    paint::g_brush_random.seed(7);
    make(128, 128);
    delete engine->registry[0];
    type = new recording_normal;
    type->engine = engine.get();
    engine->registry[0] = type;
    // A hard square tip: every element full, no antialiasing, no pressure effects.
    brush->slots[paint::bp_type].set(1);
    brush->set_size(32, false);
    brush->set_aa(false, false);
    brush->prs_bits = 0;
    brush->slots[paint::bp_opacity].set(256);
    brush->slots[paint::bp_spacing].set(64);  // 64 / 128 of the radius: 8 pixels
    brush->slots[paint::bp_curve_interp].set(0);
    colors.set_drawing_color(0x204080);  // red 0x80, green 0x40, blue 0x20
  }
  void TearDown() override {
    paint::g_canvas_division = 0;
    g_brush_symmetry = false;
    g_brush_rot_symmetry = 1;
  }
  // A new pool (for the processor count a test has set), a 700x420 picture and a fresh engine:
  // the tip factory's cached sizes depend on what it made before.
  void start_afresh(unsigned seed) {
    destroy_task_mgr();
    paint::g_brush_random.seed(seed);
    engine.reset();
    pic = std::make_unique<paint::Pic>(&pools.mgr, 700, 420);
    layer = pic->layers->new_layer(0);
    pic->SetCurrentLayer(layer);
    engine = std::make_unique<paint::BrushEngine>();
  }
  // An antialiased brush with pressure and curved strokes, for the tests that paint the same
  // strokes with and without the worker pool.
  void pooled_test_brush(int spacing, int opacity) {
    brush->set_aa(true, false);
    brush->prs_bits = 3;
    brush->slots[paint::bp_spacing].set(spacing);
    brush->slots[paint::bp_curve_interp].set(1);
    brush->slots[paint::bp_opacity].set(opacity);
  }
  // What paint returns, run on a fresh picture (seed) while the pool sees `processors`
  // processors; the picture and the pool are gone afterwards.
  template <class F>
  std::vector<unsigned char> with_processors(int processors, unsigned seed, F paint) {
    hook_scope<hook<int()>> count(processor_count_hook, [processors] { return processors; });
    start_afresh(seed);
    std::vector<unsigned char> bytes = paint();
    pic.reset();
    destroy_task_mgr();
    return bytes;
  }
  void line(double x0, double y0, double x1, double y1, double p = 4096) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(x0, y0, p, 0);
    engine->StrokeMove(x1, y1, p, 10);
    engine->StrokeEnd(x1 + 30, y1 + 30, p, 20);
    engine->EndPaint();
  }
};

TEST_F(normal_brush, AStraightStrokePlacesTheSpacedDabsAndPaintsExactlyTheirSquares) {
  const std::vector<unsigned char> before = painttest::grid_bytes(layer);
  line(20, 40, 100, 40);
  // Spacing 8 from the start, the first dab once 8 pixels are walked; 100 itself is not reached
  // and the point given to the stroke end is not drawn.
  std::vector<std::array<double, 3>> expected;
  for (int x = 28; x <= 92; x += 8) expected.push_back({double(x), 40, 16});
  EXPECT_EQ(type->dabs, expected);
  for (int y = 20; y < 60; ++y)
    for (int x = 8; x < 112; ++x) {
      const bool inside = x >= 12 && x < 108 && y >= 24 && y < 56;
      const std::array<int, 4> px = pictest::layer_pixel(layer, x, y);
      if (inside)
        EXPECT_EQ(px, (std::array<int, 4>{0x80, 0x40, 0x20, 255})) << x << "," << y;
      else
        EXPECT_EQ(px[3], 0) << x << "," << y;
    }
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(painttest::grid_bytes(layer), before);
}

// A stroke whose set-up runs out of memory opens nothing: no painting stays open, no undo step is
// left, and the next stroke paints as usual.
TEST_F(normal_brush, AStrokeWhoseSetUpFailsLeavesNothingOpen) {
  line(20, 40, 100, 40);
  const size_t steps = pic->undo_stack.size();
  type->fail_setup = true;
  EXPECT_THROW(engine->BeginPaint(pic.get(), nullptr, 2), std::bad_alloc);
  EXPECT_EQ(pic->paint_kind, 0);
  EXPECT_EQ(pic->stroke_record, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), steps);
  type->fail_setup = false;
  type->dabs.clear();
  line(20, 80, 100, 80);
  EXPECT_EQ(type->dabs.size(), 10u);  // 20 at once (the carried distance), then every 8 to 92
  EXPECT_EQ(pic->undo_stack.size(), steps + 1);
}

TEST_F(normal_brush, TheWalkedDistanceCarriesIntoTheNextStroke) {
  line(20, 40, 100, 40);
  // 32 steps of a quarter pixel after the dab at 92: the spacing is reached.
  EXPECT_EQ(type->dist_acc, 8);
  type->dabs.clear();
  line(20, 80, 30, 80);  // so the next stroke places its first dab at once
  ASSERT_EQ(type->dabs.size(), 2u);
  EXPECT_EQ(type->dabs[0][0], 20);
  EXPECT_EQ(type->dabs[1][0], 28);
}

TEST_F(normal_brush, AFarOffPointWalksOnlyWhereDabsCanPaint) {
  // The dabs inside are those of the full walk: multiples of 8 from the far start.
  line(-1e6, 40, 100, 40);
  std::vector<double> xs;
  for (const auto& d : type->dabs) xs.push_back(d[0]);
  std::vector<double> expected;
  for (int x = -96; x <= 96; x += 8) expected.push_back(x);
  // Dabs within the picture grown by the brush's reach (size 32 + 8) are drawn.
  std::vector<double> inside;
  for (double x : expected)
    if (x >= -40) inside.push_back(x);
  EXPECT_EQ(xs, inside);
  EXPECT_EQ(type->dist_acc, 4);

  // The same walk from nearby gives the same dabs inside the picture.
  type->dabs.clear();
  type->dist_acc = 0;
  line(-1000, 70, 100, 70);
  xs.clear();
  for (const auto& d : type->dabs) xs.push_back(d[0]);
  EXPECT_EQ(xs, inside);
  EXPECT_EQ(type->dist_acc, 4);
}

TEST_F(normal_brush, FarOffPointsNeverHang) {
  // Points as far out as the engine takes them (1e6 pixels either way).
  brush->prs_bits = 1;  // the size follows the pressure, so the spacing changes along the walk
  engine->BeginPaint(pic.get(), nullptr, 2);
  engine->StrokeBegin(-1e6, 40, 0, 0);
  engine->StrokeMove(60, 40, 4096, 10);
  engine->StrokeMove(1e6, -1e6, 100, 20);
  engine->EndPaint();
  EXPECT_GT(type->dabs.size(), 0u);
  brush->slots[paint::bp_curve_interp].set(1);
  paint::g_canvas_division = 2;
  line(-1e6, 50, 70, 60);
  line(-1e6, 1e6, 1e6, -1e6);
  for (const auto& d : type->dabs) {
    EXPECT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]));
  }
}

TEST_F(normal_brush, RepeatedPointsWithSmoothingGiveNoNaN) {
  brush->slots[paint::bp_curve_interp].set(1);
  engine->BeginPaint(pic.get(), nullptr, 2);
  engine->StrokeBegin(30, 30, 2000, 0);
  for (int i = 1; i < 6; ++i) engine->StrokeMove(30, 30, 2000, i);
  for (int i = 6; i < 12; ++i) engine->StrokeMove(30 + 4 * i, 30, 2000, i);
  engine->StrokeMove(78, 30, 2000, 12);
  engine->StrokeMove(78, 30, 2000, 13);
  engine->StrokeEnd(78, 30, 2000, 14);
  engine->EndPaint();
  ASSERT_GT(type->dabs.size(), 0u);
  for (const auto& d : type->dabs) EXPECT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]));
}

TEST_F(normal_brush, SmoothingBendsBothTurnDirectionsAlike) {
  brush->slots[paint::bp_curve_interp].set(1);
  brush->slots[paint::bp_spacing].set(2);  // a dab every quarter pixel
  auto turn = [&](double sign) {
    type->rendered.clear();
    type->dist_acc = 0;
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(20, 64, 4096, 0);
    engine->StrokeMove(50, 64, 4096, 1);
    engine->StrokeMove(70, 64 + sign * 20, 4096, 2);
    engine->StrokeMove(70, 64 + sign * 50, 4096, 3);
    engine->StrokeEnd(70, 64 + sign * 50, 4096, 4);
    engine->EndPaint();
    return type->rendered;
  };
  const auto down = turn(1), up = turn(-1);
  ASSERT_EQ(down.size(), up.size());
  ASSERT_GT(down.size(), 10u);
  double bulge = 0;
  for (size_t i = 0; i < down.size(); ++i) {
    EXPECT_NEAR(down[i][0], up[i][0], 1e-9);
    EXPECT_NEAR(down[i][1] - 64, 64 - up[i][1], 1e-9);
    bulge = std::max(bulge, std::fabs(down[i][1] - 64));
  }
  // The curve from (50, 64) to (70, 84) leaves the chord: its handles are not zero.
  bool off_chord = false;
  for (const auto& d : down)
    if (d[0] > 52 && d[0] < 68 && std::fabs((d[1] - 64) - (d[0] - 50)) > 1) off_chord = true;
  EXPECT_TRUE(off_chord);
}

TEST_F(normal_brush, SymmetryAndDivisionMultiplyTheDabs) {
  brush->set_size(8, false);  // spacing 2
  struct row {
    int rot;
    bool mirror;
    int division;
    size_t per_dab;
  } rows[] = {{1, false, 0, 1}, {6, true, 0, 12}, {6, false, 0, 6}, {1, true, 0, 2},
              {6, true, 2, 192}, {1, false, 1, 4}, {1, false, 3, 16}};
  for (const row& r : rows) {
    g_brush_rot_symmetry = r.rot;
    g_brush_symmetry = r.mirror;
    paint::g_canvas_division = r.division;
    type->dabs.clear();
    type->rendered.clear();
    type->dist_acc = 0;
    line(60, 60, 70, 60);
    ASSERT_EQ(type->rendered.size(), 4u) << r.rot;
    EXPECT_EQ(type->dabs.size(), 4 * r.per_dab) << r.rot << " " << r.mirror << " " << r.division;
  }
}

TEST_F(normal_brush, MirrorAndRotationPlaceCopiesAboutTheCentre) {
  brush->set_size(8, false);
  g_brush_symmetry = true;
  type->dist_acc = 0;
  line(40, 30, 43, 30);  // one dab at (42, 30)
  ASSERT_EQ(type->dabs.size(), 2u);
  EXPECT_EQ(type->dabs[1][0], 86);  // mirrored across x = 64
  EXPECT_EQ(type->dabs[1][1], 30);
  g_brush_symmetry = false;
  g_brush_rot_symmetry = 4;
  type->dabs.clear();
  type->dist_acc = 0;
  line(40, 30, 43, 30);
  ASSERT_EQ(type->dabs.size(), 4u);
  EXPECT_NEAR(type->dabs[1][0], 98, 1e-9);
  EXPECT_NEAR(type->dabs[1][1], 42, 1e-9);
  EXPECT_NEAR(type->dabs[2][0], 86, 1e-9);
  EXPECT_NEAR(type->dabs[2][1], 98, 1e-9);
}

TEST_F(normal_brush, DivisionInTwoByTwoRepeatsTheDabInEveryQuarter) {
  brush->set_size(8, false);
  paint::g_canvas_division = 1;
  type->dist_acc = 0;
  line(80, 90, 83, 90);  // one dab at (82, 90): reduced to (18, 26)
  std::vector<std::array<double, 3>> expected = {{18, 26, 4}, {82, 26, 4}, {18, 90, 4}, {82, 90, 4}};
  EXPECT_EQ(type->dabs, expected);
}

TEST_F(normal_brush, LatticeSnapsDabsToTheTurnedGrid) {
  brush->set_size(8, false);
  brush->slots[paint::bp_lattice].set(10);
  brush->slots[paint::bp_lattice_snap].set(0);
  type->dist_acc = 0;
  line(40, 30, 43, 30);
  ASSERT_EQ(type->dabs.size(), 1u);
  EXPECT_EQ(type->dabs[0][0], 44.5);  // shifted by half the lattice of 5
  EXPECT_EQ(type->dabs[0][1], 32.5);
  brush->slots[paint::bp_lattice_snap].set(1);
  type->dabs.clear();
  line(30, 30, 70, 47);
  ASSERT_GT(type->dabs.size(), 5u);
  const double c = std::sqrt(0.5);
  for (const auto& d : type->dabs) {
    const double u = (d[0] * c - d[1] * c) / 5, v = (d[0] * c + d[1] * c) / 5;
    EXPECT_NEAR(u, std::round(u), 1e-9) << d[0] << "," << d[1];
    EXPECT_NEAR(v, std::round(v), 1e-9) << d[0] << "," << d[1];
  }
}

TEST_F(normal_brush, TentativeDabsRevertByteExactly) {
  line(20, 40, 100, 40);  // something under the tentative dabs
  engine->BeginPaint(pic.get(), nullptr, 2);
  engine->StrokeBegin(10, 10, 4096, 0);
  engine->StrokeMove(40, 100, 4096, 1);
  pic->LoadRect(0, 0, 128, 128);
  const auto* buf = static_cast<paint::be_bitmap*>(pic->GetPaperBuffer());
  auto surface = [&] {
    std::vector<unsigned char> out;
    for (int y = 0; y < 128; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(buf->row(y));
      out.insert(out.end(), row, row + 128 * sizeof(paint::paper_pixel));
    }
    return out;
  };
  const std::vector<unsigned char> kept = surface();
  engine->SaveStrokeState();
  engine->StrokeMove(120, 20, 4096, 2);
  engine->StrokeMove(60, 60, 4096, 3);
  EXPECT_NE(surface(), kept);
  engine->RevertTentative();
  EXPECT_EQ(surface(), kept);
  engine->RestoreStrokeState();
  engine->StrokeEnd(60, 60, 4096, 4);
  engine->EndPaint();
}

TEST_F(normal_brush, DabsOfEverySizeAgreeWithAndWithoutWorkers) {
  pooled_test_brush(20, 180);
  auto paint_all = [&](int processors) {
    return with_processors(processors, 3, [&] {
      std::vector<unsigned char> all;
      struct size_case {
        double size;
        int mix_a2;
      } sizes[] = {{6, 0}, {18, 0}, {19, 0}, {40, 0}, {300, 0}, {300, 200}};
      for (const size_case& s : sizes) {
        brush->set_size(s.size, false);
        brush->slots[paint::bp_mix_a1].set(200);
        brush->slots[paint::bp_mix_a2].set(s.mix_a2);
        engine->BeginPaint(pic.get(), nullptr, 2);
        engine->StrokeBegin(40, 60, 600, 0);
        for (int i = 1; i < 8; ++i) engine->StrokeMove(40 + 80 * i, 60 + 40 * (i % 3), 600 + 450 * i, i);
        engine->StrokeEnd(640, 300, 4096, 9);
        engine->EndPaint();
        const std::vector<unsigned char> bytes = painttest::grid_bytes(layer);
        all.insert(all.end(), bytes.begin(), bytes.end());
      }
      return all;
    });
  };
  const std::vector<unsigned char> alone = paint_all(1), shared = paint_all(4);
  EXPECT_EQ(alone.size(), shared.size());
  EXPECT_TRUE(alone == shared);
}

// Large dabs share their rows out in chunks among as many tasks as the pool has threads for;
// however many that is, and wherever the picture's edge clips the dab, every row is painted once,
// by the same statements, and the alpha mix sees every pixel.
TEST_F(normal_brush, LargeDabsSplitOverAnyNumberOfWorkersAgree) {
  pooled_test_brush(30, 150);
  auto paint_all = [&](int processors) {
    return with_processors(processors, 5, [&] {
      struct stroke_case {
        double size;
        int mix_a2;
        double y;  // along the top edge, the middle, the bottom edge
      } strokes[] = {{220, 0, 210}, {160, 0, 10}, {300, 200, 400}, {260, 120, 30}};
      bool first = true;
      for (const stroke_case& s : strokes) {
        brush->set_size(s.size, false);
        brush->slots[paint::bp_mix_a1].set(180);
        brush->slots[paint::bp_mix_a2].set(s.mix_a2);
        engine->BeginPaint(pic.get(), nullptr, 2);
        engine->StrokeBegin(-40, s.y, 4096, 0);
        for (int i = 1; i < 6; ++i) engine->StrokeMove(-40 + 150 * i, s.y + 9 * (i % 2), 3000 + 200 * i, i);
        // Only the rows of dabs start the pool's threads before the first stroke ends.
        if (processors > 1 && first) {
          EXPECT_GT(get_task_mgr("drawbitmap2")->started_threads(), 0) << "no dab was split";
        }
        first = false;
        engine->StrokeEnd(740, s.y, 4096, 7);
        engine->EndPaint();
      }
      return painttest::grid_bytes(layer);
    });
  };
  const std::vector<unsigned char> alone = paint_all(1);
  for (int processors : {2, 3, 8}) EXPECT_TRUE(paint_all(processors) == alone) << processors << " processors";
}

// The rows of a dab skip their uncovered ends; every pixel must still come out as the plain
// statements leave it: the dab's kernels over whole rows of its square, with the coverage it
// built. A round tip gives rows that are mostly uncovered at the top and bottom; the surface
// already holds paint of the same stroke, stamped or not, at sizes either side of the row tasks.
TEST_F(normal_brush, RowsCutToTheirCoverageMatchWholeRows) {
  static paint::BrushBitmap round(96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const double d = std::hypot(x + 0.5 - 48, y + 0.5 - 48) / 48;
      round.at(x, y) = static_cast<uint16_t>(d >= 1 ? 0 : d <= 0.8 ? 255 : 255 * (1 - d) / 0.2);
    }
  engine->SetBrushBitmap(&round);
  brush->set_aa(true, false);
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  struct dab_case {
    double size, x, y;
    bool stamp;
  } cases[] = {{7, 20.3, 30.7, false}, {18, 40.6, 41.2, true}, {33, 64.25, 60.5, false},
               {47, 70.8, 66.1, true},  {60, 3.4, 120.9, false}, {25, 126.2, 2.7, true}};
  engine->BeginPaint(pic.get(), nullptr, 2);
  pic->PrepareRect(0, 0, pic->width, pic->height);
  paint::c_paper* paper = pic->GetPaper();
  type->dab_opacity = 200;
  paint::be_bitmap& buf = *paper->buffer;
  for (const dab_case& c : cases) {
    paint::g_stroke_tags.stamp = c.stamp;
    paint::g_stroke_tags.serial = 77;
    // Paint under the dab first, so that the kernel blends rather than fills.
    type->dab(paper, c.x + 3, c.y - 2, c.size / 2, paint::dab_colour{0x1000, 0x9000, 0x5000}, nullptr);
    std::vector<paint::paper_pixel> before;
    for (int y = 0; y < buf.height; ++y) before.insert(before.end(), buf.row(y), buf.row(y) + buf.width);
    const paint::dab_colour colour{0x8000, 0x4000, 0x2000};
    type->dab(paper, c.x, c.y, c.size / 2, colour, nullptr);
    // The plain statements over whole rows, into a copy of the surface as it was.
    const paint::BrushBitmap& cov = engine->dab_tip->coverage;
    const int n = cov.size, left = static_cast<int>(std::floor(c.x - c.size / 2)),
              top = static_cast<int>(std::floor(c.y - c.size / 2));
    int uncovered = 0;
    for (int y = std::max(0, top); y < std::min(top + n, buf.height); ++y) {
      const int x0 = std::max(0, left), x1 = std::min(left + n, buf.width);
      paint::c_span span;
      type->init_span(span, colour);
      span.coverage = cov.row(y - top) + (x0 - left);
      span.dest = before.data() + static_cast<size_t>(y) * buf.width + x0;
      span.count = x1 - x0;
      span.x = x0;
      span.y = y;
      for (int x = x0; x < x1; ++x) uncovered += cov.row(y - top)[x - left] == 0;
      paint::alpha_mix_sums sums;
      type->combine_span(span, nullptr, sums);
    }
    EXPECT_GT(uncovered, 0) << "size " << c.size;
    for (int y = 0; y < buf.height; ++y)
      ASSERT_EQ(std::memcmp(buf.row(y), before.data() + static_cast<size_t>(y) * buf.width,
                            static_cast<size_t>(buf.width) * sizeof(paint::paper_pixel)),
                0)
          << "size " << c.size << " row " << y;
  }
  engine->EndPaint();
  paint::g_stroke_tags = kept;
}

// A tip turned with the travelling direction (rotation mode 2: the angle less the direction)
// comes out as the same tip turned by that angle as a fixed setting (mode 3); every segment of a
// stroke has its own direction, also after a segment that placed no dab.
TEST_F(normal_brush, TipsTurnWithTheDirectionOfTheirOwnSegment) {
  // A bar across the tip's upper half, so that every turn shows.
  static paint::BrushBitmap bar(40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) bar.at(x, y) = static_cast<uint16_t>(y >= 8 && y < 16 ? 255 : 0);
  engine->SetBrushBitmap(&bar);
  brush->set_size(20, false);
  auto stroke = [&](int mode, double degrees, std::vector<std::array<double, 2>> points) {
    brush->slots[paint::bp_rot_mode].set(mode);
    brush->slots[paint::bp_rot].set(degrees);
    const std::vector<unsigned char> before = painttest::grid_bytes(layer);
    type->dist_acc = 0;
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(points[0][0], points[0][1], 4096, 0);
    for (size_t i = 1; i < points.size(); ++i) engine->StrokeMove(points[i][0], points[i][1], 4096, 10.0 * i);
    engine->StrokeEnd(points.back()[0], points.back()[1], 4096, 100);
    engine->EndPaint();
    std::vector<unsigned char> after = painttest::grid_bytes(layer);
    pic->Undo();
    EXPECT_EQ(painttest::grid_bytes(layer), before);
    return after;
  };
  // Down and to the right: the direction is -45 degrees, so mode 2 turns the tip by 45.
  const std::vector<unsigned char> following = stroke(2, 0, {{20, 20}, {60, 60}});
  EXPECT_EQ(following, stroke(3, 45, {{20, 20}, {60, 60}}));
  EXPECT_NE(following, stroke(3, 0, {{20, 20}, {60, 60}}));
  // After a segment too short for a dab, straight down: 90 degrees.
  const std::vector<unsigned char> down = stroke(2, 0, {{60, 20}, {61, 21}, {61, 100}});
  EXPECT_EQ(down, stroke(3, 90, {{60, 20}, {61, 21}, {61, 100}}));
}

TEST(reflect_on_bisector, MirrorsAcrossThePerpendicularBisector) {
  const Pos2d a(2, 2), b(6, 2);
  const Pos2d at_a = paint::reflect_on_bisector(a, b, a);
  EXPECT_EQ(at_a.x, 6);
  EXPECT_EQ(at_a.y, 2);
  const Pos2d p = paint::reflect_on_bisector(a, b, Pos2d(1, 7));
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 7);
  const Pos2d d = paint::reflect_on_bisector(Pos2d(0, 0), Pos2d(2, 2), Pos2d(2, 0));
  EXPECT_NEAR(d.x, 2, 1e-12);
  EXPECT_NEAR(d.y, 0, 1e-12);
  // Equal points: mirrored through the point, whatever the origin.
  const Pos2d e = paint::reflect_on_bisector(Pos2d(10, 20), Pos2d(10, 20), Pos2d(13, 24));
  EXPECT_EQ(e.x, 7);
  EXPECT_EQ(e.y, 16);
}

}  // namespace
