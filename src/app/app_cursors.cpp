/*
 * Loads the cursors from a fixed table and passes the current tool mode to the application as a
 * cursor id. load_cursors hands the table's rows one by one to load_cursor_or_resource, which
 * builds the path, tries the file, then the resource, and stores the result in the screen's slot.
 * The two tool cursor functions share no state with the loading and do nothing while there is no
 * application object.
 */
#include "app/app_cursors.h"

#include "app/app.h"
#include "app/tool_links.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/draw/gdi.h"

namespace paint {

namespace {

struct cursor_file {
  int slot;
  const char* stem;
  // Null where the program has no built-in cursor to fall back on.
  const char* resource;
};

// In the order they are loaded.
constexpr cursor_file cursor_files[] = {
    {1, "zoom", nullptr},
    {2, "rotate", nullptr},
    {3, "hand", nullptr},
    {4, "brush", nullptr},
    {5, "erase", nullptr},
    {6, "brush_lm", nullptr},
    {7, "erase_lm", nullptr},
    {8, "selbrush", nullptr},
    {9, "selerase", nullptr},
    {10, "move", nullptr},
    {11, "spuit", nullptr},
    {13, "mwand", nullptr},
    {12, "bucket", nullptr},
    {18, "sel", nullptr},
    {19, "sel_minus", nullptr},
    {14, "lasso_plus", "lasso_plus_cursor"},
    {15, "lasso_minus", "lasso_minus_cursor"},
    {16, "lasso_fill_plus", "lasso_fill_plus_cursor"},
    {17, "lasso_fill_minus", "lasso_fill_minus_cursor"},
};

}  // namespace

HCURSOR load_cursor_file(const AnsiString& path) { return LoadCursorFromFileA(path.c_str()); }

void load_cursor_or_resource(int slot, const AnsiString& stem, const char* resource) {
  const AnsiString path = get_exe_dir() + "/cursor/" + stem + ".cur";
  HCURSOR cursor = file_exists(path) ? load_cursor_file(path) : nullptr;
  // A damaged file counts as missing: the built-in cursor is better than none.
  if (!cursor && resource) cursor = LoadCursorA(HInstance, resource);
  // Stored even when null, so a cursor from an earlier load does not stay in the slot.
  set_screen_cursor_slot(static_cast<TCursor>(slot), cursor);
}

void load_cursors() {
  for (const cursor_file& f : cursor_files) load_cursor_or_resource(f.slot, f.stem, f.resource);
}

void update_tool_cursor() {
  if (c_paint_app* app = get_app()) app->set_cursor(static_cast<short>(current_tool_ui_mode()));
}

// Compares with the id in force first, so repeated calls under an unchanged mode never reach
// set_cursor.
void refresh_tool_cursor() {
  c_paint_app* app = get_app();
  const short id = static_cast<short>(current_tool_ui_mode());
  if (app && id != app->cursor_id) app->set_cursor(id);
}

// A null source gives a memory DC that matches the screen; the caller has to release it with
// DeleteDC.
HDC CApp::CreateMemoryDC() { return CreateCompatibleDC(nullptr); }

}  // namespace paint
