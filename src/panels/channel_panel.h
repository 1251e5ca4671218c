#pragma once
// The channel panel: the alpha channels of the active picture above a bar of six buttons (the
// selection from the current channel, added to it, the channel from the selection, added to it,
// a new channel, deleting one). It follows the active picture through an application listener
// and the picture's channel events through a picture listener; the list itself listens to
// nothing. The buttons follow their commands' enabled state on each idle pass.

#include "document/pic_listener.h"
#include "panels/ui_object.h"

class TPanel;
class TSpeedButton;
class TChannelCtrls;

namespace paint {
class Pic;
}  // namespace paint

class TChannelCtrl1ObjectBase : public TQVUIObject {
 public:
  TChannelCtrl1ObjectBase();
  ~TChannelCtrl1ObjectBase() override;

  TPanel* main_panel = nullptr;
  TPanel* button_bar = nullptr;
  TSpeedButton* select_button = nullptr;          // "S"
  TSpeedButton* channel_button = nullptr;         // "α"
  TSpeedButton* new_button = nullptr;             // glyph "new_layer"
  TSpeedButton* delete_button = nullptr;          // glyph "del_layer"
  TSpeedButton* add_select_button = nullptr;      // "S+"
  TSpeedButton* add_channel_button = nullptr;     // "α+"
};

class TChannelCtrl1Object : public TChannelCtrl1ObjectBase {
 public:
  TChannelCtrl1Object();
  ~TChannelCtrl1Object() override;

  class c_channel_app_ui : public paint::AppListener {
   public:
    explicit c_channel_app_ui(TChannelCtrl1Object* owner) : owner(owner) {}
    void OnActivePicChanged(paint::CPicture* pic) override;
    TChannelCtrl1Object* owner;
  };

  class c_channel_ui : public paint::PicListener {
   public:
    explicit c_channel_ui(TChannelCtrl1Object* owner) : paint::PicListener("channel"), owner(owner) {}
    void OnCurrentChannelChanged(paint::AlphaChannel* now, paint::AlphaChannel* before) override;
    void OnChannelAdded(paint::AlphaChannel* channel) override;
    void OnChannelRemoved(paint::AlphaChannel* channel) override;
    void OnChannelRenamed(paint::AlphaChannel* channel) override;
    TChannelCtrl1Object* owner;
  };

  // Binds the list and the picture listener to another picture (null: none).
  void SetPic(paint::Pic* p);
  // Each button enabled as its command is.
  void IdleUpdate(int* budget, unsigned char* done) override;
  virtual void OnCurrentChannelChanged(paint::AlphaChannel* now, paint::AlphaChannel* before);
  virtual void OnChannelAdded(paint::AlphaChannel* channel);
  virtual void OnChannelRemoved(paint::AlphaChannel* channel);
  virtual void OnChannelRenamed(paint::AlphaChannel* channel);

  // The six buttons and their commands, left to right on the bar.
  struct button_command {
    TSpeedButton* button;
    int command;
  };
  static constexpr int kButtons = 6;
  button_command buttons[kButtons] = {};

  TChannelCtrls* channels = nullptr;
  paint::Pic* pic = nullptr;  // not owned
  c_channel_app_ui app_listener{this};
  c_channel_ui pic_listener{this};
};
