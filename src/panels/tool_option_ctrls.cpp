/*
 * Builds the option panels of the paint tools and keeps their controls in step with the settings
 * behind them. Sliders, check boxes and lists register for idle work when constructed, and each
 * idle pass reads the current setting and changes the control only when the two differ, so a value
 * changed elsewhere shows up without any notification. In the other direction, a list's Selected
 * writes the chosen item to its setting and a mode button's Click passes its value to the tool
 * data. A panel creates its children in its constructor and lays them out at fixed rows in
 * Resized, with widths following its own. create_tool_option_ctrl picks the panel for a tool.
 */
#include "panels/tool_option_ctrls.h"

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/tool_kinds.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "tools/tool_data.h"
#include "widgets/idle_registry.h"
#include "widgets/param_controls.h"

namespace paint {

namespace {

// A slider follows the double setting of its Tag, else the int one.
template <typename S>
void follow_number_setting(S* slider) {
  // While the user drags, the slider is ahead of the setting; following it now would pull the
  // thumb back.
  if (slider->left_drag) return;
  c_config* config = get_config();
  if (!config) return;
  // Both bindings are looked up again on each pass, with at most one left non-null: a double
  // setting wins over an int one with the same id.
  slider->d_param = config->find_d_param(slider->Tag);
  slider->i_param = slider->d_param ? nullptr : config->find_i_param(slider->Tag);
  double v;
  if (slider->d_param && slider->d_param->var) v = *slider->d_param->var;
  else if (slider->i_param && slider->i_param->var) v = *slider->i_param->var;
  else return;
  // A setting without a variable returned above, so the slider then keeps its last value.
  if (v != slider->value) slider->SetValue(v);
}

// These captions are also the text stored in the pattern settings, so changing one makes values
// already stored match no item.
const char* const kPatternNone = "なし";
const char* const kPatternTexture = "ﾌﾞﾗｼﾃｸｽﾁｬ";

// Null when there is no configuration, no int setting with that id, or no variable behind it;
// callers test the result before reading it.
int* setting_var(int id) {
  c_config* config = get_config();
  c_i_param* p = config ? config->find_i_param(id) : nullptr;
  return p ? p->var : nullptr;
}

bool has_item(const TMenuList* list, const AnsiString& caption) {
  for (TMenuItem* item : list->items)
    if (item->Caption() == caption) return true;
  return false;
}

}  // namespace

// --- bound sliders and check boxes --------------------------------------------------------------

TParamSlider::TParamSlider(TComponent* owner) : TQVSlider(owner) { add_idle_graphic_control(this); }
// Undoes the registration made in the constructor, so the idle registry keeps no pointer to a
// freed control.
TParamSlider::~TParamSlider() { remove_idle_graphic_control(this); }
void TParamSlider::IdleUpdate() { follow_number_setting(this); }

TParamSlider2::TParamSlider2(TComponent* owner) : TQVSlider2(owner) { add_idle_graphic_control(this); }
TParamSlider2::~TParamSlider2() { remove_idle_graphic_control(this); }
void TParamSlider2::IdleUpdate() { follow_number_setting(this); }

TParamCheckBox::TParamCheckBox(TComponent* owner) : TQVCheckBox(owner) { add_idle_graphic_control(this); }
TParamCheckBox::~TParamCheckBox() { remove_idle_graphic_control(this); }

// Follows its setting as the sliders do, including the pause during a drag. An id that is not
// found sets b_param to null and leaves the check mark as it was.
void TParamCheckBox::IdleUpdate() {
  if (left_drag) return;
  c_config* config = get_config();
  if (!config) return;
  b_param = config->find_b_param(Tag);
  if (b_param && b_param->var && *b_param->var != checked) SetChecked(*b_param->var);
}

// --- lists --------------------------------------------------------------------------------------

TParamMenuList::TParamMenuList(TComponent* owner) : TMenuList(owner) { add_idle_win_control(this); }
TParamMenuList::~TParamMenuList() { remove_idle_win_control(this); }

c_pattern_list::c_pattern_list(TComponent* owner, int setting_id) : TParamMenuList(owner), setting_id(setting_id) {
  // Both items carry the value 0 because this list selects, compares and stores by caption, not by
  // value.
  AddItem(kPatternNone, 0);
  AddItem(kPatternTexture, 0);
  AnsiString stored = kPatternNone;
  if (get_main_config()) stored = get_string_param(setting_id, kPatternNone);
  // A stored text that matches no item selects nothing, whereas without a main configuration the
  // "none" item is selected.
  if (has_item(this, stored)) SelectText(stored);
}

void c_pattern_list::IdleUpdate() {
  if (!setting) {
    if (!get_main_config()) return;
    // The lookup is repeated on idle passes until it succeeds, then the pointer is kept. This
    // relies on the parameter object staying in place for the life of the list.
    setting = find_string_param(setting_id);
    if (!setting) return;
  }
  // A text no item has leaves the list as it is.
  if (setting->value != text && has_item(this, setting->value)) SelectText(setting->value);
}

void c_pattern_list::Selected() {
  if (get_main_config()) set_string_param(setting_id, text);
}

c_setting_list::c_setting_list(TComponent* owner, int setting_id) : TParamMenuList(owner), setting_id(setting_id) {}

// Compares by item value; a setting that cannot be read leaves the selection alone.
void c_setting_list::IdleUpdate() {
  if (const int* v = setting_var(setting_id); v && *v != value) SelectValue(*v);
}

void c_setting_list::Selected() {
  // The choice is written only when the id exists as an int setting; otherwise it stays in the
  // list alone.
  if (c_config* config = get_config(); config && config->find_i_param(setting_id)) config->set_number(setting_id, value);
}

namespace {

void fill_target_items(c_setting_list* list) {
  list->AddItem("レイヤー", 0);
  list->AddItem("チャンネル", 1);
  // No item has the value -1, so if the setting cannot be read yet, a later IdleUpdate still sees
  // a stored 0 as different and selects the layer item.
  list->value = -1;
  if (const int* v = setting_var(list->setting_id)) list->SelectValue(*v);
}

}  // namespace

TMagicWandTargetList::TMagicWandTargetList(TComponent* owner) : c_setting_list(owner, 10112) {
  fill_target_items(this);
}

TBucketTargetList::TBucketTargetList(TComponent* owner) : c_setting_list(owner, 10211) { fill_target_items(this); }

// Unlike the target lists, the two gradation lists select nothing while being built; IdleUpdate
// does it once the setting differs from the list's value.
TGradBlendModeList::TGradBlendModeList(TComponent* owner) : c_setting_list(owner, 10704) {
  AddItem("通常", 1);
  AddItem("乗算", 2);
  AddItem("スクリーン", 3);
}

TGradColorList::TGradColorList(TComponent* owner) : c_setting_list(owner, 10703) {
  AddItem("描画色から背景色", 1);
  AddItem("描画色から透明", 2);
}

// This list has no setting id: it reads and writes g_eyedropper_source directly. The item values
// are 1, 2 and 4, so they cannot be taken as positions in the list.
TSpuitTargetList::TSpuitTargetList(TComponent* owner) : TParamMenuList(owner) {
  AddItem(tr("all layer", "すべてのレイヤー"), 1);
  AddItem(tr("active layer", "アクティブレイヤー"), 2);
  AddItem(tr("screen", "スクリーン"), 4);
}

void TSpuitTargetList::IdleUpdate() {
  if (g_eyedropper_source != value) SelectValue(g_eyedropper_source);
}

void TSpuitTargetList::Selected() { g_eyedropper_source = value; }

// --- mode buttons -------------------------------------------------------------------------------

TQVToolModeButton::TQVToolModeButton(TComponent* owner, unsigned char value) : TQVSpeedButton(owner), value(value) {}

// The pressed look is derived from the current mode, not from the click. After a mode change, the
// old button and the new one each notice the difference on their own and repaint, so the buttons
// of a group need not know each other.
void TQVToolModeButton::IdleUpdate() {
  const bool now = current_mode() == value;
  if (now == latched) return;
  latched = now;
  Invalidate();
}

void TQVToolModeButton::Click() {
  // The set_mode overrides use get_tool_data() without a test, so this check is what protects
  // them; a new caller of set_mode needs the same one.
  if (get_tool_data()) set_mode();
}

int TBrushModeButton::current_mode() const { return get_brush_mode(); }
void TBrushModeButton::set_mode() { get_tool_data()->set_brush_mode(value); }
int TLassoModeButton::current_mode() const { return g_lasso_mode; }
void TLassoModeButton::set_mode() { get_tool_data()->set_lasso_mode(value); }
int TShapeModeButton::current_mode() const { return g_shape_mode; }
void TShapeModeButton::set_mode() { get_tool_data()->set_shape_mode(value); }
int TGradModeButton::current_mode() const { return g_gradation_mode; }
void TGradModeButton::set_mode() { get_tool_data()->set_gradation_mode(value); }

// --- the option controls ------------------------------------------------------------------------

TToolOptionCtrl::TToolOptionCtrl(TComponent* owner) : sgui::TWinControl2(owner) {}

TParamSlider* TToolOptionCtrl::AddSlider(int id) {
  auto* s = new TParamSlider(this);
  // The setting is bound before the slider becomes a child, and IdleUpdate later finds that
  // setting again through Tag.
  bind_slider_param(s, id);
  s->SetParent(this);
  return s;
}

TParamSlider2* TToolOptionCtrl::AddSlider2(int id) {
  auto* s = new TParamSlider2(this);
  bind_slider_param(s, id);
  s->SetParent(this);
  return s;
}

TParamCheckBox* TToolOptionCtrl::AddCheck(int id) {
  auto* c = new TParamCheckBox(this);
  bind_check_box_param(c, id);
  c->SetParent(this);
  return c;
}

void TToolOptionCtrl::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(ClientRect());
}

