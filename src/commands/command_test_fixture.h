#pragma once
// A stand-in application for the command tests: it answers with the picture, view and button
// state a test sets, and writes down every sound, message box and application operation asked of
// it, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_services.h"
#include "document/pic_test_fixture.h"

namespace cmdtest {

struct fake_app : paint::c_command_services {
  paint::Pic* pic = nullptr;
  paint::PicView* view = nullptr;  // only compared with null
  bool left_down = false;
  bool dib = false;
  bool view_enabled = false;
  std::vector<std::string> calls;

  // The stand-in builds every operation: it writes each one down.
  bool provides(paint::app_operation) override { return true; }
  paint::Pic* current_pic() override { return pic; }
  paint::PicView* current_pic_view() override { return view; }
  bool is_active_view_left_down() override { return left_down; }
  void play_sound(const AnsiString& name) override { calls.push_back("sound " + name); }
  bool app_message_box(const AnsiString& text, int flags) override {
    calls.push_back("box " + text + " " + std::to_string(flags));
    return true;
  }
  void exec_view_command(int id) override { calls.push_back("view " + std::to_string(id)); }
  bool is_view_command_enabled(int) override { return view_enabled; }
  void exec_script_menu_command(int id) override { calls.push_back("script " + std::to_string(id)); }
  void new_picture_dialog() override { calls.push_back("new_picture_dialog"); }
  void new_picture_from_preset() override { calls.push_back("new_picture_from_preset"); }
  void open_file_dialog() override { calls.push_back("open_file_dialog"); }
  void save_picture(paint::Pic* p) override { calls.push_back(named("save_picture", p)); }
  void save_picture_as(paint::Pic* p) override { calls.push_back(named("save_picture_as", p)); }
  void save_for_web(paint::Pic* p) override { calls.push_back(named("save_for_web", p)); }
  void copy_to_clipboard(paint::Pic* p) override { calls.push_back(named("copy_to_clipboard", p)); }
  void copy_to_clipboard_with_alpha(paint::Pic* p) override {
    calls.push_back(named("copy_to_clipboard_with_alpha", p));
  }
  void cut_to_clipboard(paint::Pic* p) override { calls.push_back(named("cut_to_clipboard", p)); }
  void paste_clipboard(paint::Pic* p, bool alpha) override {
    calls.push_back(named(alpha ? "paste_clipboard alpha" : "paste_clipboard", p));
  }
  bool clipboard_has_dib() override { return dib; }
  void fill_current_layer(paint::Pic* p) override { calls.push_back(named("fill_current_layer", p)); }
  void expand_selection_dialog() override { calls.push_back("expand_selection_dialog"); }
  void contract_selection_dialog() override { calls.push_back("contract_selection_dialog"); }
  void duplicate_picture(paint::Pic* p) override { calls.push_back(named("duplicate_picture", p)); }
  void options_dialog() override { calls.push_back("options_dialog"); }
  void tone_curve_filter(bool hsv) override { calls.push_back(hsv ? "tone_curve_filter hsv" : "tone_curve_filter"); }
  void select_tool(int tool) override { calls.push_back("select_tool " + std::to_string(tool)); }
  // The path the brush-file dialogs answer with ("" for cancel).
  AnsiString brush_file;
  AnsiString choose_brush_file(bool save) override {
    calls.push_back(save ? "choose_brush_file save" : "choose_brush_file open");
    return brush_file;
  }
  void save_failed_message() override { calls.push_back("save_failed_message"); }
  void save_layer_png(paint::Pic* p, paint::Layer*) override { calls.push_back(named("save_layer_png", p)); }
  void save_pen_stroke_layer(paint::Pic* p, paint::Layer*) override {
    calls.push_back(named("save_pen_stroke_layer", p));
  }
  void load_pen_stroke_layer(paint::Pic* p) override { calls.push_back(named("load_pen_stroke_layer", p)); }
  void free_transform(paint::Pic* p) override { calls.push_back(named("free_transform", p)); }
  void canvas_size_dialog(paint::Pic* p) override { calls.push_back(named("canvas_size_dialog", p)); }
  double zoom = 1;
  double view_zoom() override { return zoom; }
  void move_float_by(int dx, int dy) override {
    calls.push_back("move_float_by " + std::to_string(dx) + " " + std::to_string(dy));
  }
  void layer_eyedropper(bool background) override {
    calls.push_back(background ? "layer_eyedropper back" : "layer_eyedropper");
  }
  void clear_koma_guides() override { calls.push_back("clear_koma_guides"); }
  void trim_canvas_to_selection(paint::Pic* p) override { calls.push_back(named("trim_canvas_to_selection", p)); }
  void set_show_selection(bool flag) override {
    calls.push_back(flag ? "set_show_selection 1" : "set_show_selection 0");
    c_command_services::set_show_selection(flag);
  }

  // "operation" for the current picture, "operation other" for any other.
  std::string named(const char* operation, paint::Pic* p) const {
    return p == pic ? operation : std::string(operation) + " other";
  }
};

// A picture (made by the test) behind the stand-in application.
struct fixture : pictest::fixture {
  fake_app app;
  hook_scope<hook<paint::c_command_services*()>> services{paint::command_services_hook, [this] { return &app; }};

  // A picture of 128 x 64 made current, with a canvas view.
  void open_pic() {
    make(128, 64);
    app.pic = pic.get();
    app.view = reinterpret_cast<paint::PicView*>(this);
  }
};

// The states the enabled tables of the handlers are written over: no picture, a picture, a
// selection, the current layer hidden, a pen-stroke layer current, the left button held on the
// view. Every state from the picture on has two raster layers with the top one current; the
// selection exists in the states after the plain picture.
enum pic_state { no_pic, plain, selected, hidden, pen_stroke, left_down, pic_state_count };

struct state_fixture : fixture {
  paint::Layer* bottom = nullptr;
  paint::Layer* top = nullptr;

  void enter(pic_state s) {
    if (s == no_pic) return;
    open_pic();
    bottom = add_layer("L0");
    top = add_layer("L1");
    pic->SetCurrentLayer(top);
    pic->has_selection = s != plain;
    top->visible = s != hidden;
    top->pen_stroke = s == pen_stroke;
    app.left_down = s == left_down;
  }
  void leave() {
    pic.reset();
    app.pic = nullptr;
    app.view = nullptr;
    app.left_down = false;
    app.calls.clear();
  }
  // "1" or "0" per state, in the order of pic_state.
  template <typename F>
  std::string enabled_row(F&& enabled) {
    std::string row;
    for (int s = 0; s < pic_state_count; ++s) {
      enter(static_cast<pic_state>(s));
      row += enabled() ? '1' : '0';
      leave();
    }
    return row;
  }
};

}  // namespace cmdtest
