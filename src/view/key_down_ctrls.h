#pragma once
// The floating brush-size slider of a canvas view: shown at the canvas's top-left corner while
// the key of the brush tool's command is held, hidden at the key's release. Moving it sets the
// current brush's size and shows the size as a circle on the active canvas view while dragged.
//
// Ownership: the record owns its slider for the view's life; the slider has no owner component
// and is parented to the view's canvas control only while shown.

class TObject;
class TQVSlider2;

namespace paint {

class CanvasView;

class c_key_down_ctrls {
 public:
  // The slider's range is 1 to the largest brush size as read now: a change of that setting
  // shows in a new view, after the next start.
  c_key_down_ctrls();
  virtual ~c_key_down_ctrls();
  c_key_down_ctrls(const c_key_down_ctrls&) = delete;
  c_key_down_ctrls& operator=(const c_key_down_ctrls&) = delete;

  // Places the slider at (0, 0) 100 x 20 in the view's canvas control; the brush cursor circle
  // is left alone meanwhile.
  void show();
  virtual void hide();

  TQVSlider2* slider;  // owned
  CanvasView* view = nullptr;
};

// The slider's change event: the brush size follows the slider, and the active canvas view shows
// it as a circle while the slider is dragged.
void key_down_ctrls_changed(c_key_down_ctrls* ctrls, TObject* sender);

}  // namespace paint
