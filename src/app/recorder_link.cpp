/*
 * Finds another program's top-level window by its exact title, remembers its handle and sends it
 * recorder_stroke_end_message on request.
 */
#include "app/recorder_link.h"

#include <cstring>

#include "platform/gui/controls.h"
#include "platform/gui/foreign_windows.h"

namespace paint {

namespace {

bool g_link_on = false;
HWND g_recorder = nullptr;

BOOL match_recorder(HWND window, LPARAM data) {
  char title[256];
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(title, "QuorvalinRecorder") == 0) *reinterpret_cast<HWND*>(data) = window;
  // Returning TRUE continues the enumeration, so the last matching window wins.
  return TRUE;
}

}  // namespace

void recorder_link_start() {
  g_link_on = true;
  find_recorder_window();
}

void recorder_link_stop() { g_link_on = false; }

bool recorder_link_active() { return g_link_on; }

void notify_recorder() {
  if (!g_recorder) find_recorder_window();
  // SendMessage returns only after the receiving window has processed the message.
  if (g_recorder) SendMessage(g_recorder, recorder_stroke_end_message, 0, 0);
}

HWND find_recorder_window() {
  HWND found = nullptr;
  EnumWindows(match_recorder, reinterpret_cast<LPARAM>(&found));
  // A search without a match keeps the earlier handle.
  if (found) g_recorder = found;
  return g_recorder;
}

void reset_recorder_link() {
  g_link_on = false;
  g_recorder = nullptr;
}

}  // namespace paint
