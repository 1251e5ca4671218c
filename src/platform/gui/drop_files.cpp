/*
 * Turns Qt's drag-and-drop events into the WM_DROPFILES message. translate_drop answers the enter
 * and move events by whether local files are on offer, and on the drop itself it builds a record,
 * enters it in live_drops and performs the message. The window reads the record through the query
 * functions while it handles the message. Each query looks the handle up in live_drops first, so a
 * finished handle yields 0 or FALSE.
 */
#include "platform/gui/drop_files.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/ansi_string.h"
#include "platform/gui/controls.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/win_messages.h"

struct c_drop_files {
  std::vector<AnsiString> paths;
  POINT point;
};

namespace {

// The handles not yet finished: a handle is freed once, by DragFinish or after its message.
std::unordered_set<HDROP>& live_drops() {
  static std::unordered_set<HDROP> s;
  return s;
}

// Looks up the address without dereferencing it, so a handle whose record is already freed can be
// asked about.
bool live(HDROP d) { return d && live_drops().count(d); }

std::vector<AnsiString> local_files(const QMimeData* m) {
  std::vector<AnsiString> out;
  if (!m || !m->hasUrls()) return out;
  for (const QUrl& u : m->urls())
    if (u.isLocalFile()) out.push_back(astr(u.toLocalFile()));
  return out;
}

bool accepts_files(TWinControl* c) { return c->widget() && c->widget()->acceptDrops(); }

bool translate_drop(TWinControl* control, QWidget* widget, QEvent* e) {
  if (!accepts_files(control) || widget != control->widget()) return false;
  // Qt derives the drag enter and move events from QDropEvent, so one cast fits the three
  // registered types.
  auto* de = static_cast<QDropEvent*>(e);
  const std::vector<AnsiString> files = local_files(de->mimeData());
  if (files.empty()) {
    e->ignore();
    return true;
  }
  if (e->type() != QEvent::Drop) {
    de->acceptProposedAction();
    return true;
  }
  de->acceptProposedAction();
  auto* drop = new c_drop_files{files, POINT{static_cast<int>(de->position().x()), static_cast<int>(de->position().y())}};
  live_drops().insert(drop);
  // Frees the record on the way out, also when the handler throws. If the window has already
  // called DragFinish, the handle is no longer live and this second call does nothing.
  struct finish {
    HDROP d;
    ~finish() { DragFinish(d); }
  } unfinished{drop};
  control->Perform(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  return true;
}

}  // namespace

void DragAcceptFiles(HWND w, BOOL accept) {
  if (w && w->widget()) w->widget()->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  if (!live(drop)) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const AnsiString& path = drop->paths[index];
  if (!buffer) return static_cast<UINT>(path.size());
  // Must come before size - 1, which would wrap around for an unsigned zero.
  if (size == 0) return 0;
  const size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  if (!live(drop) || !point) return FALSE;
  *point = drop->point;
  return TRUE;
}

void DragFinish(HDROP drop) {
  if (!live(drop)) return;
  live_drops().erase(drop);
  delete drop;
}

void register_drop_translators() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (QEvent::Type t : {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop})
    TWinControl::register_event_translator(t, translate_drop);
}
