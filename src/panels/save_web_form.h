#pragma once
// The form of the save-for-web dialog (its wrapper: c_save_web_form in dialog_forms.h): three
// rows, scale in percent, width and height in pixels, with OK and Cancel at the right. The three
// sliders the form has always carried stay hidden and take no part.

#include "panels/ui_object.h"

class TForm;
class TLabel;
class TButton;
class TComboBox;
class TQVSlider;

namespace paint {

class TSaveWebFormObjectBase : public TQVUIObject {
 public:
  TSaveWebFormObjectBase();
  ~TSaveWebFormObjectBase() override;

  TForm* Form = nullptr;
  TQVSlider* hidden_sliders[3] = {};
  TLabel* scale_label = nullptr;
  TLabel* width_label = nullptr;
  TLabel* height_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TComboBox* scale_combo = nullptr;
  TComboBox* width_combo = nullptr;
  TComboBox* height_combo = nullptr;
};

class TSaveWebFormObject : public TSaveWebFormObjectBase {};

// The largest export side: the system's limit on a picture's side.
constexpr int kLargestExportSide = 30000;

// The largest ratio of export size to picture size that keeps both sides within the limit.
double largest_export_ratio(int picture_width, int picture_height);
// An export side for the picture side at the ratio: truncated toward zero, at least 1; the ratio
// is first limited to 0..largest (a negative one gives 1).
int export_side(int picture_side, double ratio, double largest);

}  // namespace paint
