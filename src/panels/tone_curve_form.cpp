// The tone-curve dialogs: five curves (RGB, red, green, blue, opacity) or three (hue, saturation,
// value) that remap the current layer through a filter previewed by the idle pass. The dialog
// only writes the filter's tables and restarts its preview; the caller commits or reverts.

#include "panels/tone_curve_form.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/paint/filter.h"
#include "foundation/color_helpers.h"
#include "foundation/dib.h"
#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "widgets/small_widgets.h"
#include "widgets/spline_ctrl.h"

namespace paint {

namespace {

constexpr int kRgbCurves = 5;
constexpr int kHsvCurves = 3;
constexpr int kHueBarThickness = 10;

// Paints a rainbow along one axis. By rows the hue rises from 0 at the top; by columns it falls
// from left to right, so with w = 180 column 0 gives 360 % 360 = 0 and column 179 gives 2. An
// absent or empty bitmap is left alone.
void fill_hue_bar(c_dib24* bitmap, bool by_column) {
  if (!bitmap || bitmap->is_null() || bitmap->width <= 0 || bitmap->height <= 0) return;
  const int w = bitmap->width, h = bitmap->height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The left edge's hue is 360, the same colour as 0.
      const int hue = by_column ? (w - x) * 360 / w % 360 : y * 360 / h;
      const Rgb c = hsv_to_rgb_360(Hsv{hue, 255, 255});
      // The bytes of a 24-bit pixel lie in the order blue, green, red.
      unsigned char* p = bitmap->pixel_address(x, y);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
}

// The curves of the editor, when it holds at least n of them.
bool has_curves(const TToneCurveFormObject* o, int n) { return o && o->spline && o->spline->curves.size() >= n; }

}  // namespace

// Maps input i to an output through the drawn table if the curve is free-hand or has no spline,
// else through the spline. A curve without entries gives 0, and a table index out of range takes
// the nearest end.
int tone_curve_value(const c_tone_curve& curve, int i) {
  const int n = curve.count;
  if (n <= 0) return 0;
  if (curve.free_hand || !curve.spline) {
    if (curve.table.empty()) return 0;
    const int last = std::min(n, static_cast<int>(curve.table.size())) - 1;
    return curve.table[static_cast<size_t>(std::clamp(i, 0, last))];
  }
  // With one entry the division by n - 1 below would be by zero.
  if (n == 1) return 0;
  // The spline works on 0 to 1 on both axes, so i is scaled down and the result up: for n = 256,
  // an eval of 0.5 gives 127.5, cut to 127.
  const double v = (n - 1) * curve.spline->eval(static_cast<double>(i) / (n - 1));
  // Must come before the clamp, which lets NaN through to a cast with no defined result.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(n - 1)));
}

void fill_hue_bar_columns(c_dib24* bitmap) { fill_hue_bar(bitmap, true); }

void fill_hue_bar_rows(c_dib24* bitmap) { fill_hue_bar(bitmap, false); }

TToneCurveFormObjectBase::TToneCurveFormObjectBase() {
  Form = make_dialog_form(383, 305, "ToneCurveForm");
  // The HSV dialog hangs its hue bars on this editor, below it at y = 40 + 220 = 260 and to its
  // left at x = 24 - 10 = 14, so keep that space free.
  spline = place<TSplineCtrl>(Form, 24, 40, 220, 220);
  channel_label = place<TLabel>(Form, 24, 14, 64, 16, "チャンネル");
  ok_button = place_button(Form, 276, 12, "OK", mrOk);
  cancel_button = place_button(Form, 276, 44, "Cancel", mrCancel);
  channel_combo = place<TComboBox>(Form, 96, 10, 140, 21);
}

TToneCurveFormObjectBase::~TToneCurveFormObjectBase() { FreeAndNil(Form); }

namespace {

// The items must follow the order of the editor's curves, because the chosen index selects the
// curve. Callers set OnChange afterwards, so choosing item 0 here does not run their handler.
void fill_channel_list(TComboBox* list, std::initializer_list<const char*> items) {
  list->SetStyle(csDropDownList);
  for (const char* item : items) list->Items()->Add(item);
  list->SetItemIndex(0);
}

}  // namespace

int c_tone_curve_form::execute_rgb(Filter* f) {
  run_pointer<Filter> keep(filter, f);
  // An installed answer replaces the dialog and comes before the null check, so it also applies
  // without a filter.
  if (dialog_answer.installed()) return dialog_answer(*this, "execute_rgb");
  if (!f) return mrCancel;
  auto o = std::make_unique<TToneCurveFormObject>();
  run_pointer<TToneCurveFormObject> running(object, o.get());
  o->Form->SetText("トーンカーブ");
  o->filter = f;
  // A change raised while curves are still being added does nothing, as the handler waits for the
  // full five.
  o->spline->on_change = [this](TObject* sender) { on_rgb_curve_changed(sender); };
  // Starts at 1 because the editor already has its first curve.
  for (int k = 1; k < kRgbCurves; ++k) o->spline->AddCurve();
  fill_channel_list(o->channel_combo, {"RGB", "赤", "緑", "青", "不透明度"});
  o->channel_combo->OnChange = [this](TObject* sender) { on_channel_changed(sender); };
  return show_modal(o->Form);
}

void c_tone_curve_form::on_rgb_curve_changed(TObject*) {
  if (!has_curves(object, kRgbCurves) || !object->filter) return;
  Filter* f = object->filter;
  // Same order as the channel list, RGB first and opacity last; changing one without the other
  // would send a curve to the wrong table.
  unsigned char* tables[kRgbCurves] = {f->master, f->red, f->green, f->blue, f->alpha};
  for (int k = 0; k < kRgbCurves; ++k) {
    const c_tone_curve& curve = *object->spline->curves[static_cast<size_t>(k)];
    for (int i = 0; i < 256; ++i)
      tables[k][i] = static_cast<unsigned char>(std::clamp(tone_curve_value(curve, i), 0, 255));
  }
  // A fully transparent pixel stays fully transparent, whatever the opacity curve says.
  f->alpha[0] = 0;
  // Comes after the last table write, so the restarted preview works from the finished tables.
  f->ResetTiles();
}

int c_tone_curve_form::execute_hsv(Filter* f) {
  run_pointer<Filter> keep(filter, f);
  if (dialog_answer.installed()) return dialog_answer(*this, "execute_hsv");
  if (!f) return mrCancel;
  auto o = std::make_unique<TToneCurveFormObject>();
  run_pointer<TToneCurveFormObject> running(object, o.get());
  o->Form->SetText("トーンカーブ HSV");
  o->filter = f;
  TSplineCtrl* editor = o->spline;
  editor->on_change = [this](TObject* sender) { on_hsv_curve_changed(sender); };
  // One entry per degree, to match the 360 entries the change handler fills.
  editor->curves[0]->set_size(360, -1);
  for (int k = 1; k < kHsvCurves; ++k) editor->AddCurve();

  // Leaving out the editor's margins lines the bar up with the plot area, so a colour sits under
  // the hue it stands for.
  o->hue_columns = place<TBitmapView>(o->Form, editor->Left() + editor->left_margin, editor->Top() + editor->Height(),
                                      editor->Width() - editor->left_margin - editor->right_margin, kHueBarThickness);
  fill_hue_bar_columns(o->hue_columns->image());
  o->hue_rows = place<TBitmapView>(o->Form, editor->Left() - kHueBarThickness, editor->Top() + editor->top_margin,
                                   kHueBarThickness, editor->Height() - editor->top_margin - editor->bottom_margin);
  fill_hue_bar_rows(o->hue_rows->image());

  // The hue mapping is drawn directly into its 360-entry table.
  editor->curves[0]->free_hand = true;
  fill_channel_list(o->channel_combo, {"色相", "彩度", "明度"});
  o->channel_combo->OnChange = [this](TObject* sender) { on_channel_changed(sender); };
  return show_modal(o->Form);
}

void c_tone_curve_form::on_hsv_curve_changed(TObject*) {
  if (!has_curves(object, kHsvCurves) || !object->filter) return;
  Filter* f = object->filter;
  const auto& curves = object->spline->curves;
  // Hues run past 255, so they are stored as they come; saturation and value are limited to a
  // byte.
  for (int i = 0; i < 360; ++i) f->hue[i] = tone_curve_value(*curves[0], i);
  for (int j = 0; j < 256; ++j) {
    f->saturation[j] = static_cast<unsigned char>(std::clamp(tone_curve_value(*curves[1], j), 0, 255));
    f->value[j] = static_cast<unsigned char>(std::clamp(tone_curve_value(*curves[2], j), 0, 255));
  }
  f->ResetTiles();
}

void c_tone_curve_form::on_channel_changed(TObject*) {
  if (!object || !object->spline) return;
  // The list index is the curve index, so this one handler serves both dialogs.
  object->spline->SelectCurve(object->channel_combo->ItemIndex());
}

}  // namespace paint
