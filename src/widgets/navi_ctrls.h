#pragma once
// The navigator and view controls of the panels: TNaviCtrl hosts the navigator view, TSubViewCtrl
// an auxiliary view of the active picture and TLayerViewCtrl the current-layer view; the zoom and
// rotation rows (paint::TNaviScaleCtrl, paint::TNaviRotCtrl) steer the active canvas view with a
// slider and three command buttons each.
//
// Registration: each view control is in the application's navigator or sub-view list from its
// construction to its destruction; the application re-attaches them when the active document
// window changes (SetView) and detaches them before a window's view goes. Each owns its view.
// The sliders hear of view changes through a navigator listener (paint::c_navi_ui2) that is in
// the application's listener list for the slider's whole life.

#include <cstdint>
#include <memory>

#include "widgets/buttons.h"
#include "widgets/control_bases.h"
#include "widgets/slider.h"

namespace paint {

class c_view;
class PicView;
class c_pic_view;
class c_sub_view;
class NaviView;

// A listener of the active view: told when a view changed and when the active view changed.
class c_navi_ui {
 public:
  virtual ~c_navi_ui() = default;
  virtual void OnViewChanged() {}
  virtual void OnActiveViewChanged() {}
};

// A listener that is in the application's list while it lives.
class c_navi_ui2 : public c_navi_ui {
 public:
  c_navi_ui2();
  ~c_navi_ui2() override;
  c_navi_ui2(const c_navi_ui2&) = delete;
  c_navi_ui2& operator=(const c_navi_ui2&) = delete;
};

}  // namespace paint

class TSubViewCtrl : public sgui::TWinControl2 {
 public:
  // A plain sub view with no picture.
  explicit TSubViewCtrl(TComponent* owner);
  ~TSubViewCtrl() override;

  // None detaches; a view already followed changes nothing; otherwise the sub view follows the
  // window's canvas view and shows its picture (hooks: start, attach, end for the same picture,
  // attach alone for another one).
  virtual void SetView(paint::c_view* view);
  void Idle(int& budget_ms, bool& done);
  void Draw() override;
  void Resized() override;

  std::unique_ptr<paint::c_sub_view> view;

 protected:
  // For the subclasses that make their own kind of sub view.
  TSubViewCtrl(TComponent* owner, bool make_plain_view);
};

class TLayerViewCtrl : public TSubViewCtrl {
 public:
  // The current layer of the current picture.
  explicit TLayerViewCtrl(TComponent* owner);
};

class TNaviCtrl : public sgui::TWinControl2 {
 public:
  // The navigator over the current picture, following the current canvas view.
  explicit TNaviCtrl(TComponent* owner);
  ~TNaviCtrl() override;

  // As the sub view's; a new picture is fitted whole, the same picture refitted with its frame
  // erased before and drawn after.
  void SetView(paint::c_view* view);
  // The navigator's incremental redraw, and its frame again when the redraw reached the window.
  void Idle(int& budget_ms, bool& done);
  // The followed canvas view is going: the navigator lets go of it and its picture.
  void Detach();

  void Draw() override;
  void Resized() override;
  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void MouseHover(int x, int y, WPARAM keys) override;

  std::unique_ptr<paint::NaviView> view;
};

class TNaviScaleSlider : public TQVSlider2 {
 public:
  explicit TNaviScaleSlider(TComponent* owner);
  ~TNaviScaleSlider() override;

  // Sets the active view's zoom and shows what the view took.
  void Changed() override;
  // Enabled exactly while there is an active canvas view.
  void IdleUpdate() override;

  class c_navi_ui_ : public paint::c_navi_ui2 {
   public:
    explicit c_navi_ui_(TNaviScaleSlider* s) : slider(s) {}
    // Both show the active view's zoom: a view made active (one opened, or switched to) may have
    // changed before it was.
    void OnViewChanged() override;
    void OnActiveViewChanged() override { OnViewChanged(); }
    TNaviScaleSlider* slider;
  };
  c_navi_ui_ listener{this};
};

class TNaviRotSlider : public TQVSlider {
 public:
  explicit TNaviRotSlider(TComponent* owner);
  ~TNaviRotSlider() override;

  // The slider holds the negated angle in tenths of a degree.
  void Changed() override;
  void IdleUpdate() override;

  class c_navi_ui_ : public paint::c_navi_ui2 {
   public:
    explicit c_navi_ui_(TNaviRotSlider* s) : slider(s) {}
    void OnViewChanged() override;
    void OnActiveViewChanged() override { OnViewChanged(); }
    TNaviRotSlider* slider;
  };
  c_navi_ui_ listener{this};
};

namespace paint {

// A 20-pixel row: the slider, then three 16 x 16 command buttons at the right.
class TNaviRowCtrl : public sgui::TWinControl2 {
 public:
  explicit TNaviRowCtrl(TComponent* owner);
  // Slider (0, 0, W - 60, 20); buttons at W - 58, W - 42, W - 22, Height - 16; Width = W.
  void SetLayoutWidth(int width) override;
  void Draw() override;

  TQVSlider* slider = nullptr;
  TCommandButton* buttons[3] = {};

 protected:
  void add_button(int index, int command, const char* icon);
};

class TNaviScaleCtrl : public TNaviRowCtrl {
 public:
  explicit TNaviScaleCtrl(TComponent* owner);
  TNaviScaleSlider* scale = nullptr;
};

class TNaviRotCtrl : public TNaviRowCtrl {
 public:
  explicit TNaviRotCtrl(TComponent* owner);
  TNaviRotSlider* rotation = nullptr;
};

// What the rotation readouts hold for the view: its angle in tenths of a degree, negated and
// brought within one turn, -1799 to 1800 (so a view turned 350.1 degrees reads 9.9, and no angle
// reads -0); 0 while the view is not turned at all (within half a degree of 0, or further than it
// keeps).
int navi_rotation_value(const c_pic_view& view);

// The idle participants: each sub-view control while now is before the deadline, each navigator
// while budget remains (controls whose window does not exist are passed over).
void sub_view_ctrls_idle(int& budget_ms, bool& done, uint32_t deadline);
void navi_ctrls_idle(int& budget_ms, bool& done);
// Every navigator and sub view that follows the canvas view lets go of it. The view is only
// compared, never reached: it may be a stand-in or already half gone.
void detach_view_followers(const PicView* canvas);

}  // namespace paint
