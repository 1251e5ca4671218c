#include "platform/gui/comctrls.h"

#include <QScrollBar>
#include <QTabBar>
#include <algorithm>

#include "platform/gui/guard.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/stdctrls.h"

// --- TTabSheet ---------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner) { visible_ = false; }

TTabSheet::~TTabSheet() {
  destroying_ = true;
  if (page_control_) page_control_->remove_page(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == page_control_) return;
  if (page_control_) page_control_->remove_page(this);
  page_control_ = pc;
  if (pc) pc->insert_page(this);
}

void TTabSheet::SetText(const AnsiString& s) {
  TCustomControl::SetText(s);
  if (page_control_) page_control_->rebuild_tabs();
}

void TTabSheet::SetTabVisible(bool v) {
  tab_visible_ = v;
  if (page_control_) page_control_->rebuild_tabs();
}

int TTabSheet::PageIndex() const { return page_control_ ? page_control_->tab_index_of(this) : -1; }

// --- TPageControl ------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner), bar_(new QTabBar(widget_)) {
  tab_stop_ = true;
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setUsesScrollButtons(true);
  bar_->setFocusPolicy(Qt::NoFocus);
  bar_->show();
  QObject::connect(bar_, &QTabBar::tabBarClicked, bar_, [this](int index) {
    guarded([&] {
      if (index < 0) return;
      auto* target = static_cast<TTabSheet*>(bar_->tabData(index).value<void*>());
      if (!target || target == active_) return;
      bool allow = true;
      if (OnChanging) OnChanging(this, allow);
      if (!allow) {
        rebuilding_ = true;
        bar_->setCurrentIndex(tab_index_of(active_));
        rebuilding_ = false;
        return;
      }
      SetActivePage(target);
      if (OnChange) OnChange(this);
    }, this);
  });
  // Keep the bar on the active page if Qt moved it by itself (keyboard, wheel).
  QObject::connect(bar_, &QTabBar::currentChanged, bar_, [this](int) {
    if (rebuilding_) return;
    rebuilding_ = true;
    bar_->setCurrentIndex(tab_index_of(active_));
    rebuilding_ = false;
  });
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  destroying_ = true;
  for (TTabSheet* p : pages_) p->page_control_ = nullptr;
  pages_.clear();
}

int TPageControl::tab_index_of(const TTabSheet* p) const {
  int index = 0;
  for (TTabSheet* s : pages_) {
    if (!s->tab_visible_) continue;
    if (s == p) return index;
    ++index;
  }
  return -1;
}

void TPageControl::insert_page(TTabSheet* p) {
  pages_.push_back(p);
  if (p->Parent() != this) p->SetParent(this);
  rebuild_tabs();
  if (!active_) SetActivePage(p);
  else place_pages();
}

void TPageControl::remove_page(TTabSheet* p) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), p), pages_.end());
  if (active_ == p) active_ = nullptr;
  if (!destroying_) {
    rebuild_tabs();
    if (!active_ && !pages_.empty()) SetActivePage(pages_.front());
  }
}

void TPageControl::rebuild_tabs() {
  rebuilding_ = true;
  while (bar_->count() > 0) bar_->removeTab(0);
  for (TTabSheet* s : pages_) {
    if (!s->tab_visible_) continue;
    const int i = bar_->addTab(qstr(s->Caption()));
    bar_->setTabData(i, QVariant::fromValue(static_cast<void*>(s)));
  }
  bar_->setCurrentIndex(tab_index_of(active_));
  rebuilding_ = false;
  place_pages();
}

TRect TPageControl::DisplayRect() const {
  const int th = bar_->sizeHint().height();
  return TRect(2, th + 2, std::max(2, width_ - 2), std::max(th + 2, height_ - 2));
}

void TPageControl::place_pages() {
  bar_->setGeometry(0, 0, width_, bar_->sizeHint().height());
  const TRect r = DisplayRect();
  for (TTabSheet* s : pages_) {
    s->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    const bool show = s == active_;
    if (s->visible_ != show) s->SetVisible(show);
  }
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->page_control_ != this) return;
  active_ = page;
  rebuilding_ = true;
  bar_->setCurrentIndex(tab_index_of(page));
  rebuilding_ = false;
  place_pages();
}

int TPageControl::ActivePageIndex() const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == active_) return static_cast<int>(i);
  return -1;
}

void TPageControl::SetActivePageIndex(int i) {
  if (i < 0 || i >= PageCount()) SetActivePage(nullptr);
  else SetActivePage(pages_[static_cast<size_t>(i)]);
}

void TPageControl::bounds_changed(int old_w, int old_h) {
  TCustomControl::bounds_changed(old_w, old_h);
  place_pages();
}

void TPageControl::Paint() {
  TCanvas* c = Canvas();
  const TRect r = DisplayRect();
  draw_bevel(c, TRect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2), bvRaised);
}

// --- TScrollBox --------------------------------------------------------------------------------

void TControlScrollBar::SetPosition(int p) {
  if (box_) box_->set_position(*this, p);
  else position_ = p;
}

