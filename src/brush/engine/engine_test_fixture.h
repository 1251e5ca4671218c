#pragma once
// A picture, a brush manager with one current brush, a colour pair and a brush engine, as the
// engine and brush type tests need them. No files are read: the manager is never loaded.

#include <gtest/gtest.h>

#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"

namespace enginetest {

struct fixture : ::testing::Test {
  pictest::pools pools;
  paint::c_plain_paint_colors colors;
  hook_scope<hook<paint::i_paint_colors*()>> colors_hook{paint::get_paint_colors, [this] { return &colors; }};
  paint::c_brush_mgr mgr;
  paint::c_brush* brush = new paint::c_brush;  // the manager's current brush, owned by its list
  std::unique_ptr<paint::Pic> pic;
  paint::Layer* layer = nullptr;
  std::unique_ptr<paint::BrushEngine> engine;

  fixture() {
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
  }
  ~fixture() override {
    engine.reset();
    pic.reset();
  }

  // May be called again for a fresh picture; the old engine goes first, so that the hooks it
  // installed are put back before the new one installs its own.
  void make(int w, int h) {
    engine.reset();
    pic.reset();
    pic = std::make_unique<paint::Pic>(&pools.mgr, w, h);
    layer = pic->layers->new_layer(0);
    pic->SetCurrentLayer(layer);
    engine = std::make_unique<paint::BrushEngine>();
  }

  paint::paper_pixel& work_pixel(int x, int y) {
    return static_cast<paint::be_bitmap*>(pic->GetPaperBuffer())->row(y)[x];
  }
};

}  // namespace enginetest
