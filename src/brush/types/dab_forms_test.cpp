// The dab path in its current form against the form it replaced: the same random strokes (curves
// and straight runs, partly off the picture, pressure on size, opacity and spacing, small and large
// tips) must place the same dabs, to the last bit of their centres and radii, and leave the same
// work surface, byte for byte; every dab is given the same centre, radius, pressure and opacity,
// bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "brush/dab/dab_forms.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/bt_normal.h"
#include "brush/types/types_test_fixture.h"
#include "document/pen_points.h"

namespace {

// What a dab is given and the pressure and opacity it is drawn with.
struct given_dab {
  double x, y, r, pressure, opacity;
};

struct recording_normal : paint::c_bt_normal {
  std::vector<given_dab> dabs;
  // What the walk hands the type besides the dab: at every dab the segment's box and the
  // direction of travel, and at every stroke's end those and the distance walked.
  std::vector<double> frames;
  void note_frame() {
    frames.insert(frames.end(), {static_cast<double>(seg_left), static_cast<double>(seg_top),
                                 static_cast<double>(seg_right), static_cast<double>(seg_bottom), travel_direction()});
  }
  void dab(paint::c_paper* paper, double x, double y, double r, paint::dab_colour c, paint::span_kernel k) override {
    dabs.push_back({x, y, r, pressure, dab_opacity});
    note_frame();
    c_bt_normal::dab(paper, x, y, r, c, k);
  }
};

struct painted {
  std::vector<given_dab> dabs;
  std::vector<unsigned char> surface;
  std::vector<double> samples;  // the pen-stroke record's working points: x, y, pressure, time
  std::vector<double> frames;   // recording_normal::frames
};

struct dab_forms_test : typestest::fixture {
  std::unique_ptr<paint::BrushBitmap> tip;
  std::vector<double> samples;  // what the strokes' pen-stroke records took
  recording_normal* current = nullptr;  // the type painting in in_form

  // The strokes of a seed in one form of the dab path.
  painted strokes(const paint::dab_forms& forms, unsigned seed) {
    return in_form(forms, seed, [&](std::mt19937& rng, int w, int h) { random_strokes(rng, w, h); });
  }

  void random_strokes(std::mt19937& rng, int w, int h) {
    auto coord = [&](int n) { return (static_cast<int>(rng() % (n * 96)) - n * 16) / 64.0; };
    for (int stroke = 0; stroke < 10; ++stroke) {
      brush->set_size(1 + static_cast<int>(rng() % 60), false);
      brush->prs_bits = static_cast<int>(rng() % 4);
      brush->slots[paint::bp_spacing].set(8 + static_cast<int>(rng() % 120));
      brush->slots[paint::bp_prs_spacing].set(static_cast<int>(rng() % 3 == 0));
      brush->slots[paint::bp_curve_interp].set(static_cast<int>(rng() % 4 != 0));
      engine->BeginPaint(pic.get(), nullptr, 2);
      double t = 0;
      engine->StrokeBegin(coord(w), coord(h), 256 + rng() % 3841, t);
      const int points = 2 + static_cast<int>(rng() % 12);
      for (int i = 0; i < points; ++i) engine->StrokeMove(coord(w), coord(h), 256 + rng() % 3841, t += 8);
      engine->StrokeEnd(coord(w), coord(h), 256 + rng() % 3841, t + 8);
      engine->EndPaint();
    }
  }

  // What draw paints in one form of the dab path, on a fresh picture with a tip of the seed.
  template <class Draw>
  painted in_form(const paint::dab_forms& forms, unsigned seed, Draw&& draw) {
    const paint::dab_forms saved = paint::g_dab_forms;
    paint::g_dab_forms = forms;
    paint::g_brush_random.seed(7);
    paint::g_stroke_tags.serial = 1;
    // Every covered pixel takes the stroke's serial (the fixture puts the switch back).
    g_line_eraser = true;
    constexpr int w = 180, h = 130;
    make(w, h);
    std::mt19937 rng(seed);
    // A tip of noise, so that no symmetry hides a misplaced element.
    tip = std::make_unique<paint::BrushBitmap>(120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) tip->at(x, y) = static_cast<uint16_t>(rng() % 256);
    engine->SetBrushBitmap(tip.get());
    auto* type = new recording_normal;
    type->engine = engine.get();
    for (paint::c_brush_type*& t : engine->registry)
      if (t->type_id == type->type_id) {
        delete t;
        t = type;
      }
    brush->slots[paint::bp_type].set(type->type_id);
    current = type;
    brush->set_aa(true, false);
    brush->slots[paint::bp_opacity].set(180 + static_cast<int>(rng() % 77));
    samples.clear();
    draw(rng, w, h);
    engine->BeginPaint(pic.get(), nullptr, 2);
    pic->LoadRect(0, 0, w, h);
    painted out;
    out.dabs = type->dabs;
    out.samples = samples;
    out.frames = type->frames;
    const auto* buf = static_cast<paint::be_bitmap*>(pic->GetPaperBuffer());
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(buf->row(y));
      out.surface.insert(out.surface.end(), row, row + w * sizeof(paint::paper_pixel));
    }
    engine->EndPaint();
    paint::g_dab_forms = saved;
    return out;
  }
};

