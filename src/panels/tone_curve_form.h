#pragma once
// The form of the tone-curve dialogs (its wrapper: c_tone_curve_form in dialog_forms.h): the
// curve editor, the channel list, OK and Cancel; the HSV variant adds a hue bar below the editor
// and one left of it. The form object keeps the filter being previewed.

#include "panels/ui_object.h"

class TForm;
class TLabel;
class TButton;
class TComboBox;
class TSplineCtrl;
class TBitmapView;
class c_dib24;
class c_tone_curve;

namespace paint {

class Filter;

class TToneCurveFormObjectBase : public TQVUIObject {
 public:
  TToneCurveFormObjectBase();
  ~TToneCurveFormObjectBase() override;

  TForm* Form = nullptr;
  TSplineCtrl* spline = nullptr;
  TLabel* channel_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TComboBox* channel_combo = nullptr;
};

class TToneCurveFormObject : public TToneCurveFormObjectBase {
 public:
  Filter* filter = nullptr;
  // The HSV variant's hue bars (null in the RGB one); the form owns them.
  TBitmapView* hue_columns = nullptr;
  TBitmapView* hue_rows = nullptr;
};

// The value of a curve at input i, as both change handlers read it: a free-hand curve's table
// entry (i limited to the table), or the spline at i / (count - 1) scaled to count - 1, limited to
// 0..count - 1 and truncated.
int tone_curve_value(const c_tone_curve& curve, int i);

// Hue bars at full saturation and value: columns from hue 360 (shown as 0) at the left down
// towards 0 at the right; rows from 0 at the top to just under 360 at the bottom. Nothing for a
// null or empty image.
void fill_hue_bar_columns(c_dib24* bitmap);
void fill_hue_bar_rows(c_dib24* bitmap);

}  // namespace paint
