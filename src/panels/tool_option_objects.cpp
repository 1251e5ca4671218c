/*
 * Builds a panel of buttons, sliders, check boxes and lists for a requested tool kind and connects
 * those controls to the program's state. The builder constructor runs first and creates the panel
 * and its controls; the behaviour constructor then attaches bindings, items and handlers to
 * pointers that already exist. A click on a mode button goes to the shared tool data, a list pick
 * goes to a numbered setting, to the main settings file or to a global. UpdateMode carries state
 * the other way, reading the current mode or setting back into the buttons and lists. The factory
 * at the end is the way in and hands ownership to its caller.
 */
#include "panels/tool_option_objects.h"

#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "foundation/tool_kinds.h"
#include "platform/data_root.h"
#include "platform/gui/buttons.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "tools/tool_data.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/param_controls.h"
#include "widgets/slider.h"

using paint::c_tool_option_object;
using paint::tool_option_kind;

namespace {

// Side of a mode button in pixels. The grids step by kButton + 2 = 27 from a margin of 8, so
// columns start at 8, 35, 62, 89 and 116.
constexpr int kButton = 25;
constexpr int kSliderHeight = 20;
constexpr int kCheckHeight = 18;
constexpr int kListHeight = 21;
// These two texts are data as well as captions: the chosen one is written to the settings file and
// used to select the item again. Changing or translating one leaves stored settings naming the old
// text.
const char* const kPatternNone = "なし";
const char* const kPatternTexture = "ﾌﾞﾗｼﾃｸｽﾁｬ";

// The fallback covers three cases: no configuration, an id that is not an int setting, and a
// setting with no variable behind it.
int setting_value(int id, int fallback) {
  paint::c_config* config = get_config();
  const paint::c_i_param* p = config ? config->find_i_param(id) : nullptr;
  return p && p->var ? *p->var : fallback;
}

// Drops the value silently when there is no configuration or the id is not an int setting. Writing
// goes through set_number, while setting_value reads the variable directly.
void store_setting(int id, int value) {
  if (paint::c_config* config = get_config(); config && config->find_i_param(id)) config->set_number(id, value);
}

// The two pattern items, the one named by the text setting selected, the handler installed.
void set_up_pattern_list(TMenuList* list, int setting_id, TNotifyEvent handler) {
  // Both items carry the value 0, so only the text can tell them apart; that is why selecting and
  // storing both use the text.
  list->AddItem(kPatternNone, 0);
  list->AddItem(kPatternTexture, 0);
  // Without a main settings file the list still gets a selection, the "none" text, which is also
  // the default when the setting is absent.
  const AnsiString stored = get_main_config() ? get_string_param(setting_id, kPatternNone) : AnsiString(kPatternNone);
  list->SelectText(stored);
  // The handler is installed last, so nothing done during set-up can reach it and write the
  // setting back.
  list->OnSelect = std::move(handler);
}

// Stores the shown text, not the value. Without a main settings file the pick changes the list
// only.
void store_pattern(TMenuList* list, int setting_id) {
  if (get_main_config()) set_string_param(setting_id, list->text);
}

// A target list bound to its int setting and showing its value.
void set_up_target_list(TMenuList* list, int setting_id, TNotifyEvent handler) {
  list->AddItem("レイヤー", 0);
  list->AddItem("チャンネル", 1);
  bind_menu_list_param(list, setting_id);
  // -1 belongs to neither item, so the list does not count as showing item 0 before the stored
  // value is selected.
  list->value = -1;
  list->SelectValue(setting_value(setting_id, 0));
  list->OnSelect = std::move(handler);
}

}  // namespace

// --- builders -----------------------------------------------------------------------------------

c_option_panel_builder::c_option_panel_builder(int width, int height) {
  // The panel has no owner, so no component frees it on that account; the destructor here does.
  // The controls made below are owned by the panel and go with it.
  panel = new TPanel(nullptr);
  panel->SetBounds(0, 0, width, height);
  panel_alive = panel->lifetime();
}

c_option_panel_builder::~c_option_panel_builder() {
  // The raw pointer is not cleared when a host frees the panel, so the weak pointer is the only
  // sign of it. This test must come before any use of panel, otherwise the calls below would touch
  // freed memory.
  if (!panel || panel_alive.expired()) return;
  panel->SetParent(nullptr);
  panel->Free();
}

TSpeedButton* c_option_panel_builder::new_button(int left, int top) {
  auto* b = new TSpeedButton(panel);
  b->SetBounds(left, top, kButton, kButton);
  b->SetParent(panel);
  return b;
}

