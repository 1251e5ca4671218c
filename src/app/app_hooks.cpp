/*
 * Connects the hooks of the document, brush, tool, command and view code to the running
 * application. Building an app_hooks creates one installed object, whose hook_scope members tie
 * each hook to a lambda or function, and then sets up the shortcut table and the view blits. Three
 * service objects in it answer for colours, tools and commands, and the hooks hand out their
 * addresses. The lambdas use the application pointer they were built with, while the command
 * services ask get_app() at each call and skip the work when it gives null.
 */
#include "app/app_hooks.h"

#include "app/active_view.h"
#include "app/app.h"
#include "app/clipboard_commands.h"
#include "app/color_mgr.h"
#include "app/idle_loop.h"
#include "app/key_routing.h"
#include "app/quorvalin_form.h"
#include "app/recorder_link.h"
#include "app/tool_links.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/fill/seed_fill.h"
#include "brush/library/brush_links.h"
#include "brush/library/brush_text.h"
#include "commands/cmd_info_list.h"
#include "commands/command_services.h"
#include "commands/preset_sizes.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/paint/paint_services.h"
#include "document/selection/alpha_channels.h"
#include "files/file_ui_hooks.h"
#include "panels/dialog_forms.h"
#include "panels/tool_option_objects.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "tools/koma_guide.h"
#include "tools/tool_services.h"
#include "platform/gui/application.h"
#include "platform/gui/controls.h"
#include "platform/gui/keyboard.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/sub_view.h"
#include "script/script_host.h"
#include "view/view_blits.h"
#include "view/view_commands.h"
#include "view/view_services.h"
#include "view/zoom_steps.h"

namespace paint {

namespace {

// The colour manager as painting sees it; the plain pair stands in while there is none.
class app_paint_colors : public i_paint_colors {
 public:
  // The choice is made anew at each call, so a manager that appears or goes away later takes
  // effect at once. The two stores are not matched up here: a colour set on the plain pair is not
  // carried over to the manager.
  uint32_t drawing_color() override { return get_color_mgr() ? get_draw_color() : plain.drawing_color(); }
  uint32_t background_color() override { return get_color_mgr() ? get_back_color() : plain.background_color(); }
  void set_drawing_color(uint32_t rgb) override {
    if (get_color_mgr())
      set_draw_color(rgb);
    else
      plain.set_drawing_color(rgb);
  }
  bool transparent() override { return get_color_mgr() ? get_color_mgr()->transparent : plain.transparent(); }
  // Hands out the ramp itself and not a copy, so the caller sees later changes to it.
  const uint16_t* gradient() override { return get_color_mgr() ? get_color_mgr()->ramp : plain.gradient(); }

