#pragma once
// The brush list panel: the user's brush sets beside the brushes of the selected set, with
// buttons that store the current brush into the selected slot, clear it and move it up or down
// (the slot list runs them, TBrushSet), and a menu button whose menu applies any named brush of
// the sample brush sets to the current brush. The sample menu is built once, when the panel is
// made.

#include <memory>

#include "panels/ui_object.h"

class TBrushSet;
class TBrushSetList;
class TMenuItem;
class TObject;
class TPanel;
class TPopupButton;
class TPopupMenu;
class TSpeedButton;
class TWinControl;

class TBrushCtrl2ObjectBase : public TQVUIObject {
 public:
  TBrushCtrl2ObjectBase();
  ~TBrushCtrl2ObjectBase() override;

  TPanel* main_panel = nullptr;
  TBrushSet* slot_list = nullptr;
  TBrushSetList* set_list = nullptr;
  TSpeedButton* store_button = nullptr;
  TSpeedButton* delete_button = nullptr;
  TSpeedButton* up_button = nullptr;
  TSpeedButton* down_button = nullptr;
  TPopupButton* menu_button = nullptr;
  TPopupMenu* sample_menu = nullptr;  // owned by the main panel
};

class TBrushCtrl2Object : public TBrushCtrl2ObjectBase {
 public:
  TBrushCtrl2Object();
  ~TBrushCtrl2Object() override;

  // Places the lists side by side in the main panel's width and the buttons at its right.
  virtual void Relayout();
  // A sample item: applies slot Tag & 255 of sample set Tag / 256 to the current brush with its
  // name; nothing for a slot that is out of range or has no name.
  void SampleClick(TObject* sender);
  // The lists' height: 17 per user set the brush manager holds, plus 2.
  static int list_height();
};

// Builds the brush list panel into the parent (its main panel fills the parent's client area).
// The caller deletes the panel before the parent.
std::unique_ptr<TBrushCtrl2Object> create_brush_ctrl2(TWinControl* parent);