TQVSlider* c_option_panel_builder::new_slider(int top) {
  auto* s = new TQVSlider(panel);
  // Leaves a margin of 8 on both sides: a panel 270 wide gives a slider of 254. A panel of 24 or
  // less, such as one created with width 0, gets the fixed width 120 instead of a tiny or negative
  // one.
  s->SetBounds(8, top, panel->Width() > 24 ? panel->Width() - 16 : 120, kSliderHeight);
  s->SetParent(panel);
  return s;
}

TQVSlider2* c_option_panel_builder::new_slider2(int top) {
  auto* s = new TQVSlider2(panel);
  // Indented to 24 to leave room for a check box on the same row, with the right edge kept in line
  // with the plain sliders: 24 + (270 - 32) = 262, and in the fallback 24 + 104 = 128 = 8 + 120.
  s->SetBounds(24, top, panel->Width() > 40 ? panel->Width() - 32 : 104, kSliderHeight);
  s->SetParent(panel);
  return s;
}

TQVCheckBox* c_option_panel_builder::new_check(int top, const AnsiString& caption) {
  auto* c = new TQVCheckBox(panel);
  // Same width rule as new_slider, so check boxes and sliders line up on both edges.
  c->SetBounds(8, top, panel->Width() > 24 ? panel->Width() - 16 : 120, kCheckHeight);
  c->SetCaption(caption);
  c->SetParent(panel);
  return c;
}

TMenuList* c_option_panel_builder::new_list(int left, int top, int width) {
  auto* l = new TMenuList(panel);
  l->SetBounds(left, top, width, kListHeight);
  l->SetParent(panel);
  return l;
}

TLabel* c_option_panel_builder::new_label(int left, int top, const AnsiString& caption) {
  auto* l = new TLabel(panel);
  // From left 8 the label ends at 48, short of the pattern lists at 56. Callers place it 4 pixels
  // below the list's top to centre the text roughly on the row.
  l->SetBounds(left, top, 40, 14);
  l->SetCaption(caption);
  l->SetParent(panel);
  return l;
}

void c_mode_buttons::add(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph,
                         TNotifyEvent click) {
  button->GroupIndex = 2;
  button->OnClick = std::move(click);
  button->Hint = hint;
  button->ShowHint = true;
  // Tag carries the mode in both directions: the click handlers read it to set the mode, and press
  // searches for it.
  button->Tag = value;
  mode_buttons.push_back(button);
  // An empty glyph name skips the load, for buttons that show a caption or nothing.
  if (!glyph.empty()) load_button_glyph(button, get_exe_dir() + "/icon/" + glyph + ".bmp");
}

// A value that no added button carries changes nothing: no button is set down here, and none is
// explicitly released.
void c_mode_buttons::press(int value) {
  for (TSpeedButton* b : mode_buttons)
    if (b->Tag == value) b->SetDown(true);
}

// --- brush --------------------------------------------------------------------------------------

TCBrushTool1ObjectBase::TCBrushTool1ObjectBase() : c_option_panel_builder(269, 318) {
  // Four to a row: the remainder gives the column and the quotient the row. Button 5 is column 1,
  // row 1, so it lands at left 35, top 35.
  for (int i = 0; i < 8; ++i) buttons[i] = new_button(8 + (i % 4) * (kButton + 2), 8 + (i / 4) * (kButton + 2));
  pressure = new_slider(72);
  rot_symmetry = new_slider(96);
  symmetry = new_check(120, "左右対称");
}

TCBrushTool1Object::TCBrushTool1Object() : c_tool_option_object(tool_option_kind::brush) {
  // Set-up order 1, 2, 3, 4, 6, 5, 7, 8; on screen row 1 is 1, 2, 5, 6 and row 2 is 3, 4, 7, 8.
  AddModeButton(buttons[0], 1, "フリーハンド", "freehand");
  // The array index is a place on screen and the number is the mode, and the two differ:
  // buttons[4], first in the second row, sets mode 3.
  AddModeButton(buttons[1], 2, "直線", "line1");
  AddModeButton(buttons[4], 3, "連続直線", "line2");
  AddModeButton(buttons[5], 4, "曲線", "curve_icon");
  AddModeButton(buttons[3], 6, "矩形", "rect_icon");
  AddModeButton(buttons[2], 5, "楕円", "circle_icon");
  AddModeButton(buttons[6], 7, "ベジェ曲線", "bezier_icon");
  AddModeButton(buttons[7], 8, "トレースベジェ曲線", "trace_bezier_icon");
  // Hidden but still added to modes, so mode 7 can be pressed without showing; its place in the
  // second row stays empty.
  buttons[6]->SetVisible(false);
  bind_slider_param(pressure, 10501);
  pressure->unit_suffix = "%";
  bind_slider_param(rot_symmetry, 10503);
  bind_check_box_param(symmetry, 10502);
}

