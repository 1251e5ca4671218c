#pragma once
// The brush type tests' probe: a brush type that notes every dab it places (after symmetry and
// division) with the colour words it carries as the dab begins, installed in the engine in place
// of the registered type of the same id, and a brush with a hard square tip.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/types/brush_random.h"
#include "document/paint/paper.h"
#include "foundation/color_helpers.h"
#include "foundation/config_globals.h"

namespace typestest {

// The mid grey the type tests paint with.
constexpr Rgb16 grey{0x8000, 0x8000, 0x8000};

struct placed_dab {
  double x, y, r;
  std::array<uint16_t, 3> words;  // blue, green, red carried as the dab began
  paint::span_kernel kernel;      // the type's kernel at the dab
  double opacity_factor;
};

template <typename T>
struct probe : T {
  std::vector<placed_dab> dabs;
  void dab(paint::c_paper* paper, double x, double y, double r, paint::dab_colour c, paint::span_kernel k) override {
    const uint16_t* w = this->get_color_words();
    dabs.push_back({x, y, r, {w[0], w[1], w[2]}, this->kernel, this->opacity_factor});
    T::dab(paper, x, y, r, c, k);
  }
};

struct fixture : enginetest::fixture {
  void SetUp() override {
    paint::g_brush_random.seed(7);
    make(128, 128);
    // A hard square tip (the default tip is full everywhere), no antialiasing, no pressure
    // effects, spacing 64 / 128 of the radius.
    brush->set_size(32, false);
    brush->set_aa(false, false);
    brush->prs_bits = 0;
    brush->slots[paint::bp_opacity].set(256);
    brush->slots[paint::bp_spacing].set(64);
    brush->slots[paint::bp_curve_interp].set(0);
    colors.set_drawing_color(0x204080);  // red 0x80, green 0x40, blue 0x20
  }
  void TearDown() override {
    if (pic && pic->paint_kind) engine->EndPaint();
    g_line_eraser = line_eraser;
  }
  const bool line_eraser = g_line_eraser;

  // Puts a probe of type T in place of the registered type of its id and makes the brush use it.
  template <typename T>
  probe<T>* install() {
    auto* type = new probe<T>;
    type->engine = engine.get();
    for (paint::c_brush_type*& t : engine->registry)
      if (t->type_id == type->type_id) {
        delete t;
        t = type;
      }
    brush->slots[paint::bp_type].set(type->type_id);
    return type;
  }

  // Begins painting, so that the type is bound with the full opacity a stroke would give its
  // dabs, and loads the whole picture into the work surface.
  paint::c_paper* begin() {
    engine->BeginPaint(pic.get(), nullptr, 2);
    if (paint::c_brush_type* t = engine->brush_type()) t->dab_opacity = 256;
    pic->PrepareRect(0, 0, pic->width, pic->height);
    return pic->GetPaper();
  }

  // One stroke from (x0, y0) to (x1, y1); the end point is not drawn.
  void line(double x0, double y0, double x1, double y1, double p = 4096) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(x0, y0, p, 0);
    engine->StrokeMove(x1, y1, p, 10);
    engine->StrokeEnd(x1, y1, p, 20);
    engine->EndPaint();
  }
};

}  // namespace typestest
