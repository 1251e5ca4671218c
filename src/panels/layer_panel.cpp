/*
 * Builds a layer panel, with blend mode, opacity and two check boxes at the top, the layer list in
 * the middle and a button bar below, and keeps it in step with the current layer of one picture.
 * User edits go from a control's handler to the picture's layer operations inside a command scope,
 * or as a command number to exec_command. Changes come back through listeners: the application's
 * rebinds the panel through SetPic, the picture's refreshes single controls or the whole head. The
 * base constructor makes the controls before the derived one attaches handlers to them.
 */
#include "panels/layer_panel.h"

#include <cmath>

#include "brush/library/brush_links.h"
#include "commands/command_dispatch.h"
#include "document/cmd_scope.h"
#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "panels/one_value_forms.h"
#include "panels/panel_glyphs.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/layer_ctrls.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

namespace {

// The numbers not ending in Edit are run through exec_command by the menu and the buttons.
constexpr int kNewLayer = 0x8501;
constexpr int kDuplicateLayer = 0x8502;
constexpr int kDeleteLayer = 0x8503;
constexpr int kMergeDown = 0x8504;
constexpr int kNewVectorLayer = 0x8507;
constexpr int kDuplicateFolder = 0x8517;
constexpr int kDuplicateFolderVisible = 0x8518;
// The four Edit numbers are not run as commands here; each is given to the c_pic_set_cmd opened
// around a direct change to the current layer.
constexpr int kClippingEdit = 0x8532;
constexpr int kPreserveTransparencyEdit = 0x8533;
constexpr int kOpacityEdit = 0x8534;
constexpr int kBlendModeEdit = 0x8535;
constexpr int kNewFolder = 0x8539;

// Used on both saving and loading when no thumbnail size is stored.
constexpr int kDefaultThumbnailSize = 40;

// The built-in entries' Japanese names: a plug-in of one of these names adds no entry.
bool is_builtin_blend_name(const AnsiString& name) {
  return name == "通常" || name == "乗算" || name == "スクリーン" || name == "加算";
}

// The parent is also the owner, so freeing main_panel takes these controls with it.
template <typename T>
T* child(TWinControl* parent) {
  auto* c = new T(parent);
  c->SetParent(parent);
  return c;
}

// Calls SetEnabled only on a real change, because IdleUpdate passes its controls through here on
// each run.
void set_enabled(TControl* c, bool enabled) {
  if (c->Enabled() != enabled) c->SetEnabled(enabled);
}

}  // namespace

// The head is aligned to the top and the button bar to the bottom (436 + 21 = 457), which leaves
// the middle for the layer list that the derived class adds. The blend list, slider and check
// boxes get their bounds in Relayout.
TLayerCtrl1ObjectBase::TLayerCtrl1ObjectBase() {
  main_panel = new TPanel(nullptr);
  main_panel->SetBounds(0, 0, 178, 457);
  head_panel = child<TPanel>(main_panel);
  head_panel->SetBounds(0, 0, 178, 57);
  head_panel->SetAlign(alTop);
  blend_list = child<TMenuList>(head_panel);
  opacity_slider = child<TQVSlider>(head_panel);
  menu_button = child<TPopupButton>(head_panel);
  menu_button->SetBounds(161, 0, 17, 17);
  lock_alpha_box = child<TQVCheckBox>(head_panel);
  lock_alpha_box->SetCaption("透明保護");
  group_box = child<TQVCheckBox>(head_panel);
  group_box->SetCaption("ｸﾞﾙｰﾌﾟ化");
  button_bar = child<TPanel>(main_panel);
  button_bar->SetBounds(0, 436, 178, 21);
  button_bar->SetAlign(alBottom);
  new_layer_button = child<TSpeedButton>(button_bar);
  new_layer_button->SetBounds(126, 0, 21, 21);
  delete_button = child<TSpeedButton>(button_bar);
  delete_button->SetBounds(152, 0, 21, 21);
  new_folder_button = child<TSpeedButton>(button_bar);
  new_folder_button->SetBounds(95, 0, 21, 21);
  for (TPanel* p : {main_panel, head_panel, button_bar}) {
    p->BevelOuter = bvNone;
    p->BevelInner = bvNone;
  }
}

TLayerCtrl1ObjectBase::~TLayerCtrl1ObjectBase() {
  if (main_panel) main_panel->Free();
}

