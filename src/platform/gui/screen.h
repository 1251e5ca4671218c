#pragma once
// The platform library's screen object: the desktop's size and work area, the monitors, the
// forms that exist and the installed font families.

#include "platform/gui/win_types.h"
#include "platform/text_list.h"

class TCustomForm;
class c_cursor;
using TCursor = int;

class TScreen {
 public:
  // The primary monitor's size.
  int Width() const;
  int Height() const;
  // The primary monitor's area without panels and docks.
  TRect WorkAreaRect() const;
  int MonitorCount() const;
  TRect MonitorBounds(int i) const;
  TRect MonitorWorkArea(int i) const;
  int FormCount() const;
  TCustomForm* Forms(int i) const;
  // The form whose window has the focus, null when none.
  TCustomForm* ActiveForm() const;
  // The font families, sorted.
  TStringList Fonts() const;
  // The numbered cursor slots (cursors.h): the screen owns what is put there.
  c_cursor* Cursors(TCursor slot) const;
  void SetCursors(TCursor slot, c_cursor* cursor);
  // The cursor shown over every window while it is not crDefault (the wait cursor).
  TCursor Cursor() const;
  void SetCursor(TCursor c);
};

extern TScreen* Screen;

// Whether a window at (left, top) of that size overlaps any monitor; true without a screen.
// A place remembered on a monitor that is gone (or written by hand) fails it.
bool lies_on_a_monitor(int left, int top, int width, int height);

// A window's bounds moved, and shrunk where they must be, to lie inside the work area of the
// monitor that shows most of them; bounds that no monitor shows (a place remembered on a monitor
// that is gone) come back centred on the primary monitor's work area. Unchanged without a screen.
TRect fit_into_work_area(int left, int top, int width, int height);

// Where the window system puts a new window that was given no place: a cascade from the top left
// of the primary monitor's work area, each such window a step further, wholly inside that area.
TPoint default_window_place(int width, int height);
