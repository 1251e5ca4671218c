// The start page.

#include "panels/start_page.h"

#include <string>

#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "commands/preset_sizes.h"
#include "foundation/config_globals.h"

namespace paint {

namespace {

// Three equal bytes give the same grey in either channel order. Page and panel share it, so the
// panel's edge does not show.
constexpr TColor start_page_colour = 0x969696;

// Also serves as input to AddSize, so it must stay readable by start_size_of: two digit runs and
// no third, which leaves the dpi to the settings.
AnsiString size_caption(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

// --- TNewPicButton -----------------------------------------------------------------------------

TNewPicButton::TNewPicButton(TComponent* owner, int w, int h, int dpi)
    : sgui::TGraphicControl2(owner), w(w), h(h), dpi(dpi) {
  // The button acts on the release in LeftUp, so it does without the general click events.
  ControlStyle &= ~csClickEvents;
}

void TNewPicButton::FitSize() { SetBounds(Left(), Top(), start_button_width(w), start_button_height(h)); }

void TNewPicButton::Draw() {
  TCanvas* c = Canvas();
  // Integer division: 1920 x 1080 becomes 48 x 27, and a side under 40 becomes 0, which leaves no
  // rectangle.
  const int pw = w / 40, ph = h / 40;
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clWhite);
  const int left = (Width() - pw) / 2;
  c->FillRect(TRect(left, 0, left + pw, ph));
  const AnsiString text = size_caption(w, h);
  // A clear brush keeps the text from painting a box behind itself; it starts at row ph, directly
  // under the rectangle.
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(clBlack);
  c->TextOut((Width() - c->TextWidth(text)) / 2, ph, text);
}

void TNewPicButton::LeftUp(int x, int y, WPARAM) {
  if (x <= 0 || x >= Width() || y <= 0 || y >= Height()) return;
  // Set first, because the command takes no size and reads this global.
  g_preset_size = {w, h, dpi};
  exec_command(cmd_file_new_of_size);
}

// --- TNewPicPanel ------------------------------------------------------------------------------

TNewPicPanel::TNewPicPanel(TComponent* owner) : sgui::TWinControl2(owner) { SetColor(start_page_colour); }

TNewPicButton* TNewPicPanel::AddButton(const start_size& size) {
  auto* b = new TNewPicButton(nullptr, size.width, size.height, size.dpi);
  b->SetParent(this);
  b->FitSize();
  buttons.push_back(b);
  return b;
}

void TNewPicPanel::FlowButtons() {
  // Sizes are copied before any button moves; the flow changes positions and keeps the sizes.
  std::vector<int> widths, heights;
  for (TNewPicButton* b : buttons) {
    widths.push_back(b->Width());
    heights.push_back(b->Height());
  }
  std::vector<start_place> places;
  const int height = flow_start_buttons(widths, heights, Width(), places);
  for (size_t i = 0; i < places.size(); ++i)
    buttons[i]->SetBounds(places[i].left, places[i].top, widths[i], heights[i]);
  SetBounds(Left(), Top(), Width(), height);
}

// --- TStartCtrl --------------------------------------------------------------------------------

TStartCtrl::TStartCtrl(TComponent* owner) : sgui::TWinControl2(owner) {
  AddSize(size_caption(g_new_pic_width, g_new_pic_height));
  // The captions the New menu lists: a huge or foreign preset file gives at most that many
  // buttons, not one per line (thousands of buttons would stall every repaint of the page).
  for (const AnsiString& line : load_preset_sizes()) AddSize(line);
  SetColor(start_page_colour);
}

void TStartCtrl::AddSize(const AnsiString& text) {
  start_size size;
  // The cast cuts the resolution toward zero. A refused text returns before the panel is made, so
  // panel can stay null.
  if (!start_size_of(text, static_cast<int>(g_new_pic_resolution), size)) return;
  if (!panel) {
    panel = new TNewPicPanel(nullptr);
    panel->SetParent(this);
  }
  panel->AddButton(size);
}

void TStartCtrl::Resized() {
  sgui::TWinControl2::Resized();
  if (!panel) return;
  // The width must be set before the flow, which wraps at it; the old height is passed along and
  // then replaced.
  panel->SetBounds(0, 0, ClientWidth(), panel->Height());
  panel->FlowButtons();
}

}  // namespace paint
