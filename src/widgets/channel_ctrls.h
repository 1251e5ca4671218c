#pragma once
// The channel list: the picture's alpha channels as rows 20 pixels high, the last channel of the
// picture's list on top. Each row has a selection button at its left (the selection from that
// channel) and the channel's name; a press on the name makes the channel current, a double click
// renames it.
//
// The list listens to nothing itself: the channel panel tells it when to reload or repaint. A
// row therefore may still hold a channel the picture has let go of (removed, its record in the
// undo stack); such a row draws nothing and ignores every input until the next reload.

#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"
#include "widgets/scroll_box.h"

class TSpeedButton;

namespace paint {
class AlphaChannel;
class Pic;
}  // namespace paint

class TChannelCtrl;
class TChannelCtrls;

class TChannelTitle : public sgui::TGraphicControl2 {
 public:
  TChannelTitle(TComponent* owner, TChannelCtrl* row);
  TChannelCtrl* row;
  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDoubleClick(int x, int y, WPARAM keys) override;
  void Draw() override;
};

class TChannelCtrl : public sgui::TWinControl2 {
 public:
  TChannelCtrl(TComponent* owner, TChannelCtrls* list);

  TSpeedButton* select_button;
  TChannelTitle* title;
  TChannelCtrls* list;
  paint::AlphaChannel* channel = nullptr;  // not owned

  // The row's channel while the list's picture still holds it; null otherwise.
  paint::AlphaChannel* LiveChannel() const;
  // The selection button: the selection from the row's channel.
  void SelectClicked();
  void LayoutRow();
  void Draw() override;
};

class TChannelCtrls : public TScrollBox2 {
 public:
  explicit TChannelCtrls(TComponent* owner);
  ~TChannelCtrls() override;

  paint::Pic* picture = nullptr;  // not owned
  ptrvector<TChannelCtrl> rows;   // children; reused, never shrinks

  void SetPic(paint::Pic* p);
  void Reload();
  void RepaintChannels(paint::AlphaChannel* now, paint::AlphaChannel* before);
  void Relayout();
};
