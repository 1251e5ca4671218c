#pragma once
// One-line helpers over the control library that panels and dialogs use.

#include "platform/gui/draw/canvas.h"
#include "platform/gui/controls.h"
#include "platform/gui/menus.h"

class TSpeedButton;
class TTimer;

// The control's font size in points.
void set_font_size(TControl* control, int size);
// Sets Enabled and repaints, only when the value changes.
void set_control_enabled(TControl* control, bool enabled);
// The left-button bit of a shift state.
inline bool shift_has_left_button(TShiftState s) { return (s & ssLeft) != 0; }
inline int control_left(const TControl* c) { return c->Left(); }
inline int control_right(const TControl* c) { return c->Left() + c->Width(); }
inline int control_top(const TControl* c) { return c->Top(); }
inline int control_bottom(const TControl* c) { return c->Top() + c->Height(); }
inline void set_control_width(TControl* c, int w) { c->SetWidth(w); }
inline void set_control_height(TControl* c, int h) { c->SetHeight(h); }
// Sets the bounds only when one of the four differs.
void set_bounds_if_changed(TControl* control, int left, int top, int width, int height);
// Passes a size to a scroll body's width and height setters; nothing for null.
void forward_size(TControl* object, int width, int height);
// A new item with the caption and click handler, appended to parent.
TMenuItem* add_menu_item(TMenuItem* parent, const AnsiString& caption, TNotifyEvent handler);
// Loads the button's glyph from the file when it exists. A file that exists but cannot be
// read leaves the glyph empty and writes a debug line: a damaged icon never stops a window
// from being built.
void load_button_glyph(TSpeedButton* button, const AnsiString& path);
inline HDC canvas_handle(TCanvas* canvas) { return canvas ? canvas->Handle() : nullptr; }
// A null timer is ignored.
void set_timer_interval(TTimer* timer, unsigned ms);
// Kept for the forms that call it with their window; it has nothing to set up here.
inline void window_setup_stub(HWND, int) {}
