/*
 * Ties the panel controls to the active canvas view. The navigator and sub-view controls own a
 * view object, pass window events on to it and re-attach it when another document becomes active.
 * The zoom and rotation sliders work both ways: a drag sets the active view and reads back what it
 * holds, and a listener call brings changes made elsewhere into the slider. The functions at the
 * end walk the application's control lists, to share out idle time and to make controls let go of
 * a canvas view that is closing.
 */
#include "widgets/navi_ctrls.h"

#include <cmath>

#include "app/app.h"
#include "app/navi_uis.h"
#include "commands/command_ids.h"
#include "document/app_services.h"
#include "document/pic.h"
#include "platform/clock.h"
#include "platform/gui/control_helpers.h"
#include "platform/language.h"
#include "view/doc_view.h"
#include "view/navi_view.h"
#include "view/sub_view.h"
#include "view/view_window.h"
#include "widgets/idle_registry.h"

namespace {

// Null when no view is active or when the active one is of another class, so callers test the
// result.
paint::c_pic_view* current_view() { return dynamic_cast<paint::c_pic_view*>(paint::get_current_pic_view()); }

paint::Pic* picture_of(paint::c_view* view) { return dynamic_cast<paint::Pic*>(paint::view_picture(view)); }

paint::c_pic_view* canvas_of(paint::c_view* view) { return dynamic_cast<paint::c_pic_view*>(paint::view_canvas(view)); }

}  // namespace

namespace paint {

// Registration happens while only the base part exists: a call arriving this early, or during
// removal in the destructor, would run the base's empty methods and not the slider's.
c_navi_ui2::c_navi_ui2() { add_navi_ui(this); }
c_navi_ui2::~c_navi_ui2() { remove_navi_ui(this); }

}  // namespace paint

// --- sub views -----------------------------------------------------------------------------------

TSubViewCtrl::TSubViewCtrl(TComponent* owner) : TSubViewCtrl(owner, true) {}

TSubViewCtrl::TSubViewCtrl(TComponent* owner, bool make_plain_view) : sgui::TWinControl2(owner) {
  // A subclass passes false and makes its own view in its constructor; until then view is null,
  // which is why the methods below test it.
  if (make_plain_view) view = std::make_unique<paint::c_sub_view>(this, Canvas(), nullptr);
  add_sub_view_ctrl(this);
}

TSubViewCtrl::~TSubViewCtrl() {
  // Leaves the list first, so that no walk over it meets a control whose view is being destroyed.
  remove_sub_view_ctrl(this);
  view.reset();
}

void TSubViewCtrl::SetView(paint::c_view* doc) {
  if (!view) return;
  if (!doc) {
    view->followed_view = nullptr;
    view->SetPic(nullptr);
    return;
  }
  paint::c_pic_view* canvas = canvas_of(doc);
  if (view->followed_view == canvas) return;
  // Set before the picture and the hooks, so that a hook that looks at followed_view finds the new
  // canvas.
  view->followed_view = canvas;
  paint::Pic* pic = picture_of(doc);
  if (pic == view->pic) {
    view->on_attach_start();
    view->on_attach();
    view->on_attach_end();
  } else {
    view->SetPic(pic);
    view->on_attach();
  }
}

void TSubViewCtrl::Idle(int& budget_ms, bool& done) {
  if (view) view->Idle(budget_ms, done);
}

void TSubViewCtrl::Draw() {
  if (view) view->Redraw();
}

void TSubViewCtrl::Resized() {
  if (view) view->Resize(Width(), Height());
}

TLayerViewCtrl::TLayerViewCtrl(TComponent* owner) : TSubViewCtrl(owner, false) {
  erase_background = false;
  focus_on_click = false;
  paint::c_pic_view* current = current_view();
  view = std::make_unique<paint::c_layer_view>(this, Canvas(), current ? current->pic : nullptr);
}

// --- the navigator -------------------------------------------------------------------------------

TNaviCtrl::TNaviCtrl(TComponent* owner) : sgui::TWinControl2(owner) {
  erase_background = false;
  focus_on_click = false;
  paint::c_pic_view* current = current_view();
  view = std::make_unique<paint::NaviView>(this, Canvas(), current ? current->pic : nullptr);
  // Taken as followed at once, so a later SetView for the same canvas returns early.
  view->main_view = current;
  view->FitToControl();
  add_navi_ctrl(this);
}

TNaviCtrl::~TNaviCtrl() {
  remove_navi_ctrl(this);
  view.reset();
}

