/*
 * Carries layer settings between the active picture and the head row's controls, and lays out that
 * row and the button row. User input arrives in Changed or Selected, which opens a command scope
 * and calls the matching setter of the layer operations; IdleUpdate goes the other way and copies
 * the layer's fields back into the control. No control keeps a layer pointer: the picture and its
 * current layer are looked up again on each call, so a switch of layer or picture needs no
 * message. The layer menu edits nothing itself and hands command ids to exec_command.
 */
#include "widgets/layer_panel_rows.h"

#include <cmath>

#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "document/cmd_scope.h"
#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "widgets/idle_registry.h"

namespace paint {

namespace {

// Null both without a picture and when the picture reports no current layer, so callers need to
// test only the layer.
Layer* current_layer(Pic* pic) { return pic ? pic->GetCurrentLayer() : nullptr; }

// Names the built-in entries already give in Japanese: a plug-in of that name adds nothing.
bool is_builtin_name(const AnsiString& name) {
  // The comparison uses the Japanese names whatever the interface language is. In English a
  // plug-in called "乗算" is therefore dropped although the list shows "multi", while one called
  // "multiply" gets its own entry.
  return name == "通常" || name == "乗算" || name == "スクリーン" || name == "加算";
}

}  // namespace

// --- TLayerBlendModeList -----------------------------------------------------------------------

TLayerBlendModeList::TLayerBlendModeList(TComponent* owner) : TMenuList(owner) {
  SetHeight(18);
  // Captions are translated once, here, so a later change of language does not reach a list that
  // already exists. Entries are told apart by caption alone, because add gives them all the value
  // 0.
  add(tr("pass", "通過"));
  add(tr("normal", "通常"));
  add(tr("multi", "乗算"));
  add(tr("screen", "スクリーン"));
  add(tr("add", "加算"));
  // Plug-ins are read only at this point and follow the five built-in entries; with no plug-in
  // registry the list ends at those five.
  if (const c_blend_plugins* plugins = blend_plugins_hook())
    for (const c_blend_func_data* f : plugins->funcs())
      if (!is_builtin_name(f->name)) add(f->name);
  text = tr("normal", "通常");
  add_idle_win_control(this);
}

// The idle list was given a bare this, so the entry has to go before the control does, or the next
// idle pass would call a destroyed object.
TLayerBlendModeList::~TLayerBlendModeList() { remove_idle_win_control(this); }

void TLayerBlendModeList::add(const AnsiString& caption) {
  TMenuItem* item = AddItem(caption, 0);
  // Both languages are tested because the caption arrives already translated; BeforePopup needs
  // the item later to hide or show it.
  if (caption == "通過" || caption == "pass") pass_item = item;
}

void TLayerBlendModeList::BeforePopup() {
  Layer* layer = current_layer(get_current_pic());
  // Without a current layer the entry keeps the visibility it had at the last opening.
  if (layer && pass_item) pass_item->SetVisible(layer->IsFolder());
}

// Runs after the base class has stored the picked caption in text, which is the only input here.
// Plug-in names are searched first, and the built-in names are consulted only when no plug-in
// matches.
void TLayerBlendModeList::Selected() {
  Pic* pic = get_current_pic();
  Layer* layer = current_layer(pic);
  if (layer) {
    // The command id holds until the end of this block, so the setter has to be called inside it
    // for listeners to see the id.
    c_pic_set_cmd command(pic, layer_cmd_blend_mode);
    const c_blend_func_data* plugin = find_blend_func(text);
    // A plug-in mode is stored as the plug-in key, as the file readers store it, so that saving
    // writes the plug-in's own key.
    const uint32_t key = plugin ? blend_key_plugin : blend_name_to_key(text);
    Pic::GetLayerOps(pic)->SetBlendMode(layer, key, const_cast<c_blend_func_data*>(plugin));
  }
  // Ticks are matched by caption since the values are all 0, and they are set even when there was
  // no layer to change.
  for (TMenuItem* item : items) item->SetChecked(item->Caption() == text);
}

void TLayerBlendModeList::IdleUpdate() {
  Layer* layer = current_layer(get_current_pic());
  if (layer) {
    // The order matters: pass-through hides whatever mode the layer also stores, and a plug-in is
    // shown by its own name because its stored key is the same for all plug-in modes. SelectText
    // does not call Selected, so showing a mode never edits the layer, and it returns early on an
    // unchanged caption, which spares a repaint on each idle pass.
    if (layer->pass_through) SelectText(tr("pass", "通過"));
    else if (layer->blend_plugin) SelectText(layer->blend_plugin->name);
    else SelectText(blend_key_to_name(layer->blend_key));
  }
  set_control_enabled(this, layer != nullptr);
}

// --- TLayerOpacitySlider -----------------------------------------------------------------------

TLayerOpacitySlider::TLayerOpacitySlider(TComponent* owner) : TQVSlider(owner) {
  caption = tr("opacity", "不透明度");
  SetHeight(20);
  SetIntRange(0, 255);
  SetValue(255);
  add_idle_graphic_control(this);
}

TLayerOpacitySlider::~TLayerOpacitySlider() { remove_idle_graphic_control(this); }

void TLayerOpacitySlider::Changed() {
  Pic* pic = get_current_pic();
  Layer* layer = current_layer(pic);
  if (!layer) return;
  c_pic_set_cmd command(pic, layer_cmd_opacity);
  // The slider's value can have a fraction while the layer takes an integer; the fraction is cut
  // off, so 100.9 is stored as 100.
  Pic::GetLayerOps(pic)->SetOpacity(layer, static_cast<int>(std::trunc(value)));
}

void TLayerOpacitySlider::IdleUpdate() {
  Pic* pic = get_current_pic();
  // Not while the user drags or types: the idle pass must not pull the knob from under them.
  if (Layer* layer = current_layer(pic); layer && mode == 0) SetValue(layer->opacity);
  // Enabled by the picture, not by the layer as in the blend list. With a picture but no current
  // layer the slider stays usable, and Changed then returns without an edit.
  set_control_enabled(this, pic != nullptr);
}

// --- the check boxes ---------------------------------------------------------------------------

TPreserveTransparencyCheckBox::TPreserveTransparencyCheckBox(TComponent* owner) : TQVCheckBox(owner) {
  SetCaption(tr("lock alpha", "透明保護"));
  add_idle_graphic_control(this);
}

TPreserveTransparencyCheckBox::~TPreserveTransparencyCheckBox() { remove_idle_graphic_control(this); }

void TPreserveTransparencyCheckBox::Changed() {
  Pic* pic = get_current_pic();
  Layer* layer = current_layer(pic);
  if (!layer) return;
  c_pic_set_cmd command(pic, layer_cmd_preserve_transparency);
  Pic::GetLayerOps(pic)->SetPreserveTransparency(layer, checked ? 1 : 0);
}

void TPreserveTransparencyCheckBox::IdleUpdate() {
  Pic* pic = get_current_pic();
  // The layer's field is a number and the box a bool, so it is reduced to zero or non-zero before
  // comparing; SetChecked is called only on a real difference.
  if (Layer* layer = current_layer(pic); layer && checked != (layer->preserve_transparency != 0))
    SetChecked(layer->preserve_transparency != 0);
  set_control_enabled(this, pic != nullptr);
}

TGroupPrevCheckBox::TGroupPrevCheckBox(TComponent* owner) : TQVCheckBox(owner) {
  SetCaption(tr("group", "ｸﾞﾙｰﾌﾟ化"));
  add_idle_graphic_control(this);
}

TGroupPrevCheckBox::~TGroupPrevCheckBox() { remove_idle_graphic_control(this); }

// The "group" box edits the layer's clipping field; checked holds the new state by the time this
// runs.
void TGroupPrevCheckBox::Changed() {
  Pic* pic = get_current_pic();
  Layer* layer = current_layer(pic);
  if (!layer) return;
  c_pic_set_cmd command(pic, layer_cmd_clipping);
  Pic::GetLayerOps(pic)->SetClipping(layer, checked ? 1 : 0);
}

void TGroupPrevCheckBox::IdleUpdate() {
  Pic* pic = get_current_pic();
  if (Layer* layer = current_layer(pic); layer && checked != (layer->clipping != 0)) SetChecked(layer->clipping != 0);
  set_control_enabled(this, pic != nullptr);
}

// --- TLayerPopupButton -------------------------------------------------------------------------

namespace {

struct menu_entry {
  const char* en;
  const char* ja;
  int command;
};

// MenuPopup addresses the entries by position, so a reordered or added row also needs its index
// there, the loop bound in the constructor and the size of items changed.
const menu_entry layer_menu[7] = {
    {"new layer", "新規ﾚｲﾔｰ", cmd_layer_new},
    {"new vector layer", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", cmd_layer_new_pen_stroke},
    {"duplicate layer", "ﾚｲﾔｰを複製", cmd_layer_duplicate},
    {"duplicate folder", "フォルダを複製", cmd_layer_duplicate_folder},
    {"duplicate folder(visible layer only)", "フォルダを複製(表示ﾚｲﾔｰのみ)", cmd_layer_duplicate_folder_visible},
    {"delete layer", "ﾚｲﾔｰを削除", cmd_layer_delete},
    {"merge down", "下のﾚｲﾔｰと結合", cmd_layer_merge_down},
};

}  // namespace

TLayerPopupButton::TLayerPopupButton(TComponent* owner) : TPopupButton(owner), menu(std::make_unique<TPopupMenu>(nullptr)) {
  for (int i = 0; i < 7; ++i) {
    auto* item = new TMenuItem(menu.get());
    item->SetCaption(tr(layer_menu[i].en, layer_menu[i].ja));
    // Copied to a local so that the click handler captures the id by value and does not depend on
    // the loop index.
    const int command = layer_menu[i].command;
    item->OnClick = [command](TObject*) { exec_command(command); };
    menu->Items()->Add(item);
    items[i] = item;
  }
  // The closing separator is left out of items, so the menu has eight entries while items has
  // seven.
  auto* separator = new TMenuItem(menu.get());
  separator->SetCaption("-");
  menu->Items()->Add(separator);
  menu->OnPopup = [this](TObject*) { MenuPopup(); };
  // The base class gets a plain pointer; ownership stays with the menu member.
  popup_menu = menu.get();
  add_idle_win_control(this);
}

TLayerPopupButton::~TLayerPopupButton() { remove_idle_win_control(this); }

// Layer operations may be absent, which switches off delete and merge down. New layer and
// duplicate layer need only a picture, and the remaining three stay enabled in all cases.
void TLayerPopupButton::MenuPopup() {
  Pic* pic = get_current_pic();
  Layer* layer = current_layer(pic);
  PicLayerOps* ops = Pic::GetLayerOps(pic);
  items[0]->SetEnabled(pic != nullptr);
  items[1]->SetEnabled(true);
  items[2]->SetEnabled(pic != nullptr);
  items[3]->SetEnabled(true);
  items[4]->SetEnabled(true);
  items[5]->SetEnabled(ops && ops->CanDelete(layer));
  items[6]->SetEnabled(ops && ops->CanMergeDown(layer));
}

void TLayerPopupButton::IdleUpdate() { set_control_enabled(this, get_current_pic() != nullptr); }

// --- the rows ----------------------------------------------------------------------------------

TLayerPanel1::TLayerPanel1(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(20);
  blend_list = new TLayerBlendModeList(this);
  blend_list->SetParent(this);
  opacity_slider = new TLayerOpacitySlider(this);
  opacity_slider->SetParent(this);
  lock_alpha = new TPreserveTransparencyCheckBox(this);
  lock_alpha->SetParent(this);
  group = new TGroupPrevCheckBox(this);
  group->SetParent(this);
  menu_button = new TLayerPopupButton(this);
  menu_button->SetParent(this);
}

// Rows are stacked from the children's own heights: with a list of 18 and a slider of 20, the
// slider starts at 18 + 5 = 23, the check boxes at 23 + 20 + 2 = 45, and the row becomes 45 + 20 =
// 65 high. Left and top are kept, so the column can place the row before or after this call.
void TLayerPanel1::SetLayoutWidth(int W) {
  blend_list->SetBounds(2, 3, W - 24, blend_list->Height());
  menu_button->SetBounds(W - 20, 4, 16, 16);
  const int y1 = blend_list->Height() + 5;
  opacity_slider->SetBounds(2, y1, W - 4, opacity_slider->Height());
  const int y2 = y1 + opacity_slider->Height() + 2;
  const int half = (W - 4) / 2;
  lock_alpha->SetBounds(4, y2, half, 18);
  group->SetBounds(half + 2, y2, half, 18);
  SetBounds(Left(), Top(), W, y2 + 20);
}

TLayerPanel2::TLayerPanel2(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(22);
  // The table holds the addresses of the member pointers, so the loop below both creates the
  // buttons and fills the fields that SetLayoutWidth uses.
  const struct {
    TCommandButton** button;
    int command;
    const char* icon;
  } buttons[] = {{&new_folder, cmd_layer_new_group, "new_folder.bmp"},
                 {&new_layer, cmd_layer_new, "new_layer.bmp"},
                 {&delete_layer, cmd_layer_delete, "del_layer.bmp"}};
  for (const auto& b : buttons) {
    auto* button = new TCommandButton(this);
    button->command_id = b.command;
    button->LoadIcon(b.icon);
    button->SetParent(this);
    *b.button = button;
  }
}

// Buttons hang from the right edge at fixed distances, so a wider column only adds space on the
// left; the folder button stands 10 pixels from the next one, the other two only 2 apart.
void TLayerPanel2::SetLayoutWidth(int W) {
  new_folder->SetBounds(W - 70, 2, 18, 18);
  new_layer->SetBounds(W - 42, 2, 18, 18);
  delete_layer->SetBounds(W - 22, 2, 18, 18);
  SetBounds(Left(), Top(), W, 22);
}

}  // namespace paint
