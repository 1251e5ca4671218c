#pragma once
// A value list shown as a popup menu below the control. Each item's Tag is its value; the list
// shows the caption of the selected one. SelectText and SelectValue change the selection without
// notification; only a pick from the menu calls OnSelect and Selected. The list owns its menu,
// and the menu its items (Clear replaces both).

#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"

class TMenuItem;
class TPopupMenu;

class TMenuList : public sgui::TWinControl2 {
 public:
  explicit TMenuList(TComponent* owner);
  ~TMenuList() override;

  int value = 0;
  AnsiString text;
  TPopupMenu* popup = nullptr;  // owned
  TNotifyEvent OnSelect;
  ptrvector<TMenuItem> items;  // owned by the menu
  COLORREF text_color = 0;

  TMenuItem* AddItem(const AnsiString& caption, int value);
  void Clear();
  // The value of the last item with that caption (kept when none has it).
  void SelectText(const AnsiString& t);
  // The caption of the first item with that value (kept when none has it).
  void SelectValue(int v);

  // After a pick from the menu, after OnSelect.
  virtual void Selected();
  // Just before the menu opens.
  virtual void BeforePopup();

  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;

 private:
  void new_menu();
  void item_clicked(TObject* sender);
};
