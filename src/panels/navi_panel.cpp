/*
 * Builds a panel of two sliders and six buttons that turn and zoom the current picture view. Every
 * handler looks the view up when it runs instead of keeping a pointer, so closing or changing
 * views needs no notice here. Control goes from a slider to the view and back to the slider, while
 * UpdateFromView carries only the view's state to the sliders. IdleUpdate changes nothing but
 * which controls are enabled.
 */
#include "panels/navi_panel.h"

#include <algorithm>
#include <vector>

#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "document/app_services.h"
#include "platform/data_root.h"
#include "platform/gui/buttons.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "tools/ctools.h"
#include "view/canvas_view.h"
#include "view/pic_view.h"
#include "view/view_commands.h"
#include "widgets/navi_ctrls.h"
#include "widgets/slider.h"

namespace {

// A static inside the function is built on first use, so the list exists before the first panel
// joins it. It owns nothing: the constructor adds a panel and the destructor must take it out.
std::vector<TNaviPanelObject*>& live_panels() {
  static std::vector<TNaviPanelObject*> panels;
  return panels;
}

// The result is null both when there is no current view and when it is of another type, so callers
// test it before use.
paint::c_pic_view* active_view() { return dynamic_cast<paint::c_pic_view*>(paint::get_current_pic_view()); }

// The panel is owner and parent, so the button is freed with it.
TSpeedButton* glyph_button(TPanel* panel, int left, int top, const char* glyph) {
  auto* b = new TSpeedButton(panel);
  b->SetBounds(left, top, 19, 19);
  b->SetParent(panel);
  load_button_glyph(b, get_exe_dir() + "/icon/" + glyph);
  return b;
}

}  // namespace

// These bounds are only a start: Relayout later replaces every left edge and the sliders' widths
// but keeps the tops and heights set here.
TNaviPanelObjectBase::TNaviPanelObjectBase() : c_panel_builder(427, 60) {
  panel->BevelOuter = bvLowered;
  panel->BevelInner = bvRaised;
  rotation = new_slider(40, 4, 137, 21);
  rotate_ccw = glyph_button(panel, 184, 8, "rotate_ccw.bmp");
  rotate_cw = glyph_button(panel, 208, 8, "rotate_cw.bmp");
  zoom_out = glyph_button(panel, 184, 36, "zoomout_s.bmp");
  zoom_in = glyph_button(panel, 208, 36, "zoomin_s.bmp");
  zoom = new TQVSlider2(panel);
  zoom->SetBounds(40, 32, 137, 25);
  zoom->SetParent(panel);
  rotate_reset = glyph_button(panel, 232, 8, "rotate_reset.bmp");
  actual_size = glyph_button(panel, 232, 36, "scale1.bmp");
}

TNaviPanelObject::TNaviPanelObject() {
  rotation->caption = tr("rot", "回転");
  // The slider counts tenths of a degree and shows degrees: its end of 3600 reads as 360.
  rotation->SetRange(-3600, 3600);
  rotation->display_max = 360.0;
  rotation->on_change = [this](TObject*) {
    paint::c_pic_view* view = active_view();
    if (!view) return;
    // The sign turns over and the fraction is cut: a slider at 450.7 asks for an angle of -450.
    // The next line then shows the angle the view really took.
    paint::pic_view_set_angle_tenths(view, static_cast<int>(-rotation->value));
    rotation->SetValue(paint::navi_rotation_value(*view));
  };
  zoom->caption = tr("zoom", "ズーム");
  zoom->scale_base = 1.06;
  // From 1/16 to 16 times. The value is the factor itself and the display is in percent, so 16
  // reads as 1600.
  zoom->SetRange(0.0625, 16.0);
  zoom->display_max = 1600.0;
  // A view shows a picture at 100 % until it is zoomed: the slider reads so before any view.
  zoom->SetValue(1.0);
  zoom->on_change = [this](TObject*) {
    paint::c_pic_view* view = active_view();
    if (!view) return;
    paint::pic_view_set_zoom(view, zoom->value);
    zoom->SetValue(view->GetZoom());
  };
  rotate_ccw->OnClick = [](TObject*) {
    if (paint::c_pic_view* view = active_view()) paint::rotate_view_step_ccw(view);
  };
  rotate_cw->OnClick = [](TObject*) {
    if (paint::c_pic_view* view = active_view()) paint::rotate_view_step_cw(view);
  };
  rotate_reset->OnClick = [](TObject*) {
    if (auto* view = dynamic_cast<paint::CanvasView*>(active_view())) paint::set_view_angle(view, 0);
  };
  zoom_out->OnClick = [](TObject*) {
    if (paint::c_pic_view* view = active_view()) paint::pic_view_zoom_out(view);
  };
  zoom_in->OnClick = [](TObject*) {
    if (paint::c_pic_view* view = active_view()) paint::pic_view_zoom_in(view);
  };
  actual_size->OnClick = [](TObject*) {
    if (paint::c_pic_view* view = active_view()) paint::pic_view_set_zoom(view, 1.0);
  };
  panel->OnResize = [this](TObject*) { Relayout(); };
  // The panel is listed last, when both sliders are ready for UpdateFromView.
  live_panels().push_back(this);
}

TNaviPanelObject::~TNaviPanelObject() {
  auto& panels = live_panels();
  panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
  // The panel outlives this object by the builder's destructor: its handlers must not run then.
  if (panel) panel->OnResize = nullptr;
}

void TNaviPanelObject::IdleUpdate(int*, unsigned char*) {
  paint::c_pic_view* view = active_view();
  const bool any = view != nullptr;
  for (TControl* c : std::initializer_list<TControl*>{rotation, zoom, rotate_ccw, rotate_cw}) set_control_enabled(c, any);
  // The test of any comes first so that a null view is not read. At angle 0 there is nothing to
  // reset.
  set_control_enabled(rotate_reset, any && view->GetAngleTenths() != 0);
  set_control_enabled(zoom_out, paint::is_command_enabled(paint::cmd_view_zoom_out));
  set_control_enabled(zoom_in, paint::is_command_enabled(paint::cmd_view_zoom_in));
  set_control_enabled(actual_size, paint::is_command_enabled(paint::cmd_view_actual_size));
}

void TNaviPanelObject::UpdateFromView() {
  paint::c_pic_view* view = active_view();
  // Without a view the sliders keep their last values.
  if (!view) return;
  rotation->SetValue(paint::navi_rotation_value(*view));
  zoom->SetValue(view->GetZoom());
}

// At a width of 300 the sliders run from 4 to 233, and the 19-pixel buttons start at 235, 254 and
// 277, leaving 4 pixels at the right edge.
void TNaviPanelObject::Relayout() {
  const int w = panel->Width();
  rotation->SetBounds(4, rotation->Top(), w - 71, rotation->Height());
  zoom->SetBounds(4, zoom->Top(), w - 71, zoom->Height());
  zoom_out->SetLeft(w - 65);
  rotate_ccw->SetLeft(w - 65);
  zoom_in->SetLeft(w - 46);
  rotate_cw->SetLeft(w - 46);
  actual_size->SetLeft(w - 23);
  rotate_reset->SetLeft(w - 23);
}

void update_navi_panels() {
  // UpdateFromView must not create or destroy a panel, as that would change the list during the
  // loop.
  for (TNaviPanelObject* p : live_panels()) p->UpdateFromView();
}