TLayerCtrl1Object::TLayerCtrl1Object(const AnsiString& panel_key) : key(panel_key) {
  opacity_slider->caption = tr("opacity", "不透明度");
  // The slider uses the layer's own opacity units, so ShowLayer and LayerChanged pass the value on
  // unconverted.
  opacity_slider->SetRange(0.0, 255.0);
  opacity_slider->SetValue(255.0);
  // Attached after the starting value is set, so the setup above cannot reach OpacityChange.
  opacity_slider->on_change = [this](TObject* sender) { OpacityChange(sender); };

  // Must be set before entries are added, since add_blend ticks the entry whose caption equals
  // this text.
  blend_list->text = tr("normal", "通常");
  auto add_blend = [this](const AnsiString& caption) {
    TMenuItem* item = blend_list->AddItem(caption, 0);
    item->SetChecked(caption == blend_list->text);
    // Remembered so that BlendMenuPopup can show or hide it; the caption depends on the language,
    // hence both spellings.
    if (caption == "通過" || caption == "pass") pass_item = item;
  };
  add_blend(tr("pass", "通過"));
  add_blend(tr("normal", "通常"));
  add_blend(tr("multi", "乗算"));
  add_blend(tr("screen", "スクリーン"));
  add_blend(tr("add", "加算"));
  if (const paint::c_blend_plugins* plugins = blend_plugins_hook())
    for (const paint::c_blend_func_data* f : plugins->funcs())
      if (!is_builtin_blend_name(f->name)) add_blend(f->name);
  blend_list->OnSelect = [this](TObject*) { BlendItemClick(blend_list->text); };
  // Automatic hotkeys would put "&" marks into the captions, which are used as blend mode names
  // and compared as such.
  blend_list->popup->AutoHotkeys = maManual;
  blend_list->popup->OnPopup = [this](TObject* sender) { BlendMenuPopup(sender); };

  layer_menu = new TPopupMenu(menu_button);
  menu_button->popup_menu = layer_menu;
  // A command of 0 leaves the item without a handler, as for the separator "-" and for the option
  // item, which gets its own handler afterwards.
  auto add_item = [this](const char* english, const char* japanese, int command) {
    auto* item = new TMenuItem(layer_menu);
    item->SetCaption(tr(english, japanese));
    if (command) item->OnClick = [command](TObject*) { paint::exec_command(command); };
    layer_menu->Items()->Add(item);
    return item;
  };
  item_new_layer = add_item("new layer", "新規ﾚｲﾔｰ", kNewLayer);
  item_new_vector_layer = add_item("new vector layer", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", kNewVectorLayer);
  item_duplicate_layer = add_item("duplicate layer", "ﾚｲﾔｰを複製", kDuplicateLayer);
  item_duplicate_folder = add_item("duplicate folder", "フォルダを複製", kDuplicateFolder);
  item_duplicate_folder_visible =
      add_item("duplicate folder(visible layer only", "フォルダを複製(表示ﾚｲﾔｰのみ)", kDuplicateFolderVisible);
  item_delete_layer = add_item("delete layer", "ﾚｲﾔｰを削除", kDeleteLayer);
  item_merge_down = add_item("merge down", "下のﾚｲﾔｰと結合", kMergeDown);
  add_item("-", "-", 0);
  item_option = add_item("option", "ﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ", 0);
  item_option->OnClick = [this](TObject* sender) { OptionClick(sender); };
  layer_menu->OnPopup = [this](TObject* sender) { LayerMenuPopup(sender); };

  lock_alpha_box->OnClick = [this](TObject* sender) { LockAlphaClick(sender); };
  group_box->OnClick = [this](TObject* sender) { GroupClick(sender); };

  // The listener points into this object, so the destructor has to take it off again.
  paint::add_app_listener(&app_listener);

  layers = new TLayerCtrls(main_panel);
  layers->settings_prefix = key;
  // Fills what the head and the button bar leave free, so a change of the head's height in
  // Relayout also changes the list's.
  layers->SetAlign(alClient);
  layers->SetParent(main_panel);

  set_panel_glyph(new_layer_button, "new_layer");
  set_panel_glyph(delete_button, "del_layer");
  set_panel_glyph(new_folder_button, "new_folder");
  new_layer_button->OnClick = [](TObject*) { paint::exec_command(kNewLayer); };
  delete_button->OnClick = [](TObject*) { paint::exec_command(kDeleteLayer); };
  new_folder_button->OnClick = [](TObject*) { paint::exec_command(kNewFolder); };

  main_panel->OnResize = [this](TObject*) { Relayout(); };

  // Replaces the Japanese captions from the base constructor with those of the current language.
  lock_alpha_box->SetCaption(tr("lock alpha", "透明保護"));
  group_box->SetCaption(tr("group", "ｸﾞﾙｰﾌﾟ化"));
}

TLayerCtrl1Object::~TLayerCtrl1Object() {
  // main_panel is freed only later, in the base destructor; a resize after this point would
  // otherwise call Relayout on an object already partly destroyed.
  main_panel->OnResize = nullptr;
  paint::remove_app_listener(&app_listener);
  if (pic) pic->RemoveListener(&pic_listener);
  pic = nullptr;
}

// Pass-through comes first, then the plug-in's name, and the blend key is consulted only when
// neither applies. The text is used to select an entry in blend_list.
AnsiString TLayerCtrl1Object::blend_text(paint::Layer* layer) {
  if (layer->pass_through) return tr("pass", "通過");
  if (layer->blend_plugin) return layer->blend_plugin->name;
  return blend_key_to_name(layer->blend_key);
}

void TLayerCtrl1Object::SetPic(paint::Pic* p) {
  // Returning here keeps the listener from being added twice to the same picture.
  if (p == pic) return;
  // The old picture must lose the listener before pic is overwritten, as no other pointer to it is
  // kept here.
  if (pic) pic->RemoveListener(&pic_listener);
  pic = p;
  if (pic) pic->AddListener(&pic_listener);
  ShowLayer(pic ? pic->GetCurrentLayer() : nullptr);
}

void TLayerCtrl1Object::ShowLayer(paint::Layer* layer) {
  const bool has_layer = layer != nullptr;
  set_enabled(lock_alpha_box, has_layer);
  set_enabled(blend_list, has_layer);
  set_enabled(group_box, has_layer);
  // Without a layer the controls are disabled but go on showing their last values.
  if (!layer) return;
  lock_alpha_box->SetChecked(layer->preserve_transparency != 0);
  opacity_slider->SetValue(layer->opacity);
  opacity_slider->Invalidate();
  blend_list->SelectText(blend_text(layer));
  group_box->SetChecked(layer->clipping != 0);
}

void TLayerCtrl1Object::LayerChanged(paint::Layer* layer, int what) {
  // The head shows the current layer only, so changes to other layers are dropped; they are read
  // when ShowLayer runs for them.
  if (!pic || !layer || layer != pic->GetCurrentLayer()) return;
  // The codes handled are 1 opacity, 2 blend mode, 3 clipping and 5 preserved transparency; others
  // change nothing shown in the head.
  switch (what) {
    case 1:
      opacity_slider->SetValue(layer->opacity);
      opacity_slider->Invalidate();
      break;
    case 2:
      blend_list->SelectText(blend_text(layer));
      break;
    case 3:
      group_box->SetChecked(layer->clipping != 0);
      break;
    case 5:
      lock_alpha_box->SetChecked(layer->preserve_transparency != 0);
      break;
    default:
      break;
  }
}

// Six controls follow whether a picture is bound. Delete and new folder instead ask the command
// system, which can refuse them even with a picture.
void TLayerCtrl1Object::IdleUpdate(int*, unsigned char*) {
  const bool bound = pic != nullptr;
  for (TControl* c : {static_cast<TControl*>(menu_button), static_cast<TControl*>(blend_list),
                      static_cast<TControl*>(opacity_slider), static_cast<TControl*>(lock_alpha_box),
                      static_cast<TControl*>(group_box), static_cast<TControl*>(new_layer_button)})
    set_enabled(c, bound);
  set_enabled(delete_button, paint::is_command_enabled(kDeleteLayer));
  set_enabled(new_folder_button, paint::is_command_enabled(kNewFolder));
}

// These four leave the head as it is; a switch of the current layer arrives separately through
// ShowLayer.
void TLayerCtrl1Object::OnLayerAdded(paint::Layer*) {}
void TLayerCtrl1Object::OnLayerRemoved(paint::Layer*) {}
void TLayerCtrl1Object::OnLayerMoved(paint::Layer*) {}
void TLayerCtrl1Object::OnLayerThumbnail(paint::Layer*) {}

void TLayerCtrl1Object::BlendItemClick(const AnsiString& caption) {
  if (!pic) return;
  if (paint::Layer* layer = pic->GetCurrentLayer()) {
    // A named local, so it lives until the end of the block and covers SetBlendMode; an unnamed
    // temporary would be gone before the change. The other edit handlers rely on the same.
    paint::c_pic_set_cmd command(pic, kBlendModeEdit);
    // The plug-in lookup comes first; only when it finds nothing is the caption translated as a
    // built-in name.
    const paint::c_blend_func_data* plugin = find_blend_func(caption);
    // A plug-in mode is kept under the plug-in key, as the file readers keep it.
    const uint32_t blend_key = plugin ? paint::blend_key_plugin : blend_name_to_key(caption);
    paint::Pic::GetLayerOps(pic)->SetBlendMode(layer, blend_key, const_cast<paint::c_blend_func_data*>(plugin));
  }
  blend_list->SelectText(caption);
  // Rechecks every entry, so the previous mark is removed along with setting the new one.
  for (TMenuItem* item : blend_list->items) item->SetChecked(item->Caption() == caption);
}

// The pass entry is offered only while the current layer is a folder; without a layer its
// visibility stays as it was.
void TLayerCtrl1Object::BlendMenuPopup(TObject*) {
  paint::Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (layer && pass_item) pass_item->SetVisible(layer->IsFolder());
}

void TLayerCtrl1Object::OpacityChange(TObject*) {
  if (!pic) return;
  paint::Layer* layer = pic->GetCurrentLayer();
  if (!layer) return;
  paint::c_pic_set_cmd command(pic, kOpacityEdit);
  // Drops the fraction instead of rounding: a slider value of 127.9 stores 127.
  paint::Pic::GetLayerOps(pic)->SetOpacity(layer, static_cast<int>(std::trunc(opacity_slider->value)));
}

void TLayerCtrl1Object::GroupClick(TObject*) {
  if (!pic) return;
  paint::Layer* layer = pic->GetCurrentLayer();
  if (!layer) return;
  paint::c_pic_set_cmd command(pic, kClippingEdit);
  // The box already holds the wanted state, so it is copied to the layer as 1 or 0 and not
  // toggled.
  paint::Pic::GetLayerOps(pic)->SetClipping(layer, group_box->checked ? 1 : 0);
}

void TLayerCtrl1Object::LockAlphaClick(TObject*) {
  if (!pic) return;
  paint::Layer* layer = pic->GetCurrentLayer();
  if (!layer) return;
  paint::c_pic_set_cmd command(pic, kPreserveTransparencyEdit);
  paint::Pic::GetLayerOps(pic)->SetPreserveTransparency(layer, lock_alpha_box->checked ? 1 : 0);
}

// Runs as the menu opens, so the items reflect the layer at that moment. With no picture ops is
// null, and the tests before CanDelete and CanMergeDown stop the calls.
void TLayerCtrl1Object::LayerMenuPopup(TObject*) {
  const bool bound = pic != nullptr;
  item_new_layer->SetEnabled(bound);
  item_duplicate_layer->SetEnabled(bound);
  item_duplicate_folder->SetEnabled(paint::is_command_enabled(kDuplicateFolder));
  item_duplicate_folder_visible->SetEnabled(paint::is_command_enabled(kDuplicateFolderVisible));
  paint::Layer* layer = bound ? pic->GetCurrentLayer() : nullptr;
  paint::PicLayerOps* ops = bound ? paint::Pic::GetLayerOps(pic) : nullptr;
  item_delete_layer->SetEnabled(ops && layer && ops->CanDelete(layer));
  item_merge_down->SetEnabled(ops && layer && ops->CanMergeDown(layer));
}

void TLayerCtrl1Object::OptionClick(TObject*) {
  // Has to outlive the dialog, so it is declared before the form and lasts until the handler
  // returns.
  paint::c_modal_topmost scope;
  paint::c_layer_pal_option_form form;
  if (form.execute(key) == 1 && layers) layers->Rebuild();
}

void TLayerCtrl1Object::Relayout() {
  const int w = button_bar->ClientWidth();
  // Places the buttons from right to left, each from the Left of the one before, so the order
  // matters. At width 178 they land at 152, 126 and 95.
  delete_button->SetLeft(w - delete_button->Width() - 5);
  new_layer_button->SetLeft(delete_button->Left() - 5 - new_layer_button->Width());
  new_folder_button->SetLeft(new_layer_button->Left() - 10 - new_folder_button->Width());
  // Wide enough for blend list and slider side by side. At 178, a is 76: the list spans 4 to 80
  // and the slider 82 to 158, clear of the menu button at 161.
  if (w >= 170) {
    head_panel->SetHeight(48);
    const int a = (w - 26) / 2;
    blend_list->SetBounds(4, 6, a, 17);
    opacity_slider->SetBounds(a + 6, 2, a, 21);
    lock_alpha_box->SetBounds(6, 30, 73, 17);
    group_box->SetBounds(80, 30, 69, 17);
  } else {
    blend_list->SetBounds(6, 4, w - 28, 17);
    opacity_slider->SetBounds(3, 26, w - 23, 21);
    lock_alpha_box->SetBounds(6, 52, 73, 17);
    // Below 147 the group box moves under the lock box, from top 52 to 70, and the head grows by
    // the same 18, from 68 to 86.
    if (w >= 147) {
      group_box->SetBounds(80, 52, 69, 17);
      head_panel->SetHeight(68);
    } else {
      group_box->SetBounds(6, 70, 69, 17);
      head_panel->SetHeight(86);
    }
  }
  menu_button->SetBounds(w - 17, 0, 17, 17);
  // Comes last, once the head has its new height.
  if (layers) layers->Rebuild();
}

// A key "a" gives "a.layer_thumbnail_size" and an empty key the bare name, so panels with
// different keys keep separate sizes.
AnsiString TLayerCtrl1Object::thumbnail_key() const {
  AnsiString k;
  if (!key.IsEmpty()) {
    k += key;
    k += ".";
  }
  k += "layer_thumbnail_size";
  return k;
}

// Copies the size from the live layout settings to the file, writing 40 when none was set.
void TLayerCtrl1Object::SaveLayout(paint::c_config_file* file) {
  config_set_int(file, thumbnail_key(), config_read_int(get_layout_config(), thumbnail_key(), kDefaultThumbnailSize));
}

// The reverse copy: a file without the entry resets the live size to 40, and the list is rebuilt
// to show it.
void TLayerCtrl1Object::LoadLayout(paint::c_config_file* file) {
  config_set_int(get_layout_config(), thumbnail_key(), config_read_int(file, thumbnail_key(), kDefaultThumbnailSize));
  if (layers) layers->Rebuild();
}

void TLayerCtrl1Object::c_layer_app_ui::OnActivePicChanged(paint::CPicture* picture) {
  // A picture that is not a Pic casts to null, which unbinds the panel just as having no picture
  // does.
  if (owner) owner->SetPic(dynamic_cast<paint::Pic*>(picture));
}

void TLayerCtrl1Object::c_layer_form_ui::OnLayerChanged(paint::Layer* layer, int what) {
  if (owner) owner->LayerChanged(layer, what);
}
void TLayerCtrl1Object::c_layer_form_ui::OnFolderStateChanged(paint::Layer*) {}
void TLayerCtrl1Object::c_layer_form_ui::OnLayerAdded(paint::Layer* layer) {
  if (owner) owner->OnLayerAdded(layer);
}
void TLayerCtrl1Object::c_layer_form_ui::OnLayerRemoved(paint::Layer* layer) {
  if (owner) owner->OnLayerRemoved(layer);
}
void TLayerCtrl1Object::c_layer_form_ui::OnLayerMoved(paint::Layer* layer) {
  if (owner) owner->OnLayerMoved(layer);
}
void TLayerCtrl1Object::c_layer_form_ui::OnLayerThumbnail(paint::Layer* layer) {
  if (owner) owner->OnLayerThumbnail(layer);
}
void TLayerCtrl1Object::c_layer_form_ui::OnReferenceLayerChanged(paint::Layer*, paint::Layer*) {}
// Only the new layer matters, as ShowLayer reloads all head values; null disables the controls.
void TLayerCtrl1Object::c_layer_form_ui::OnCurrentLayerChanged(paint::Layer* now, paint::Layer*) {
  if (owner) owner->ShowLayer(now);
}
