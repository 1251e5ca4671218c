/*
 * Turns mouse input into clicks, menus and commands, and paints the buttons by hand. For the push
 * and icon buttons a press sets a flag, dragging over the edge flips it and the release clears it;
 * the frame is drawn sunken or raised from that flag. The icon button also asks the command layer,
 * whenever it is idle-updated, whether its command is enabled, and its drawing then picks one of
 * two icons prepared when the image was set. A command may destroy the button that ran it, so the
 * icon button checks that it still exists before touching itself again.
 */
#include "widgets/buttons.h"

#include <cstring>

#include "commands/command_dispatch.h"
#include "foundation/dib_image.h"
#include "foundation/dprint.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/menus.h"
#include "widgets/idle_registry.h"

namespace {

constexpr TColor grey_ink = 0x808080;

// Takes coordinates relative to the control; the right and bottom edges are outside, so in a width
// of 18 x = 17 is in and x = 18 is out.
bool inside(const TControl* c, int x, int y) { return x >= 0 && y >= 0 && x < c->Width() && y < c->Height(); }

// A copy of the image's pixels, or null when it cannot be made.
std::unique_ptr<c_dib24> copy_dib(const c_dib24& source) {
  auto copy = std::make_unique<c_dib24>();
  if (source.is_null() || !copy->create(source.width, source.height) || copy->is_null()) return nullptr;
  // One block copy is enough because both images have the same width and height, and so the same
  // row layout.
  std::memcpy(copy->bits, source.bits, source.image_bytes());
  return copy;
}

}  // namespace

// --- TQVButton ---------------------------------------------------------------------------------

TQVButton::TQVButton(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  // The button clicks on its own release; the platform's click would come on top.
  ControlStyle &= ~csClickEvents;
}

void TQVButton::LeftDown(int, int, WPARAM) {
  pressed = true;
  Repaint();
}

void TQVButton::LeftDrag(int x, int y, WPARAM) {
  const bool now = inside(this, x, y);
  // Repaints only when the pointer crosses the edge, not on each move.
  if (now == pressed) return;
  pressed = now;
  Repaint();
}

void TQVButton::LeftUp(int x, int y, WPARAM) {
  pressed = false;
  Repaint();
  // The click comes last, so nothing here touches the button after the handler has run. A release
  // outside cancels the press.
  if (inside(this, x, y)) Click();
}

void TQVButton::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetColor(Color());
  c->FillRect(ClientRect());
  if (pressed) draw_sunken_frame(c, 0, 0, Width(), Height());
  else draw_raised_frame(c, 0, 0, Width(), Height());
}

void TQVButton::Click() { sgui::TWinControl2::Click(); }

// --- TPopupButton ------------------------------------------------------------------------------

