/*
 * Fills controls from stored settings or from the current brush, and carries brush edits back. The
 * bind functions copy a setting once, when called. The brush controls stay in step instead: each
 * adds its listener member to the brush manager when built and removes it when destroyed, and in
 * between a notice runs through the listener to brush_param_changed, which reads the value again,
 * and then to update_enabled. User edits go the other way, through set_value or Changed.
 */
#include "widgets/param_controls.h"

#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "foundation/config.h"
#include "view/canvas_view.h"

void bind_slider_param(TQVSlider* slider, int id) {
  if (!slider) return;
  // The Tag is set before the lookup, so the control carries its id even when there is no
  // configuration.
  slider->Tag = id;
  paint::c_config* config = get_config();
  if (!config) return;
  // Whole-number settings are tried first, so an id found there is not looked up as a d_param.
  // Only this branch sets steps; a slider bound to a d_param keeps the steps it had.
  if (const paint::c_i_param* p = config->find_i_param(id)) {
    slider->steps = 1;
    slider->caption = p->name;
    slider->SetRange(p->min, p->max);
    slider->display_max = p->disp_max;
    if (p->var) slider->SetValue(*p->var);
  } else if (const paint::c_d_param* d = config->find_d_param(id)) {
    slider->caption = d->name;
    slider->SetRange(d->min, d->max);
    slider->display_max = d->disp_max;
    if (d->var) slider->SetValue(*d->var);
  }
}

void bind_check_box_param(TQVCheckBox* box, int id) {
  if (!box) return;
  box->Tag = id;
  paint::c_config* config = get_config();
  if (!config) return;
  if (const paint::c_b_param* p = config->find_b_param(id)) {
    box->SetCaption(p->name);
    if (p->var) box->SetChecked(*p->var);
  }
}

void bind_menu_list_param(TMenuList* list, int id) {
  if (!list) return;
  list->Tag = id;
  paint::c_config* config = get_config();
  if (!config) return;
  if (const paint::c_s_param* p = config->find_s_param(id))
    if (p->var) list->SelectText(*p->var);
}

namespace paint {

hook<void(double, bool)> show_brush_size_circle(show_active_brush_size_circle);

namespace {

void listen(c_brush_ui* listener) {
  // The brush manager has to exist before these controls are built: without one the listener is
  // not added, and nothing here adds it later.
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->add_brush_ui(listener);
}

void stop_listening(c_brush_ui* listener) {
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->remove_brush_ui(listener);
}

// Whether a notice for id concerns the parameter shown.
bool concerns(int id, int own) { return id == bp_all_changed || id == own; }

// Enables or greys the control as the parameter applies to the current brush.
void follow_enabled(TControl* control, int id) {
  // Compared first, so the many notices that leave the state as it was cause no repaint.
  const bool on = brush_param_enabled(get_cur_brush(), id);
  if (control->Enabled() == on) return;
  control->SetEnabled(on);
  control->Invalidate();
}

}  // namespace

// --- s_brush_slider ----------------------------------------------------------------------------

void s_brush_slider::c_brush_ctrl_ui::on_cur_brush_changed(c_brush* new_brush, c_brush*) {
  control->brush_changed(new_brush);
  control->update_enabled();
}

void s_brush_slider::c_brush_ctrl_ui::on_brush_changed(c_brush* brush, int id) {
  control->brush_param_changed(brush, id);
  // Runs for a notice about another parameter too, so a change elsewhere in the brush can grey or
  // enable this slider.
  control->update_enabled();
}

s_brush_slider::s_brush_slider(TComponent* owner) : s_slider(owner) { listen(&listener); }

// The manager was given the address of a member, so it has to drop it before the slider's memory
// goes.
s_brush_slider::~s_brush_slider() { stop_listening(&listener); }

void s_brush_slider::bind_param(int id) {
  // Set first, because update_enabled and later notices go by param_id.
  param_id = id;
  caption = brush_param_caption(id);
  min = brush_param_min(id);
  max = brush_param_max(id);
  display_max = brush_param_display_max(id);
  bar_color = brush_param_color(id);
  one_decimal = brush_param_shows_decimal(id);
  update_enabled();
  Invalidate();
}

void s_brush_slider::brush_changed(c_brush* brush) { brush_param_changed(brush, bp_all_changed); }

void s_brush_slider::brush_param_changed(c_brush* brush, int id) {
  // With param_id 7, notices for 7 and 999 pass and one for 8 stops here.
  if (!concerns(id, param_id)) return;
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return;
  value = mgr->get_param(brush, param_id);
  Invalidate();
}

void s_brush_slider::set_value(double v) {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  // Clamped to the bound range: with 0 to 100, -5 becomes 0 and 130 becomes 100. This method does
  // not assign the slider's own value; brush_param_changed does that when a notice arrives.
  v = v < min ? min : (v > max ? max : v);
  if (param_id == bp_size) {
    brush->set_size(v, true);
    // The circle takes the size the brush holds after set_size, not the v that was asked for.
    show_brush_size_circle(brush->size, dragging);
  } else if (c_brush_mgr* mgr = get_brush_mgr()) {
    mgr->set_param(brush, param_id, v);
  }
  Invalidate();
}

void s_brush_slider::update_enabled() { follow_enabled(this, param_id); }

// --- s_brush_check_box -------------------------------------------------------------------------

void s_brush_check_box::c_brush_ctrl_ui::on_cur_brush_changed(c_brush* new_brush, c_brush*) {
  control->brush_changed(new_brush);
  control->update_enabled();
}

void s_brush_check_box::c_brush_ctrl_ui::on_brush_changed(c_brush* brush, int id) {
  control->brush_param_changed(brush, id);
  control->update_enabled();
}

s_brush_check_box::s_brush_check_box(TComponent* owner) : TQVCheckBox(owner) { listen(&listener); }

s_brush_check_box::~s_brush_check_box() { stop_listening(&listener); }

void s_brush_check_box::bind_param(int id) {
  param_id = id;
  SetCaption(brush_param_caption(id));
  brush_param_changed(get_cur_brush(), id);
  update_enabled();
}

void s_brush_check_box::brush_changed(c_brush* brush) { brush_param_changed(brush, bp_all_changed); }

void s_brush_check_box::brush_param_changed(c_brush* brush, int id) {
  if (!brush || !concerns(id, param_id)) return;
  bool on = false;
  // Antialiasing is read from the brush itself, so this case works without a manager; any value
  // but 0 ticks the box.
  if (param_id == bp_aa) {
    on = brush->aa != 0;
  } else {
    c_brush_mgr* mgr = get_brush_mgr();
    if (!mgr) return;
    on = mgr->get_param(brush, param_id) != 0;
  }
  SetChecked(on);
}

void s_brush_check_box::Changed() {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  // Writes the tick as it now stands. Other parameters are stored as 1.0 or 0.0, which
  // brush_param_changed turns back into a tick by comparing with 0.
  if (param_id == bp_aa) brush->set_aa(checked, true);
  else if (c_brush_mgr* mgr = get_brush_mgr()) mgr->set_param(brush, param_id, checked ? 1.0 : 0.0);
}

void s_brush_check_box::Draw() {
  // Set on each draw before the base class paints, so a text colour given elsewhere does not last.
  // All three channels are 30, a dark grey in either byte order.
  text_color = 0x1E1E1E;
  TQVCheckBox::Draw();
}

void s_brush_check_box::update_enabled() { follow_enabled(this, param_id); }

}  // namespace paint