 private:
  c_plain_paint_colors plain;
};

// Passes tool events on to the application. It uses the stored pointer without a null check, so it
// needs a live application for as long as it is in use.
class app_tool_services : public c_tool_services {
 public:
  explicit app_tool_services(c_paint_app* a) : app(a) {}
  void notify_tool_option(int tool, int kind) override { app->notify_tool_option(tool, kind); }
  // Sets the cursor without comparing it with the id in force, so it also takes effect when the
  // mode is the same.
  void update_tool_cursor() override { app->set_cursor(static_cast<short>(current_tool_ui_mode())); }
  // The option panels are windows: without the window system the inert objects stand in.
  std::unique_ptr<c_tool_option_object> create_option_object(tool_option_kind kind) override {
    // The base class makes the inert objects, so tools can run and be configured with no window
    // system started.
    if (!Application) return c_tool_services::create_option_object(kind);
    return create_tool_option_object(kind);
  }
  c_paint_app* app;
};

// The commands that open a dialog.
bool provides_dialog_command(app_operation op) {
  // Operations that fall to the default are not refused yet: provides() also asks
  // app_provides_clipboard_and_transform.
  switch (op) {
    case app_operation::options_dialog:
    case app_operation::new_picture_dialog:
    case app_operation::save_for_web:
    case app_operation::expand_selection_dialog:
    case app_operation::contract_selection_dialog:
    case app_operation::tone_curve_dialog:
      return true;
    default:
      return false;
  }
}

// The canvas view of the active document window; null without one.
CanvasView* active_canvas_view() {
  // A null result is handed on as it is to exec_view_command and is_view_command_enabled, so both
  // have to accept a null view.
  c_view* v = get_active_view();
  return v ? v->canvas_view() : nullptr;
}

// Carries out what the command code asks of the application. Most methods forward to c_paint_app
// or to the view in front; the only state kept here is the two brush file dialogs. Without an
// application the forwarding methods return quietly, so a caller gets no sign that nothing
// happened.
class app_command_services : public c_command_services {
 public:
  Pic* current_pic() override { return get_current_pic(); }
  void exec_script_menu_command(int id) override { vsk::exec_script_menu_command(id); }
  bool script_menu_entries(std::vector<AnsiString>& captions) override { return vsk::script_menu_captions(captions); }
  PicView* current_pic_view() override { return get_current_pic_view(); }
  bool is_active_view_left_down() override {
    c_view* v = get_active_view();
    // Both the view and its inner view may be missing; either case counts as the button being up.
    return v && v->view && v->view->left_down;
  }
  void exec_view_command(int id) override { paint::exec_view_command(active_canvas_view(), id); }
  bool is_view_command_enabled(int id) override { return paint::is_view_command_enabled(active_canvas_view(), id); }
  // The paint:: prefix is needed here and in the similar calls: the bare name would find this
  // member first, and the method would call itself without end.
  void play_sound(const AnsiString& name) override { paint::play_sound(name); }
  bool app_message_box(const AnsiString& text, int flags) override {
    return paint::app_message_box(text, static_cast<unsigned>(flags));
  }
  void open_file_dialog() override {
    if (c_paint_app* a = get_app()) a->open_file_dialog();
  }
  void new_picture_from_preset() override {
    if (c_paint_app* a = get_app()) a->quick_new_canvas();
  }
  void save_picture(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->save_picture(pic);
  }
  void save_picture_as(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->save_picture_as(pic);
  }
  void close_current_view() override { close_view_with_prompt(get_active_view()); }
  void fill_current_layer(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->fill_selection(pic);
  }
  void set_show_selection(bool flag) override { paint::set_show_selection(flag); }
  void select_tool(int tool) override {
    if (c_paint_app* a = get_app()) a->select_tool(static_cast<unsigned short>(tool));
  }
  // Returns an empty string when the user cancels, so callers must take that as no choice. Each
  // dialog is built at its first use and kept, so the filter and the default extension are set
  // once.
  AnsiString choose_brush_file(bool save) override {
    if (save) {
      if (!brush_save) {
        brush_save = std::make_unique<c_qv_save_dialog>("brush_file_dialog");
        brush_save->set_filter(brush_file_filter);
        // Only the save dialog gets a default extension; the open dialog is set up with the filter
        // alone.
        brush_save->set_default_ext("qvb");
      }
      return brush_save->execute("") ? brush_save->get_file_name() : AnsiString();
    }
    if (!brush_open) {
      brush_open = std::make_unique<c_qv_open_dialog>("brush_file_dialog");
      brush_open->set_filter(brush_file_filter);
    }
    return brush_open->execute() ? brush_open->get_file_name() : AnsiString();
  }
  void save_failed_message() override { paint::save_failed_message(); }
  void save_layer_png(Pic* pic, Layer* layer) override {
    if (c_paint_app* a = get_app()) a->export_layer_png(pic, layer);
  }
  void save_pen_stroke_layer(Pic* pic, Layer* layer) override {
    if (c_paint_app* a = get_app()) a->export_vector_layer(pic, layer);
  }
  void load_pen_stroke_layer(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->import_vector_layer(pic);
  }
  double view_zoom() override {
    // The cast gives null both for no view and for a view of another kind, so one test covers the
    // two. The zoom then counts as 1.
    auto* view = dynamic_cast<c_pic_view*>(get_current_pic_view());
    return view ? view->GetZoom() : 1;
  }
  void move_float_by(int dx, int dy) override {
    if (auto* view = dynamic_cast<CanvasView*>(get_current_pic_view())) view->MoveFloatBy(dx, dy);
  }
  void layer_eyedropper(bool background) override {
    auto* view = dynamic_cast<CanvasView*>(get_current_pic_view());
    // Without a control there is no client area in which to place the pointer.
    if (!view || !view->control) return;
    // The layer is read at the picture point under the pointer, wherever the view has scrolled,
    // zoomed or turned the picture within its control.
    const Pos2d cursor = view->CursorClientPos();
    // Client coordinates become picture coordinates here, and the same point serves both the
    // background and the drawing colour.
    const Pos2d p = view->ScreenToPic(cursor.x, cursor.y);
    if (background)
      view->SpuitLayerBackColor(p);
    else
      view->SpuitLayerSelectColor(p);
  }
  void trim_canvas_to_selection(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->trim_canvas_to_selection(pic);
  }
  void clear_koma_guides() override {
    // The guides belong to the view's tools, so the ones cleared are those of the view in front.
    if (auto* view = dynamic_cast<CanvasView*>(get_current_pic_view())) paint::clear_koma_guides(view->tools);
  }
  bool provides(app_operation op) override {
    // An operation is provided if either source claims it; a new dialog command needs its case in
    // provides_dialog_command to be seen here.
    return provides_dialog_command(op) || app_provides_clipboard_and_transform(op);
  }
  void new_picture_dialog() override {
    if (c_paint_app* a = get_app()) a->new_canvas_dialog();
  }
  void save_for_web(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->save_for_web(pic);
  }
  void expand_selection_dialog() override {
    if (c_paint_app* a = get_app()) a->expand_selection_dialog();
  }
  void contract_selection_dialog() override {
    if (c_paint_app* a = get_app()) a->contract_selection_dialog();
  }
  void duplicate_picture(Pic* pic) override {
    // The copy is made at the picture's own size. The picture is tested here because its width and
    // height are read before the call.
    if (c_paint_app* a = get_app(); a && pic) a->duplicate_picture(pic, pic->width, pic->height);
  }
  void options_dialog() override {
    if (c_paint_app* a = get_app()) a->options_dialog();
  }
  void tone_curve_filter(bool hsv) override {
    // One operation covers two dialogs, and hsv picks between them.
    if (c_paint_app* a = get_app()) hsv ? a->hsv_filter() : a->tone_curve_filter();
  }
  void copy_to_clipboard(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->copy_to_clipboard(pic);
  }
  void copy_to_clipboard_with_alpha(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->copy_to_clipboard_alpha(pic);
  }
  void cut_to_clipboard(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->cut_to_clipboard(pic);
  }
  void paste_clipboard(Pic* pic, bool with_alpha) override {
    if (c_paint_app* a = get_app()) a->paste_clipboard(pic, with_alpha);
  }
  bool clipboard_has_dib() override { return paint::clipboard_has_dib(); }
  void free_transform(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->free_transform(pic);
  }
  void canvas_size_dialog(Pic* pic) override {
    if (c_paint_app* a = get_app()) a->canvas_size_dialog(pic);
  }

