#pragma once
// The application's control registries and the idle walk over them. A control registers in its
// constructor and removes itself in its destructor; the lists never own their controls. Without
// an application object every call does nothing.
//
// Walk protocol: the idle loop notes the time once, after the pass's main work, and walks its
// own idle listeners, then the windowed, then the windowless idle list, in list order. Before
// each element the clock is read again: more than idle_walk_cap_ms since the noted time stops
// that walk, and the later walks stop at their first element. A list may change under a walk
// (a control's IdleUpdate creating or deleting controls): a control removed meanwhile is never
// called, one added meanwhile may be called in the same walk, and the walk never reads past
// the list's end.

#include <cstdint>

class TNaviCtrl;
class TSubViewCtrl;

namespace sgui {
class TWinControl2;
class TGraphicControl2;
}  // namespace sgui

constexpr uint32_t idle_walk_cap_ms = 10;

// Adding appends (a control added twice stands twice); removing takes out every entry.
void add_idle_win_control(sgui::TWinControl2* control);
void remove_idle_win_control(sgui::TWinControl2* control);
void add_idle_graphic_control(sgui::TGraphicControl2* control);
void remove_idle_graphic_control(sgui::TGraphicControl2* control);
void add_navi_ctrl(TNaviCtrl* control);
void remove_navi_ctrl(TNaviCtrl* control);
void add_sub_view_ctrl(TSubViewCtrl* control);
void remove_sub_view_ctrl(TSubViewCtrl* control);

// True when more than the cap has passed since start (timeGetTime's clock, wrap-safe).
bool idle_walk_time_over(uint32_t start);

// IdleUpdate of each windowed, resp. windowless, idle control; false when the cap stopped the
// walk before its end.
bool walk_idle_win_controls(uint32_t start);
bool walk_idle_graphic_controls(uint32_t start);
// The idle loop's entry: the windowed list, then the windowless one, against one start time.
// False when the cap cut either short (the loop then asks for another idle pass).
bool walk_idle_controls(uint32_t start);
