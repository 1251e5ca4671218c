#pragma once
// A test fixture: the application with one document view, active, of a new picture.

#include <gtest/gtest.h>

#include "app/app.h"
#include "document/tiles/pool_scope.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace paint {

// A document view of a new 64 x 64 picture, made active, with a canvas of 64 x 64 client pixels;
// the fixture takes it down again.
struct AppWithAView : ::testing::Test {
  AppWithAView() {
    pic = app.new_picture(64, 64, 72, "");
    view = get_active_view();
    canvas = view ? view->canvas_view() : nullptr;
    if (canvas) canvas->Resize(64, 64);
  }
  ~AppWithAView() override {
    app.set_active_view(nullptr);
    for (c_view* v : app.views) delete v;
    app.views.clear();
  }
  tile_pools_scope pools;
  c_paint_app app;
  Pic* pic = nullptr;
  c_view* view = nullptr;
  CanvasView* canvas = nullptr;
};

}  // namespace paint
