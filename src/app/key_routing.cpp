/*
 * Passes key events to one of two slider targets or, when neither is set, to the application's key
 * handling. The targets are state shared by the whole file, and each setter nulls the other one,
 * so at most one is set and the order of the tests is harmless. The application is looked up
 * first, even when a slider would take the key.
 */
#include "app/key_routing.h"

#include "app/app.h"
#include "widgets/slider.h"

namespace paint {

namespace {

TQVSlider* g_key_slider = nullptr;
s_slider* g_key_s_slider = nullptr;

}  // namespace

hook<void(TQVSlider*, int, int)> slider_key_input([](TQVSlider* slider, int key, int) { slider->KeyInput(key); });
hook<void(s_slider*, int, int)> s_slider_key_down([](s_slider* slider, int key, int) { slider->key_down(key); });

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
  // Without this a slider's typing would send the application releases for presses it never got.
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

}  // namespace paint
