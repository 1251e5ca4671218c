/*
 * Keeps controls in four pointer lists of the application object and runs IdleUpdate along the two
 * idle ones. Thin public functions hand a member pointer to the templates add_to, remove_from and
 * walk. Removal and walking meet in g_walks, a chain of cursors living in the frames of running
 * walks, so an IdleUpdate may delete controls, its own included.
 */
#include "widgets/idle_registry.h"

#include "app/app.h"
#include "platform/clock.h"
#include "widgets/control_bases.h"

namespace {

// Where a running walk over a list will read next. Removing an entry before that place moves the
// place back, so a removal never makes the walk skip a control or call the removed one.
struct walk_cursor {
  const void* list;
  int next;
  walk_cursor* outer;
};
walk_cursor* g_walks = nullptr;

template <typename T>
void add_to(ptrvector<T> paint::CQVApp::*list, T* control) {
  if (paint::c_paint_app* app = paint::get_app()) (app->*list).push_back(control);
}

template <typename T>
void remove_from(ptrvector<T> paint::CQVApp::*member, T* control) {
  paint::c_paint_app* app = paint::get_app();
  if (!app) return;
  ptrvector<T>& list = app->*member;
  // Walks can nest, so cursors further out may stand on this list too.
  for (walk_cursor* w = g_walks; w; w = w->outer) {
    if (w->list != &list) continue;
    int before = 0;
    // Counting must precede list.remove, while indexes still match. With a, b, c, d, next at 3 and
    // a removed, next becomes 2, where d then stands.
    for (int i = 0; i < w->next && i < list.size(); ++i)
      if (list[static_cast<size_t>(i)] == control) ++before;
    w->next -= before;
  }
  list.remove(control);
}

template <typename T>
bool walk(ptrvector<T> paint::CQVApp::*member, uint32_t start) {
  paint::c_paint_app* app = paint::get_app();
  if (!app) return true;
  ptrvector<T>& list = app->*member;
  walk_cursor cursor{&list, 0, g_walks};
  g_walks = &cursor;
  // Pops the cursor on either return; otherwise g_walks would point into a dead frame.
  struct unlink {
    walk_cursor* c;
    ~unlink() { g_walks = c->outer; }
  } unlink_on_exit{&cursor};
  while (cursor.next < list.size()) {
    if (idle_walk_time_over(start)) return false;
    // The place advances before the call, so a control deleting itself counts as passed and its
    // follower is not skipped.
    T* control = list[static_cast<size_t>(cursor.next++)];
    control->IdleUpdate();
  }
  return true;
}

}  // namespace

void add_idle_win_control(sgui::TWinControl2* c) { add_to(&paint::CQVApp::idle_win_controls, c); }
void remove_idle_win_control(sgui::TWinControl2* c) { remove_from(&paint::CQVApp::idle_win_controls, c); }
void add_idle_graphic_control(sgui::TGraphicControl2* c) { add_to(&paint::CQVApp::idle_graphic_controls, c); }
void remove_idle_graphic_control(sgui::TGraphicControl2* c) {
  remove_from(&paint::CQVApp::idle_graphic_controls, c);
}
void add_navi_ctrl(TNaviCtrl* c) { add_to(&paint::CQVApp::navi_ctrls, c); }
void remove_navi_ctrl(TNaviCtrl* c) { remove_from(&paint::CQVApp::navi_ctrls, c); }
void add_sub_view_ctrl(TSubViewCtrl* c) { add_to(&paint::CQVApp::sub_view_ctrls, c); }
void remove_sub_view_ctrl(TSubViewCtrl* c) { remove_from(&paint::CQVApp::sub_view_ctrls, c); }

bool idle_walk_time_over(uint32_t start) { return timeGetTime() - start > idle_walk_cap_ms; }

bool walk_idle_win_controls(uint32_t start) { return walk(&paint::CQVApp::idle_win_controls, start); }
bool walk_idle_graphic_controls(uint32_t start) { return walk(&paint::CQVApp::idle_graphic_controls, start); }

bool walk_idle_controls(uint32_t start) {
  // Two statements rather than one && expression, so the windowless walk is tried even after a
  // cut.
  const bool windowed_done = walk_idle_win_controls(start);
  const bool windowless_done = walk_idle_graphic_controls(start);
  return windowed_done && windowless_done;
}
