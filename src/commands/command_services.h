#pragma once
// What the commands need of the application, its views and the script host, in one interface.
// Every operation's default is the answer with no application: no picture, no view, no button
// held, silence, no dialog, no clipboard. The application installs its own object through
// command_services_hook at start-up and takes it out at shutdown; tests install a fake.

#include <vector>

#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

class Layer;
class Pic;
class PicView;

// The operations below that an application may not have built yet. A command resting on one the
// services do not provide is disabled, so that its menu item and keys do not offer what does
// nothing.
enum class app_operation {
  new_picture_dialog,
  save_for_web,
  copy_to_clipboard,
  copy_to_clipboard_with_alpha,
  cut_to_clipboard,
  expand_selection_dialog,
  contract_selection_dialog,
  options_dialog,
  tone_curve_dialog,
  free_transform,
  canvas_size_dialog,
};

class c_command_services {
 public:
  virtual ~c_command_services() = default;

  // The picture and the canvas view of the active document window.
  virtual Pic* current_pic() { return nullptr; }
  virtual PicView* current_pic_view() { return nullptr; }
  // The left button is held on the active canvas view: commands wait until the stroke or drag
  // is over.
  virtual bool is_active_view_left_down() { return false; }

  // Plays "<data root>/wav/<name>.wav" without waiting; silent when the file or the device is
  // missing.
  virtual void play_sound(const AnsiString& /*name*/) {}
  // The platform's message box with the product name as caption; true when the answer is not 0.
  virtual bool app_message_box(const AnsiString& /*text*/, int /*flags*/) { return false; }

  // The view commands on the current canvas view (nothing without one) and their enabled state.
  virtual void exec_view_command(int /*id*/) {}
  virtual bool is_view_command_enabled(int /*id*/) { return false; }
  // Runs script-menu entry id - cmd_script_first.
  virtual void exec_script_menu_command(int /*id*/) {}
  // The script host's menu entries in order ("folder/sub/name" captions); false without a script
  // host.
  virtual bool script_menu_entries(std::vector<AnsiString>& /*captions*/) { return false; }

  // Application operations behind the command objects. An implementation that builds one of
  // the app_operation ones says so through provides.
  virtual bool provides(app_operation /*op*/) { return false; }
  virtual void new_picture_dialog() {}
  virtual void new_picture_from_preset() {}
  virtual void open_file_dialog() {}
  virtual void save_picture(Pic* /*pic*/) {}
  virtual void save_picture_as(Pic* /*pic*/) {}
  // Closes the active view with its save prompt (asked only at its picture's last view).
  virtual void close_current_view() {}
  virtual void save_for_web(Pic* /*pic*/) {}
  virtual void copy_to_clipboard(Pic* /*pic*/) {}
  virtual void copy_to_clipboard_with_alpha(Pic* /*pic*/) {}
  virtual void cut_to_clipboard(Pic* /*pic*/) {}
  virtual void paste_clipboard(Pic* /*pic*/, bool /*with_alpha*/) {}
  // The clipboard offers a device-independent bitmap.
  virtual bool clipboard_has_dib() { return false; }
  virtual void fill_current_layer(Pic* /*pic*/) {}
  virtual void expand_selection_dialog() {}
  virtual void contract_selection_dialog() {}
  // A new unsaved copy of the picture, shown in a new view.
  virtual void duplicate_picture(Pic* /*pic*/) {}
  virtual void options_dialog() {}
  // The tone-curve dialogs on a filter of the current layer: RGB, or hue, saturation and value.
  virtual void tone_curve_filter(bool /*hsv*/) {}
  // Sets the show-selection switch; with views, turning it off redraws them.
  virtual void set_show_selection(bool flag);
  // Selects a tool: tool state, cursor, views, tool box and tool options. Nothing without the
  // application.
  virtual void select_tool(int /*tool*/) {}
  // The brush-file dialog (save or open): the chosen path, "" when cancelled or without the
  // application.
  virtual AnsiString choose_brush_file(bool /*save*/) { return AnsiString(); }
  // Tells the user that a file could not be saved.
  virtual void save_failed_message() {}
  // The layer files: the layer as a PNG file, a pen-stroke layer as a pen-stroke file, and a new
  // pen-stroke layer read from one (a cancelled dialog or a file that cannot be read adds none).
  virtual void save_layer_png(Pic* /*pic*/, Layer* /*layer*/) {}
  virtual void save_pen_stroke_layer(Pic* /*pic*/, Layer* /*layer*/) {}
  virtual void load_pen_stroke_layer(Pic* /*pic*/) {}
  // The current canvas view's zoom (client pixels per picture pixel; 1 without a view), and
  // moving its floating pixels, lifting the selected ones first when nothing floats.
  virtual double view_zoom() { return 1; }
  virtual void move_float_by(int /*dx*/, int /*dy*/) {}
  // The eyedropper on the current layer at the mouse cursor, into the drawing colour or the
  // background colour; nothing without a canvas view.
  virtual void layer_eyedropper(bool /*background*/) {}
  // The free-transform window on the picture's current layer.
  virtual void free_transform(Pic* /*pic*/) {}
  // The canvas-size dialog and the change it asks for.
  virtual void canvas_size_dialog(Pic* /*pic*/) {}
  // Crops the canvas to the selection's bounds.
  virtual void trim_canvas_to_selection(Pic* /*pic*/) {}
  // Deletes every comic-panel guide of the current canvas view; nothing without one.
  virtual void clear_koma_guides() {}
};

// The installed services; the default object answers for "no application".
extern hook<c_command_services*()> command_services_hook;
inline c_command_services& command_services() { return *command_services_hook(); }

}  // namespace paint
