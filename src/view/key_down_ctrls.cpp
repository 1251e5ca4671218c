// The floating brush-size slider of a canvas view.

#include "view/key_down_ctrls.h"

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "platform/gui/controls.h"
#include "view/canvas_view.h"
#include "widgets/slider.h"

namespace paint {

// Shows and hides the size slider on a canvas view and passes its value to the current brush. The
// constructor hooks the slider's change event to key_down_ctrls_changed, which updates the brush
// and then the size circle.
c_key_down_ctrls::c_key_down_ctrls() : slider(new TQVSlider2(nullptr)) {
  slider->caption = "サイズ";
  slider->SetRange(1.0, max_brush_size());
  if (c_brush* brush = get_cur_brush()) slider->SetValue(brush->size);
  slider->on_change = [this](TObject* sender) { key_down_ctrls_changed(this, sender); };
}

c_key_down_ctrls::~c_key_down_ctrls() {
  // The record can go while the slider is still shown, so it leaves the canvas control before it
  // is deleted.
  slider->SetParent(nullptr);
  delete slider;
}

void c_key_down_ctrls::show() {
  if (!view) return;
  // The size may have changed since the slider was made or last shown.
  if (c_brush* brush = get_cur_brush()) slider->SetValue(brush->size);
  auto* parent = dynamic_cast<TWinControl*>(view->control);
  slider->SetBounds(0, 0, 100, 20);
  // A view without a windowed control leaves the slider unparented, yet popup_active is still set.
  if (parent) slider->SetParent(parent);
  view->popup_active = 1;
}

void c_key_down_ctrls::hide() {
  slider->SetParent(nullptr);
  if (view) view->popup_active = 0;
}

void key_down_ctrls_changed(c_key_down_ctrls* ctrls, TObject* sender) {
  c_brush* brush = get_cur_brush();
  if (!ctrls || !brush) return;
  // For another sender the size stays, but the circle below is still updated.
  if (sender == ctrls->slider) brush->set_size(ctrls->slider->value, true);
  show_active_brush_size_circle(brush->size, ctrls->slider->dragging);
}

}  // namespace paint
