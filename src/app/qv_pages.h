#pragma once
// The page strip of a document window: the tabs of the views it holds, the current one filling
// the client area. A view's window control becomes a child of the strip when its tab is added
// and is shown only while its tab is the active one. The strip refers to the views (the
// application owns them) and owns its tabs; a view that goes away is forgotten first
// (ForgetView).

#include <memory>
#include <vector>

#include "platform/ansi_string.h"
#include "widgets/control_bases.h"

namespace paint {

class CPicture;
class c_config_file;
class c_view;
class TQVPages;

class TQVTab {
 public:
  c_view* view = nullptr;       // null for a page tab
  TQVPages* pages = nullptr;
  TControl* control = nullptr;  // the view's window control or the page control
  AnsiString caption;
  unsigned char active = 0;
  int page_id = 0;  // 0 for a view tab
};

class TQVPages : public sgui::TWinControl2 {
 public:
  explicit TQVPages(TComponent* owner);
  ~TQVPages() override;

  // A new view tab, made active; the view becomes the current view (the application is told
  // by whoever shows the view).
  TQVTab* AddView(c_view* view);
  // A tab becomes the active one (a view tab's view the current view, told to the application);
  // null leaves none. A page tab with clear set also leaves no current view.
  void ActivateTab(TQVTab* tab, bool clear);
  // The first tab showing the view; null when none.
  TQVTab* FindTab(c_view* view) const;
  int CountViewTabs() const;
  // Drops the view's tab without telling the application; the next tab becomes the active one.
  void ForgetView(c_view* view);
  void Relayout();
  // Hands every tab's control back to its owner (out of this strip) and drops the tabs: what a
  // window does before its widgets go, since the views outlive it.
  void ReleaseControls();
  void ShowAutoHidden();
  void HideAutoHidden();
  // The strip's own layout keys come with the tab bar; nothing is kept yet.
  void SaveLayout(c_config_file* file, int key);
  void LoadLayout(c_config_file* file, int key);
  void Resized() override;

  std::vector<std::unique_ptr<TQVTab>> tabs;
  TQVTab* active_tab = nullptr;
  c_view* current_view = nullptr;
  bool revealed = false;
};

// The picture's title: "(untitled <n>)" / "(名前はまだない。 <n>)" for an unnamed picture, else its
// name (after its folder when with_folder is set), then " w=<width> h=<height> <dpi>dpi". Empty
// without a picture.
AnsiString get_pic_title(CPicture* pic, bool with_folder);

}  // namespace paint
