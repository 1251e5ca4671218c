/*
 * Keeps a caption and a value in step with a popup menu and draws the caption as the closed
 * control. A press runs LeftDown, which refreshes the ticks, calls BeforePopup and opens the menu;
 * a pick comes back through item_clicked, which stores the selection before telling OnSelect and
 * then Selected. Handlers may destroy the list, so its lifetime is checked after they run.
 */
#include "widgets/menu_list.h"

#include "platform/gui/menus.h"

TMenuList::TMenuList(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(20);
  new_menu();
}

TMenuList::~TMenuList() { delete popup; }

void TMenuList::new_menu() {
  popup = new TPopupMenu(nullptr);
  // Automatic hotkeys would insert accelerator marks into the captions, which are compared with
  // text as plain strings.
  popup->AutoHotkeys = maManual;
}

TMenuItem* TMenuList::AddItem(const AnsiString& caption, int v) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->Tag = v;
  item->OnClick = [this](TObject* sender) { item_clicked(sender); };
  popup->Items()->Add(item);
  items.push_back(item);
  return item;
}

void TMenuList::Clear() {
  delete popup;
  popup = nullptr;
  // The items died with the old menu, so these pointers must go too; text and value stay as they
  // were.
  items.clear();
  new_menu();
}

void TMenuList::SelectText(const AnsiString& t) {
  if (t == text) return;
  text = t;
  for (int i = items.size() - 1; i >= 0; --i) {
    if (items[static_cast<size_t>(i)]->Caption() == t) {
      value = items[static_cast<size_t>(i)]->Tag;
      break;
    }
  }
  if (HandleAllocated()) Repaint();
}

void TMenuList::SelectValue(int v) {
  if (v == value) return;
  value = v;
  for (TMenuItem* item : items) {
    if (item->Tag == v) {
      text = item->Caption();
      break;
    }
  }
  if (HandleAllocated()) Repaint();
}

void TMenuList::Selected() {}
void TMenuList::BeforePopup() {}

void TMenuList::LeftDown(int x, int y, WPARAM) {
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return;
  for (TMenuItem* item : items) item->SetChecked(item->Caption() == text);
  // A capture still held from the press would keep mouse input away from the menu.
  if (sgui::capture_window()) ReleaseCapture();
  std::weak_ptr<void> alive = lifetime();
  BeforePopup();
  if (alive.expired()) return;
  const TPoint p = ClientToScreen(TPoint(0, Height()));
  popup->PopupComponent = this;
  popup->Popup(p.x, p.y);
}

void TMenuList::item_clicked(TObject* sender) {
  auto* item = static_cast<TMenuItem*>(sender);
  text = item->Caption();
  value = item->Tag;
  Repaint();
  std::weak_ptr<void> alive = lifetime();
  if (OnSelect) OnSelect(this);
  if (alive.expired()) return;
  Selected();
}

void TMenuList::Draw() {
  TCanvas* c = Canvas();
  const bool on = Enabled();
  c->Pen->SetWidth(1);
  c->Pen->SetColor(on ? clBlack : static_cast<TColor>(0x808080));
  c->Brush->SetColor(Color());
  c->RoundRect(0, 0, Width(), Height(), 2, 2);
  c->Font->SetColor(on ? static_cast<TColor>(text_color) : static_cast<TColor>(0x808080));
  c->Brush->SetStyle(bsClear);
  c->TextOut(4, 2, text);
}
