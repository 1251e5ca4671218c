#include "app/startup.h"

#include <cstdio>

#include "app/app.h"
#include "app/app_cursors.h"
#include "app/app_impl.h"
#include "app/app_resource.h"
#include "app/color_mgr.h"
#include "app/idle_loop.h"
#include "app/key_form.h"
#include "app/note_book.h"
#include "app/quorvalin_form.h"
#include "app/tool_box.h"
#include "app/ui_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "document/compose/blend_plugin.h"
#include "document/image_object.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "document/undo/temp_file.h"
#include "document/undo/temp_files.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/dprint.h"
#include "foundation/task_mgr.h"
#include "foundation/tool_kinds.h"
#include "panels/tool_option_panel.h"
#include "panels/panel_column.h"
#include "panels/tool_form.h"
#include "panels/vec_prs.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"
#include "platform/gui/timer.h"
#include "script/script_host.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "widgets/navi_ctrls.h"

namespace paint {

// What start-up creates, held in the order shutdown takes it down (see c_paint_app::shutdown).
struct c_app_parts {
  std::unique_ptr<c_dib24> folder_open, folder_close;
  std::unique_ptr<c_blend_plugins> plugins;
  std::unique_ptr<hook_scope<decltype(blend_plugins_hook)>> plugins_scope;
  std::unique_ptr<c_tool_data> tool_data;
  std::unique_ptr<ColorMgr> colors;
  std::unique_ptr<c_brush_mgr> brushes;
  std::unique_ptr<TileMgr> tiles;
  std::unique_ptr<ScTileMgr> sc_tiles;
  std::unique_ptr<hook_scope<decltype(get_tile_mgr)>> tiles_scope;
  std::unique_ptr<hook_scope<decltype(get_sc_tile_mgr)>> sc_tiles_scope;
  std::unique_ptr<c_temp_files> temp_files;
  std::unique_ptr<hook_scope<decltype(get_temp_files)>> temp_files_scope;
  std::unique_ptr<swap_store_link> swap_link;
  std::unique_ptr<BrushEngine> engine;
  std::unique_ptr<TTimer> timer;
  std::unique_ptr<hook_scope<decltype(idle_participants::panels)>> panels_idle;
};

void c_app_parts_deleter::operator()(c_app_parts* parts) const { delete parts; }

c_dib24* c_paint_app::folder_bitmap(bool open) const {
  if (!parts_) return nullptr;
  return open ? parts_->folder_open.get() : parts_->folder_close.get();
}

unsigned short start_tool() {
  if (c_config_file* main = get_main_config()) return static_cast<unsigned short>(main->read_int("n10001", 2));
  return get_current_tool();
}

namespace {

// The parts of tool selection that exist: the tool, its cursor and the application listeners.
void select_start_tool(c_paint_app* app, unsigned short tool) {
  if (c_tool_data* data = get_tool_data()) data->set_tool(tool);
  app->set_cursor(static_cast<short>(tool_to_ui_mode(tool)));
  for (int i = 0; i < app->app_listeners.size(); ++i) app->app_listeners[i]->OnToolChanged(tool);
  app->place_tool_option_panel(tool);
  if (TToolBoxForm* box = get_tool_box()) box->SelectToolButton(tool);
}

}  // namespace

void c_paint_app::init() {
  parts_.reset(new c_app_parts);
  c_app_parts& p = *parts_;
  // 1. Folders, lists, settings store, start sound.
  p.folder_open = load_named_bitmap("folder_open");
  p.folder_close = load_named_bitmap("folder_close");
  init_base();
  dprint_start_step("base");
  // 2. Blend plug-ins.
  p.plugins = std::make_unique<c_blend_plugins>();
  p.plugins->load_blend_plugins();
  dprint_start_step("blend plug-ins");
  c_blend_plugins* plugins = p.plugins.get();
  p.plugins_scope = std::make_unique<hook_scope<decltype(blend_plugins_hook)>>(blend_plugins_hook,
                                                                               [plugins] { return plugins; });
  // 4. Managers.
  create_managers();
  dprint_start_step("managers");
  // 5-6. Icons; the temporary folder and the brush folders.
  resource.load_icons();
  dprint_start_step("icons");
  if (c_config_file* main = get_main_config()) {
    read_temp_dir_setting();
    bitmap_folder = main->get_string("bitmap_folder", "/");
    texture_folder = main->get_string("texture_folder", "/");
  }
  // 8-9. Tool windows, the 200 ms timer.
  create_tool_forms();
  dprint_start_step("tool windows");
  p.timer = std::make_unique<TTimer>(nullptr);
  p.timer->SetInterval(200);
  p.timer->SetOnTimer([this](TObject*) { on_timer(); });
  p.timer->SetEnabled(true);
  // 10-11. The start tool; the application's listener.
  select_start_tool(this, start_tool());
  dprint_start_step("start tool");
  create_app_impl();
  // 12. The key settings window.
  if (Application) create_key_form();
  dprint_start_step("key form");
  // 12. The note book's active page.
  if constexpr (note_book_mode_built)
    open_note_book(config_get_string(get_main_config(), "active_note", "book01"), -1);
}

void c_paint_app::create_managers() {
  c_app_parts& p = *parts_;
  p.tool_data = std::make_unique<c_tool_data>();
  // The option panels are made as their tools are first chosen (the start tool's when it is
  // selected): building all nine would draw their texts, and load the font engine, before the
  // first window is up.
  p.tool_data->create_option_objects_on_demand();
  dprint_start_step("  tool option objects");
  p.colors = std::make_unique<ColorMgr>();
  dprint_start_step("  colour manager");
  p.brushes = std::make_unique<c_brush_mgr>();
  p.brushes->load();
  dprint_start_step("  brushes");
  p.tiles = std::make_unique<TileMgr>();
  p.sc_tiles = std::make_unique<ScTileMgr>();
  TileMgr* tiles = p.tiles.get();
  ScTileMgr* sc_tiles = p.sc_tiles.get();
  p.tiles_scope = std::make_unique<hook_scope<decltype(get_tile_mgr)>>(get_tile_mgr, [tiles] { return tiles; });
  p.sc_tiles_scope =
      std::make_unique<hook_scope<decltype(get_sc_tile_mgr)>>(get_sc_tile_mgr, [sc_tiles] { return sc_tiles; });
  p.temp_files = std::make_unique<c_temp_files>(tiles, sc_tiles);
  c_temp_files* store = p.temp_files.get();
  p.temp_files_scope =
      std::make_unique<hook_scope<decltype(get_temp_files)>>(get_temp_files, [store] { return store; });
  p.swap_link = std::make_unique<swap_store_link>();
  p.engine = std::make_unique<BrushEngine>();
  dprint_start_step("  tile pools, engine");
  create_key_tables();
  dprint_start_step("  key tables");
}

void c_paint_app::create_tool_forms() {
  create_tool_box();
  dprint_start_step("  tool box");
  if (Application) create_vec_prs_form();
  dprint_start_step("  pressure window");
  c_config_file* layout = get_layout_config();
  // The standard windows that were open at the last quit, then the two that always exist.
  open_default_tool_forms(layout);
  dprint_start_step("  standard tool windows");
  TToolForm* brush_set = create_brush_set_form();
  dprint_start_step("  brush-set window");
  TToolForm* option = create_tool_option_form();
  dprint_start_step("  tool-option window");
  for (int i = 0; i < 5; ++i) {
    const AnsiString key = "custom" + std::to_string(i);
    const AnsiString text = config_get_string(layout, key + ".panels", "");
    if (text.IsEmpty()) continue;
    TToolForm* form = create_tool_form(key, text);
    form->custom_index = i;
    tool_forms.push_back(form);
  }
  tool_forms.push_back(brush_set);
  tool_forms.push_back(option);
  tool_option_form = option;
  parts_->panels_idle = std::make_unique<hook_scope<decltype(idle_participants::panels)>>(
      idle_hooks().panels, [](int& budget, bool& done) { idle_tool_form_panels(budget, done); });
}

void c_paint_app::destroy_tool_forms() {
  if (!parts_) return;
  parts_->panels_idle.reset();
  // Each window writes its keys as it goes; a custom slot without a window is written empty.
  TToolForm* custom[5] = {};
  for (TToolForm* form : tool_forms)
    if (form->custom_index >= 0 && form->custom_index < 5) custom[form->custom_index] = form;
  auto free_key = [this](const char* key) {
    for (TToolForm* form : tool_forms)
      if (form->key == key) {
        tool_forms.remove(form);
        form->Free();
        return;
      }
  };
  for (const char* key : {"lview_form", "パネル1", "s2", "color_form", "brush_set_form", "brush_form", "layer_form",
                          "navi_form"})
    free_key(key);
  c_config_file* layout = get_layout_config();
  for (int i = 0; i < 5; ++i) {
    config_set_string(layout, "custom" + std::to_string(i) + ".panels", custom[i] ? custom[i]->panels : AnsiString());
    if (!custom[i]) continue;
    tool_forms.remove(custom[i]);
    custom[i]->Free();
  }
  tool_option_form = nullptr;
  free_key("tool_option_form");
  // What is left has no key of the predefined windows (a bare window someone added).
  while (tool_forms.size() > 0) {
    TToolForm* form = tool_forms.back();
    tool_forms.pop_back();
    form->Free();
  }
  free_retired_tool_forms();
  destroy_tool_box();
}

void c_paint_app::delete_managers() {
  c_app_parts& p = *parts_;
  save_key_tables();
  p.swap_link.reset();
  p.temp_files_scope.reset();
  p.temp_files.reset();
  p.engine.reset();
  p.brushes.reset();
  p.sc_tiles_scope.reset();
  p.tiles_scope.reset();
  p.sc_tiles.reset();
  p.tiles.reset();
  if (app_impl && p.colors) p.colors->RemoveListener(app_impl.get());
  p.colors.reset();
  app_impl.reset();
}

void c_paint_app::shutdown() {
  if (!parts_) return;
  c_app_parts& p = *parts_;
  p.timer.reset();
  if (c_config_file* main = get_main_config()) {
    if (p.tool_data) main->set_int("n10001", p.tool_data->tool);
    main->set_string("texture_folder", texture_folder);
    main->set_string("bitmap_folder", bitmap_folder);
    if (note) {
      main->set_string("active_note", note->name);
      main->set_int(note->name + ".active_page", note->active_page);
      main->set_int(note->name + ".last_page", note->last_page);
    }
  }
  p.tool_data.reset();
  destroy_key_form();
  destroy_tool_forms();
  set_active_view(nullptr);
  for (int i = 0; i < views.size(); ++i) detach_view_followers(view_canvas(views[i]));
  for (int i = 0; i < dead_views.size(); ++i) detach_view_followers(view_canvas(dead_views[i]));
  for (int i = 0; i < views.size(); ++i) idle_hooks().delete_view(views[i]);
  views.clear();
  for (int i = 0; i < dead_views.size(); ++i) idle_hooks().delete_view(dead_views[i]);
  dead_views.clear();
  note.reset();
  delete_all(pictures);
  delete_all(dead_pictures);
  clip_object.reset();
  auto_save_clocks.clear();
  delete_managers();
  p.plugins_scope.reset();
  p.plugins.reset();
  destroy_task_mgr();
  p.folder_open.reset();
  p.folder_close.reset();
  parts_.reset();
}

}  // namespace paint

