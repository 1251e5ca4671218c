/*
 * Shows the user's brush sets beside the slots of the selected set, and moves settings between a
 * slot and the current brush. Pressing a set row hands its set to the slot list; pressing a named
 * slot loads it into the current brush, and storing copies the other way. The rows only point at
 * sets and slots held elsewhere, so they have to be bound again when those change. A slot is
 * reordered in the rows first and then written back to the set, while a set is moved by the brush
 * manager. Renames and slot changes are broadcast through the application.
 */
#include "widgets/brush_set_ctrl.h"

#include <algorithm>
#include <vector>

#include "app/active_view.h"
#include "app/app.h"
#include "foundation/config_globals.h"
#include "platform/gui/cursors.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/dib_draw.h"

namespace {

constexpr TColor row_white = static_cast<TColor>(0xFFFFFF);
// TColor keeps blue in the high byte, so 0xAA4646 is a blue, not a red.
constexpr TColor row_selected = static_cast<TColor>(0xAA4646);
constexpr TColor row_selected_empty = static_cast<TColor>(0xE6E6E6);
constexpr TColor row_line = static_cast<TColor>(0x808080);

// Without an application the notice is dropped.
void broadcast(const char* name, void* data) {
  if (paint::c_paint_app* app = paint::get_app()) app->Broadcast(name, data, 0);
}

// Null is accepted, so the slot list also works where some of its buttons are not provided.
void enable(TControl* c, bool on) {
  if (c) c->SetEnabled(on);
}

void caption(TControl* c, const char* text) {
  if (c) c->SetCaption(text);
}

// A row: its background, a grey line along the top, the text at (1, 2).
void draw_row(TCanvas* c, int w, int h, const AnsiString& text, bool selected) {
  // A selected row without text turns light grey with black text rather than blue with white, so
  // an empty slot still shows that it is selected.
  const TColor back = !selected ? row_white : text.empty() ? row_selected_empty : row_selected;
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(back);
  c->FillRect(TRect(0, 0, w, h));
  c->Pen->SetColor(row_line);
  c->MoveTo(0, 0);
  c->LineTo(w, 0);
  // With a clear brush the text is drawn over the row colour without a box of its own behind it.
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(selected && !text.empty() ? clWhite : clBlack);
  c->TextOut(1, 2, text);
}

// Rows (height - 2) / n high, stacked from (1, 1).
template <class Row>
void stack_rows(ptrvector<Row>& rows, int width, int height) {
  const int n = rows.size();
  // Guards the division below, as a list may have no rows.
  if (n == 0) return;
  // The remainder stays free below the last row: a height of 180 with 10 rows gives 178 / 10 = 17
  // each and 8 pixels over.
  const int h = (height - 2) / n;
  for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)]->SetBounds(1, 1 + i * h, width - 2, h);
}

}  // namespace

namespace paint {

// Used for the number of slot rows and for the panel's height, so both stay between 10 and 20 rows
// whatever the setting holds.
int brush_set_row_count() { return std::clamp(g_setting_30540, 10, 20); }

}  // namespace paint

// --- slot rows ---------------------------------------------------------------------------------

TBrushSetItem::TBrushSetItem(TComponent* owner, TBrushSet* slots) : sgui::TGraphicControl2(owner), owner_list(slots) {}

void TBrushSetItem::LeftDown(int, int, WPARAM) { owner_list->SelectSlot(this); }

// The first press of the double click has already selected this row, and StoreSlot works on the
// selection.
void TBrushSetItem::LeftDoubleClick(int, int, WPARAM) { owner_list->StoreSlot(); }

void TBrushSetItem::LeftUp(int, int, WPARAM) {}

void TBrushSetItem::Draw() {
  draw_row(Canvas(), Width(), Height(), brush ? brush->name : AnsiString(), owner_list->selected == this);
}

// --- the slot list -----------------------------------------------------------------------------

