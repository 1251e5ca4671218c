#pragma once
// The colour panel: the HSV picker, the drawing/background colour box, the HSV and RGB sliders
// and the swatches stacked in one column, with a menu that shows or hides the four parts, loads
// and saves swatch files, opens the colour options and copies the drawing colour into the
// selection display, the picture's paper, the brush circle and the ruler colours.
//
// The panel is one page of a tool window; the window creates it, sets `window`, and calls
// Relayout once. The column sizes the window's client height when the panel is the window's only
// page (auto_size).

#include <memory>

#include "panels/ui_object.h"

class TPanel;
class TPopupMenu;
class TMenuItem;
class TPopupButton;
class TFBColorControl;
class THSVControl;
class THSVSliders;
class TRGBControl;
class TSwatchControl;
class TToolForm;

namespace paint {
class c_color_config_form;
class c_config_file;
class c_qv_open_dialog;
class c_qv_save_dialog;
}  // namespace paint

class TColorCtrl1ObjectBase : public TQVUIObject {
 public:
  TColorCtrl1ObjectBase();
  ~TColorCtrl1ObjectBase() override;

  TPanel* main_panel = nullptr;
  TFBColorControl* color_box = nullptr;
  THSVControl* picker = nullptr;
  TRGBControl* rgb_sliders = nullptr;
  TPopupButton* menu_button = nullptr;
  TSwatchControl* swatches = nullptr;
  THSVSliders* hsv_sliders = nullptr;
  TPopupMenu* menu = nullptr;

  TMenuItem* item_hsv = nullptr;
  TMenuItem* item_hsv_sliders = nullptr;
  TMenuItem* item_rgb = nullptr;
  TMenuItem* item_swatches = nullptr;
  TMenuItem* item_load = nullptr;
  TMenuItem* item_save = nullptr;
  TMenuItem* item_options = nullptr;
  TMenuItem* item_selection_color = nullptr;
  TMenuItem* item_background = nullptr;
  TMenuItem* item_background_white = nullptr;
  TMenuItem* item_brush_circle_color = nullptr;
  TMenuItem* item_ruler_color = nullptr;
};

class TColorCtrl1Object : public TColorCtrl1ObjectBase {
 public:
  explicit TColorCtrl1Object(const AnsiString& key);
  ~TColorCtrl1Object() override;

  // Stacks the visible parts from the picker's top down and sizes the panel (and the window).
  void Relayout();
  // Ticks the four parts; the background items only with a current picture.
  void MenuPopup(TObject* sender);
  void MenuClick(TObject* sender);
  void LoadClick(TObject* sender);
  void SaveClick(TObject* sender);
  // The picker's side from the picker-size setting, held to the range its slider offers.
  void ApplyPickerSize();

  // The four visibility flags under the panel's keys (nothing without a file).
  void SaveParts(paint::c_config_file* file);
  void LoadParts(paint::c_config_file* file);

  // "color_form.<part>.visible", prefixed by the key and a dot when the key is not empty.
  AnsiString part_key(const char* part) const;

  bool auto_size = true;
  int picker_top = 4;
  TToolForm* window = nullptr;
  AnsiString key;
  std::unique_ptr<paint::c_qv_save_dialog> save_dialog;
  std::unique_ptr<paint::c_qv_open_dialog> open_dialog;
  std::unique_ptr<paint::c_color_config_form> options_dialog;

  static constexpr int kMinPickerSize = 120;
  static constexpr int kMaxPickerSize = 360;
};
