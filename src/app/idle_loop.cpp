#include "app/idle_loop.h"

#include <exception>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/key_routing.h"
#include "app/tool_box.h"
#include "brush/engine/brush_engine.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "document/undo/temp_files.h"
#include "files/psd_saver.h"
#include "foundation/config_globals.h"
#include "foundation/memory_status.h"
#include "foundation/safe_save.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/controls.h"
#include "platform/gui/win_messages.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "widgets/idle_registry.h"

namespace paint {

namespace {

bool stroke_open(Pic* pic) { return pic && pic->paint_kind != 0; }

c_pic_view* active_pic_view() {
  c_view* view = get_active_view();
  return view ? dynamic_cast<c_pic_view*>(view_canvas(view)) : nullptr;
}

bool ends_with_psd(const AnsiString& name) {
  if (name.size() < 4) return false;
  AnsiString end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".psd";
}

// Runs the list's elements until 10 ms have passed since start; then clears Done and stops.
template <typename T, typename F>
bool run_capped(ptrvector<T>& list, uint32_t start, bool& done, F run) {
  for (int i = 0; i < list.size(); ++i) {
    if (timeGetTime() - start > 10) {
      done = false;
      return false;
    }
    run(list[i]);
  }
  return true;
}

}  // namespace

namespace {

// Counts the passes; the memory load is read again only in a later pass than the one it was read in.
uint64_t g_pass_serial = 0;
uint64_t g_load_serial = 0;
bool g_load_read = false;
uint32_t g_memory_load = 0;

}  // namespace

uint32_t pass_memory_load() {
  if (!g_load_read || g_load_serial != g_pass_serial) {
    g_memory_load = get_memory_status().load;
    g_load_serial = g_pass_serial;
    g_load_read = true;
  }
  return g_memory_load;
}

bool platform_app_active() { return Application && Application->Active(); }

void refresh_tool_box_buttons() {
  if (TToolBoxForm* box = get_tool_box()) box->RefreshButtons();
}

void document_view_idle(c_view* view, int& budget, bool& done) {
  if (view) view->idle(budget, done);
}

bool active_view_pen_near() {
  auto* canvas = dynamic_cast<CanvasView*>(active_pic_view());
  return canvas && canvas->pen_near;
}

namespace {

// The view of the picture opened last, until its window first comes on screen, and when it was
// opened.
const c_view* g_first_frame_view = nullptr;
uint32_t g_first_frame_since = 0;

}  // namespace

void await_first_frame(c_view* view) {
  g_first_frame_view = view;
  g_first_frame_since = timeGetTime();
}

namespace {

// The whole composes that the opens of pictures left for after their first frame
// (Pic::defer_whole_compose). Such a compose keeps every processor busy for a while: the window
// system takes that frame in before it starts.
void finish_opened_composes(ptrvector<CPicture>& pictures) {
  bool due = false;
  for (CPicture* opened : pictures)
    if (Pic* pic = dynamic_cast<Pic*>(opened)) due = due || pic->whole_compose_due();
  if (!due) return;
  if (Application) Application->SyncWindowSystem();
  for (CPicture* opened : pictures)
    if (Pic* pic = dynamic_cast<Pic*>(opened)) pic->finish_whole_compose();
}

}  // namespace

bool active_view_awaiting_screen() {
  if (!g_first_frame_view) return false;
  c_view* view = get_active_view();
  c_pic_view* canvas = view == g_first_frame_view ? active_pic_view() : nullptr;
  auto* control = canvas ? dynamic_cast<TWinControl*>(canvas->control) : nullptr;
  // A window that stays off screen (made minimised) holds the rest of the pass back for a second.
  if (control && control->AwaitingScreen() && timeGetTime() - g_first_frame_since < 1000) return true;
  g_first_frame_view = nullptr;
  return false;
}

idle_participants& idle_hooks() {
  static idle_participants hooks;
  return hooks;
}

c_idle_handler::c_idle_handler(void* owner_object, int handler_kind) : kind(handler_kind), owner(owner_object) {
  if (c_paint_app* app = get_app()) app->idle_handlers.push_back(this);
}

c_idle_handler::~c_idle_handler() {
  if (c_paint_app* app = get_app()) app->idle_handlers.remove(this);
}

AnsiString auto_save_path(CPicture* pic) {
  const AnsiString folder = get_exe_dir() + "/auto_save";
  if (pic->file_name.empty()) return folder + "/auto_save_" + std::to_string(pic->untitled_number) + ".psd";
  // The prefix can make a name the picture's folder holds too long for this one: the name is then
  // cut before its ".psd", so that the auto-save still opens as a PSD.
  const std::string_view name = pic->file_name;
  const size_t ext = ends_with_psd(pic->file_name) ? 4 : 0;
  const std::string stem = "auto_save_" + std::string(name.substr(0, name.size() - ext));
  return folder + "/" + name_to_fit(folder, stem, name, ext ? name.substr(name.size() - ext) : ".psd");
}

void auto_save_picture(CPicture* pic) {
  c_paint_app* app = get_app();
  Pic* p = dynamic_cast<Pic*>(pic);
  if (!app || !p || stroke_open(p) || g_auto_save_minutes == 0) return;
  const uint32_t now = timeGetTime();
  auto [clock, first_sight] = app->auto_save_clocks.try_emplace(pic, now);
  if (first_sight) return;
  if (pic_is_saved(pic)) {
    clock->second = now;
    return;
  }
  if (idle_hooks().pen_near()) return;
  if (now - clock->second <= static_cast<uint32_t>(g_auto_save_minutes) * 60000u) return;
  clock->second = now;
  // The folder first: the longest name it holds decides the file's name.
  force_directories(get_exe_dir() + "/auto_save");
  const AnsiString path = auto_save_path(pic);
  c_write_stream_temp file(path);
  if (!save_psd(pic, *file.stream())) return;
  file.stream()->flush();
  if (!file.commit()) throw Exception(file.error());
}

void preview_filter(Filter* filter, int& budget, bool& done) {
  if (!filter) return;
  if (c_pic_view* view = active_pic_view(); view && view->pic == filter->pic) {
    const c_pic_view::tile_range shown = view->visible_tiles();
    if (shown.c0 <= shown.c1 && shown.r0 <= shown.r1 &&
        filter->PreviewFirst(shown.c0, shown.r0, shown.c1 + 1, shown.r1 + 1, budget, done))
      return;
  }
  filter->PreviewStep(budget, done);
}

void c_paint_app::idle(bool& done) {
  idle_participants& parts = idle_hooks();
  ++g_pass_serial;
  // 1-2: auto-save, then the queued messages, also those queued while one runs.
  auto_save_picture(get_current_pic());
  while (!app_messages.empty()) {
    c_app_message* message = app_messages.front();
    app_messages.remove(message);
    std::unique_ptr<c_app_message> owned(message);
    owned->run();
  }
  // 3-6
  if (parts.free_transform(done)) return;
  parts.refresh_tool_box();
  const uint32_t pass_start = timeGetTime();
  if (stroke_open(get_current_pic())) return;
  // 7-8
  if (c_tool_data* data = get_tool_data()) data->poll_modifier_keys();
  if (!dead_views.empty()) {
    for (int i = 0; i < dead_views.size(); ++i) parts.delete_view(dead_views[i]);
    dead_views.clear();
  }
  if (!dead_pictures.empty()) {
    for (int i = 0; i < dead_pictures.size(); ++i) auto_save_clocks.erase(dead_pictures[i]);
    delete_all(dead_pictures);
  }
  // 9-11
  int budget = get_current_tool() == 4 ? 300 : 45;
  // While a filter's preview has tiles to do, the layer thumbnails wait for a pass that has
  // nothing else to do: the view shows each step of a curve drag without them.
  const bool previewing = active_filter && active_filter->HasWork();
  parts.filter_preview(budget, done);
  budget += 10;
  const uint32_t deadline = timeGetTime() + static_cast<uint32_t>(budget);
  // 12-15
  if (BrushEngine* engine = get_paint_engine()) engine->Idle();
  c_view* active = get_active_view();
  if (active) parts.view_idle(active, budget, done);
  if (active) {
    CPicture* active_pic = view_picture(active);
    for (int i = 0; i < views.size() && budget > 0; ++i)
      if (view_picture(views[i]) == active_pic) parts.view_idle(views[i], budget, done);
  }
  if (c_temp_files* store = get_temp_files()) store->Idle(budget, done);
  if (parts.view_awaiting_screen()) return;
  finish_opened_composes(pictures);
  // 16-18
  parts.sub_views(budget, done, deadline);
  if (budget > 0) parts.navigators(budget, done);
  if (Pic* pic = get_current_pic()) {
    pic->PackTilesIdle(pass_start + 100);
    if (previewing)
      done = false;
    else if (budget > 0)
      pic->UpdateLayerThumbnails(budget, done, 2);
  }
  // 19: the selection edge's next slice.
  if (parts.app_active()) {
    if (c_pic_view* view = active_pic_view())
      if (select_edge_idle(view, select_phase)) done = false;
  }
  // 20-21
  parts.panels(budget, done);
  // 22: handlers and controls share a 10 ms cap.
  const uint32_t second_start = timeGetTime();
  const bool handlers_ran = run_capped(idle_handlers, second_start, done, [&](c_idle_handler* h) {
    if (h->kind == 3) h->on_idle(budget, done);
  });
  if (handlers_ran && !walk_idle_controls(second_start)) done = false;
  // 23-25
  update_auto_fold();
  parts.ui_purge(budget, done);
  parts.release_layer_view();
}

void c_paint_app::on_timer() {
  if (c_pic_view* view = active_pic_view()) select_edge_tick(view, select_phase);
}

void app_message(MSG& msg, bool& handled) {
  if (msg.message == WM_SYSKEYDOWN) {
    for (int key : {18, 32}) {
      if (static_cast<int>(msg.wParam) == key) {
        route_key_down(key, 2);
        handled = true;
        return;
      }
    }
  }
  // A slider that takes typed digits takes every key press, in any window: also in a dialog,
  // whose keys go to its focused control and whose Enter and Esc press its buttons otherwise.
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
      (get_key_input_slider() || get_key_input_s_slider())) {
    const int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_MENU) < 0 ? 2 : 0) |
                      (GetKeyState(VK_CONTROL) < 0 ? 4 : 0);
    route_key_down(static_cast<int>(msg.wParam), shift);
    handled = true;
  }
}

}  // namespace paint