void TCBrushTool1Object::AddModeButton(TSpeedButton* button, int value, const AnsiString& hint,
                                       const AnsiString& glyph) {
  // The handler captures this, which holds because the buttons belong to a panel this object frees
  // when it goes.
  modes.add(button, value, hint, glyph, [this](TObject* s) { ModeButtonClick(s); });
}

void TCBrushTool1Object::ModeButtonClick(TObject* sender) {
  // The cast relies on this handler being given to speed buttons only, which AddModeButton
  // ensures. Without tool data the click sets no mode.
  if (paint::c_tool_data* data = paint::get_tool_data()) data->set_brush_mode(static_cast<TSpeedButton*>(sender)->Tag);
}

void TCBrushTool1Object::SetMode(signed char tag) { modes.press(tag); }

// The mode is narrowed to signed char to pick the overload that presses the button; the values 1
// to 8 used here fit.
void TCBrushTool1Object::UpdateMode() { SetMode(static_cast<signed char>(paint::get_brush_mode())); }

TWinControl* TCBrushTool1Object::GetPanel() { return panel; }

// --- magic wand ---------------------------------------------------------------------------------

TCMagicWandToolObjectBase::TCMagicWandToolObjectBase() : c_option_panel_builder(0, 0) {
  spare = new_slider(0);
  all_layers = new_check(4, "");
  target = new_list(8, 24, 120);
  aa = new_check(48, "");
  tolerance = new_slider(68);
  expand = new_slider(90);
  // Shares a row with the size slider: the box covers 114 to 132 and the slider 112 to 132,
  // starting 16 pixels further right.
  use_size = new_check(114, "");
  size = new_slider2(112);
  contiguous = new_check(136, "");
  pattern_label = new_label(8, 160, "パターン");
  pattern = new_list(56, 156, 90);
  use_selection = new_check(182, "選択範囲を境界にする");
  close_gaps = new_check(202, "線を閉じる(仮置き)");
  gap_size = new_slider(222);
}

TCMagicWandToolObject::TCMagicWandToolObject() : c_tool_option_object(tool_option_kind::magic_wand) {
  spare->SetVisible(false);
  bind_check_box_param(all_layers, 10101);
  // This class has no UpdateMode of its own, so both lists get their selection here, when the
  // panel is built.
  set_up_target_list(target, 10112, [this](TObject* s) { ListChanged(s); });
  bind_check_box_param(aa, 10102);
  bind_slider_param(tolerance, 10104);
  bind_slider_param(expand, 10103);
  bind_check_box_param(use_size, 10106);
  bind_slider_param(size, 10105);
  bind_check_box_param(contiguous, 10107);
  set_up_pattern_list(pattern, 10108, [this](TObject* s) { ListChanged(s); });
  bind_check_box_param(use_selection, 10111);
  bind_check_box_param(close_gaps, 10109);
  // Replaces the builder's caption, and comes after the binding so that this text is the one that
  // stays.
  close_gaps->SetCaption("隙間を閉じる");
  bind_slider_param(gap_size, 10110);
}

// One handler serves both lists, told apart by pointer. The pattern is stored as text and the
// target as a number. The ids repeat those in the constructor and must change together with them.
void TCMagicWandToolObject::ListChanged(TObject* sender) {
  if (sender == pattern) store_pattern(pattern, 10108);
  else if (sender == target) store_setting(10112, target->value);
}

TWinControl* TCMagicWandToolObject::GetPanel() { return panel; }

// --- bucket -------------------------------------------------------------------------------------

TBucketToolObjectBase::TBucketToolObjectBase() : c_option_panel_builder(270, 266) {
  all_layers = new_check(4, "");
  target = new_list(8, 24, 120);
  aa = new_check(48, "");
  tolerance = new_slider(68);
  expand = new_slider(90);
  use_size = new_check(114, "");
  size = new_slider2(112);
  contiguous = new_check(136, "");
  // The opacity row sits between the contiguous box and the pattern, which puts the pattern list
  // at 180 here against 156 in the magic wand's panel.
  opacity = new_slider(156);
  pattern_label = new_label(8, 184, "パターン");
  pattern = new_list(56, 180, 90);
}

