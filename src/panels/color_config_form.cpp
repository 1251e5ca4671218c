/*
 * Edits five integer settings, the swatch grid and the HSV size, through sliders in a modal form.
 * The constructor only places the controls; read_settings then gives them captions, ranges and
 * current values. The settings are written back only after OK, so moving a slider changes nothing
 * by itself and Cancel needs no undo.
 */
#include "panels/color_config_form.h"

#include <memory>

#include "foundation/config_globals.h"
#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "platform/language.h"
#include "widgets/slider.h"

namespace paint {

namespace {

void set_slider(TQVSlider* s, const char* english, const char* japanese, int lo, int hi, int value) {
  s->caption = tr(english, japanese);
  s->SetIntRange(lo, hi);
  s->SetValue(value);
}

}  // namespace

TColorConfigObjectBase::TColorConfigObjectBase() {
  Form = make_dialog_form(353, 232, "ColorConfig");
  hsv_size_slider = place<TQVSlider>(Form, 8, 166, 240, 30);
  ok_button = place_button(Form, 262, 12, "OK", mrOk);
  cancel_button = place_button(Form, 262, 44, "Cancel", mrCancel);
  // The four grid sliders are placed in this group, so their positions count from its corner. The
  // last ends at 120 + 30 = 150, within the height of 156.
  swatch_group = place<TGroupBox>(Form, 8, 4, 240, 156);
  columns_slider = place<TQVSlider>(swatch_group, 8, 18, 224, 30);
  rows_slider = place<TQVSlider>(swatch_group, 8, 52, 224, 30);
  cell_width_slider = place<TQVSlider>(swatch_group, 8, 86, 224, 30);
  cell_height_slider = place<TQVSlider>(swatch_group, 8, 120, 224, 30);
}

TColorConfigObjectBase::~TColorConfigObjectBase() { FreeAndNil(Form); }

void c_color_config_form::read_settings() {
  // object is set only while execute runs, so a call at another time does nothing.
  if (!object) return;
  object->swatch_group->SetText(tr("swatch", "パレット"));
  set_slider(object->columns_slider, "x count", "横個数", 8, 16, g_setting_30301);
  set_slider(object->rows_slider, "y count", "縦個数", 8, 16, g_setting_30302);
  set_slider(object->cell_width_slider, "cell width", "マス目 幅", 8, 32, g_setting_30303);
  set_slider(object->cell_height_slider, "cell height", "マス目 高さ", 8, 32, g_setting_30304);
  set_slider(object->hsv_size_slider, "HSV size", "HSV サイズ", 120, 360, g_setting_30305);
}

int c_color_config_form::execute() {
  // An installed answer returns before any form exists, so the write-back below is skipped.
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TColorConfigObject>();
  run_pointer<TColorConfigObject> running(object, o.get());
  o->Form->SetText(tr("color window option", "色ウィンドウ 設定"));
  // Must follow the setting of object above, since read_settings reaches the sliders through it.
  read_settings();
  const int result = show_modal(o->Form);
  // The sliders belong to o, so their values have to be copied out before it is destroyed on
  // return.
  if (result == mrOk) {
    g_setting_30301 = static_cast<int>(o->columns_slider->GetValue());
    g_setting_30302 = static_cast<int>(o->rows_slider->GetValue());
    g_setting_30303 = static_cast<int>(o->cell_width_slider->GetValue());
    g_setting_30304 = static_cast<int>(o->cell_height_slider->GetValue());
    g_setting_30305 = static_cast<int>(o->hsv_size_slider->GetValue());
  }
  return result;
}

}  // namespace paint
