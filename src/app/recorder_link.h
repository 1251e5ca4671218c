#pragma once
// The link with a screen recorder, another program found by its window title: the recorder
// switches the link on and off with two messages to a document window, and while it is on every
// brush stroke's end is sent to the recorder (and waited for). The recorder's window, once
// found, is kept for the rest of the run; a lookup that finds nothing leaves it in place.

#include "platform/gui/win_types.h"

namespace paint {

constexpr UINT recorder_link_on_message = 0x9B01;
constexpr UINT recorder_link_off_message = 0x9B02;
constexpr UINT recorder_stroke_end_message = 0x9B03;

void recorder_link_start();
void recorder_link_stop();
bool recorder_link_active();
// At a stroke's end while the link is on: looks the recorder up when none is known, then sends
// it the stroke's end.
void notify_recorder();
// The last top-level window titled "QuorvalinRecorder", or what was found before.
HWND find_recorder_window();
// Back to the start of a run: link off, no recorder known (tests).
void reset_recorder_link();

}  // namespace paint
