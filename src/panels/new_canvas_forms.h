#pragma once
// The forms of the new-canvas and canvas-size dialogs (their wrappers: c_new_form in
// dialog_forms.h, c_canvas_size_form in canvas_size_form.h). Each builder makes the form and
// every child at fixed bounds; the form object owns the form, the form its children.

#include "panels/ui_object.h"

class TForm;
class TLabel;
class TEdit;
class TButton;
class TGroupBox;
class TComboBox;

namespace paint {

class TNewFormObjectBase : public TQVUIObject {
 public:
  TNewFormObjectBase();
  ~TNewFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* name_label = nullptr;
  TEdit* name_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TGroupBox* group = nullptr;
  TLabel* width_label = nullptr;
  TLabel* height_label = nullptr;
  TLabel* preset_label = nullptr;
  TLabel* resolution_label = nullptr;
  TComboBox* width_combo = nullptr;
  TComboBox* height_combo = nullptr;
  TComboBox* preset_combo = nullptr;
  TComboBox* resolution_combo = nullptr;
};

class TNewFormObject : public TNewFormObjectBase {};

class TCanvasSizeFormObjectBase : public TQVUIObject {
 public:
  TCanvasSizeFormObjectBase();
  ~TCanvasSizeFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* top_label = nullptr;
  TLabel* left_label = nullptr;
  TLabel* right_label = nullptr;
  TLabel* bottom_label = nullptr;
  TEdit* top_edit = nullptr;
  TEdit* left_edit = nullptr;
  TEdit* right_edit = nullptr;
  TEdit* bottom_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};

class TCanvasSizeFormObject : public TCanvasSizeFormObjectBase {};

// "config/preset_sizes.txt" of the data root.
AnsiString preset_sizes_path();

}  // namespace paint
