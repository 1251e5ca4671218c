#pragma once
// The key settings window: a key pressed in it picks a key-command record (the table chosen by
// the held modifiers, as the application's key handler chooses it), whose flags the check boxes
// show and edit and whose brush text, colour and layer name the three buttons set from what is
// current. Edits act on the record in memory at once; the application saves the tables.
//
// The held flags come only from this window's own key events, so a modifier released while the
// window had no focus stays held here until it goes down and up again in the window. Setting a
// box from code never runs its click handler. One window, made at start-up and freed at shutdown
// after its bounds are saved; its bounds and visibility live under "key2_form.*".

#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

class TQVCheckBox;

namespace paint {

class c_config_file;
class c_key_cmd2;

class TKeyForm : public TForm {
 public:
  explicit TKeyForm(TComponent* owner);
  ~TKeyForm() override;

  void FormKeyDown(WORD& key, TShiftState shift);
  void FormKeyUp(WORD& key, TShiftState shift);
  void UpdateCaption();
  void LoadBounds(c_config_file* file);
  void SaveBounds(c_config_file* file);

  void EnabledBoxClick();
  void TemporaryBoxClick();
  void ColorBoxClick();
  void BrushBoxClick();
  void LayerBoxClick();
  void set_brush_btnClick();
  void set_color_btnClick();
  void set_layer_btnClick();

  TLabel* Label1 = nullptr;
  TSpeedButton* set_brush_btn = nullptr;
  TSpeedButton* set_color_btn = nullptr;
  TSpeedButton* set_layer_btn = nullptr;

  unsigned char held_alt = 0, held_shift = 0, held_ctrl = 0;
  int key = 0;
  unsigned char alt = 0, shift = 0, ctrl = 0;
  TQVCheckBox* enabled_box = nullptr;
  TQVCheckBox* temporary_box = nullptr;
  TQVCheckBox* brush_box = nullptr;
  TQVCheckBox* color_box = nullptr;
  TQVCheckBox* layer_box = nullptr;
  c_key_cmd2* selected = nullptr;  // not owned; null until a key picked one

 private:
  void show_record();
};

// The window; null when none.
extern TKeyForm* KeyForm;
TKeyForm* create_key_form();
// Saves its bounds into the layout settings, then frees it.
void destroy_key_form();

// This window's name of a virtual-key code ("F1", "num3", "Tab;", "\\", "A").
AnsiString key_code_name(int key);

}  // namespace paint
