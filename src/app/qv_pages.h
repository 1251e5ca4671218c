#pragma once
// The page strip of a document window: the tabs of the views it holds, the current one filling
// the client area. A view's window control becomes a child of the strip when its tab is added
// and is shown only while its tab is the active one. The strip refers to the views (the
// application owns them) and owns its tabs; a view that goes away is forgotten first
// (ForgetView).

#include <memory>
#include <vector>

#include "platform/ansi_string.h"
#include "widgets/buttons.h"
#include "widgets/control_bases.h"

namespace paint {

class CPicture;
class c_config_file;
class c_view;
class TQVPages;
class TQVPanel2;
class TQVTab;

}  // namespace paint

// The cross on a tab: a click closes the tab at the next idle pass, outside this handler.
class TCloseButton : public TQVButton {
 public:
  explicit TCloseButton(paint::TQVTab* tab);
  paint::TQVTab* tab;
  unsigned char drawn_active = 0;  // the tab's active state as last drawn
  void Draw() override;
  void Click() override;
};

namespace paint {

// The bar across the top of the strip holding the tabs and the columns' buttons.
class TQVTabs : public sgui::TWinControl2 {
 public:
  explicit TQVTabs(TComponent* owner);
  void Draw() override;
};

class TQVTab : public sgui::TWinControl2 {
 public:
  explicit TQVTab(TQVPages* pages);
  ~TQVTab() override;
  c_view* view = nullptr;       // null for a page tab
  TQVPages* pages = nullptr;
  TControl* control = nullptr;  // the view's window control or the page control
  AnsiString caption;
  unsigned char active = 0;
  int page_id = 0;  // 0 for a view tab
  TCloseButton* close_button = nullptr;
  int close_size = 10;

  // Takes the caption from the tab's view, and the active state from the strip.
  void UpdateCaption();
  void Draw() override;
  void Resized() override;
  void LeftDown(int x, int y, WPARAM keys) override;
};

constexpr int tab_bar_height = 18;
constexpr int column_width = 150;

class TQVPages : public sgui::TWinControl2 {
 public:
  explicit TQVPages(TComponent* owner);
  ~TQVPages() override;

  // A new view tab, made active; the view becomes the current view (the application is told
  // by whoever shows the view).
  TQVTab* AddView(c_view* view);
  // A new page tab showing the control (the strip owns it from now on), made active; the
  // current view stays.
  TQVTab* AddPage(const AnsiString& caption, TControl* control, int page_id);
  // Takes the tab out of the strip: an active tab hands over to its neighbour (clearing the
  // current view when that is a page); a page's control is parked for the next idle purge, a
  // view's control goes back to its view. Returns the number of tabs left.
  int CloseTab(TQVTab* tab);
  // The next tab, or the previous one when the tab is the last; null when it is the only one.
  TQVTab* NeighbourTab(TQVTab* tab) const;
  // The next tab, wrapping from the last to the first.
  TQVTab* NextTab(TQVTab* tab) const;
  // Index of the first tab with the page id, -1 when none.
  int FindPage(int page_id) const;
  // The start page (36224) or the layout page (36225) when it is not open yet; other ids nothing.
  void OpenSpecialPage(int page_id);
  // Refreshes the captions and shows the active tab's control (run on every idle pass).
  void ShowActivePage();
  // A tab becomes the active one (a view tab's view the current view, told to the application);
  // null leaves none. A page tab with clear set also leaves no current view.
  void ActivateTab(TQVTab* tab, bool clear);
  // The first tab showing the view; null when none.
  TQVTab* FindTab(c_view* view) const;
  int CountViewTabs() const;
  // Drops the view's tab without telling the application; the next tab becomes the active one.
  void ForgetView(c_view* view);
  void Relayout();
  // Places the columns' buttons and the tabs along the tab bar.
  void ArrangeTabs();
  void RelayoutColumns();
  // Hands every tab's control back to its owner (out of this strip) and drops the tabs: what a
  // window does before its widgets go, since the views outlive it.
  void ReleaseControls();
  void ShowAutoHidden();
  void HideAutoHidden();
  // The columns' keys and "main_form[<key>].tab_visible", ".show_tabs_always", ".start".
  void SaveLayout(c_config_file* file, int key);
  void LoadLayout(c_config_file* file, int key);
  void Resized() override;
  void Draw() override;

  TQVTabs* tab_bar = nullptr;
  // Slot 0 left, 1 right, 2 left (hidden at first), 3 right.
  std::vector<TQVPanel2*> columns;
  std::vector<std::unique_ptr<TQVTab>> tabs;
  // Tabs taken out of the strip: kept until the strip goes.
  std::vector<std::unique_ptr<TQVTab>> closed_tabs;
  int tab_visible = 1;
  unsigned char show_tabs_always = 1;
  TQVTab* active_tab = nullptr;
  c_view* current_view = nullptr;
  bool revealed = true;
};

constexpr int start_page_id = 36224;
constexpr int layout_page_id = 36225;

// The title without folder of a view tab's picture; empty for a page tab or a view without one.
AnsiString tab_title(const TQVTab* tab);
// What a view tab shows: its title, " *" while the picture has unsaved changes, and
// " memory_load <n>" while more than 75 percent of the physical memory is in use. A page tab
// keeps the caption it was given.
AnsiString tab_caption(const TQVTab* tab);

// The picture's name: "(untitled <n>)" / "(名前はまだない。 <n>)" for an unnamed picture, else its
// file name (after its folder when with_folder is set), cut as shown names are (shown_text).
// Empty without a picture.
AnsiString get_pic_name(CPicture* pic, bool with_folder);
// The picture's title: its name, then " w=<width> h=<height> <dpi>dpi". Empty without a picture.
AnsiString get_pic_title(CPicture* pic, bool with_folder);

}  // namespace paint