namespace {

TMainForm* g_main_form = nullptr;

}  // namespace

TMainForm* get_main_form() { return g_main_form; }

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  g_main_form = this;
  SetBorderStyle(bsNone);
  SetBorderIcons(0);
  SetClientWidth(8);
  SetClientHeight(5);
  SetCaption("MainForm");
  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  if (g_main_form == this) g_main_form = nullptr;
}

void TMainForm::FormCreate() {
  recent_paths = std::make_unique<TStringList>();
  // A start-up step that throws takes the half-started application down with it.
  // The panel-2 window's column makes its controls while the application starts.
  paint::register_tool_group_controls();
  paint::register_colour_panel_controls();
  paint::register_brush_panel_controls();
  paint::register_navigator_panel_controls();
  dprint_start_step("control registers");
  auto app = std::make_unique<paint::c_paint_app>();
  app->init();
  app.release();
  dprint_start_step("application");
  paint::create_ui_mgr();
  dprint_start_step("UI manager");
  paint::load_cursors();
  dprint_start_step("cursors");
  // The script host comes last. Without it the program runs on with an empty script menu.
  try {
    paint::vsk::create_script_host();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvalin: scripting is off: %s\n", e.what());
  }
  dprint_start_step("script host");
  OnCloseQuery = [this](TObject*, bool& can_close) { FormCloseQuery(can_close); };
  if (Application) {
    Application->OnIdle = [this](TObject* sender, bool& done) { AppIdle(sender, done); };
    Application->OnMessage = [this](MSG& msg, bool& handled) { AppMessage(msg, handled); };
    // Activation changes nothing of the application's yet; the handlers are where it would.
    Application->OnActivate = [](TObject*) {};
    Application->OnDeactivate = [](TObject*) {};
  }
}

