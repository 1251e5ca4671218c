/*
 * Creates the controls in the base constructor at fixed starting bounds; the derived constructor
 * then captions them, wires them together and fills the sample menu. Button clicks are passed to
 * the slot list, while a sample click finds its brush through the number packed into the menu
 * item's Tag. Relayout sets horizontal positions and widths only, so tops and heights stay as
 * construction left them. The brush manager is fetched anew at each use and may be null.
 */
#include "panels/brush_ctrl2.h"

#include <string>

#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "panels/panel_glyphs.h"
#include "platform/gui/buttons.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/buttons.h"

namespace {

template <class T>
T* child(TWinControl* parent, int left, int top, int width, int height) {
  // The parent serves both as constructor argument and as visual parent; the destructor frees the
  // main panel alone.
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

}  // namespace

TBrushCtrl2ObjectBase::TBrushCtrl2ObjectBase() {
  main_panel = new TPanel(nullptr);
  main_panel->SetBounds(0, 0, 184, 189);
  slot_list = child<TBrushSet>(main_panel, 68, 4, 73, 182);
  set_list = child<TBrushSetList>(main_panel, 0, 4, 65, 182);
  store_button = child<TSpeedButton>(main_panel, 148, 4, 33, 21);
  delete_button = child<TSpeedButton>(main_panel, 148, 27, 33, 21);
  up_button = child<TSpeedButton>(main_panel, 154, 52, 21, 21);
  down_button = child<TSpeedButton>(main_panel, 154, 75, 21, 21);
  menu_button = child<TPopupButton>(main_panel, 167, 100, 17, 17);
  sample_menu = new TPopupMenu(main_panel);
}

TBrushCtrl2ObjectBase::~TBrushCtrl2ObjectBase() {
  if (main_panel) main_panel->Free();
}

int TBrushCtrl2Object::list_height() {
  // The manager holds as many user sets as it could load (the setting held to 10 .. 20), whatever
  // number the settings file holds.
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  // With 20 user sets the height is 20 * 17 + 2 = 342; without a manager the row count comes from
  // brush_set_row_count.
  const int n = mgr ? mgr->user_sets.size() : paint::brush_set_row_count();
  return n * 17 + 2;
}

TBrushCtrl2Object::TBrushCtrl2Object() {
  // 1. Captions and glyphs.
  store_button->SetCaption(tr("set", "更新"));
  delete_button->SetCaption(tr("del", "削除"));
  set_panel_glyph(up_button, "up_arrow");
  set_panel_glyph(down_button, "down_arrow");

  // 2. One click handler for the four buttons.
  auto click = [this](TObject* sender) {
    if (sender == store_button) slot_list->StoreOrUpdate();
    else if (sender == delete_button) slot_list->ClearSlot();
    else if (sender == up_button) slot_list->MoveUp();
    else if (sender == down_button) slot_list->MoveDown();
  };
  for (TSpeedButton* b : {store_button, delete_button, up_button, down_button}) b->OnClick = click;

  // 3. The slot list runs the buttons; the set list shows its set there.
  slot_list->store_button = store_button;
  slot_list->delete_button = delete_button;
  slot_list->up_button = up_button;
  slot_list->down_button = down_button;
  // Called only after the slot list has its button pointers.
  slot_list->UpdateMoveButtons();
  set_list->SetSlotList(slot_list);

  // 4. The lists' height.
  const int h = list_height();
  slot_list->SetHeight(h);
  set_list->SetHeight(h);

  // 5. The main panel.
  main_panel->BevelOuter = bvNone;
  main_panel->BevelInner = bvNone;
  main_panel->OnResize = [this](TObject*) { Relayout(); };

  // 6. The sample menu.
  menu_button->popup_menu = sample_menu;
  if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) {
    for (int s = 0; s < mgr->sample_sets.size(); ++s) {
      paint::c_brush_set* set = mgr->sample_sets[static_cast<size_t>(s)];
      auto* sub = new TMenuItem(sample_menu);
      sub->SetCaption(set->name);
      for (int i = 0; i < set->slots.size(); ++i) {
        const AnsiString& name = set->slots[static_cast<size_t>(i)]->name;
        // Unnamed slots get no item, so an item's place in the submenu can differ from its slot
        // index.
        if (name.IsEmpty()) continue;
        auto* item = new TMenuItem(sample_menu);
        item->SetCaption(name);
        // Slot 3 of set 1 gives 3 + 256 = 259. The slot index must stay below 256, or it would
        // spill into the set number.
        item->Tag = i + 256 * s;
        item->OnClick = [this](TObject* sender) { SampleClick(sender); };
        sub->Add(item);
      }
      sample_menu->Items()->Add(sub);
    }
  }
  Relayout();
}

// The handler captures this object, but the main panel lives on until the base destructor frees
// it; clearing the handler keeps a late resize from calling into a destroyed object.
TBrushCtrl2Object::~TBrushCtrl2Object() { main_panel->OnResize = nullptr; }

void TBrushCtrl2Object::Relayout() {
  const int w = main_panel->ClientWidth();
  // 38 is kept for the button column and the rest is halved: a width of 100 gives 31, so the lists
  // are 27 wide at 2 and 33.
  const int h = (w - 38) / 2;
  set_list->SetBounds(2, set_list->Top(), h - 4, set_list->Height());
  slot_list->SetBounds(h + 2, slot_list->Top(), h - 4, slot_list->Height());
  store_button->SetBounds(w - 36, store_button->Top(), 34, store_button->Height());
  delete_button->SetBounds(w - 36, delete_button->Top(), 34, delete_button->Height());
  up_button->SetLeft(w - 30);
  down_button->SetLeft(w - 30);
  menu_button->SetLeft(w - menu_button->Width());
}

void TBrushCtrl2Object::SampleClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!item || !mgr) return;
  const int set_index = item->Tag / 256;
  const int slot_index = item->Tag & 255;
  // The menu is never rebuilt, so the tag is checked against the sets as they are now. The mask
  // already keeps the slot index from being negative.
  if (set_index < 0 || set_index >= mgr->sample_sets.size()) return;
  paint::c_brush_set* set = mgr->sample_sets[static_cast<size_t>(set_index)];
  if (slot_index >= set->slots.size()) return;
  paint::c_custom_brush* slot = set->slots[static_cast<size_t>(slot_index)];
  paint::c_brush* brush = paint::get_cur_brush();
  if (slot->name.IsEmpty() || !brush) return;
  brush->assign_custom(*slot);
  brush->name = slot->name;
}

std::unique_ptr<TBrushCtrl2Object> create_brush_ctrl2(TWinControl* parent) {
  auto panel = std::make_unique<TBrushCtrl2Object>();
  if (parent) {
    panel->main_panel->SetParent(parent);
    panel->main_panel->SetAlign(alClient);
    // Without a parent the panel keeps the layout made in its constructor.
    panel->Relayout();
  }
  return panel;
}
