// The save-for-web dialog: the export size as a scale or as a width or height that keeps the
// picture's proportions.

#include "panels/save_web_form.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/pic.h"
#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "platform/gui/vcl_numbers.h"
#include "widgets/slider.h"

namespace paint {

double largest_export_ratio(int picture_width, int picture_height) {
  const double w = std::max(picture_width, 1), h = std::max(picture_height, 1);
  return std::min(kLargestExportSide / w, kLargestExportSide / h);
}

int export_side(int picture_side, double ratio, double largest) {
  if (!(ratio > 0)) return 1;
  double side;
  if (ratio >= largest) {
    // At the limit the longer side comes out at exactly the limit, not a rounding step below it.
    side = std::floor(picture_side * largest + 1e-9);
  } else {
    side = std::trunc(picture_side * ratio);
  }
  return static_cast<int>(std::clamp(side, 1.0, static_cast<double>(kLargestExportSide)));
}

TSaveWebFormObjectBase::TSaveWebFormObjectBase() {
  Form = make_dialog_form(356, 158, "SaveWebForm");
  for (TQVSlider*& s : hidden_sliders) {
    s = place<TQVSlider>(Form, 0, 0, 100, 30);
    s->SetVisible(false);
  }
  scale_label = place_label_ending_at(Form, 8, 72, 20, "倍率%");
  width_label = place_label_ending_at(Form, 8, 72, 52, "幅");
  height_label = place_label_ending_at(Form, 8, 72, 84, "高さ");
  ok_button = place_button(Form, 256, 14, "OK", mrOk);
  cancel_button = place_button(Form, 256, 46, "Cancel", mrCancel);
  scale_combo = place<TComboBox>(Form, 80, 16, 145, 21);
  width_combo = place<TComboBox>(Form, 80, 48, 145, 21);
  height_combo = place<TComboBox>(Form, 80, 80, 145, 21);
}

TSaveWebFormObjectBase::~TSaveWebFormObjectBase() { FreeAndNil(Form); }

int c_save_web_form::execute(Pic* picture) {
  if (!picture) return mrCancel;
  run_pointer<Pic> keep(pic, picture);
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TSaveWebFormObject>();
  run_pointer<TSaveWebFormObject> running(object, o.get());
  o->Form->SetText("web用に保存");
  for (const char* item : {"12.5", "25", "33.3", "50", "100"}) o->scale_combo->Items()->Add(item);
  o->scale_combo->SetText("100");
  o->width_combo->SetText(IntToStr(picture->width));
  o->height_combo->SetText(IntToStr(picture->height));
  const TNotifyEvent changed = [this](TObject* sender) { on_size_changed(sender); };
  o->scale_combo->OnChange = changed;
  o->width_combo->OnChange = changed;
  o->height_combo->OnChange = changed;
  const int result = show_modal(o->Form);
  if (result == mrOk) {
    // The fields may hold a size typed past the limit; the export never passes it.
    width = std::clamp(StrToInt(o->width_combo->Text()), 1, kLargestExportSide);
    height = std::clamp(StrToInt(o->height_combo->Text()), 1, kLargestExportSide);
  }
  return result;
}

void c_save_web_form::on_size_changed(TObject* sender) {
  if (!object || !pic) return;
  const int w = pic->width, h = pic->height;
  const double largest = largest_export_ratio(w, h);
  // The combos' texts set here run no handler (the platform's combo box tells only the user's
  // own changes).
  if (sender == object->scale_combo) {
    const double s = StrToFloat(object->scale_combo->Text()) * 0.01;
    object->width_combo->SetText(IntToStr(export_side(w, s, largest)));
    object->height_combo->SetText(IntToStr(export_side(h, s, largest)));
  } else if (sender == object->width_combo) {
    const double r = std::min(static_cast<double>(StrToInt(object->width_combo->Text())) / w, largest);
    object->scale_combo->SetText(FloatToStr(r * 100));
    object->height_combo->SetText(IntToStr(export_side(h, r, largest)));
  } else if (sender == object->height_combo) {
    const double r = std::min(static_cast<double>(StrToInt(object->height_combo->Text())) / h, largest);
    object->scale_combo->SetText(FloatToStr(r * 100));
    object->width_combo->SetText(IntToStr(export_side(w, r, largest)));
  }
}

}  // namespace paint
