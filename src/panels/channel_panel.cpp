/*
 * Shows a picture's channel list above a bar of command buttons and keeps both current. The
 * application listener passes the active picture to SetPic, which moves the picture listener and
 * rebinds the list. Channel events then come through the picture listener to the panel's virtual
 * methods, which repaint or reload the list. Clicks run commands by number, and idle passes bring
 * the buttons' enabled state up to date.
 */
#include "panels/channel_panel.h"

#include "brush/library/brush_links.h"
#include "commands/command_dispatch.h"
#include "document/pic.h"
#include "panels/panel_glyphs.h"
#include "platform/gui/buttons.h"
#include "platform/gui/stdctrls.h"
#include "widgets/channel_ctrls.h"

namespace {

TSpeedButton* make_button(TPanel* bar, int left) {
  auto* b = new TSpeedButton(bar);
  b->SetParent(bar);
  b->SetBounds(left, 0, 25, 25);
  return b;
}

}  // namespace

TChannelCtrl1ObjectBase::TChannelCtrl1ObjectBase() {
  main_panel = new TPanel(nullptr);
  main_panel->SetBounds(0, 0, 183, 393);
  button_bar = new TPanel(main_panel);
  button_bar->SetParent(main_panel);
  button_bar->SetBounds(0, 368, 183, 25);
  button_bar->SetAlign(alBottom);
  // The buttons form pairs 24 apart but are 25 wide, so neighbours overlap by one pixel: 8 to 33,
  // then 32 to 57.
  select_button = make_button(button_bar, 8);
  channel_button = make_button(button_bar, 64);
  new_button = make_button(button_bar, 124);
  delete_button = make_button(button_bar, 148);
  add_select_button = make_button(button_bar, 32);
  add_channel_button = make_button(button_bar, 88);
}

// main_panel has no owner, so it must be freed here. The derived destructor has already run and
// detached the listeners.
TChannelCtrl1ObjectBase::~TChannelCtrl1ObjectBase() {
  if (main_panel) main_panel->Free();
}

TChannelCtrl1Object::TChannelCtrl1Object() {
  channels = new TChannelCtrls(main_panel);
  channels->SetParent(main_panel);
  channels->SetAlign(alClient);
  main_panel->BevelOuter = bvNone;
  main_panel->BevelInner = bvNone;
  paint::add_app_listener(&app_listener);

  set_panel_glyph(new_button, "new_layer");
  set_panel_glyph(delete_button, "del_layer");
  select_button->SetCaption("S");
  add_select_button->SetCaption("S+");
  channel_button->SetCaption("α");
  add_channel_button->SetCaption("α+");

  // Listed in bar order, which differs from the order of creation above; buttons keeps a copy for
  // IdleUpdate.
  const button_command table[kButtons] = {{select_button, 0x8614},     {add_select_button, 0x8620},
                                          {channel_button, 0x8615},    {add_channel_button, 0x8621},
                                          {new_button, 0x8616},        {delete_button, 0x8617}};
  for (int i = 0; i < kButtons; ++i) {
    buttons[i] = table[i];
    // Captured by value, since table is gone by the time a click arrives.
    const int command = table[i].command;
    table[i].button->OnClick = [command](TObject*) { paint::exec_command(command); };
  }
  channel_button->SetEnabled(true);
  add_channel_button->SetEnabled(true);
}

// Both listeners are members of this object, so they must be unregistered before it goes. A
// picture still bound here must be alive.
TChannelCtrl1Object::~TChannelCtrl1Object() {
  paint::remove_app_listener(&app_listener);
  if (pic) pic->RemoveListener(&pic_listener);
  pic = nullptr;
}

void TChannelCtrl1Object::SetPic(paint::Pic* p) {
  // Returning on the same picture keeps the listener from being added to it twice.
  if (!channels || p == pic) return;
  if (pic) pic->RemoveListener(&pic_listener);
  pic = p;
  if (pic) pic->AddListener(&pic_listener);
  channels->SetPic(pic);
}

void TChannelCtrl1Object::IdleUpdate(int*, unsigned char*) {
  if (!channels) return;
  for (const button_command& b : buttons) {
    const bool enabled = paint::is_command_enabled(b.command);
    // Setting the state only when it differs avoids needless control updates on every idle pass.
    if (b.button->Enabled() != enabled) b.button->SetEnabled(enabled);
  }
}

// A change of current channel leaves the set of channels alone, so just the two affected are
// repainted; adding, removing or renaming reloads the list.
void TChannelCtrl1Object::OnCurrentChannelChanged(paint::AlphaChannel* now, paint::AlphaChannel* before) {
  if (channels) channels->RepaintChannels(now, before);
}

void TChannelCtrl1Object::OnChannelAdded(paint::AlphaChannel*) {
  if (channels) channels->Reload();
}

void TChannelCtrl1Object::OnChannelRemoved(paint::AlphaChannel*) {
  if (channels) channels->Reload();
}

void TChannelCtrl1Object::OnChannelRenamed(paint::AlphaChannel*) {
  if (channels) channels->Reload();
}

void TChannelCtrl1Object::c_channel_app_ui::OnActivePicChanged(paint::CPicture* picture) {
  // The cast gives null for a picture that is not a Pic, which unbinds the panel just as no
  // picture does.
  if (owner) owner->SetPic(dynamic_cast<paint::Pic*>(picture));
}

void TChannelCtrl1Object::c_channel_ui::OnCurrentChannelChanged(paint::AlphaChannel* now,
                                                                paint::AlphaChannel* before) {
  if (owner) owner->OnCurrentChannelChanged(now, before);
}

void TChannelCtrl1Object::c_channel_ui::OnChannelAdded(paint::AlphaChannel* channel) {
  if (owner) owner->OnChannelAdded(channel);
}

void TChannelCtrl1Object::c_channel_ui::OnChannelRemoved(paint::AlphaChannel* channel) {
  if (owner) owner->OnChannelRemoved(channel);
}

void TChannelCtrl1Object::c_channel_ui::OnChannelRenamed(paint::AlphaChannel* channel) {
  if (owner) owner->OnChannelRenamed(channel);
}
