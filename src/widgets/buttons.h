#pragma once
// Push, popup and icon buttons of the widget set, drawn flat with one-pixel frames.
//
// TQVButton clicks on a release inside after a press on it; leaving shows it raised, coming back
// sunken again. TPopupButton opens its (not owned) popup menu beside itself. TQVSpeedButton is a
// windowless 18 x 18 icon button bound to a command id: it sits in the windowless idle list for
// its whole life and follows the command's enabled state there. Its icons are keyed on their
// top-left pixel, which becomes the key colour.

#include <memory>

#include "foundation/dib.h"
#include "widgets/control_bases.h"

class TPopupMenu;

class TQVButton : public sgui::TWinControl2 {
 public:
  explicit TQVButton(TComponent* owner);

  bool pressed = false;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
  // The button was clicked (a press and a release on it); runs OnClick when set.
  virtual void Click() override;
};

class TPopupButton : public sgui::TWinControl2 {
 public:
  explicit TPopupButton(TComponent* owner);

  TPopupMenu* popup_menu = nullptr;  // not owned

  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
};

namespace paint {

class TQVSpeedButton : public sgui::TGraphicControl2 {
 public:
  explicit TQVSpeedButton(TComponent* owner);
  ~TQVSpeedButton() override;

  bool latched = false;
  bool pressed = false;
  int command_id = 0;
  std::unique_ptr<c_dib24> icon;
  std::unique_ptr<c_dib24> greyed_icon;
  uint8_t key_r, key_g, key_b;  // the button face until set
  bool fire_on_press = false;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void IdleUpdate() override;
  // Runs the command (none for id 0).
  virtual void Click() override;

  // Loads "<exe dir>/icon/<name>" as the normal and greyed icons; a missing or unreadable file
  // keeps the icons there are.
  void LoadIcon(const AnsiString& name);
  // Makes both icons from an image (the loaded file's pixels).
  void set_icons_from(const c_dib24& image);
};

// A speed button bound to a command, nothing more.
class TCommandButton : public TQVSpeedButton {
 public:
  using TQVSpeedButton::TQVSpeedButton;
};

}  // namespace paint
