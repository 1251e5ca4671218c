#pragma once
// The canvas cursors: the cursor files of the data root's cursor/ folder in the screen's numbered
// slots (four lasso cursors fall back to the program's built-in ones), and the application's one
// cursor id for the tool in force, given to every view.

#include "platform/ansi_string.h"
#include "platform/gui/cursors.h"

namespace paint {

// The no-entry cursor a view shows over a hidden layer that the tool would paint on.
constexpr short no_entry_cursor = -18;

// Fills slots 1 to 19 (called once at start-up).
void load_cursors();
// <data root>/cursor/<stem>.cur into the slot when it can be read, else the built-in cursor of
// that name (none for a null name); the slot is emptied when neither exists.
void load_cursor_or_resource(int slot, const AnsiString& stem, const char* resource);
// The platform's load from a cursor file; null when it fails.
HCURSOR load_cursor_file(const AnsiString& path);
// The application's cursor for the tool in force, always / only when its kind changed.
void update_tool_cursor();
void refresh_tool_cursor();

}  // namespace paint