// Accepts null for a control that a panel does not have, and skips SetBounds when nothing would
// change.
void TToolOptionCtrl::place(TControl* c, int left, int top, int width, int height) {
  if (!c) return;
  if (c->Left() != left || c->Top() != top || c->Width() != width || c->Height() != height)
    c->SetBounds(left, top, width, height);
}


namespace {

// The row tops in the Resized methods are plain numbers that count on these heights: a 20-pixel
// row at 34 ends at 54 and the next starts at 56. Changing a height means moving the tops too.
constexpr int kRowHeight = 20;
constexpr int kCheckHeight = 18;

// A size or gap setting: the caption-less box 15 wide and its slider beside it.
void hide_caption(TQVCheckBox* box) { box->caption_shown = false; }

}  // namespace

TBrushOptionCtrl::TBrushOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  static const struct {
    const char* icon;
    unsigned char value;
  } modes[6] = {{"freehand.bmp", 1}, {"line1.bmp", 2}, {"circle.bmp", 5},
                {"rect.bmp", 6},     {"line2.bmp", 3}, {"curve.bmp", 4}};
  // The table gives button order, not mode order: the third button sets mode 5 and the fifth sets
  // mode 3.
  for (int i = 0; i < 6; ++i) buttons[i] = add_mode_button<TBrushModeButton>(modes[i].icon, modes[i].value);
  pressure = AddSlider(10501);
  pressure->unit_suffix = "%";
  rot_symmetry = AddSlider(10503);
  symmetry = AddCheck(10502);
}

