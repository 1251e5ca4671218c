#pragma once
// The application's own listener: colour changes go to the brush engine, and a change of the
// current layer or of a layer's visibility refreshes the tool cursor (a hidden layer shows the
// no-entry cursor). Every picture the application opens or creates gets it.

#include "document/pic_listener.h"

namespace paint {

class c_app0;

class c_app_impl : public ColorListener, public PicListener {
 public:
  explicit c_app_impl(c_app0* owner);
  ~c_app_impl() override = default;

  void OnColorChanged(RgbHsv color, int slot) override;
  void OnCurrentLayerChanged(Layer* now, Layer* before) override;
  void OnLayerChanged(Layer* layer, int what) override;

  c_app0* app;
};

}  // namespace paint