  std::unique_ptr<c_qv_save_dialog> brush_save;
  std::unique_ptr<c_qv_open_dialog> brush_open;
};

}  // namespace

// Holds the services and the hooks that refer to them. Members are built in the order of their
// declaration and destroyed in reverse, so the services exist before the first hook and outlast
// the last one. Some lambdas capture this object's address, so it must not be moved or copied.
struct app_hooks::installed {
  explicit installed(c_paint_app* a)
      : app(a),
        tools(a),
        pic_reg(register_picture,
                [a](CPicture* pic) {
                  // The number returned is the new record's index, 0 for the first picture, and is
                  // what mark_picture_deleted later expects.
                  a->pic_records.push_back(new a_pic{pic, 0});
                  return a->pic_records.size() - 1;
                }),
        pic_dead(mark_picture_deleted,
                 [a](int n) {
                   // The record is marked and stays in the list, because removing it would shift
                   // the numbers of the pictures after it. A number outside the list is ignored.
                   if (n >= 0 && n < a->pic_records.size()) a->pic_records[n]->dead = 1;
                 }),
        layer_reg(register_layer,
                  [a](CLayer* layer) {
                    // The id is taken before the record is added, so it equals the record's index:
                    // with five records the layer gets 5 and its record lands at 5.
                    layer->id = a->layer_records.size();
                    a->layer_records.push_back(new a_layer{layer, 0});
                  }),
        layer_dead(mark_layer_destroyed,
                   [a](CLayer* layer) {
                     // A layer made before the application has no record of its own.
                     const int n = layer->id;
                     // Being in range is not enough: an unregistered layer whose id happened to be
                     // 0 would otherwise mark the first record, which belongs to another layer.
                     if (n >= 0 && n < a->layer_records.size() && a->layer_records[n]->object == layer)
                       a->layer_records[n]->dead = 1;
                   }),
        pic_view(get_current_pic_view, [] { return get_active_view() ? view_canvas(get_active_view()) : nullptr; }),
        paint_colors(get_paint_colors, [this] { return &colors; }),
        paint_view(get_paint_view_state, [](Pic*) { return active_paint_view_state(); }),
        brush_mode(get_brush_mode, [] { return tool_brush_mode(); }),
        transparent(transparent_color_on, [] { return get_color_mgr() && get_color_mgr()->transparent; }),
        listener_add(add_app_listener,
                     [a](AppListener* l) {
                       // A null listener is dropped here, so code that walks the list meets none
                       // from this hook.
                       if (l) a->app_listeners.push_back(l);
                     }),
        listener_remove(remove_app_listener, [a](AppListener* l) { a->app_listeners.remove(l); }),
        message(file_message,
                [](const AnsiString& text, const AnsiString& caption) {
                  MessageBox(nullptr, text, caption, MB_OK | MB_ICONWARNING);
                }),
        question(file_question,
                 [](const AnsiString& text, const AnsiString& caption) {
                   // Any answer other than Yes counts as no.
                   return MessageBox(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
                 }),
        tool_svc(tool_services_hook, [this] { return &tools; }),
        command_svc(command_services_hook, [this] { return &commands; }),
        zoom(get_zoom_steps, [a]() -> const TStringList* { return a->zoom_steps.get(); }),
        topmost(app_topmost_hook, [](bool flag) { set_app_topmost(flag); }),
        let_go(key_let_go_hook, [a](int key) { a->key_up(key, 0); }),
        stroke_end(stroke_ended, [] {
          // Strokes are reported only while the recorder link is active; otherwise the end of a
          // stroke does nothing here.
          if (recorder_link_active()) notify_recorder();
        }),
        seed_fill(seed_fill_mask, &run_seed_fill_mask),
        quick_wand(magic_wand_select, &run_magic_wand_select) {}

  c_paint_app* app;
  // These three must stay above the hook_scope members, which hand out the addresses of the
  // colours, tools and commands.
  app_paint_colors colors;
  app_tool_services tools;
  app_command_services commands;
  // A new hook needs a member here and an entry in the constructor. Keep both lists in the same
  // order, since it is the order here that C++ follows.
  hook_scope<decltype(register_picture)> pic_reg;
  hook_scope<decltype(mark_picture_deleted)> pic_dead;
  hook_scope<decltype(register_layer)> layer_reg;
  hook_scope<decltype(mark_layer_destroyed)> layer_dead;
  hook_scope<decltype(get_current_pic_view)> pic_view;
  hook_scope<decltype(get_paint_colors)> paint_colors;
  hook_scope<decltype(get_paint_view_state)> paint_view;
  hook_scope<decltype(get_brush_mode)> brush_mode;
  hook_scope<decltype(transparent_color_on)> transparent;
  hook_scope<decltype(add_app_listener)> listener_add;
  hook_scope<decltype(remove_app_listener)> listener_remove;
  hook_scope<decltype(file_message)> message;
  hook_scope<decltype(file_question)> question;
  hook_scope<decltype(tool_services_hook)> tool_svc;
  hook_scope<decltype(command_services_hook)> command_svc;
  hook_scope<decltype(get_zoom_steps)> zoom;
  hook_scope<decltype(app_topmost_hook)> topmost;
  hook_scope<decltype(key_let_go_hook)> let_go;
  hook_scope<decltype(stroke_ended)> stroke_end;
  // This hook and the next are given plain functions, as they need neither the application pointer
  // nor this object.
  hook_scope<decltype(seed_fill_mask)> seed_fill;
  hook_scope<decltype(magic_wand_select)> quick_wand;
};

// Held through a unique_ptr, so the address the lambdas captured stays the same for the life of
// the hooks.
app_hooks::app_hooks(c_paint_app* app) : hooks(std::make_unique<installed>(app)) {
  install_shortcut_table();
  install_view_blits();
}

// Defined here because unique_ptr can delete installed only where the type is complete.
app_hooks::~app_hooks() = default;

}  // namespace paint
