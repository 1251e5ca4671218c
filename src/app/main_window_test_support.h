#pragma once
// The document-window tests' fixtures: the application with a message box that writes its texts
// down, a spy for the active view's canvas view, and the page strip's layout settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/recorder_link.h"
#include "app/window_test_support.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/panel_column.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "test_support.h"

namespace paint {

// A canvas view that writes down what the windows hand it.
class spy_view : public CanvasView {
 public:
  spy_view(TControl* control, TCanvas* canvas, Pic* pic, std::vector<std::string>& log)
      : CanvasView(control, canvas, pic), log_(log) {}
  void Wheel(int x, int y, int delta) override {
    log_.push_back("wheel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(delta));
  }
  void KeyDown(int key) override { log_.push_back("view down " + std::to_string(key)); }
  void KeyUp(int key) override { log_.push_back("view up " + std::to_string(key)); }

 private:
  std::vector<std::string>& log_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    g_doc_window_menu = true;
    g_language_english = 0;
  }
  ~MainWindowTest() override {
    delete_views_and_windows(app);
    g_doc_window_menu = menu_setting;
    g_language_english = language;
    reset_recorder_link();
  }

  // The active view's canvas view replaced by a spy.
  spy_view* spy_on_active_view() {
    c_view* v = get_active_view();
    if (!v) return nullptr;
    delete v->view;
    auto* spy = new spy_view(v->control, v->control->Canvas(), v->pic, log);
    v->view = spy;
    v->control->view = spy;
    return spy;
  }

  const bool menu_setting = g_doc_window_menu;
  const unsigned char language = g_language_english;
  tile_pools_scope pools;
  c_paint_app app;
  std::vector<std::string> log;
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return IDOK;
                                             }};
};

class PageStripTest : public MainWindowTest {
 protected:
  // A new picture whose state is no save's: what a picture with unsaved edits looks like.
  Pic* modified_picture(int width, int height) {
    Pic* pic = app.new_picture(width, height, 72, "");
    if (pic) pic->sentinel_serial = -1;
    return pic;
  }
  c_config_file layout_{701};
  hook_scope<decltype(layout_config_hook)> layout_scope_{layout_config_hook, [this] { return &layout_; }};
};

}  // namespace paint