void TBrushOptionCtrl::Resized() {
  const int W = Width();
  place_buttons(buttons, 6, 2);
  place(pressure, 2, 34, W - 4, kRowHeight);
  place(rot_symmetry, 2, 56, W - 4, kRowHeight);
  place(symmetry, 4, 80, W - 4, kCheckHeight);
}

// Called from the derived constructor, before it adds its own controls. target_list must not be
// null. The ids are plain ints in a row, so a swapped pair compiles unnoticed, and their order is
// not numeric: the magic wand passes 10107 for contiguous and 10104 for tolerance.
void c_fill_option_ctrl::build(int all_layers_id, TParamMenuList* target_list, int aa_id, int contiguous_id,
                               int tolerance_id, int expand_id, int use_size_id, int size_id) {
  all_layers = AddCheck(all_layers_id);
  target = target_list;
  target->SetParent(this);
  aa = AddCheck(aa_id);
  contiguous = AddCheck(contiguous_id);
  tolerance = AddSlider(tolerance_id);
  expand = AddSlider(expand_id);
  use_size = AddCheck(use_size_id);
  hide_caption(use_size);
  size = AddSlider2(size_id);
}

// Fills the panel down to 132 (the last slider is at 112 and 20 high), so the derived panels start
// their own rows at 134.
void c_fill_option_ctrl::place_shared_rows() {
  const int W = Width();
  place(all_layers, 4, 2, W - 4, kCheckHeight);
  place(target, 2, 22, W - 4, kRowHeight);
  place(aa, 4, 46, W * 6 / 10, kCheckHeight);
  // Multiplying first matters in integer arithmetic, since 6 / 10 alone is 0. With W = 200 this
  // box starts at 120 and is 80 wide, ending at the panel's right edge.
  place(contiguous, W * 6 / 10, 46, W * 4 / 10, kCheckHeight);
  place(tolerance, 2, 66, W - 4, kRowHeight);
  place(expand, 2, 88, W - 4, kRowHeight);
  // The 18-pixel box starts two pixels below the 20-pixel slider beside it, so both end at 132.
  place(use_size, 4, 114, 15, kCheckHeight);
  place(size, 16, 112, W - 22, kRowHeight);
}