// The same dabs, bit for bit, and the same bytes.
void expect_same(const painted& before, const painted& after, unsigned seed) {
  ASSERT_EQ(before.dabs.size(), after.dabs.size()) << "seed " << seed;
  for (size_t i = 0; i < before.dabs.size(); ++i) {
    // Bit for bit: the same doubles, not merely near ones.
    ASSERT_EQ(std::memcmp(&before.dabs[i], &after.dabs[i], sizeof(given_dab)), 0)
        << "seed " << seed << ", dab " << i << ": (" << before.dabs[i].x << ", " << before.dabs[i].y << ", "
        << before.dabs[i].r << ", pressure " << before.dabs[i].pressure << ") became (" << after.dabs[i].x << ", "
        << after.dabs[i].y << ", " << after.dabs[i].r << ", pressure " << after.dabs[i].pressure << ")";
  }
  size_t first = 0;
  while (first < before.surface.size() && before.surface[first] == after.surface[first]) ++first;
  EXPECT_EQ(first, before.surface.size())
      << "seed " << seed << ": pixel " << first / sizeof(paint::paper_pixel) << " differs";
  ASSERT_EQ(before.samples.size(), after.samples.size()) << "seed " << seed;
  if (!before.samples.empty()) {
    EXPECT_EQ(std::memcmp(before.samples.data(), after.samples.data(), before.samples.size() * sizeof(double)), 0)
        << "seed " << seed << ": the pen-stroke record took other points";
  }
}

TEST_F(dab_forms_test, CurrentFormPaintsThePreviousFormsDabsAndBytes) {
  const paint::dab_forms now;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const painted before = strokes(paint::dab_forms::previous(), seed);
    EXPECT_GT(before.dabs.size(), 20u) << "seed " << seed;
    size_t painted_pixels = 0;
    for (size_t i = 0; i < before.surface.size(); i += sizeof(paint::paper_pixel))
      if (before.surface[i] != 0 || before.surface[i + 1] != 0) ++painted_pixels;
    EXPECT_GT(painted_pixels, 1000u) << "seed " << seed;
    expect_same(before, strokes(now, seed), seed);
  }
}

// Curves with the size and spacing fixed (no pressure on either, the case the lean pieces take),
// some with pressure on the opacity, partly off the picture (pieces that leave the walk's
// rectangle go the general way), against the general pieces alone.
TEST_F(dab_forms_test, LeanCurvePiecesPlaceTheGeneralPiecesDabs) {
  auto curves = [&](std::mt19937& rng, int w, int h) {
    auto coord = [&](int n) { return (static_cast<int>(rng() % (n * 160)) - n * 48) / 64.0; };
    for (int stroke = 0; stroke < 10; ++stroke) {
      brush->set_size(1 + static_cast<int>(rng() % 60), false);
      brush->prs_bits = rng() % 2 == 0 ? 0 : 2;
      brush->slots[paint::bp_spacing].set(4 + static_cast<int>(rng() % 120));
      brush->slots[paint::bp_prs_spacing].set(0);
      brush->slots[paint::bp_curve_interp].set(1);
      engine->BeginPaint(pic.get(), nullptr, 2);
      double t = 0;
      engine->StrokeBegin(coord(w), coord(h), 256 + rng() % 3841, t);
      const int points = 2 + static_cast<int>(rng() % 12);
      for (int i = 0; i < points; ++i) engine->StrokeMove(coord(w), coord(h), 256 + rng() % 3841, t += 8);
      engine->StrokeEnd(coord(w), coord(h), 256 + rng() % 3841, t + 8);
      engine->EndPaint();
    }
  };
  paint::dab_forms general;
  general.lean_pieces = false;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const painted before = in_form(general, seed, curves);
    EXPECT_GT(before.dabs.size(), 50u) << "seed " << seed;
    expect_same(before, in_form(paint::dab_forms{}, seed, curves), seed);
  }
}

