/*
 * Turns numeric cursor ids into Qt cursors and keeps the cursor shown over the whole program.
 * Positive ids look up a map of owned cursor objects, the rest go through a fixed table of shapes.
 * Loading or drawing a cursor gives a heap object that belongs to the caller until it is put into
 * the map. The program-wide cursor takes at most one entry on Qt's override stack, and a flag
 * remembers whether that entry is there.
 */
#include "platform/gui/cursors.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <map>
#include <memory>

#include "foundation/cursor_file.h"
#include "platform/debug_output.h"

HINSTANCE HInstance = nullptr;

namespace {

// A static inside the function is built on first use, so the map does not depend on the order in
// which globals are initialised.
std::map<TCursor, std::unique_ptr<c_cursor>>& slots() {
  static std::map<TCursor, std::unique_ptr<c_cursor>> m;
  return m;
}

TCursor g_screen_cursor = crDefault;
bool g_override_pushed = false;

Qt::CursorShape shape_of(TCursor c) {
  switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// The lasso cursors: a loop with its tail ending at the hotspot, filled for the fill lasso,
// with a plus or minus sign beside it. Black with a white outline, so they show on any picture.
QCursor lasso_cursor(bool fill, bool plus) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The white pass draws with a pen 3 wide and the black pass repeats the same shapes 1 wide on
  // top, leaving a white rim of one pixel on either side.
  for (int pass = 0; pass < 2; ++pass) {
    const bool outline = pass == 0;
    p.setPen(QPen(outline ? Qt::white : Qt::black, outline ? 3 : 1));
    p.setBrush(fill ? QBrush(outline ? Qt::white : Qt::black) : Qt::NoBrush);
    p.drawEllipse(QRect(8, 2, 16, 10));
    p.setBrush(Qt::NoBrush);
    p.drawLine(12, 11, 3, 20);
    p.drawLine(3, 20, 1, 30);
    p.drawLine(22, 22, 30, 22);
    if (plus) p.drawLine(26, 18, 26, 26);
  }
  p.end();
  return QCursor(QPixmap::fromImage(img), 1, 30);
}

}  // namespace

HCURSOR LoadCursorFromFileA(const char* path) {
  if (!path) return nullptr;
  cursor_image image;
  AnsiString error;
  if (!load_cursor_file(path, image, error)) {
    OutputDebugStringA((error + ": " + path).c_str());
    return nullptr;
  }
  // This QImage only borrows the buffer of the local image, so copy() takes the pixels over before
  // that buffer goes away.
  QImage img(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
             QImage::Format_ARGB32);
  return new c_cursor(QCursor(QPixmap::fromImage(img.copy()), image.hotspot_x, image.hotspot_y));
}

HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  if (!name) return nullptr;
  static const struct {
    const char* name;
    bool fill, plus;
  } built_in[] = {{"lasso_plus_cursor", false, true},
                  {"lasso_minus_cursor", false, false},
                  {"lasso_fill_plus_cursor", true, true},
                  {"lasso_fill_minus_cursor", true, false}};
  for (const auto& b : built_in)
    if (std::strcmp(name, b.name) == 0) return new c_cursor(lasso_cursor(b.fill, b.plus));
  return nullptr;
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!cursor) return FALSE;
  for (auto& [slot, owned] : slots())
    if (owned.get() == cursor) return FALSE;  // the screen owns it
  delete cursor;
  return TRUE;
}

HCURSOR screen_cursor_slot(TCursor slot) {
  auto it = slots().find(slot);
  return it == slots().end() ? nullptr : it->second.get();
}

void set_screen_cursor_slot(TCursor slot, HCURSOR cursor) {
  // Needed before reset: giving a unique_ptr the pointer it already holds would delete the cursor
  // and keep a dangling pointer.
  if (screen_cursor_slot(slot) == cursor) return;
  if (cursor) slots()[slot].reset(cursor);
  else slots().erase(slot);
}

void free_screen_cursor_slots() { slots().clear(); }

QCursor qt_cursor_of(TCursor id) {
  if (id > 0) {
    if (HCURSOR c = screen_cursor_slot(id)) return c->cursor;
    return QCursor(Qt::ArrowCursor);
  }
  return QCursor(shape_of(id));
}

TCursor screen_cursor() { return g_screen_cursor; }

void set_screen_cursor_id(TCursor id) {
  g_screen_cursor = id;
  // Without an application there is no override stack to work on; the id is still remembered.
  if (!qGuiApp) {
    g_override_pushed = false;
    return;
  }
  if (id == crDefault) {
    // Pops only an entry pushed here, since a restore without one would remove another user's
    // cursor.
    if (g_override_pushed) QGuiApplication::restoreOverrideCursor();
    g_override_pushed = false;
  } else if (g_override_pushed) {
    // Replaces the top entry in place, so one restore is enough however often the id changes.
    QGuiApplication::changeOverrideCursor(qt_cursor_of(id));
  } else {
    QGuiApplication::setOverrideCursor(qt_cursor_of(id));
    g_override_pushed = true;
  }
}