TMagicWandOptionCtrl::TMagicWandOptionCtrl(TComponent* owner) : c_fill_option_ctrl(owner) {
  build(10101, new TMagicWandTargetList(this), 10102, 10107, 10104, 10103, 10106, 10105);
  pattern = new TMagicWandPatternList(this);
  pattern->SetParent(this);
  use_selection = AddCheck(10111);
  close_gaps = AddCheck(10109);
  hide_caption(close_gaps);
  gap_size = AddSlider(10110);
}

void TMagicWandOptionCtrl::Resized() {
  const int W = Width();
  place_shared_rows();
  place(pattern, 2, 134, W - 4, kRowHeight);
  place(use_selection, 4, 158, W - 4, kCheckHeight);
  // Same pairing as the size row: the box at 178 and the slider at 176 both end at 196.
  place(close_gaps, 4, 178, 15, kCheckHeight);
  place(gap_size, 16, 176, W - 22, kRowHeight);
}

TBucketOptionCtrl::TBucketOptionCtrl(TComponent* owner) : c_fill_option_ctrl(owner) {
  build(10201, new TBucketTargetList(this), 10202, 10206, 10204, 10203, 10208, 10207);
  opacity = AddSlider(10205);
  pattern = new TBucketPatternList(this);
  pattern->SetParent(this);
}

void TBucketOptionCtrl::Resized() {
  const int W = Width();
  place_shared_rows();
  place(opacity, 2, 134, W - 4, kRowHeight);
  place(pattern, 2, 158, W - 4, kRowHeight);
}

TLassoOptionCtrl::TLassoOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  buttons[0] = add_mode_button<TLassoModeButton>("lasso_fill.bmp", 1);
  buttons[1] = add_mode_button<TLassoModeButton>("lasso_select.bmp", 2);
  fill_opacity = AddSlider(10301);
  erase_opacity = AddSlider(10302);
  aa = AddCheck(10303);
  add = AddCheck(10305);
  pattern = new TLassoPatternList(this);
  pattern->SetParent(this);
}