void TNaviCtrl::SetView(paint::c_view* doc) {
  if (!view) return;
  if (!doc) {
    Detach();
    return;
  }
  paint::c_pic_view* canvas = canvas_of(doc);
  if (view->main_view == canvas) return;
  paint::Pic* pic = picture_of(doc);
  if (pic != view->pic) {
    view->main_view = canvas;
    view->SetPic(pic);
    // The fit depends on the picture, so it comes after SetPic: in a 200 x 150 control a 4000 x
    // 3000 picture gets zoom 0.05 and a 100 x 100 one 1.5.
    view->FitToControl();
  } else {
    // The frame on the window belongs to the old canvas, so it is erased before main_view changes;
    // the new one is drawn once the fit is settled.
    view->EraseViewFrame();
    view->main_view = canvas;
    view->FitToControl();
    view->DrawViewFrame();
  }
}

void TNaviCtrl::Detach() {
  if (!view) return;
  // The canvas is dropped before the picture, so that nothing SetPic sets off can reach a view
  // that is going. Ending the drag keeps later mouse moves from steering it.
  view->main_view = nullptr;
  view->drag_mode = paint::NaviView::drag_none;
  view->SetPic(nullptr);
}

void TNaviCtrl::Idle(int& budget_ms, bool& done) {
  if (!view) return;
  // The frame lies on the window only: it is drawn again when the redraw covered it, not on
  // every pass, which would keep the window repainting while nothing changes.
  const uint32_t blits = view->window_blits;
  view->Idle(budget_ms, done);
  if (view->window_blits != blits) view->DrawViewFrame();
}

void TNaviCtrl::Draw() {
  if (view) view->OnPaint();
}
void TNaviCtrl::Resized() {
  if (view) view->Resize(Width(), Height());
}
void TNaviCtrl::LeftDown(int x, int y, WPARAM) {
  if (view) view->MouseDown(x, y, 0);
}
void TNaviCtrl::LeftDrag(int x, int y, WPARAM) {
  if (view) view->MouseDrag(x, y, 0);
}
void TNaviCtrl::LeftUp(int x, int y, WPARAM) {
  if (view) view->MouseUp(x, y, 0);
}
void TNaviCtrl::MouseHover(int x, int y, WPARAM) {
  if (view) view->MouseMove(x, y, 0);
}

// --- sliders -------------------------------------------------------------------------------------

TNaviScaleSlider::TNaviScaleSlider(TComponent* owner) : TQVSlider2(owner) {
  caption = tr("zoom", "ズーム");
  scale_base = 1.06;
  // Zoom factors, shown as percent: 0.0625 reads 6.2, 1 reads 100 and 16 reads 1600.
  SetRange(0.0625, 16.0);
  display_max = 1600.0;
  display_factor = 10.0;
  value = 1.0;
  add_idle_graphic_control(this);
}

TNaviScaleSlider::~TNaviScaleSlider() { remove_idle_graphic_control(this); }

void TNaviScaleSlider::Changed() {
  paint::c_pic_view* v = current_view();
  if (!v) return;
  v->SetZoom(value);
  value = v->GetZoom();
  Invalidate();
}

void TNaviScaleSlider::IdleUpdate() { set_control_enabled(this, current_view() != nullptr); }

// With no active view the slider keeps its last value; IdleUpdate disables it meanwhile.
void TNaviScaleSlider::c_navi_ui_::OnViewChanged() {
  if (paint::c_pic_view* v = current_view()) {
    slider->SetValue(v->GetZoom());
    slider->Invalidate();
  }
}

TNaviRotSlider::TNaviRotSlider(TComponent* owner) : TQVSlider(owner) {
  caption = tr("rot", "回転");
  // Tenths of a degree, one full turn either way.
  SetRange(-3600, 3600);
  display_max = 360.0;
  add_idle_graphic_control(this);
}

TNaviRotSlider::~TNaviRotSlider() { remove_idle_graphic_control(this); }

void TNaviRotSlider::Changed() {
  paint::c_pic_view* v = current_view();
  if (!v) return;
  // The fraction is cut toward zero: 12.7 becomes -12 tenths.
  v->SetAngleTenths(static_cast<int>(std::trunc(-value)));
  // The value is folded into one turn, so the slider can jump after a drag: 3501 sets the view to
  // -3501 tenths and comes back as -99.
  value = paint::navi_rotation_value(*v);
  Invalidate();
}

void TNaviRotSlider::IdleUpdate() { set_control_enabled(this, current_view() != nullptr); }

void TNaviRotSlider::c_navi_ui_::OnViewChanged() {
  if (paint::c_pic_view* v = current_view()) {
    slider->SetValue(paint::navi_rotation_value(*v));
    slider->Invalidate();
  }
}

// --- the rows ------------------------------------------------------------------------------------