TPopupButton::TPopupButton(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

void TPopupButton::LeftDown(int x, int y, WPARAM) {
  if (!inside(this, x, y) || !popup_menu) return;
  // The menu opens at the button's top right corner, converted because Popup takes screen
  // coordinates.
  const TPoint p = ClientToScreen(TPoint(Width(), 0));
  popup_menu->PopupComponent = this;
  popup_menu->Popup(p.x, p.y);
}

void TPopupButton::Draw() {
  TCanvas* c = Canvas();
  const bool on = Enabled();
  c->Brush->SetColor(clWhite);
  c->Pen->SetColor(on ? clBlack : grey_ink);
  c->Pen->SetWidth(1);
  c->RoundRect(0, 0, Width(), Height(), 2, 2);
  const TColor ink = on ? clBlack : clSilver;
  c->Brush->SetColor(ink);
  c->Pen->SetColor(ink);
  // Points right. The 2 passed to Polygon below is the index of the last point, not their number.
  const TPoint triangle[3] = {TPoint(5, 3), TPoint(5, Height() - 4), TPoint(Width() - 4, Height() / 2)};
  c->Polygon(triangle, 2);
}

namespace paint {

// --- TQVSpeedButton ----------------------------------------------------------------------------

TQVSpeedButton::TQVSpeedButton(TComponent* owner) : sgui::TGraphicControl2(owner) {
  // A COLORREF keeps red in the lowest byte, then green, then blue.
  const COLORREF face = ColorToRGB(clBtnFace);
  key_r = static_cast<uint8_t>(face & 0xFF);
  key_g = static_cast<uint8_t>((face >> 8) & 0xFF);
  key_b = static_cast<uint8_t>((face >> 16) & 0xFF);
  // The platform's click would come on top of the button's own.
  ControlStyle &= ~csClickEvents;
  SetBounds(Left(), Top(), 18, 18);
  add_idle_graphic_control(this);
}

// Pairs with the constructor's registration; without it the idle list would keep a pointer to a
// dead button.
TQVSpeedButton::~TQVSpeedButton() { remove_idle_graphic_control(this); }

void TQVSpeedButton::LeftDown(int, int, WPARAM) {
  pressed = true;
  // Taken before the click, since the command may free this button; once it has expired, not even
  // Repaint may be called.
  std::weak_ptr<void> alive = lifetime();
  if (fire_on_press) {
    Click();
    if (alive.expired()) return;
  }
  Repaint();
}

void TQVSpeedButton::LeftDrag(int x, int y, WPARAM) {
  const bool now = inside(this, x, y);
  if (now == pressed) return;
  pressed = now;
  Repaint();
}

void TQVSpeedButton::LeftUp(int, int, WPARAM) {
  // No position test is needed, as dragging has kept the flag in step with the pointer. A button
  // that fires on the press has already run its command and is only raised here.
  if (pressed && !fire_on_press) {
    std::weak_ptr<void> alive = lifetime();
    Click();
    if (alive.expired()) return;
  }
  pressed = false;
  Repaint();
}

void TQVSpeedButton::Draw() { DrawTo(Canvas(), 0, 0); }

void TQVSpeedButton::DrawTo(TCanvas* canvas, int x, int y) {
  const bool down = pressed || latched;
  const c_dib24* image = Enabled() ? icon.get() : greyed_icon.get();
  if (image) {
    const int shift = down ? 1 : 0;
    // Centres the icon and moves it a pixel right and down while the button is down: a 16 wide
    // icon in 18 is drawn at 1, or at 2 when pressed or latched.
    blt_dib24_to_canvas(canvas, image, x + (Width() - image->width) / 2 + shift,
                        y + (Height() - image->height) / 2 + shift);
  }
  if (down) draw_sunken_frame(canvas, x, y, x + Width(), y + Height());
  else draw_raised_frame(canvas, x, y, x + Width(), y + Height());
}

void TQVSpeedButton::IdleUpdate() {
  // Without a command the enabled state stays as its owner set it.
  if (command_id != 0) set_control_enabled(this, is_command_enabled(command_id));
}

void TQVSpeedButton::Click() {
  if (command_id != 0) exec_command(command_id);
}

void TQVSpeedButton::LoadIcon(const AnsiString& name) {
  const AnsiString path = get_exe_dir() + "/icon/" + name;
  if (!file_exists(path)) return;
  c_dib24 image;
  if (!load_dib24_file(image, path) || image.is_null()) {
    dprint("cannot read the icon " + path);
    return;
  }
  set_icons_from(image);
}

void TQVSpeedButton::set_icons_from(const c_dib24& image) {
  // Both copies are made before either icon is replaced, so a failure leaves the old pair in
  // place.
  std::unique_ptr<c_dib24> normal = copy_dib(image), greyed = copy_dib(image);
  if (!normal || !greyed) return;
  const unsigned char* corner = image.pixel_address(0, 0);
  // Pixels are stored blue, green, red.
  const unsigned char kb = corner[0], kg = corner[1], kr = corner[2];
  for (int y = 0; y < image.height; ++y) {
    unsigned char* n = normal->pixel_address(0, y);
    unsigned char* g = greyed->pixel_address(0, y);
    for (int x = 0; x < image.width; ++x, n += 3, g += 3) {
      if (n[0] == kb && n[1] == kg && n[2] == kr) {
        n[0] = g[0] = key_b;
        n[1] = g[1] = key_g;
        n[2] = g[2] = key_r;
        continue;
      }
      // The greyed icon lies halfway between the pixel's grey and the key colour: a pixel of 30,
      // 60, 90 has grey 60, and against a key component of 240 it becomes 150.
      const int grey = (g[0] + g[1] + g[2]) / 3;
      g[0] = static_cast<unsigned char>((grey + key_b) / 2);
      g[1] = static_cast<unsigned char>((grey + key_g) / 2);
      g[2] = static_cast<unsigned char>((grey + key_r) / 2);
    }
  }
  icon = std::move(normal);
  greyed_icon = std::move(greyed);
}

}  // namespace paint