TBucketToolObject::TBucketToolObject() : c_tool_option_object(tool_option_kind::bucket) {
  bind_check_box_param(all_layers, 10201);
  set_up_target_list(target, 10211, [this](TObject* s) { ListChanged(s); });
  bind_check_box_param(aa, 10202);
  bind_slider_param(tolerance, 10204);
  bind_slider_param(expand, 10203);
  bind_check_box_param(use_size, 10208);
  bind_slider_param(size, 10207);
  bind_check_box_param(contiguous, 10206);
  bind_slider_param(opacity, 10205);
  pattern_label->SetCaption(tr("pattern", "パターン"));
  set_up_pattern_list(pattern, 10209, [this](TObject* s) { ListChanged(s); });
}

// Same split as the magic wand's handler, with the bucket's own ids; a pick must go to the setting
// its list was set up from.
void TBucketToolObject::ListChanged(TObject* sender) {
  if (sender == pattern) store_pattern(pattern, 10209);
  else if (sender == target) store_setting(10211, target->value);
}

TWinControl* TBucketToolObject::GetPanel() { return panel; }

// --- lasso --------------------------------------------------------------------------------------

TLassoToolObjectBase::TLassoToolObjectBase() : c_option_panel_builder(203, 168) {
  fill = new_button(8, 8);
  select = new_button(8 + kButton + 2, 8);
  fill_opacity = new_slider(40);
  erase_opacity = new_slider(64);
  aa = new_check(88, "");
  pattern_label = new_label(8, 112, "パターン");
  pattern = new_list(56, 108, 90);
  add = new_check(134, "");
}

TLassoToolObject::TLassoToolObject() : c_tool_option_object(tool_option_kind::lasso) {
  AddModeButton(fill, 1, "塗りつぶし", "lasso_fill_icon");
  AddModeButton(select, 2, "選択", "lasso_select_icon");
  bind_slider_param(fill_opacity, 10301);
  bind_slider_param(erase_opacity, 10302);
  bind_check_box_param(aa, 10303);
  set_up_pattern_list(pattern, 10304, [this](TObject* s) { ListChanged(s); });
  bind_check_box_param(add, 10305);
}

void TLassoToolObject::AddModeButton(TSpeedButton* button, int value, const AnsiString& hint,
                                     const AnsiString& glyph) {
  modes.add(button, value, hint, glyph, [this](TObject* s) { ModeButtonClick(s); });
}

void TLassoToolObject::ModeButtonClick(TObject* sender) {
  if (paint::c_tool_data* data = paint::get_tool_data()) data->set_lasso_mode(static_cast<TSpeedButton*>(sender)->Tag);
}

// Only the pattern list has this handler, so the sender need not be looked at.
void TLassoToolObject::ListChanged(TObject*) { store_pattern(pattern, 10304); }

void TLassoToolObject::UpdateMode() { modes.press(g_lasso_mode); }

TWinControl* TLassoToolObject::GetPanel() { return panel; }

// --- shape --------------------------------------------------------------------------------------

TShapeToolObjectBase::TShapeToolObjectBase() : c_option_panel_builder(189, 182) {
  // Five to a row: button 7 is column 2, row 1, at left 62, top 35. The last column ends at 116 +
  // 25 = 141.
  for (int i = 0; i < 10; ++i) buttons[i] = new_button(8 + (i % 5) * (kButton + 2), 8 + (i / 5) * (kButton + 2));
  opacity = new_slider(72);
  erase_opacity = new_slider(96);
  aa = new_check(120, "");
  pattern_label = new_label(8, 144, "パターン");
  pattern = new_list(56, 140, 90);
}

