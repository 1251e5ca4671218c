#pragma once
// The brush set controls: TBrushSetList shows the user's brush sets, one row each, and TBrushSet
// the first slots of the set chosen there (as many rows as there are user sets). Pressing a
// named slot loads it into the current brush; the slot list stores, updates, clears and reorders
// slots through the buttons its owner hands it; set rows are reordered by dragging and renamed
// by a double click. TBrushSetPanel puts a pair side by side for the panel columns.
//
// The brush manager owns every set and slot brush; rows only point at them. A set row keeps the
// set it was given until the next refresh (sets added later get no row). Changes are told to the
// other windows as "brush_set changed" (data: the set) and "brush_set name changed".

#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"

class TBrushSet;
class TBrushSetList;

class TBrushSetItem : public sgui::TGraphicControl2 {
 public:
  TBrushSetItem(TComponent* owner, TBrushSet* slots);

  TBrushSet* owner_list;
  paint::c_custom_brush* brush = nullptr;  // not owned

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDoubleClick(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
};

class TBrushSet : public sgui::TWinControl2 {
 public:
  explicit TBrushSet(TComponent* owner);

  ptrvector<TBrushSetItem> rows;  // children
  paint::c_brush_set* set = nullptr;
  TBrushSetItem* selected = nullptr;
  // Given by the owner; every use tolerates null.
  TControl* store_button = nullptr;
  TControl* delete_button = nullptr;
  TControl* up_button = nullptr;
  TControl* down_button = nullptr;

  void ShowSet(paint::c_brush_set* s);
  void SelectSlot(TBrushSetItem* row);
  void StoreSlot();
  void StoreOrUpdate();
  void UpdateSlot();
  void ClearSlot();
  void MoveUp();
  void MoveDown();
  void UpdateMoveButtons();
  // The first k slots of the set (k = rows showing a brush) take the rows' brushes in row order.
  void WriteOrder();
  void OnBrushSetChanged(paint::c_brush_set* s);

  void Draw() override;
  void Resized() override;

 private:
  void move(int from, int to);
  void show_store_state(bool named);
  void broadcast_change();
};

class TBrushSetListItem : public sgui::TGraphicControl2 {
 public:
  TBrushSetListItem(TComponent* owner, TBrushSetList* list);

  TBrushSetList* owner_list;
  paint::c_brush_set* set = nullptr;  // not owned

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void LeftDoubleClick(int x, int y, WPARAM keys) override;
  void Draw() override;
};

class TBrushSetList : public sgui::TWinControl2 {
 public:
  class c_brush_set_ui2 : public paint::c_brush_set_ui {
   public:
    explicit c_brush_set_ui2(TBrushSetList* l) : list(l) {}
    void on_user_sets_changed() override;
    TBrushSetList* list;
  };

  explicit TBrushSetList(TComponent* owner);
  ~TBrushSetList() override;

  ptrvector<TBrushSetListItem> rows;  // children
  TBrushSetListItem* selected = nullptr;
  TBrushSet* slot_list = nullptr;
  c_brush_set_ui2 listener{this};
  int press_y = 0;  // of the last press on a row, in row coordinates

  void SetSlotList(TBrushSet* list);
  void SelectItem(TBrushSetListItem* row);
  void Refresh();
  // The row under a point in list coordinates; null for none.
  TBrushSetListItem* ItemAt(int x, int y) const;

  void Draw() override;
  void Resized() override;
};

namespace paint {

class TBrushSetPanel : public sgui::TWinControl2 {
 public:
  explicit TBrushSetPanel(TComponent* owner);

  TBrushSet* slot_list;
  TBrushSetList* set_list;

  // Rows 17 high: the panel is W x (rows x 17 + 2), the set list left, the slot list right.
  void SetLayoutWidth(int width) override;
};

// The number of user brush sets, and so of rows in both lists.
int brush_set_row_count();

}  // namespace paint
