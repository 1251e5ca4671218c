#pragma once
// Page controls with their tab sheets, and the scrolling box of the platform library.

#include <vector>

#include "platform/gui/controls.h"

class QTabBar;
class QScrollBar;
class TPageControl;

using TTabChangingEvent = std::function<void(TObject* sender, bool& allow_change)>;

// One page of a page control; its caption is the tab's text.
class TTabSheet : public TCustomControl {
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return page_control_; }
  void SetPageControl(TPageControl* pc);
  void SetText(const AnsiString& s) override;
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool v);
  int PageIndex() const;

 private:
  friend class TPageControl;
  TPageControl* page_control_ = nullptr;
  bool tab_visible_ = true;
};

class TPageControl : public TCustomControl {
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(static_cast<size_t>(i)); }
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  // Kept for the layout's sake; the tabs stay on one row that scrolls.
  bool MultiLine = false;
  // After the user picked another tab (not when the program sets the page).
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

  // The area the sheets fill, in client coordinates.
  TRect DisplayRect() const;

 protected:
  void bounds_changed(int old_w, int old_h) override;
  void Paint() override;

 private:
  friend class TTabSheet;
  void insert_page(TTabSheet* p);
  void remove_page(TTabSheet* p);
  void rebuild_tabs();
  void place_pages();
  int tab_index_of(const TTabSheet* p) const;

  QTabBar* bar_;
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  bool rebuilding_ = false;
};

// A scroll bar of a scrolling control: the extent of the content, the shown offset, the step.
class TControlScrollBar {
 public:
  int Range = 0;
  int Increment = 8;
  bool Visible = true;
  int Position() const { return position_; }
  void SetPosition(int p);

 private:
  friend class TScrollBox;
  class TScrollBox* box_ = nullptr;
  bool horizontal_ = false;
  int position_ = 0;
};

// A box whose children scroll: moving the bars moves the child controls (their Left and Top
// follow, as on the platform). With AutoScroll the ranges follow the children's extent.
class TScrollBox : public TCustomControl {
 public:
  explicit TScrollBox(TComponent* owner);
  ~TScrollBox() override;

  TControlScrollBar HorzScrollBar;
  TControlScrollBar VertScrollBar;
  bool AutoScroll = true;

  int ClientWidth() const override;
  int ClientHeight() const override;
  void ScrollBy(int dx, int dy);
  // Updates the ranges and bars after children moved or were added.
  void UpdateScrollBars();
  void ScrollInView(TControl* c);
  void DefaultHandler(TMessage& msg) override;

 protected:
  void bounds_changed(int old_w, int old_h) override;
  void AlignControls() override;
  void child_bounds_changed(TControl* c) override;

 private:
  friend class TControlScrollBar;
  void set_position(TControlScrollBar& bar, int p);
  void layout();

  QScrollBar* hbar_;
  QScrollBar* vbar_;
  bool updating_ = false;
};
