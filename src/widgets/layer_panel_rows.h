#pragma once
// The two rows a panel column places above and below the layer list, both editing the current
// layer of the active picture. The head row (TLayerPanel1) holds the blend-mode list, the opacity
// slider, the "lock alpha" and "group" check boxes and the button with the layer menu; the button
// row (TLayerPanel2) holds the new-folder, new-layer and delete buttons.
//
// The head row's controls do not listen to the picture: each sits in an idle list from its
// construction to its destruction and reads the current layer again there, leaving the shown
// value alone while there is no current layer. Each change goes through the picture's layer
// operations inside its current-command id.

#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

class TMenuItem;
class TPopupMenu;

namespace paint {

// Current-command ids of the head row's edits.
constexpr int layer_cmd_clipping = 0x8532;
constexpr int layer_cmd_preserve_transparency = 0x8533;
constexpr int layer_cmd_opacity = 0x8534;
constexpr int layer_cmd_blend_mode = 0x8535;

class TLayerBlendModeList : public TMenuList {
 public:
  explicit TLayerBlendModeList(TComponent* owner);
  ~TLayerBlendModeList() override;

  TMenuItem* pass_item = nullptr;  // owned by the menu

  void BeforePopup() override;
  void Selected() override;
  void IdleUpdate() override;

 private:
  void add(const AnsiString& caption);
};

class TLayerOpacitySlider : public TQVSlider {
 public:
  explicit TLayerOpacitySlider(TComponent* owner);
  ~TLayerOpacitySlider() override;
  void Changed() override;
  void IdleUpdate() override;
};

class TPreserveTransparencyCheckBox : public TQVCheckBox {
 public:
  explicit TPreserveTransparencyCheckBox(TComponent* owner);
  ~TPreserveTransparencyCheckBox() override;
  void Changed() override;
  void IdleUpdate() override;
};

class TGroupPrevCheckBox : public TQVCheckBox {
 public:
  explicit TGroupPrevCheckBox(TComponent* owner);
  ~TGroupPrevCheckBox() override;
  void Changed() override;
  void IdleUpdate() override;
};

class TLayerPopupButton : public TPopupButton {
 public:
  explicit TLayerPopupButton(TComponent* owner);
  ~TLayerPopupButton() override;

  std::unique_ptr<TPopupMenu> menu;
  // The seven command items in menu order (owned by the menu).
  TMenuItem* items[7] = {};

  // The enabled states of the items, set each time the menu opens.
  void MenuPopup();
  void IdleUpdate() override;
};

class TLayerPanel1 : public sgui::TWinControl2 {
 public:
  explicit TLayerPanel1(TComponent* owner);

  TLayerBlendModeList* blend_list;
  TLayerOpacitySlider* opacity_slider;
  TPreserveTransparencyCheckBox* lock_alpha;
  TGroupPrevCheckBox* group;
  TLayerPopupButton* menu_button;

  void SetLayoutWidth(int width) override;
};

class TLayerPanel2 : public sgui::TWinControl2 {
 public:
  explicit TLayerPanel2(TComponent* owner);

  TCommandButton* new_folder;
  TCommandButton* new_layer;
  TCommandButton* delete_layer;

  void SetLayoutWidth(int width) override;
};

}  // namespace paint