// Pen-like strokes inside the picture (many short curves, every control point inside it, the case
// a whole curve is walked in one loop), some reaching its edges, on a layer and as a selection,
// with the stamp's first dab, a pen-stroke record and a tentative stretch, against the general
// pieces alone: the same dabs, bytes and recorded points.
TEST_F(dab_forms_test, CurvesInsideThePicturePlaceTheGeneralPiecesDabs) {
  const bool stamp = paint::g_brush_stamp;
  auto pen_strokes = [&](std::mt19937& rng, int w, int h) {
    auto inside = [](double v, int n) { return std::clamp(v, 0.0, n - 1 / 64.0); };
    for (int stroke = 0; stroke < 12; ++stroke) {
      const bool thin = rng() % 6 == 0;
      brush->set_size(thin ? 1 : 1 + static_cast<int>(rng() % 40), false);
      brush->set_aa(!thin, false);
      brush->prs_bits = rng() % 2 == 0 ? 0 : 2;
      brush->slots[paint::bp_spacing].set(4 + static_cast<int>(rng() % 120));
      brush->slots[paint::bp_prs_spacing].set(0);
      brush->slots[paint::bp_curve_interp].set(1);
      paint::g_brush_stamp = rng() % 3 == 0;
      engine->BeginPaint(pic.get(), nullptr, rng() % 4 == 0 ? 5 : 2);
      double x = static_cast<double>(rng() % (w * 64)) / 64, y = static_cast<double>(rng() % (h * 64)) / 64;
      double t = 0;
      engine->StrokeBegin(x, y, 256 + rng() % 3841, t);
      // A record with the stroke's first point, as a pen stroke on a vector layer starts it.
      engine->pen_record = new paint::c_pen_points;
      engine->pen_record->working_points.push_back(new paint::c_pen_point(x, y, 2048, t));
      const int points = 4 + static_cast<int>(rng() % 30);
      const int tentative_at = static_cast<int>(rng() % (points * 2));
      for (int i = 0; i < points; ++i) {
        // Steps of up to 12 pixels, now and then one that runs into an edge and stays on it.
        const double step = 1 + rng() % 12;
        x = inside(x + (static_cast<double>(rng() % 2049) / 1024 - 1) * step * (rng() % 8 == 0 ? 8 : 1), w);
        y = inside(y + (static_cast<double>(rng() % 2049) / 1024 - 1) * step, h);
        if (i == tentative_at) engine->SaveStrokeState();
        engine->StrokeMove(x, y, 256 + rng() % 3841, t += 8);
      }
      engine->StrokeEnd(x, y, 256 + rng() % 3841, t + 8);
      std::unique_ptr<paint::c_pen_points> record(engine->pen_record);
      engine->pen_record = nullptr;
      for (const paint::c_pen_point* q : record->working_points)
        samples.insert(samples.end(), {q->x, q->y, q->pressure, q->time});
      engine->EndPaint();
    }
  };
  paint::dab_forms general;
  general.lean_pieces = false;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const painted before = in_form(general, seed, pen_strokes);
    EXPECT_GT(before.dabs.size(), 200u) << "seed " << seed;
    EXPECT_GT(before.samples.size(), 4 * 40u) << "seed " << seed;
    expect_same(before, in_form(paint::dab_forms{}, seed, pen_strokes), seed);
  }
  paint::g_brush_stamp = stamp;
}

// Straight runs from far off the picture with pressure on the size: the walk steps towards the
// picture until its bound and enters it with the distance it has walked.
TEST_F(dab_forms_test, RunsFromFarOffEnterThePictureAsBefore) {
  auto far_runs = [&](std::mt19937&, int, int) {
    // Spacing well above the walk's step, so that most steps place no dab and count towards the
    // bound.
    brush->set_size(40, false);
    brush->prs_bits = 1;
    brush->slots[paint::bp_spacing].set(16);
    brush->slots[paint::bp_curve_interp].set(0);
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(-300000.25, 60.5, 3000, 0);
    engine->StrokeMove(90.75, 65.25, 4000, 8);
    engine->StrokeMove(-250000.5, 10.125, 3500, 16);
    engine->StrokeEnd(-250000.5, 10.125, 3500, 24);
    engine->EndPaint();
  };
  const painted before = in_form(paint::dab_forms::previous(), 1, far_runs);
  EXPECT_GT(before.dabs.size(), 10u);
  expect_same(before, in_form(paint::dab_forms{}, 1, far_runs), 1);
}