void TLassoOptionCtrl::Resized() {
  const int W = Width();
  place_buttons(buttons, 2, 2);
  place(fill_opacity, 2, 34, W - 4, kRowHeight);
  place(erase_opacity, 2, 56, W - 4, kRowHeight);
  place(aa, 2, 78, W - 4, kCheckHeight);
  place(add, 2, 98, W - 4, kCheckHeight);
  place(pattern, 2, 118, W - 4, kRowHeight);
}

TShapeOptionCtrl::TShapeOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  static const struct {
    const char* icon;
    unsigned char value;
  } modes[10] = {{"curve_sel.bmp", 5},  {"circle_sel.bmp", 1},  {"rect_sel.bmp", 3},  {"poly_sel.bmp", 7},
                 {"trace_sel.bmp", 9},  {"curve_fill.bmp", 6}, {"circle_fill.bmp", 2}, {"rect_fill.bmp", 4},
                 {"poly_fill.bmp", 8}, {"trace_fill.bmp", 10}};
  // The first five entries are the selection shapes and the last five the fill shapes in the same
  // order, each fill value one above its selection value (curve 5 and 6, circle 1 and 2). Resized
  // splits the array at index 5, so the halves must stay equal.
  for (int i = 0; i < 10; ++i) buttons[i] = add_mode_button<TShapeModeButton>(modes[i].icon, modes[i].value);
  opacity = AddSlider(10601);
  erase_opacity = AddSlider(10605);
  aa = AddCheck(10602);
  pattern = new TShapePatternList(this);
  pattern->SetParent(this);
}

void TShapeOptionCtrl::Resized() {
  const int W = Width();
  place_buttons(buttons, 5, 2);
  place_buttons(buttons + 5, 5, 24);
  place(opacity, 2, 56, W - 4, kRowHeight);
  place(erase_opacity, 2, 78, W - 4, kRowHeight);
  place(aa, 2, 100, W - 4, kCheckHeight);
  place(pattern, 2, 120, W - 4, kRowHeight);
}

TGradOptionCtrl::TGradOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  buttons[0] = add_mode_button<TGradModeButton>("gradation.bmp", 1);
  buttons[1] = add_mode_button<TGradModeButton>("grad_circle.bmp", 2);
  blend = new TGradBlendModeList(this);
  blend->SetParent(this);
  colors = new TGradColorList(this);
  colors->SetParent(this);
  opacity = AddSlider(10701);
  opacity->display_max = 100.0;
}

void TGradOptionCtrl::Resized() {
  const int W = Width();
  place_buttons(buttons, 2, 2);
  place(blend, 2, 34, W - 4, kRowHeight);
  place(colors, 2, 56, W - 4, kRowHeight);
  place(opacity, 2, 78, W - 4, kRowHeight);
}

TSpuitOptionCtrl::TSpuitOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  target = new TSpuitTargetList(this);
  target->SetParent(this);
}

void TSpuitOptionCtrl::Resized() { place(target, 2, 2, Width() - 4, kRowHeight); }

// The brush, the eraser and the two selection brushes share one panel class. Returns null for a
// tool without options, so callers must check. The new panel has an owner but no parent yet; the
// caller sets that.
TToolOptionCtrl* create_tool_option_ctrl(int tool, TComponent* owner) {
  switch (tool) {
    case tool_id::brush: case tool_id::eraser: case tool_id::selection_brush: case tool_id::selection_eraser:
      return new TBrushOptionCtrl(owner);
    case tool_id::magic_wand: return new TMagicWandOptionCtrl(owner);
    case tool_id::bucket: return new TBucketOptionCtrl(owner);
    case tool_id::eyedropper: return new TSpuitOptionCtrl(owner);
    case tool_id::lasso: return new TLassoOptionCtrl(owner);
    case tool_id::shape: return new TShapeOptionCtrl(owner);
    case tool_id::gradation: return new TGradOptionCtrl(owner);
    default: return nullptr;
  }
}

}  // namespace paint
