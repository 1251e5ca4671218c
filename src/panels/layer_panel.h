#pragma once
// The layer panel: a head row (blend-mode list, opacity slider, "lock alpha" and "group" boxes,
// the layer menu's button), the layer list filling the middle, and a bar with the new-folder,
// new-layer and delete buttons. It follows the active picture through an application listener
// and the current layer of that picture through a picture listener; while no picture is bound
// every handler does nothing and the idle pass disables the editing controls.

#include "document/pic_listener.h"
#include "panels/ui_object.h"

class TPanel;
class TMenuItem;
class TMenuList;
class TPopupMenu;
class TPopupButton;
class TQVCheckBox;
class TQVSlider;
class TSpeedButton;
class TLayerCtrls;

namespace paint {
class c_config_file;
class Layer;
class Pic;
}  // namespace paint

class TLayerCtrl1ObjectBase : public TQVUIObject {
 public:
  TLayerCtrl1ObjectBase();
  ~TLayerCtrl1ObjectBase() override;

  TPanel* main_panel = nullptr;
  TPanel* head_panel = nullptr;
  TMenuList* blend_list = nullptr;
  TQVSlider* opacity_slider = nullptr;
  TPopupButton* menu_button = nullptr;
  TQVCheckBox* lock_alpha_box = nullptr;
  TQVCheckBox* group_box = nullptr;
  TPanel* button_bar = nullptr;
  TSpeedButton* new_layer_button = nullptr;
  TSpeedButton* delete_button = nullptr;
  TSpeedButton* new_folder_button = nullptr;
};

class TLayerCtrl1Object : public TLayerCtrl1ObjectBase {
 public:
  explicit TLayerCtrl1Object(const AnsiString& key);
  ~TLayerCtrl1Object() override;

  class c_layer_app_ui : public paint::AppListener {
   public:
    explicit c_layer_app_ui(TLayerCtrl1Object* owner) : owner(owner) {}
    void OnActivePicChanged(paint::CPicture* pic) override;
    TLayerCtrl1Object* owner;
  };

  class c_layer_form_ui : public paint::PicListener {
   public:
    explicit c_layer_form_ui(TLayerCtrl1Object* owner) : paint::PicListener("layer_form"), owner(owner) {}
    void OnLayerChanged(paint::Layer* layer, int what) override;
    void OnFolderStateChanged(paint::Layer* layer) override;
    void OnLayerAdded(paint::Layer* layer) override;
    void OnLayerRemoved(paint::Layer* layer) override;
    void OnLayerMoved(paint::Layer* layer) override;
    void OnLayerThumbnail(paint::Layer* layer) override;
    void OnReferenceLayerChanged(paint::Layer* now, paint::Layer* before) override;
    void OnCurrentLayerChanged(paint::Layer* now, paint::Layer* before) override;
    TLayerCtrl1Object* owner;
  };

  void SetPic(paint::Pic* p);
  // The current layer's flags, opacity and blend mode, shown without notification; the three
  // layer controls disabled for none.
  void ShowLayer(paint::Layer* layer);
  // A change of the current layer shown in the control it concerns.
  void LayerChanged(paint::Layer* layer, int what);
  void IdleUpdate(int* budget, unsigned char* done) override;
  virtual void OnLayerAdded(paint::Layer* layer);
  virtual void OnLayerRemoved(paint::Layer* layer);
  virtual void OnLayerMoved(paint::Layer* layer);
  virtual void OnLayerThumbnail(paint::Layer* layer);

  // The blend entry of that caption applied to the current layer.
  void BlendItemClick(const AnsiString& caption);
  void BlendMenuPopup(TObject* sender);
  void OpacityChange(TObject* sender);
  void GroupClick(TObject* sender);
  void LockAlphaClick(TObject* sender);
  void LayerMenuPopup(TObject* sender);
  void OptionClick(TObject* sender);
  // Places the head row's controls for the width and the bar's buttons from the right.
  void Relayout();
  // The thumbnail size of this panel's key between the live layout settings and a layout file.
  void SaveLayout(paint::c_config_file* file);
  void LoadLayout(paint::c_config_file* file);
  AnsiString thumbnail_key() const;

  // The text the blend list shows for a layer.
  static AnsiString blend_text(paint::Layer* layer);

  TMenuItem* pass_item = nullptr;
  TLayerCtrls* layers = nullptr;
  c_layer_app_ui app_listener{this};
  c_layer_form_ui pic_listener{this};
  paint::Pic* pic = nullptr;  // not owned
  TPopupMenu* layer_menu = nullptr;
  TMenuItem* item_new_vector_layer = nullptr;
  TMenuItem* item_new_layer = nullptr;
  TMenuItem* item_delete_layer = nullptr;
  TMenuItem* item_duplicate_layer = nullptr;
  TMenuItem* item_duplicate_folder = nullptr;
  TMenuItem* item_duplicate_folder_visible = nullptr;
  TMenuItem* item_merge_down = nullptr;
  TMenuItem* item_option = nullptr;
  AnsiString key;
};
