#pragma once
// The application's idle pass, its 200 ms timer, auto-save and the hook that turns Alt and Space
// reported as system keys into ordinary key handling.
//
// One pass (c_paint_app::idle) runs every piece of background work in a fixed order under time
// budgets: the message queue and deferred deletion first, then the drawing steps with 45 ms
// (300 ms with the move tool) plus 10, then the idle handlers and the controls' idle walk under a separate
// 10 ms cap. A step that leaves work clears Done, so the platform runs the pass again at once. While
// the current picture has a stroke open, nothing is deleted or redrawn. While the view of a
// picture just opened waits for its window to come on screen, the pass ends after the views' own
// steps: its first paint comes with the window's exposure, and the sub-views, navigators,
// thumbnails and panels wait for the pass after it instead of holding it back.
//
// The windows and panels that take part in the pass are reached through the hooks below: the
// document views and the pen's proximity by default, the window list's forgetting and purge once
// it installs them, and nothing for the windows not built yet. The idle tests watch the order.

#include <cstdint>

#include "platform/ansi_string.h"
#include "platform/hook.h"

struct MSG;

namespace paint {

class CPicture;
class Filter;
class c_view;

// An idle hook of a window or page strip; only handlers of kind 3 are run. It is registered with
// the application for its lifetime (when one exists at construction).
class c_idle_handler {
 public:
  explicit c_idle_handler(void* owner = nullptr, int kind = 3);
  virtual ~c_idle_handler();
  c_idle_handler(const c_idle_handler&) = delete;
  c_idle_handler& operator=(const c_idle_handler&) = delete;

  virtual void on_idle(int /*budget*/, bool& /*done*/) {}

  int kind;
  void* owner;
};

bool platform_app_active();
// The tool box's RefreshButtons; nothing without a tool box.
void refresh_tool_box_buttons();
// The document view's idle step (c_view::idle); nothing for no view.
void document_view_idle(c_view* view, int& budget, bool& done);
// Whether the active canvas view has the tablet pen in proximity.
bool active_view_pen_near();
// The view of a picture just opened waits for its window to come on screen: until then (a second
// at most) active_view_awaiting_screen says so while it is the active view.
void await_first_frame(c_view* view);
bool active_view_awaiting_screen();

// The pass's last step: a hidden layer-view window whose release flag is set leaves the tool
// windows and is freed; its window command makes a new one (panels/tool_windows.cpp).
void release_layer_view_form();

// The panel view controls' idle steps (widgets/navi_ctrls.h).
void sub_view_ctrls_idle(int& budget_ms, bool& done, uint32_t deadline);
void navi_ctrls_idle(int& budget_ms, bool& done);

// The participants of the pass that live above the application object.
struct idle_participants {
  // The open free-transform window's idle step; false when none is open.
  hook<bool(bool& done)> free_transform{[](bool&) { return false; }};
  // The tool box's buttons take their commands' enabled states.
  hook<void()> refresh_tool_box{refresh_tool_box_buttons};
  hook<void(int& budget, bool& done)> filter_preview{[](int&, bool&) {}};
  // c_view::idle, and deleting a view that waited for the pass.
  hook<void(c_view* view, int& budget, bool& done)> view_idle{document_view_idle};
  hook<void(c_view* view)> delete_view{[](c_view*) {}};
  // The sub-view controls (while now is before the deadline) and the navigator controls.
  hook<void(int& budget, bool& done, uint32_t deadline)> sub_views{sub_view_ctrls_idle};
  hook<void(int& budget, bool& done)> navigators{navi_ctrls_idle};
  // The layer panel and the navigator panels of the tool windows.
  hook<void(int& budget, bool& done)> panels{[](int&, bool&) {}};
  hook<void(int budget, bool& done)> ui_purge{[](int, bool&) {}};
  hook<void()> release_layer_view{release_layer_view_form};
  // Whether the active canvas view has the tablet pen in proximity.
  hook<bool()> pen_near{active_view_pen_near};
  // Whether the view of a picture just opened waits for its window to come on screen (the pass
  // then stops after the views' own steps).
  hook<bool()> view_awaiting_screen{active_view_awaiting_screen};
  // Whether the platform application is active (the selection edge runs only then).
  hook<bool()> app_active{[] { return platform_app_active(); }};
};
idle_participants& idle_hooks();

// A filter dialog's share of the pass: the tiles the active view shows (with the row and column
// beyond, which its redraw recomposes too) are previewed first, and the pass goes on to show them
// before the rest of the layer is begun (Filter::PreviewFirst); then Filter::PreviewStep. The
// result is the same as PreviewStep's alone; the view only shows the new tables sooner.
void preview_filter(Filter* filter, int& budget, bool& done);

// Writes the current picture to "<data root>/auto_save/" once the interval (setting 30610,
// minutes) has passed since its last auto-save or the last time it was found saved. The name is
// "auto_save_<file name>" with ".psd" added unless it ends so, or "auto_save_<n>.psd" for
// untitled picture n (the number its title shows, so no two untitled pictures share a file);
// a name longer than the folder holds is cut before its ".psd" and marked with a hash of the file
// name, as a save's side files are. The file goes through safe saving. A failed write throws.
void auto_save_picture(CPicture* pic);
// The file an auto-save of the picture goes to.
AnsiString auto_save_path(CPicture* pic);

// The physical memory load in percent, read at most once per idle pass: every tab caption of a
// pass shows the same figure, and a pass with many tabs reads the system's figures once.
uint32_t pass_memory_load();

// The platform's message hook: Alt and Space reported as WM_SYSKEYDOWN are routed as key presses
// with Alt held, and marked handled; while a slider takes typed digits (key_routing.h), every key
// press is routed to it and marked handled, whichever window it came to.
void app_message(MSG& msg, bool& handled);

}  // namespace paint