TBrushSet::TBrushSet(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  const int n = paint::brush_set_row_count();
  // The rows are made once and stay in place; showing another set only changes the brush each row
  // points to.
  for (int i = 0; i < n; ++i) {
    auto* row = new TBrushSetItem(this, this);
    row->SetParent(this);
    row->SetLeft(0);
    rows.push_back(row);
  }
}

// Binds row i to slot i. Rows past the end of the set, or all of them for a null set, get no brush
// and draw empty. The selection is dropped, which is why all four buttons go grey.
void TBrushSet::ShowSet(paint::c_brush_set* s) {
  set = s;
  selected = nullptr;
  for (int i = 0; i < rows.size(); ++i) {
    TBrushSetItem* row = rows[static_cast<size_t>(i)];
    row->brush = s && i < s->slots.size() ? s->slots[static_cast<size_t>(i)] : nullptr;
    row->RepaintNow();
  }
  for (TControl* b : {store_button, delete_button, up_button, down_button}) enable(b, false);
}

// The caption tells what StoreOrUpdate will do: "更新" overwrites a named slot, "登録" asks for a name
// first.
void TBrushSet::show_store_state(bool named) {
  caption(store_button, named ? "更新" : "登録");
  enable(delete_button, named);
}

void TBrushSet::broadcast_change() { broadcast("brush_set changed", set); }

// An empty slot can be stored into but not deleted, and it leaves the current brush alone.
// Pressing the selected row again is not skipped: a named slot is loaded anew and replaces the
// brush's present settings.
void TBrushSet::SelectSlot(TBrushSetItem* row) {
  TBrushSetItem* previous = selected;
  selected = row;
  if (previous) previous->Invalidate();
  if (row) row->Invalidate();
  if (!row || !row->brush) {
    enable(store_button, false);
    enable(delete_button, false);
    return;
  }
  enable(store_button, true);
  const bool named = !row->brush->name.empty();
  show_store_state(named);
  if (named) {
    if (paint::c_brush* current = paint::get_cur_brush()) {
      current->assign_custom(*row->brush);
      current->name = row->brush->name;
    }
  }
  UpdateMoveButtons();
}

void TBrushSet::StoreSlot() {
  if (!selected || !selected->brush) return;
  paint::c_custom_brush* slot = selected->brush;
  paint::c_brush* current = paint::get_cur_brush();
  if (current) {
    // The settings are copied only if the dialog returns 1 and the slot has a name afterwards,
    // because a slot without a name counts as empty.
    if (paint::edit_custom_brush_name(slot, current->name) == 1 && !slot->name.empty()) {
      slot->assign_brush(current);
      selected->RepaintNow();
    }
    show_store_state(!slot->name.empty());
  }
  broadcast_change();
}

void TBrushSet::StoreOrUpdate() {
  if (!selected || !selected->brush) return;
  if (selected->brush->name.empty()) StoreSlot();
  else UpdateSlot();
}

void TBrushSet::UpdateSlot() {
  if (!selected || !selected->brush) return;
  if (paint::c_brush* current = paint::get_cur_brush()) selected->brush->assign_brush(current);
}

void TBrushSet::ClearSlot() {
  if (!selected || !selected->brush) return;
  // The settings stay: a slot without a name counts as empty everywhere.
  selected->brush->name = "";
  selected->RepaintNow();
  // The slot stays selected, so the next store goes through the name dialog again.
  show_store_state(false);
  broadcast_change();
}

// Swaps the brushes, not the rows, so the selection has to pass to the target row to stay with its
// brush. WriteOrder reads the rows and must come after the swap. A target outside the list, such
// as -1 from the top row, swaps nothing.
void TBrushSet::move(int from, int to) {
  if (to >= 0 && to < rows.size()) {
    TBrushSetItem* a = rows[static_cast<size_t>(from)];
    TBrushSetItem* b = rows[static_cast<size_t>(to)];
    std::swap(a->brush, b->brush);
    selected = b;
    a->Invalidate();
    b->Invalidate();
    WriteOrder();
  }
  UpdateMoveButtons();
  broadcast_change();
}