// Pen-like curves inside the picture with the size and spacing fixed, as in the test above, on
// sizes from 1 to 200 pixels and spacings from 1 to 200 (from pieces of dozens of steps to pieces
// of one), some tips turned with the direction of travel, some runs along the pixel grid (where
// the distance walked lands on the spacing exactly), some long sweeps over the whole picture
// (curves of hundreds of pieces), with the distance carried from one size to the next: the walk of
// whole curves in blocks of steps (with x and y halved together) against the walk step by step
// and against the blocks with each value halved alone, to the same dabs, bytes,
// recorded points, to the same segment box and direction at every dab and at every stroke's end,
// and to the same distance walked at every stroke's end.
TEST_F(dab_forms_test, CountedStepsPlaceTheStepwiseWalksDabs) {
  const bool stamp = paint::g_brush_stamp;
  auto pen_strokes = [&](std::mt19937& rng, int w, int h) {
    auto inside = [](double v, int n) { return std::clamp(v, 0.0, n - 1 / 64.0); };
    const int sizes[] = {1, 2, 3, 5, 8, 10, 10, 17, 24, 50, 120, 200};
    for (int stroke = 0; stroke < 16; ++stroke) {
      const int size = sizes[rng() % std::size(sizes)];
      const bool thin = size == 1 && rng() % 2 == 0;
      brush->set_size(size, false);
      brush->set_aa(!thin, false);
      brush->prs_bits = rng() % 2 == 0 ? 0 : 2;
      brush->slots[paint::bp_spacing].set(rng() % 4 == 0 ? 64 : 1 + static_cast<int>(rng() % 200));
      brush->slots[paint::bp_prs_spacing].set(0);
      brush->slots[paint::bp_curve_interp].set(1);
      brush->slots[paint::bp_rot_mode].set(rng() % 3 == 0 ? 1 : 0);
      brush->slots[paint::bp_rot].set(static_cast<int>(rng() % 90));
      paint::g_brush_stamp = rng() % 4 == 0;
      engine->BeginPaint(pic.get(), nullptr, rng() % 4 == 0 ? 5 : 2);
      const int kind = static_cast<int>(rng() % 3);  // 0 pen-like, 1 along the grid, 2 sweeps
      double x = static_cast<double>(rng() % (w * 64)) / 64, y = static_cast<double>(rng() % (h * 64)) / 64;
      if (kind == 1) x = std::floor(x / 2), y = std::floor(y);
      double t = 0;
      engine->StrokeBegin(x, y, 256 + rng() % 3841, t);
      engine->pen_record = new paint::c_pen_points;
      engine->pen_record->working_points.push_back(new paint::c_pen_point(x, y, 2048, t));
      const int points = 4 + static_cast<int>(rng() % 24);
      const int tentative_at = static_cast<int>(rng() % (points * 2));
      for (int i = 0; i < points; ++i) {
        if (kind == 0) {
          const double step = 1 + rng() % 12;
          x = inside(x + (static_cast<double>(rng() % 2049) / 1024 - 1) * step, w);
          y = inside(y + (static_cast<double>(rng() % 2049) / 1024 - 1) * step, h);
        } else if (kind == 1) {
          x = inside(x + 8, w);  // whole pixels along a row, the same run each time
        } else {
          // From side to side: curves of hundreds of pieces.
          x = inside(i % 2 == 0 ? w - static_cast<double>(rng() % 64) / 16 : static_cast<double>(rng() % 64) / 16, w);
          y = inside(static_cast<double>(rng() % (h * 16)) / 16, h);
        }
        if (i == tentative_at) engine->SaveStrokeState();
        engine->StrokeMove(x, y, 256 + rng() % 3841, t += 8);
      }
      engine->StrokeEnd(x, y, 256 + rng() % 3841, t + 8);
      current->note_frame();
      current->frames.push_back(current->dist_acc);
      std::unique_ptr<paint::c_pen_points> record(engine->pen_record);
      engine->pen_record = nullptr;
      for (const paint::c_pen_point* q : record->working_points)
        samples.insert(samples.end(), {q->x, q->y, q->pressure, q->time});
      engine->EndPaint();
    }
  };
  // Against the walk step by step, and against the blocks with the halving a value at a time.
  paint::dab_forms stepwise;
  stepwise.counted_steps = false;
  paint::dab_forms unpaired;
  unpaired.paired_halves = false;
  for (const paint::dab_forms& earlier : {stepwise, unpaired})
    for (unsigned seed = 1; seed <= 10; ++seed) {
      const painted before = in_form(earlier, seed, pen_strokes);
      EXPECT_GT(before.dabs.size(), 300u) << "seed " << seed;
      const painted after = in_form(paint::dab_forms{}, seed, pen_strokes);
      expect_same(before, after, seed);
      ASSERT_EQ(before.frames.size(), after.frames.size()) << "seed " << seed;
      for (size_t i = 0; i < before.frames.size(); ++i)
        ASSERT_EQ(std::memcmp(&before.frames[i], &after.frames[i], sizeof(double)), 0)
            << "seed " << seed << ", frame value " << i << ": " << before.frames[i] << " became " << after.frames[i];
    }
  brush->slots[paint::bp_rot_mode].set(0);
  paint::g_brush_stamp = stamp;
}

}  // namespace