TScrollBox::TScrollBox(TComponent* owner)
    : TCustomControl(owner), hbar_(new QScrollBar(Qt::Horizontal, widget_)), vbar_(new QScrollBar(Qt::Vertical, widget_)) {
  HorzScrollBar.box_ = this;
  HorzScrollBar.horizontal_ = true;
  VertScrollBar.box_ = this;
  color_ = clWindow;
  ControlStyle |= csAcceptsControls;
  QObject::connect(hbar_, &QScrollBar::valueChanged, hbar_, [this](int v) {
    if (!updating_) guarded([&] { set_position(HorzScrollBar, v); }, this);
  });
  QObject::connect(vbar_, &QScrollBar::valueChanged, vbar_, [this](int v) {
    if (!updating_) guarded([&] { set_position(VertScrollBar, v); }, this);
  });
  SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
  destroying_ = true;
  HorzScrollBar.box_ = nullptr;
  VertScrollBar.box_ = nullptr;
}

int TScrollBox::ClientWidth() const {
  return std::max(0, width_ - (vbar_ && !vbar_->isHidden() ? vbar_->sizeHint().width() : 0));
}

int TScrollBox::ClientHeight() const {
  return std::max(0, height_ - (hbar_ && !hbar_->isHidden() ? hbar_->sizeHint().height() : 0));
}

void TScrollBox::set_position(TControlScrollBar& bar, int p) {
  const int page = bar.horizontal_ ? ClientWidth() : ClientHeight();
  p = std::clamp(p, 0, std::max(0, bar.Range - page));
  const int d = p - bar.position_;
  if (d == 0) return;
  bar.position_ = p;
  if (bar.horizontal_) ScrollBy(-d, 0);
  else ScrollBy(0, -d);
  layout();
}

void TScrollBox::ScrollBy(int dx, int dy) {
  updating_ = true;
  struct reset {
    bool& b;
    ~reset() { b = false; }
  } r{updating_};
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  Invalidate();
}

void TScrollBox::ScrollInView(TControl* c) {
  if (!c || c->Parent() != this) return;
  if (c->Top() < 0) set_position(VertScrollBar, VertScrollBar.position_ + c->Top());
  else if (c->Top() + c->Height() > ClientHeight())
    set_position(VertScrollBar, VertScrollBar.position_ + c->Top() + c->Height() - ClientHeight());
  if (c->Left() < 0) set_position(HorzScrollBar, HorzScrollBar.position_ + c->Left());
  else if (c->Left() + c->Width() > ClientWidth())
    set_position(HorzScrollBar, HorzScrollBar.position_ + c->Left() + c->Width() - ClientWidth());
}

void TScrollBox::UpdateScrollBars() {
  if (AutoScroll) {
    int rx = 0, ry = 0;
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (!c->Visible()) continue;
      rx = std::max(rx, c->Left() + c->Width() + HorzScrollBar.position_);
      ry = std::max(ry, c->Top() + c->Height() + VertScrollBar.position_);
    }
    HorzScrollBar.Range = rx;
    VertScrollBar.Range = ry;
  }
  layout();
}

void TScrollBox::layout() {
  updating_ = true;
  struct reset {
    bool& b;
    ~reset() { b = false; }
  } r{updating_};
  const int sw = vbar_->sizeHint().width(), sh = hbar_->sizeHint().height();
  // A bar shows when the content passes the client area (which the other bar may narrow).
  bool v = VertScrollBar.Visible && VertScrollBar.Range > height_;
  bool h = HorzScrollBar.Visible && HorzScrollBar.Range > width_ - (v ? sw : 0);
  if (!v && h) v = VertScrollBar.Visible && VertScrollBar.Range > height_ - sh;
  vbar_->setVisible(v);
  hbar_->setVisible(h);
  vbar_->setGeometry(width_ - sw, 0, sw, height_ - (h ? sh : 0));
  hbar_->setGeometry(0, height_ - sh, width_ - (v ? sw : 0), sh);
  vbar_->raise();
  hbar_->raise();
  vbar_->setRange(0, std::max(0, VertScrollBar.Range - ClientHeight()));
  vbar_->setPageStep(std::max(1, ClientHeight()));
  vbar_->setSingleStep(std::max(1, VertScrollBar.Increment));
  vbar_->setValue(VertScrollBar.position_);
  hbar_->setRange(0, std::max(0, HorzScrollBar.Range - ClientWidth()));
  hbar_->setPageStep(std::max(1, ClientWidth()));
  hbar_->setSingleStep(std::max(1, HorzScrollBar.Increment));
  hbar_->setValue(HorzScrollBar.position_);
}

void TScrollBox::bounds_changed(int old_w, int old_h) {
  TCustomControl::bounds_changed(old_w, old_h);
  UpdateScrollBars();
}

void TScrollBox::AlignControls() {
  TCustomControl::AlignControls();
  UpdateScrollBars();
}

void TScrollBox::child_bounds_changed(TControl*) {
  if (!updating_) UpdateScrollBars();
}

void TScrollBox::DefaultHandler(TMessage& msg) {
  if (msg.Msg == WM_MOUSEWHEEL && vbar_->isVisible()) {
    // Three steps a notch, as the desktop scrolls.
    const int notches = GET_WHEEL_DELTA_WPARAM(msg.WParam) / 120;
    set_position(VertScrollBar, VertScrollBar.position_ - notches * 3 * std::max(1, VertScrollBar.Increment));
    msg.Result = 0;
    return;
  }
  TCustomControl::DefaultHandler(msg);
}
