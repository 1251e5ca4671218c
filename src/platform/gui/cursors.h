#pragma once
// Cursors: our own cursor-file reader behind the platform's load calls, the screen's numbered
// cursor slots that controls name by positive cursor ids, the program's built-in cursors, and
// the screen-wide cursor (Qt's override cursor, pushed once and popped once however often it
// changes in between).
//
// A control's cursor id: crDefault leaves the widget's own; a negative id is one of the
// platform's cursors (crNo -18 the no-entry sign); a positive id is a slot, and a slot without
// a cursor shows the arrow.

#include <QCursor>

#include "platform/gui/controls.h"

class c_cursor {
 public:
  explicit c_cursor(QCursor c) : cursor(std::move(c)) {}
  QCursor cursor;
};
using HCURSOR = c_cursor*;
using HINSTANCE = void*;
extern HINSTANCE HInstance;

// A cursor from a ".cur" file; null when the file is missing, short or lies about its sizes
// (the reason goes to the debug output). The caller owns it (DestroyCursor), unless it hands it
// to a screen slot.
HCURSOR LoadCursorFromFileA(const char* path);
// A cursor built into the program by name: "lasso_plus_cursor", "lasso_minus_cursor",
// "lasso_fill_plus_cursor", "lasso_fill_minus_cursor"; null for another name.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
BOOL DestroyCursor(HCURSOR cursor);

// The screen's cursor slots (TScreen::Cursors): the screen owns what is put there and frees a
// slot's previous cursor; null empties the slot.
HCURSOR screen_cursor_slot(TCursor slot);
void set_screen_cursor_slot(TCursor slot, HCURSOR cursor);
void free_screen_cursor_slots();

// The Qt cursor a cursor id shows: a slot's cursor, the arrow for an empty slot, the platform
// cursor of a negative id.
QCursor qt_cursor_of(TCursor id);

// The screen-wide cursor (TScreen::Cursor): crDefault lets every control show its own.
TCursor screen_cursor();
void set_screen_cursor_id(TCursor id);
