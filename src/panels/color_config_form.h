#pragma once
// The colour window options dialog: the swatch grid (columns, rows, cell width and height) and the
// size of the HSV picker, as five integer sliders whose ranges (not the settings store's) limit
// what can be chosen. The colour panel owns the wrapper and lays itself out anew after OK.

#include "panels/ui_object.h"

class TForm;
class TButton;
class TGroupBox;
class TQVSlider;

namespace paint {

class TColorConfigObjectBase : public TQVUIObject {
 public:
  TColorConfigObjectBase();
  ~TColorConfigObjectBase() override;

  TForm* Form = nullptr;
  TQVSlider* hsv_size_slider = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TGroupBox* swatch_group = nullptr;
  TQVSlider* columns_slider = nullptr;
  TQVSlider* rows_slider = nullptr;
  TQVSlider* cell_width_slider = nullptr;
  TQVSlider* cell_height_slider = nullptr;
};

class TColorConfigObject : public TColorConfigObjectBase {};

class c_color_config_form : public c_gene_form {
 public:
  c_color_config_form() : c_gene_form("color_preference_dialog") {}
  // On 1 the settings 30301-30305 take the sliders' values.
  int execute();
  // Captions by language, ranges, and the values of the settings.
  void read_settings();
  TColorConfigObject* object = nullptr;  // while execute runs
};

}  // namespace paint
