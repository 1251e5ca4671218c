#pragma once
// The preferences dialog: the application-wide numbered settings (undo count, recent-file count,
// maximum brush size, user brush sets, tablet coordinates, caching, memory compression, canvas in
// the main window, navigator options) and the auto-fold flag of each floating tool window.
//
// The maximum-brush-size slider is bound to its setting and writes it at every change, so it
// stays changed after Cancel; everything else is written only on OK. Reading the fold flags opens
// the predefined tool windows that are opened on demand (they stay open); a custom window that
// does not exist leaves its box unticked and is never written.

#include <array>

#include "panels/ui_object.h"

class TForm;
class TButton;
class TGroupBox;
class TQVCheckBox;
class TQVSlider;
class TToolForm;

namespace paint {

class TOptionFormObjectBase : public TQVUIObject {
 public:
  TOptionFormObjectBase();
  ~TOptionFormObjectBase() override;

  TForm* Form = nullptr;
  TQVSlider* undo_slider = nullptr;
  TQVSlider* recent_slider = nullptr;
  TQVSlider* brush_size_slider = nullptr;
  TQVSlider* brush_sets_slider = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TQVCheckBox* tablet_box = nullptr;
  TQVCheckBox* cache_box = nullptr;
  TQVCheckBox* pack_layers_box = nullptr;
  TQVCheckBox* pack_active_box = nullptr;
  TQVCheckBox* pack_undo_box = nullptr;
  TGroupBox* fold_group = nullptr;
  TQVCheckBox* fold_brush_box = nullptr;
  TQVCheckBox* fold_brush_set_box = nullptr;
  TQVCheckBox* fold_color_box = nullptr;
  TQVCheckBox* fold_layer_box = nullptr;
  TQVCheckBox* fold_navi_box = nullptr;
  TQVCheckBox* fold_tool_option_box = nullptr;
  std::array<TQVCheckBox*, 4> fold_custom_boxes{};
  TQVCheckBox* canvas_in_main_box = nullptr;
  TQVCheckBox* navi_rotation_box = nullptr;
  TQVCheckBox* navi_zoom_box = nullptr;
};

class TOptionFormObject : public TOptionFormObjectBase {};

// The tool windows whose fold flag the dialog edits.
enum class fold_window_kind { layer, color, brush, brush_set, navi, tool_option, panel1, panel2, custom1, custom2, custom3, custom4 };

// The window of that kind; with create set, a predefined window that is opened on demand is
// opened first. Null when there is none (custom windows are never created here).
TToolForm* fold_window(fold_window_kind kind, bool create);

class c_option_form : public c_gene_form {
 public:
  c_option_form();
  ~c_option_form() override;

  // Fills the dialog from the settings and the tool windows.
  void read_settings();
  // On 1 the values are written back.
  int execute();

  TOptionFormObject* object;  // owned
  TQVCheckBox* panel1_box = nullptr;
  TQVCheckBox* panel2_box = nullptr;

  // The box of a fold window.
  TQVCheckBox* fold_box(fold_window_kind kind) const;
};

}  // namespace paint
