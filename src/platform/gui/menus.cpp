/*
 * Keeps a tree of menu items in step with Qt actions: the items hold the state, and each setter
 * passes it on to the item's own QAction. Children's actions sit in their parent's container,
 * which is an attached widget such as a menu bar or else a QMenu built on first need. A triggered
 * leaf has its click queued, while an opening submenu runs its handler at once, before it is
 * shown.
 */
#include "platform/gui/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "foundation/key_names.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/qt_bridge.h"
#include "platform/shown_text.h"

// Only the low byte of the key is kept, so 0x141 packs like 0x41.
TShortCut ShortCut(WORD key, TShiftState shift) {
  TShortCut sc = static_cast<TShortCut>(key & 0xFF);
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

namespace {

// The item's click, posted so that it runs once the menu is gone.
void post_click(TMenuItem* item) {
  // The handler runs from a later event, and the item may be freed by then; the expired token then
  // drops the click.
  std::weak_ptr<void> alive = item->lifetime();
  QMetaObject::invokeMethod(
      qApp,
      [item, alive] {
        if (!alive.expired()) guarded([&] { item->Click(); }, item);
      },
      Qt::QueuedConnection);
}

}  // namespace

AnsiString ShortCutToText(TShortCut sc) {
  // The key's name as the shortcut file writes it, so a menu shows the key the user set.
  const AnsiString name = key_code_to_name(sc & 0xFF);
  // A key without a name gives no text at all, not a bare "Ctrl+".
  if (name.IsEmpty()) return AnsiString();
  AnsiString s;
  if (sc & scShift) s += "Shift+";
  if (sc & scCtrl) s += "Ctrl+";
  if (sc & scAlt) s += "Alt+";
  return s + name;
}

// --- TMenuItem ---------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction(nullptr)) {
  QObject::connect(action_, &QAction::triggered, action_, [this] {
    // A separator or sub-menu item never fires; a leaf fires after its menu closed.
    if (items_.empty() && enabled_) post_click(this);
  });
}

TMenuItem::~TMenuItem() {
  destroying_ = true;
  // Children go first, while the container holding their actions still exists.
  Clear();
  if (parent_) parent_->Remove(this);
  delete submenu_;
  delete action_;
}

void TMenuItem::refresh_text() {
  // A line's "-" is no text: a style that labels separators would print it.
  QString text = IsLine() ? QString() : qstr(shown_text(caption_, shown_text_bytes));
  const AnsiString sc = ShortCutToText(shortcut_);
  // Qt puts the text after the tab in the shortcut column and reads a single & as a mnemonic mark,
  // so a key named & has to be doubled.
  if (!sc.IsEmpty()) text += "\t" + qstr(sc).replace("&", "&&");
  action_->setText(text);
  action_->setSeparator(IsLine());
}

void TMenuItem::SetCaption(const AnsiString& s) {
  caption_ = s;
  refresh_text();
}

void TMenuItem::SetEnabled(bool v) {
  enabled_ = v;
  action_->setEnabled(v);
}

void TMenuItem::SetChecked(bool v) {
  checked_ = v;
  // Qt shows a check only on a checkable action; a radio item stays checkable when unchecked.
  action_->setCheckable(v || radio_);
  action_->setChecked(v);
}

void TMenuItem::SetVisible(bool v) {
  visible_ = v;
  action_->setVisible(v);
}

void TMenuItem::SetShortCut(TShortCut sc) {
  shortcut_ = sc;
  refresh_text();
}

void TMenuItem::SetRadioItem(bool v) {
  radio_ = v;
  action_->setCheckable(v || checked_);
}

void TMenuItem::SetDefault(bool v) {
  default_ = v;
  QFont f = action_->font();
  f.setBold(v);
  action_->setFont(f);
}

QMenu* TMenuItem::submenu() {
  if (!submenu_) {
    submenu_ = new QMenu(nullptr);
    submenu_->setSeparatorsCollapsible(false);
    QObject::connect(submenu_, &QMenu::aboutToShow, submenu_, [this] {
      guarded([&] {
        // The root of a popup menu has no parent and reports through OnPopup; other submenus
        // report through their own OnClick.
        if (!parent_) {
          if (auto* popup = dynamic_cast<TPopupMenu*>(menu())) {
            if (popup->OnPopup) popup->OnPopup(popup);
            return;
          }
        }
        Click();
      }, this);
    });
    action_->setMenu(submenu_);
  }
  return submenu_;
}

QWidget* TMenuItem::container() { return container_ ? container_ : submenu(); }

void TMenuItem::set_container(QWidget* w) {
  // Reads submenu_ directly, since container() would build a menu just to empty it. With a null w
  // the children move back to the submenu.
  QWidget* old = container_ ? container_ : static_cast<QWidget*>(submenu_);
  if (old)
    for (TMenuItem* c : items_) old->removeAction(c->action_);
  container_ = w;
  QWidget* now = container();
  for (TMenuItem* c : items_) now->addAction(c->action_);
}

TMenu* TMenuItem::menu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

// The child must already be in items_. With X inserted between A and B its index is 1, so B's
// action is the one to go before; a last child gets null, which appends.
void TMenuItem::place_child(TMenuItem* child) {
  QWidget* box = container();
  const int index = IndexOf(child);
  QAction* before = index + 1 < Count() ? items_[static_cast<size_t>(index + 1)]->action_ : nullptr;
  box->insertAction(before, child->action_);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  // Leaving the old parent comes before the clamp: moving the first of three items to index 3 of
  // the same parent leaves two, so the index becomes 2.
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  place_child(item);
}

// Unlinks without freeing; an item that is not a child is ignored.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  if (container_) container_->removeAction(item->action_);
  else if (submenu_) submenu_->removeAction(item->action_);
  item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  Remove(item);
  item->Free();
}

void TMenuItem::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// --- menus -------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->set_menu(this); }

TMenu::~TMenu() {
  destroying_ = true;
  items_->Free();
}

TMainMenu::~TMainMenu() {
  // The base destructor frees the items only after this body, so their actions can still be taken
  // off the menu bar here.
  if (form_) form_->SetMenu(nullptr);
  detach();
}

void TMainMenu::attach(QWidget* menu_bar, TCustomForm* form) {
  form_ = form;
  Items()->set_container(menu_bar);
}

void TMainMenu::detach() {
  form_ = nullptr;
  Items()->set_container(nullptr);
}

hook<TMenuItem*(TPopupMenu& menu, int x, int y)> popup_menu_hook(
    [](TPopupMenu&, int, int) -> TMenuItem* { return nullptr; });

void TPopupMenu::Popup(int x, int y) {
  // A menu opened from a press takes the pointer: the release goes to the menu, so a capture
  // the press set would stay with its control, and the next click anywhere would reach it.
  ReleaseCapture();
  if (popup_menu_hook.installed()) {
    std::weak_ptr<void> alive = lifetime();
    if (OnPopup) OnPopup(this);
    // OnPopup may have freed this menu.
    if (alive.expired()) return;
    TMenuItem* item = popup_menu_hook(*this, x, y);
    if (item && item->Count() == 0 && item->Enabled() && !item->IsLine() && item->menu() == this) post_click(item);
    return;
  }
  // The submenu's aboutToShow handler calls OnPopup, so it is not called here.
  QMenu* m = Items()->submenu();
  m->exec(QPoint(x, y));
}