namespace paint {

int navi_rotation_value(const c_pic_view& view) {
  // Asked of the angle itself, because the tenths of an angle too large to keep may be other than
  // 0 while the view is unturned.
  if (view.angle == 0) return 0;
  const int64_t turn = 3600;
  // 64 bits, since negating the lowest int would overflow. The remainder keeps its sign, so it
  // lies between -3599 and 3599 and one added or subtracted turn is enough: 3501 gives -3501, then
  // 99. The first test includes equality, so half a turn reads 1800 from either side.
  int64_t shown = -static_cast<int64_t>(view.GetAngleTenths()) % turn;
  if (shown <= -turn / 2) shown += turn;
  if (shown > turn / 2) shown -= turn;
  return static_cast<int>(shown);
}

TNaviRowCtrl::TNaviRowCtrl(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(20);
}

// The button is placed at x 0 for now; SetLayoutWidth moves it, so it has to run after the buttons
// are added.
void TNaviRowCtrl::add_button(int index, int command, const char* icon) {
  auto* b = new TCommandButton(this);
  b->command_id = command;
  b->SetBounds(0, 4, 16, 16);
  b->SetParent(this);
  b->LoadIcon(icon);
  buttons[index] = b;
}

// Width 200 gives a slider 140 wide and buttons at 142, 158 and 178, the third set 4 pixels apart
// from the pair. A slider or button not made yet is passed over.
void TNaviRowCtrl::SetLayoutWidth(int width) {
  if (slider) slider->SetBounds(0, 0, width - 60, 20);
  const int xs[3] = {width - 58, width - 42, width - 22};
  for (int i = 0; i < 3; ++i)
    if (buttons[i]) buttons[i]->SetBounds(xs[i], Height() - 16, 16, 16);
  SetWidth(width);
}

void TNaviRowCtrl::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
}

TNaviScaleCtrl::TNaviScaleCtrl(TComponent* owner) : TNaviRowCtrl(owner) {
  scale = new TNaviScaleSlider(this);
  scale->SetParent(this);
  // The base class lays out its slider through this pointer, so it must be set before
  // SetLayoutWidth.
  slider = scale;
  add_button(0, cmd_view_zoom_out, "zoomout_s.bmp");
  add_button(1, cmd_view_zoom_in, "zoomin_s.bmp");
  add_button(2, cmd_view_actual_size, "scale1.bmp");
  SetLayoutWidth(200);
}

TNaviRotCtrl::TNaviRotCtrl(TComponent* owner) : TNaviRowCtrl(owner) {
  rotation = new TNaviRotSlider(this);
  rotation->SetParent(this);
  slider = rotation;
  add_button(0, cmd_view_rotate_ccw, "rotate_ccw.bmp");
  add_button(1, cmd_view_rotate_cw, "rotate_cw.bmp");
  add_button(2, cmd_view_reset_rotation, "rotate_reset.bmp");
  SetLayoutWidth(200);
}

// --- the application's walks ---------------------------------------------------------------------

void sub_view_ctrls_idle(int& budget_ms, bool& done, uint32_t deadline) {
  c_paint_app* app = get_app();
  if (!app) return;
  // A control's idle step may create or free controls: the list is read by index every time.
  for (int i = 0; i < app->sub_view_ctrls.size(); ++i) {
    // The signed difference stays right when the millisecond counter wraps: now 0xFFFFFFFE against
    // deadline 5 gives -7, still before it. The test comes between controls, so one long step can
    // overrun the deadline.
    if (static_cast<int32_t>(timeGetTime() - deadline) >= 0) return;
    TSubViewCtrl* c = app->sub_view_ctrls[static_cast<size_t>(i)];
    if (c->HandleAllocated()) c->Idle(budget_ms, done);
  }
}

void navi_ctrls_idle(int& budget_ms, bool& done) {
  c_paint_app* app = get_app();
  if (!app) return;
  // The budget is shared by reference: once it reaches 0, the remaining navigators get no step in
  // this pass.
  for (int i = 0; i < app->navi_ctrls.size() && budget_ms > 0; ++i) {
    TNaviCtrl* c = app->navi_ctrls[static_cast<size_t>(i)];
    if (c->HandleAllocated()) c->Idle(budget_ms, done);
  }
}

void detach_view_followers(const PicView* canvas) {
  c_paint_app* app = get_app();
  if (!app || !canvas) return;
  for (int i = 0; i < app->navi_ctrls.size(); ++i) {
    TNaviCtrl* c = app->navi_ctrls[static_cast<size_t>(i)];
    // Both sides are compared as PicView pointers, as the conversion from the derived class may
    // shift the address. Letting go leaves the control in the list, so the index stays good.
    if (c->view && c->view->main_view && static_cast<const PicView*>(c->view->main_view) == canvas) c->Detach();
  }
  for (int i = 0; i < app->sub_view_ctrls.size(); ++i) {
    TSubViewCtrl* c = app->sub_view_ctrls[static_cast<size_t>(i)];
    if (c->view && c->view->followed_view && static_cast<const PicView*>(c->view->followed_view) == canvas)
      c->SetView(nullptr);
  }
}

}  // namespace paint
