/*
 * Builds and takes down the application object, keeps track of the active view and passes view
 * changes on to whatever displays them. Two pointers in this file are the shared state: g_app, set
 * while an application exists, and g_active_view, which set_active_view changes. The free
 * functions at the end answer through them and have a defined result when either is null.
 * Destruction runs from c_paint_app down to the base levels, so the pictures are deleted after the
 * queued messages and the lists.
 */
#include "app/app.h"

#include <vector>

#include "app/active_view.h"
#include "app/app_hooks.h"
#include "app/app_impl.h"
#include "app/color_mgr.h"
#include "app/note_book.h"
#include "brush/engine/brush_engine.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/pic.h"
#include "foundation/config.h"
#include "foundation/safe_save.h"
#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "panels/brush_name_forms.h"
#include "panels/dialog_forms.h"
#include "panels/navi_panel.h"
#include "view/navi_view.h"
#include "view/sub_view.h"
#include "widgets/navi_ctrls.h"
#include "panels/one_value_forms.h"
#include "panels/tool_form.h"
#include "platform/gui/dialogs/message_box.h"
#include "script/script_world.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/zoom_steps.h"

namespace paint {

namespace {

c_paint_app* g_app = nullptr;
// Not owned.
c_view* g_active_view = nullptr;

}  // namespace

CApp::CApp() = default;
CApp::~CApp() = default;

CQVApp::~CQVApp() {
  delete_all(pictures);
  delete_all(dead_pictures);
}

c_app0::c_app0() = default;

c_app0::~c_app0() {
  delete_key_tables(key_tables);
  // The colour manager holds a plain pointer to app_impl, so it is taken off the list before it is
  // deleted.
  if (app_impl && get_color_mgr()) get_color_mgr()->RemoveListener(app_impl.get());
  app_impl.reset();
  play_sound_sync(exit_sound);
  // The list is written after the settings store has gone, so its length is read while it is here.
  const int recent_limit = recent_files_limit();
  own_config_.reset();
  if (recent_files) save_recent_files(*recent_files, recent_limit);
}

void c_app0::init_base() {
  forget_reported_files();
  force_directories(get_exe_dir() + "/config");
  // What saves killed midway left beside the settings, layouts, key files, swatches and brush sets.
  remove_stale_temp_files(get_exe_dir() + "/config");
  zoom_steps = load_zoom_steps();
  brush_sizes = load_brush_sizes();
  recent_files = load_recent_files();
  // A settings store that exists already is used as it is and not deleted by the application; only
  // one made here is held in own_config_.
  if (!get_config()) {
    own_config_ = std::make_unique<c_config>();
    own_config_->load();
  }
  play_sound(start_sound);
}

void c_app0::add_recent_file(const AnsiString& path) {
  if (note_book_mode || !recent_files) return;
  add_recent_path(*recent_files, path);
}

// Call it once the colour manager and the brush engine exist: a missing one is skipped, and a
// later call returns at once because app_impl is set.
void c_app0::create_app_impl() {
  if (app_impl) return;
  app_impl = std::make_unique<c_app_impl>(this);
  if (ColorMgr* mgr = get_color_mgr()) mgr->AddListener(app_impl.get());
  if (BrushEngine* engine = get_paint_engine()) engine->SetColor(static_cast<int>(get_draw_color()));
}

void c_app0::notify_tool_option(int tool, int option) {
  for (int i = 0; i < app_listeners.size(); ++i) app_listeners[i]->OnToolOptionChanged(tool, option);
}

// A null view still raises the count and updates the navigator listeners and panels; the steps
// that need a particular view are skipped.
void c_app0::view_changed(c_pic_view* view) {
  ++view_change_count;
  if (view) {
    for (int i = 0; i < navi_ctrls.size(); ++i) {
      NaviView* navi = navi_ctrls[static_cast<size_t>(i)]->view.get();
      if (!navi || navi->main_view != view) continue;
      navi->EraseViewFrame();
      navi->DrawViewFrame();
    }
    for (int i = 0; i < sub_view_ctrls.size(); ++i) {
      c_sub_view* sub = sub_view_ctrls[static_cast<size_t>(i)]->view.get();
      if (sub && sub->followed_view == view) sub->on_followed_view_changed();
    }
  }
  for (int i = 0; i < navi_uis.size(); ++i) navi_uis[static_cast<size_t>(i)]->OnViewChanged();
  update_navi_panels();
  if (!view || !view->linked_view) return;
  // The link is a plain pointer that may outlast its view, so it is looked up among the live views
  // before it is used.
  if (is_live_pic_view(view->linked_view))
    sync_mirror_view(view, view->linked_view);
  else
    view->linked_view = nullptr;
}

// The navigators, sub views and navigator listeners hear of the active view on every call, also
// when it stays the same; the listeners once it is in place, since they read it.
void c_app0::set_active_view(c_view* view) {
  for (int i = 0; i < navi_ctrls.size(); ++i) navi_ctrls[static_cast<size_t>(i)]->SetView(view);
  for (int i = 0; i < sub_view_ctrls.size(); ++i) sub_view_ctrls[static_cast<size_t>(i)]->SetView(view);
  CPicture* pic = view ? view_picture(view) : nullptr;
  for (int i = 0; i < app_listeners.size(); ++i) app_listeners[i]->OnActivePicChanged(pic);
  if (view != g_active_view) {
    // The old canvas is reached through g_active_view, so its tool number is cleared before that
    // pointer changes.
    if (auto* old_canvas = dynamic_cast<c_pic_view*>(g_active_view ? view_canvas(g_active_view) : nullptr))
      old_canvas->SetToolNumber(0);
    g_active_view = view;
    if (view) {
      // Keeps the most recently activated view last: activating a in a, b, c gives b, c, a. A view
      // that is not in the list becomes active without being added.
      const int at = views.index_of(view);
      if (at >= 0) {
        views.erase(static_cast<unsigned>(at));
        views.push_back(view);
      }
      if (auto* canvas = dynamic_cast<c_pic_view*>(view_canvas(view))) canvas->SetToolNumber(get_current_tool());
      update_navi_panels();
    }
  }
  for (int i = 0; i < navi_uis.size(); ++i) navi_uis[static_cast<size_t>(i)]->OnActiveViewChanged();
}

void c_app0::Broadcast(const AnsiString& name, void* data, int) {
  // The tool windows belong to c_paint_app. While a base level is being constructed or destroyed
  // the cast gives null, and the notice is dropped.
  auto* app = dynamic_cast<c_paint_app*>(this);
  if (!app) return;
  // A window may not leave the list while it hears the notice; a copy keeps the walk safe anyway.
  const std::vector<TToolForm*> forms(app->tool_forms.begin(), app->tool_forms.end());
  for (TToolForm* form : forms) form->OnAppMessage(name, data);
}

c_app1::c_app1() = default;
c_app1::~c_app1() { delete_all(app_messages); }

c_paint_app::c_paint_app()
    : new_form(std::make_unique<c_new_form>()),
      tone_curve_form(std::make_unique<c_tone_curve_form>()),
      select_expand_form(std::make_unique<c_select_expand_form>()),
      layer_option_form(std::make_unique<c_layer_option_form>()),
      channel_option_form(std::make_unique<c_channel_option_form>()),
      brush_set_form(std::make_unique<c_brush_set_form>()),
      custom_brush_form(std::make_unique<c_custom_brush_form>()) {
  // Set before the hooks are made, since they answer through the application object.
  g_app = this;
  hooks_ = std::make_unique<app_hooks>(this);
}

// shutdown runs while the hooks and g_app still work. g_app is cleared before the records are
// deleted, so that a canvas view closing later finds no application in mark_canvas_view_dead and
// does not touch a freed record. The comparison leaves g_app alone when it names another
// application.
c_paint_app::~c_paint_app() {
  shutdown();
  hooks_.reset();
  g_active_view = nullptr;
  if (g_app == this) g_app = nullptr;
  delete_all(pic_records);
  delete_all(layer_records);
  delete_all(canvas_records);
}

c_paint_app* get_app() { return g_app; }

// The index is the record's position, 0 for the first. The -1 given without an application is
// ignored by the range check in mark_canvas_view_dead.
int register_canvas_view(CanvasView* view) {
  if (!g_app) return -1;
  g_app->canvas_records.push_back(new a_canvas{view, 0});
  return g_app->canvas_records.size() - 1;
}

void mark_canvas_view_dead(int index) {
  if (g_app && index >= 0 && index < g_app->canvas_records.size()) g_app->canvas_records[index]->dead = 1;
  // A script waiting for a click on this view would wait for ever.
  vsk::script_view_closed(index);
}

c_view* get_active_view() { return g_active_view; }
CPicture* get_active_view_pic() { return g_active_view ? view_picture(g_active_view) : nullptr; }
CPicture* get_current_cpicture() { return get_active_view_pic(); }
CLayer* get_active_layer(CPicture* pic) { return pic ? pic->GetCurrentLayer() : nullptr; }

// Takes ownership of the message either way, so the caller must not use it afterwards.
void post_app_message(c_app_message* message) {
  if (g_app)
    g_app->app_messages.push_back(message);
  else
    delete message;
}

void set_app_topmost(bool flag) {
  if (g_app) g_app->set_topmost(flag);
}

bool app_message_box(const AnsiString& text, unsigned int flags) {
  // Any answer other than 0 gives true, so the result does not tell which button was pressed.
  return MessageBox(nullptr, text, "Quorvalin", flags) != 0;
}

}  // namespace paint