TShapeToolObject::TShapeToolObject() : c_tool_option_object(tool_option_kind::shape) {
  // Columns curve, ellipse, rectangle, polygon, vector trace; set up by value 1 to 10.
  static const struct {
    // Place in buttons. The mode is not stored in the table: it is the entry's position plus one,
    // so reordering entries changes what the buttons do.
    int index;
    const char* hint;
    const char* glyph;
  } set_up[10] = {{1, "楕円形選択", "circle_sel_icon"},      {6, "楕円形塗りつぶし", "circle_fill_icon"},
                  {2, "矩形選択", "rect_sel_icon"},          {7, "矩形塗りつぶし", "rect_fill_icon"},
                  {0, "曲線選択", "curve_sel_icon"},         {5, "曲線塗りつぶし", "curve_fill_icon"},
                  {3, "多角形選択", "poly_sel_icon"},        {8, "多角形塗りつぶし", "poly_fill_icon"},
                  {4, "ベクター選択", "trace_sel_icon"},     {9, "ベクター塗りつぶし", "trace_fill_icon"}};
  // Odd modes land in the upper row, and each even mode five places on, directly beneath the odd
  // one before it. Mode 3 uses set_up[2] and goes to buttons[2]; mode 4 uses set_up[3] and goes to
  // buttons[7].
  for (int v = 1; v <= 10; ++v) {
    const auto& s = set_up[v - 1];
    AddModeButton(buttons[s.index], v, s.hint, s.glyph);
  }
  bind_slider_param(opacity, 10601);
  bind_slider_param(erase_opacity, 10605);
  bind_check_box_param(aa, 10602);
  set_up_pattern_list(pattern, 10604, [this](TObject* s) { ListChanged(s); });
}

void TShapeToolObject::AddModeButton(TSpeedButton* button, int value, const AnsiString& hint,
                                     const AnsiString& glyph) {
  modes.add(button, value, hint, glyph, [this](TObject* s) { ModeButtonClick(s); });
}

void TShapeToolObject::ModeButtonClick(TObject* sender) {
  if (paint::c_tool_data* data = paint::get_tool_data()) data->set_shape_mode(static_cast<TSpeedButton*>(sender)->Tag);
}

void TShapeToolObject::ListChanged(TObject*) { store_pattern(pattern, 10604); }

void TShapeToolObject::UpdateMode() { modes.press(g_shape_mode); }

TWinControl* TShapeToolObject::GetPanel() { return panel; }

// --- vector -------------------------------------------------------------------------------------

TVectorToolObjectBase::TVectorToolObjectBase() : c_option_panel_builder(143, 173) {
  // Row and column of each button, needed because the rows differ in length. Button 4 has row 2,
  // column 1, so it sits at left 35, top 62.
  static const int rows[9] = {0, 1, 1, 2, 2, 2, 3, 3, 3};
  static const int cols[9] = {0, 0, 1, 0, 1, 2, 0, 1, 2};
  for (int i = 0; i < 9; ++i) buttons[i] = new_button(8 + cols[i] * (kButton + 2), 8 + rows[i] * (kButton + 2));
}

TVectorToolObject::TVectorToolObject() : c_tool_option_object(tool_option_kind::vector) {
  // Buttons 2 to 5 stay blank: no caption, glyph, value or handler.
  AddModeButton(buttons[0], 20, "ポイント 編集", "");
  AddModeButton(buttons[1], 7, "ベクタ フリーハンド", "");
  // This button has no glyph, so the letter is what marks it.
  buttons[1]->SetCaption("f");
  AddModeButton(buttons[7], 2, "ベクタ 楕円形塗りつぶし", "circle_fill_icon");
  AddModeButton(buttons[8], 4, "ベクタ 矩形塗りつぶし", "rect_fill_icon");
  AddModeButton(buttons[6], 6, "ベクタ 曲線塗りつぶし", "curve_fill_icon");
}

void TVectorToolObject::AddModeButton(TSpeedButton* button, int value, const AnsiString& hint,
                                      const AnsiString& glyph) {
  modes.add(button, value, hint, glyph, [this](TObject* s) { ModeButtonClick(s); });
}

void TVectorToolObject::ModeButtonClick(TObject* sender) {
  if (paint::c_tool_data* data = paint::get_tool_data()) data->set_vector_mode(static_cast<TSpeedButton*>(sender)->Tag);
}

// The blank buttons were never added to modes, so they cannot be pressed from here. A mode outside
// 2, 4, 6, 7 and 20 has no button and leaves the row as it was.
void TVectorToolObject::UpdateMode() { modes.press(g_vector_mode); }

TWinControl* TVectorToolObject::GetPanel() { return panel; }

// --- gradient -----------------------------------------------------------------------------------

TGradationToolObjectBase::TGradationToolObjectBase() : c_option_panel_builder(155, 149) {
  linear = new_button(8, 8);
  circular = new_button(8 + kButton + 2, 8);
  // The lists take an explicit width: 155 less 8 on each side is 139, the width new_slider works
  // out for itself.
  blend = new_list(8, 40, 139);
  colors = new_list(8, 64, 139);
  opacity = new_slider(90);
  spare = new_slider(114);
}

