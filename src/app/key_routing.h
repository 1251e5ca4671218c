#pragma once
// The key routers through which every window hands its keys on, and their two key-input targets.
//
// While a slider takes typed digits (a key-input target is set), every key press in any window
// goes to that slider and key releases are swallowed; otherwise keys go to the application's key
// handling. Setting one target clears the other.

#include "platform/hook.h"

class TQVSlider;

namespace paint {

class s_slider;

// Nothing without an application. The shift state's low byte goes on (bits 1 Shift, 2 Alt, 4 Ctrl).
void route_key_down(int key, int shift);
void route_key_up(int key, int shift);
void set_key_input_slider(TQVSlider* slider);
void set_key_input_s_slider(s_slider* slider);
TQVSlider* get_key_input_slider();
s_slider* get_key_input_s_slider();
// How a typed key reaches each kind of slider: its key entry (TQVSlider::KeyInput,
// paint::s_slider::key_down).
extern hook<void(TQVSlider* slider, int key, int shift)> slider_key_input;
extern hook<void(s_slider* slider, int key, int shift)> s_slider_key_down;

}  // namespace paint
