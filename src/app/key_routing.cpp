#include "app/key_routing.h"

#include <climits>
#include <cstdlib>

#include "app/app.h"
#include "app/key_cmd.h"
#include "foundation/key_state.h"

namespace paint {

namespace {

TQVSlider* g_key_slider = nullptr;
s_slider* g_key_s_slider = nullptr;

double line_value(const AnsiString& line) { return std::strtod(line.c_str(), nullptr); }

}  // namespace

hook<void(TQVSlider*, int, int)> slider_key_input([](TQVSlider*, int, int) {});
hook<void(s_slider*, int, int)> s_slider_key_down([](s_slider*, int, int) {});
hook<void(c_view*, PicView*)> view_forget_mirror([](c_view*, PicView*) {});

void route_key_down(int key, int shift) {
  c_paint_app* app = get_app();
  if (!app) return;
  if (g_key_slider)
    slider_key_input(g_key_slider, key, shift);
  else if (g_key_s_slider)
    s_slider_key_down(g_key_s_slider, key, shift);
  else
    app->key_down(key, shift & 0xFF);
}

void route_key_up(int key, int shift) {
  c_paint_app* app = get_app();
  if (!app || g_key_slider || g_key_s_slider) return;
  app->key_up(key, shift & 0xFF);
}

void set_key_input_slider(TQVSlider* slider) {
  g_key_slider = slider;
  g_key_s_slider = nullptr;
}

void set_key_input_s_slider(s_slider* slider) {
  g_key_s_slider = slider;
  g_key_slider = nullptr;
}

TQVSlider* get_key_input_slider() { return g_key_slider; }
s_slider* get_key_input_s_slider() { return g_key_s_slider; }

c_key_cmd2* find_key_cmd(int key) {
  c_paint_app* app = get_app();
  if (!app || key < 0 || key > 255) return nullptr;
  const int table = g_key_state.alt ? 0 : (g_key_state.shift || g_key_state.ctrl) ? 1 : 0;
  if (app->key_tables[table].size() <= key) return nullptr;
  c_key_cmd2* record = app->key_tables[table][key];
  return record && record->enabled ? record : nullptr;
}

TStringList* get_brush_size_list() {
  c_paint_app* app = get_app();
  return app ? app->brush_sizes.get() : nullptr;
}

double next_brush_size_down_in(const TStringList& list, double x) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list[i].empty()) continue;
    const double v = line_value(list[i]);
    if (v < x - 0.001) return v;
  }
  return x;
}

double next_brush_size_up_in(const TStringList& list, double x) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i].empty()) continue;
    const double v = line_value(list[i]);
    if (v > x + 0.001) return v;
  }
  return x;
}

double next_brush_size_down(double x) {
  const TStringList* list = get_brush_size_list();
  return list ? next_brush_size_down_in(*list, x) : x;
}

double next_brush_size_up(double x) {
  const TStringList* list = get_brush_size_list();
  return list ? next_brush_size_up_in(*list, x) : x;
}

void add_navi_ui(c_navi_ui* ui) {
  if (c_paint_app* app = get_app()) app->navi_uis.push_back(ui);
}

void remove_navi_ui(c_navi_ui* ui) {
  if (c_paint_app* app = get_app()) app->navi_uis.remove(ui);
}

bool is_app_view(PicView* view) {
  c_paint_app* app = get_app();
  if (!app || !view) return false;
  for (int i = 0; i < app->views.size(); ++i)
    if (view_canvas(app->views[i]) == view) return true;
  return false;
}

bool pic_shown_in_views(const ptrvector<c_view>& views, CPicture* pic) {
  for (int i = 0; i < views.size(); ++i)
    if (view_picture(views[i]) == pic) return true;
  return false;
}

void c_app1::close_view(c_view* view) {
  if (!view) return;
  if (views.remove(view) == 0) return;
  dead_views.push_back(view);
  CPicture* pic = view_picture(view);
  if (pic && !pic_shown_in_views(views, pic) && pictures.remove(pic) > 0) dead_pictures.push_back(pic);
  PicView* canvas = view_canvas(view);
  for (int i = 0; i < views.size(); ++i) view_forget_mirror(views[i], canvas);
}

}  // namespace paint