TGradationToolObject::TGradationToolObject() : c_tool_option_object(tool_option_kind::gradation) {
  AddModeButton(linear, 1, "線形グラデーション", "grad_linear_icon");
  AddModeButton(circular, 2, "円形グラデーション", "grad_circle_icon");
  // Item values are the numbers kept in the setting, so they must stay as they are even if the
  // items are reordered. Nothing is selected yet; UpdateMode does that.
  blend->AddItem("通常", 1);
  blend->AddItem("乗算", 2);
  blend->AddItem("スクリーン", 3);
  blend->OnSelect = [this](TObject* s) { ListChanged(s); };
  colors->AddItem("描画色から背景色", 1);
  colors->AddItem("描画色から透明", 2);
  colors->OnSelect = [this](TObject* s) { ListChanged(s); };
  bind_slider_param(opacity, 10701);
  opacity->display_max = 100.0;
  // Asks for a repaint on each change so that the slider's display follows the value.
  opacity->on_change = [this](TObject*) { opacity->Invalidate(); };
  spare->SetVisible(false);
}

void TGradationToolObject::AddModeButton(TSpeedButton* button, int value, const AnsiString& hint,
                                         const AnsiString& glyph) {
  modes.add(button, value, hint, glyph, [this](TObject* s) { ModeButtonClick(s); });
}

void TGradationToolObject::ModeButtonClick(TObject* sender) {
  if (paint::c_tool_data* data = paint::get_tool_data())
    data->set_gradation_mode(static_cast<TSpeedButton*>(sender)->Tag);
}

// The lists are not bound to their settings here, so this handler is what carries a pick into
// them.
void TGradationToolObject::ListChanged(TObject* sender) {
  if (sender == blend) store_setting(10704, blend->value);
  else if (sender == colors) store_setting(10703, colors->value);
}

void TGradationToolObject::UpdateMode() {
  // Both settings are read afresh on each call, so a value changed elsewhere shows up. The
  // fallback 1 is the first item of either list.
  blend->SelectValue(setting_value(10704, 1));
  colors->SelectValue(setting_value(10703, 1));
  modes.press(g_gradation_mode);
}

TWinControl* TGradationToolObject::GetPanel() { return panel; }

// --- eyedropper ---------------------------------------------------------------------------------

TSpuitToolObjectBase::TSpuitToolObjectBase() : c_option_panel_builder(145, 324) { target = new_list(8, 8, 129); }

// No binding and no selection here: the source is kept in a global that ListChanged writes and
// UpdateMode reads. The item values are stored in it unchanged, and they skip 3.
TSpuitToolObject::TSpuitToolObject() : c_tool_option_object(tool_option_kind::eyedropper) {
  target->AddItem("すべてのレイヤー", 1);
  target->AddItem("アクティブレイヤー", 2);
  target->AddItem("スクリーン", 4);
  target->OnSelect = [this](TObject* s) { ListChanged(s); };
}

void TSpuitToolObject::ListChanged(TObject*) { g_eyedropper_source = target->value; }

void TSpuitToolObject::UpdateMode() { target->SelectValue(g_eyedropper_source); }

TWinControl* TSpuitToolObject::GetPanel() { return panel; }

// --- the empty host -----------------------------------------------------------------------------

c_host_option_object::c_host_option_object() : c_option_panel_builder(0, 0), c_tool_option_object(tool_option_kind::host) {}

TWinControl* c_host_option_object::GetPanel() { return panel; }

// Every call builds a new panel with its controls, and destroying the returned object takes them
// down. The switch has no default, so a compiler can warn when a new kind lacks a case.
std::unique_ptr<c_tool_option_object> create_tool_option_object(tool_option_kind kind) {
  switch (kind) {
    case tool_option_kind::brush: return std::make_unique<TCBrushTool1Object>();
    case tool_option_kind::magic_wand: return std::make_unique<TCMagicWandToolObject>();
    case tool_option_kind::bucket: return std::make_unique<TBucketToolObject>();
    case tool_option_kind::lasso: return std::make_unique<TLassoToolObject>();
    case tool_option_kind::shape: return std::make_unique<TShapeToolObject>();
    case tool_option_kind::vector: return std::make_unique<TVectorToolObject>();
    case tool_option_kind::eyedropper: return std::make_unique<TSpuitToolObject>();
    case tool_option_kind::gradation: return std::make_unique<TGradationToolObject>();
    case tool_option_kind::host: return std::make_unique<c_host_option_object>();
  }
  // Reached only by a value that matches no case above, such as a number cast to the enumeration;
  // the caller then gets null.
  return nullptr;
}