void TMainForm::FormDestroy() {
  paint::vsk::delete_script_host();
  if (Application) {
    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->OnActivate = nullptr;
    Application->OnDeactivate = nullptr;
  }
  // The manager, then the windows, go before the views they held; the application deletes the
  // views through the window list's hook, so that hook stays until the application is gone.
  paint::delete_ui_mgr();
  paint::free_main_windows();
  delete paint::get_app();
  paint::destroy_main_windows();
  recent_paths.reset();
  dump_object_counts();
}

// Every way of quitting ends here or in the close of the window that stands for the program
// (SIGTERM closes this form, the window manager and the Exit item close window 0), and both ask
// about every modified picture. A second request while the prompts are up is refused: it must
// not ask again from inside the first question, nor quit under it.
void TMainForm::FormCloseQuery(bool& can_close) {
  if (asking_) {
    can_close = false;
    return;
  }
  paint::c_ui_mgr* mgr = paint::get_ui_mgr();
  if (!mgr) return;
  asking_ = true;
  bool ok = true;
  try {
    mgr->confirm_save_all(ok);
  } catch (...) {
    asking_ = false;
    throw;
  }
  asking_ = false;
  if (!ok) can_close = false;
}

void TMainForm::AppIdle(TObject*, bool& done) {
  if (Visible()) Hide();
  if (paint::c_paint_app* app = paint::get_app()) app->idle(done);
}

void TMainForm::AppMessage(MSG& msg, bool& handled) { paint::app_message(msg, handled); }

namespace paint {

void open_start_pictures(const std::vector<AnsiString>& paths) {
  c_paint_app* app = get_app();
  if (!app) return;
  if (TQuorvalinForm* first = main_form_at(0)) set_current_main_form(first);
  for (const AnsiString& path : paths) {
    try {
      // A picture that cannot be read is reported, with the reason; the rest still open.
      app->open_document(path);
    } catch (...) {
      if (Application) Application->HandleException(Application);
    }
  }
}

}  // namespace paint