void TBrushSet::MoveUp() {
  if (!selected) return;
  const int k = rows.index_of(selected);
  move(k, k - 1);
}

void TBrushSet::MoveDown() {
  if (!selected) return;
  const int k = rows.index_of(selected);
  move(k, k + 1);
}

// Without a selection k is -1 and both buttons go grey. Of 10 rows, row 0 cannot go up and row 9
// cannot go down.
void TBrushSet::UpdateMoveButtons() {
  const int k = selected ? rows.index_of(selected) : -1;
  enable(up_button, k > 0);
  enable(down_button, k >= 0 && k < rows.size() - 1);
}

// Rows without a slot are skipped, so moving the last slot of a short set into an empty row leaves
// the set's order as it was. With 10 rows and 12 slots only the first 10 are compared and
// rewritten; the last two keep their places.
void TBrushSet::WriteOrder() {
  if (!set) return;
  std::vector<paint::c_custom_brush*> order;
  for (TBrushSetItem* row : rows)
    if (row->brush) order.push_back(row->brush);
  const size_t k = order.size();
  if (k > static_cast<size_t>(set->slots.size())) return;
  // The set owns its slots: only a reordering of its own first k slots is written, never a
  // pointer twice or one it does not hold.
  std::vector<paint::c_custom_brush*> first(set->slots.begin(), set->slots.begin() + static_cast<long>(k));
  std::vector<paint::c_custom_brush*> a = order, b = first;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) return;
  for (size_t i = 0; i < k; ++i) set->slots[i] = order[i];
}

// Binds the rows again as ShowSet does, but keeps the selection and the buttons. A notice about a
// set that is not shown is ignored.
void TBrushSet::OnBrushSetChanged(paint::c_brush_set* s) {
  if (!s || s != set) return;
  for (int i = 0; i < rows.size(); ++i) {
    TBrushSetItem* row = rows[static_cast<size_t>(i)];
    row->brush = i < s->slots.size() ? s->slots[static_cast<size_t>(i)] : nullptr;
    row->RepaintNow();
  }
}

void TBrushSet::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
  draw_sunken_frame(c, 0, 0, Width(), Height());
}

void TBrushSet::Resized() { stack_rows(rows, Width(), Height()); }

// --- set rows ----------------------------------------------------------------------------------

TBrushSetListItem::TBrushSetListItem(TComponent* owner, TBrushSetList* list)
    : sgui::TGraphicControl2(owner), owner_list(list) {}

void TBrushSetListItem::LeftDown(int, int y, WPARAM) {
  owner_list->press_y = y;
  owner_list->SelectItem(this);
}

// Only the cursor depends on these 10 pixels. Whether a set is moved is decided in LeftUp by the
// row under the pointer.
void TBrushSetListItem::LeftDrag(int, int y, WPARAM) {
  if (y < owner_list->press_y - 10 || y > owner_list->press_y + 10) set_screen_cursor_id(crDrag);
}

// The point is relative to the pressed row, so its position is added before the list is searched.
// A release on the same row or outside every row moves nothing. The upper half of the target means
// before it, the lower half after: for a row at 35 with height 17, y = 42 is before and 43 after.
void TBrushSetListItem::LeftUp(int x, int y, WPARAM) {
  TBrushSetListItem* target = owner_list->ItemAt(x + Left(), y + Top());
  if (target && target != this) {
    const int py = y + Top();
    if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) {
      if (py - target->Top() < target->Height() / 2) mgr->move_set_before(set, target->set);
      else mgr->move_set_after(set, target->set);
    }
  }
  set_screen_cursor_id(crDefault);
}

void TBrushSetListItem::LeftDoubleClick(int, int, WPARAM) {
  if (!set) return;
  if (paint::edit_brush_set_name(set) != 1) return;
  // Sent without data, so a receiver has to read the names again itself.
  broadcast("brush_set name changed", nullptr);
  RepaintNow();
}

