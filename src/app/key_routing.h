#pragma once
// Process-wide entry points through which windows reach the application without holding it: the
// key routers with their two key-input targets, the lookup of key-command records, the size-text
// parser and the brush-size steps, and the view checks used when a view closes.
//
// Key routing: while a slider takes typed digits (a key-input target is set), every key press in
// any window goes to that slider and key releases are swallowed; otherwise keys go to the
// application's key handling. Setting one target clears the other.

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"
#include "platform/text_list.h"

class TQVSlider;

namespace paint {

class s_slider;
class c_key_cmd2;
class c_view;
class CPicture;
class PicView;

// Nothing without an application. The shift state's low byte goes on (bits 1 Shift, 2 Alt, 4 Ctrl).
void route_key_down(int key, int shift);
void route_key_up(int key, int shift);
void set_key_input_slider(TQVSlider* slider);
void set_key_input_s_slider(s_slider* slider);
TQVSlider* get_key_input_slider();
s_slider* get_key_input_s_slider();
// How a typed key reaches each kind of slider; the widget set installs them.
extern hook<void(TQVSlider* slider, int key, int shift)> slider_key_input;
extern hook<void(s_slider* slider, int key, int shift)> s_slider_key_down;

// The enabled record for keys 0..255 from the table the held modifiers choose (0 with Alt, else 1
// with Shift or Ctrl, else 0); null otherwise or without an application.
c_key_cmd2* find_key_cmd(int key);

// The current brush's settings as settings-file text under "b", and applying such text.
extern hook<AnsiString()> get_brush_settings_text;
extern hook<void(const AnsiString& text)> apply_brush_settings_text;

// Width and height from the first two digit runs of the text, and a third value from a third run
// when there is one; any non-digit separates. False (outputs untouched) without two runs or when
// a run does not fit an int.
bool parse_size_text(const AnsiString& text, int& width, int& height, int& third);

// The application's brush sizes (config/brush_size.txt).
TStringList* get_brush_size_list();
// The last listed size below x - 0.001 scanning up from the end, or the first above x + 0.001;
// x when none (also without a list).
double next_brush_size_down(double x);
double next_brush_size_up(double x);
double next_brush_size_down_in(const TStringList& list, double x);
double next_brush_size_up_in(const TStringList& list, double x);

// The application's navigator listeners (not owned); nothing without an application.
class c_navi_ui;
void add_navi_ui(c_navi_ui* ui);
void remove_navi_ui(c_navi_ui* ui);

// Whether a view of the application's list has this canvas view.
bool is_app_view(PicView* view);
// Whether a view of the list shows the picture.
bool pic_shown_in_views(const ptrvector<c_view>& views, CPicture* pic);

// A view that was closed drops its companion link on the views that mirror it; the document view
// installs how.
extern hook<void(c_view* view, PicView* closed)> view_forget_mirror;

}  // namespace paint
