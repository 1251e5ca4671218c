#pragma once
// Menus of the platform library over Qt menus. An item's OnClick runs after its menu has
// closed (the platform posts the command), never while the menu is still open; an item whose
// sub-menu opens gets its OnClick first, so it can refresh its children. Shortcuts are shown
// as text beside the caption only: every key goes through the program's own shortcut table,
// never through a Qt shortcut. "&" before a letter marks the keyboard mnemonic, "&&" is an
// ampersand; a caption of "-" is a separator line.

#include <vector>

#include "platform/gui/component.h"
#include "platform/hook.h"
#include "platform/gui/win_messages.h"

class QAction;
class QMenu;
class QWidget;
class TMenu;
class TCustomForm;

// Key code in the low byte, modifiers above.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
// "Shift+Ctrl+A", "F5", "Delete": the modifiers, then the key's name as the shortcut file
// writes it; "" for none.
AnsiString ShortCutToText(TShortCut sc);

enum TMenuAutoFlag { maAutomatic, maManual };

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& s);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut sc);
  bool RadioItem() const { return radio_; }
  void SetRadioItem(bool v);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  AnsiString Hint;
  int GroupIndex = 0;
  TMenuAutoFlag AutoHotkeys = maManual;
  TNotifyEvent OnClick;

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  TMenuItem* operator[](int i) const { return Items(i); }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Removes and frees the item at the index.
  void Delete(int index);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  bool IsLine() const { return caption_ == "-"; }

  // Runs OnClick now.
  virtual void Click();

  // --- for the window part ---
  QAction* action() const { return action_; }
  // The Qt menu of this item's sub-items (created on demand).
  QMenu* submenu();
  // Where the sub-items' actions go: the sub-menu, or the menu bar of a main menu's root.
  QWidget* container();
  void set_container(QWidget* w);
  void set_menu(TMenu* m) { menu_ = m; }
  TMenu* menu() const;

 private:
  void refresh_text();
  void place_child(TMenuItem* child);

  AnsiString caption_;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  bool radio_ = false;
  bool default_ = false;
  TShortCut shortcut_ = 0;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  QAction* action_ = nullptr;
  QMenu* submenu_ = nullptr;
  QWidget* container_ = nullptr;  // a menu bar, for the root of a main menu
  TMenu* menu_ = nullptr;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_; }
  TMenuAutoFlag AutoHotkeys = maManual;

 private:
  TMenuItem* items_;
};

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  // A menu freed before its form leaves the form without a menu.
  ~TMainMenu() override;
  // Shown in a form's menu bar (the form calls these).
  void attach(QWidget* menu_bar, TCustomForm* form);
  void detach();
  TCustomForm* form() const { return form_; }

 private:
  TCustomForm* form_ = nullptr;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
  // Shows the menu at a screen point and returns when it has closed; the chosen item's OnClick
  // runs after that, from the event loop. While popup_menu_hook is installed no menu is shown:
  // OnPopup runs, the hook picks, and the picked item's OnClick runs as a chosen one would.
  virtual void Popup(int x, int y);
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;
};

// Answers a popup menu in place of a person (tests): the picked item of the menu, or null for
// none. Installed, it replaces showing the menu; a disabled item or one of another menu counts
// as none. Installing an empty function shows the real menu again.
extern hook<TMenuItem*(TPopupMenu& menu, int x, int y)> popup_menu_hook;