void TBrushSetListItem::Draw() {
  draw_row(Canvas(), Width(), Height(), set ? set->name : AnsiString(), owner_list->selected == this);
}

// --- the set list ------------------------------------------------------------------------------

void TBrushSetList::c_brush_set_ui2::on_user_sets_changed() { list->Refresh(); }

// Makes one row for each set the manager has now; Refresh binds these rows again but makes no new
// ones. Without a manager there are neither rows nor a registered listener.
TBrushSetList::TBrushSetList(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!mgr) return;
  for (paint::c_brush_set* s : mgr->user_sets) {
    auto* row = new TBrushSetListItem(this, this);
    row->set = s;
    row->SetParent(this);
    rows.push_back(row);
  }
  selected = rows.empty() ? nullptr : rows[0];
  mgr->set_listeners.push_back(&listener);
}

// The manager holds a pointer to a member of this list, so it has to be removed before the list
// goes.
TBrushSetList::~TBrushSetList() {
  if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) mgr->set_listeners.remove(&listener);
}

// The first set was selected before a slot list was connected, so its slots are shown here.
void TBrushSetList::SetSlotList(TBrushSet* list) {
  slot_list = list;
  if (slot_list) slot_list->ShowSet(selected ? selected->set : nullptr);
}

void TBrushSetList::SelectItem(TBrushSetListItem* row) {
  // Showing the same set again would drop the selection in the slot list.
  if (row == selected) return;
  TBrushSetListItem* previous = selected;
  selected = row;
  if (previous) previous->Invalidate();
  if (row) row->Invalidate();
  if (slot_list && row) slot_list->ShowSet(row->set);
}

// Finds the selection by the set the slot list shows, not by position: if that set moved from row
// 0 to row 2, row 2 becomes the selected one.
void TBrushSetList::Refresh() {
  selected = nullptr;
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  const int n = mgr ? std::min(rows.size(), mgr->user_sets.size()) : 0;
  for (int i = 0; i < n; ++i) {
    TBrushSetListItem* row = rows[static_cast<size_t>(i)];
    row->set = mgr->user_sets[static_cast<size_t>(i)];
    if (slot_list && slot_list->set == row->set) selected = row;
    row->Invalidate();
  }
}

// The right and bottom edges are exclusive, so a point on the border of two stacked rows belongs
// to the lower one only.
TBrushSetListItem* TBrushSetList::ItemAt(int x, int y) const {
  for (TBrushSetListItem* row : rows)
    if (x >= row->Left() && x < row->Left() + row->Width() && y >= row->Top() && y < row->Top() + row->Height())
      return row;
  return nullptr;
}

void TBrushSetList::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
  draw_sunken_frame(c, 0, 0, Width(), Height());
}

void TBrushSetList::Resized() { stack_rows(rows, Width(), Height()); }

// --- the panel ---------------------------------------------------------------------------------

namespace paint {

TBrushSetPanel::TBrushSetPanel(TComponent* owner) : sgui::TWinControl2(owner) {
  slot_list = new TBrushSet(this);
  slot_list->SetParent(this);
  set_list = new TBrushSetList(this);
  set_list->SetParent(this);
  // Both lists must exist by now, as this call and the layout below use them.
  set_list->SetSlotList(slot_list);
  SetLayoutWidth(200);
}

void TBrushSetPanel::SetLayoutWidth(int width) {
  // 17 pixels a row plus the 2 that stack_rows takes off, so each slot row is exactly 17 high: 10
  // rows give 172. The set list has the same height but its own number of rows, so 5 sets get 34
  // each. For width 200 both lists are 96 wide, at 2 and 102.
  const int h = brush_set_row_count() * 17 + 2;
  const int half = width / 2;
  set_list->SetBounds(2, 0, half - 4, h);
  slot_list->SetBounds(half + 2, 0, width - half - 4, h);
  SetBounds(Left(), Top(), width, h);
}

}  // namespace paint
