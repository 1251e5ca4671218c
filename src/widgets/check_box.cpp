/*
 * Two painted controls flip a flag on a left press and redraw themselves from it. A check box
 * press goes from LeftDown through Changed, which stores the setting and then calls OnClick, and
 * the repaint comes last; a separator repaints first and calls OnClick last.
 */
#include "widgets/check_box.h"

#include "foundation/config.h"

namespace {

constexpr TColor grey_ink = 0x808080;

const char* const tick_rows[8] = {"00000000", "00000011", "00000111", "01001110",
                                  "11111100", "01111000", "00110000", "00000000"};

}  // namespace

// --- TQVCheckBox -------------------------------------------------------------------------------

TQVCheckBox::TQVCheckBox(TComponent* owner) : sgui::TGraphicControl2(owner) { ControlStyle &= ~csClickEvents; }

void TQVCheckBox::SetChecked(bool v) {
  checked = v;
  RepaintNow();
}

void TQVCheckBox::SetCaption(const AnsiString& text) {
  SetText(text);
  RepaintNow();
}

void TQVCheckBox::LeftDown(int, int, WPARAM) {
  checked = !checked;
  // The handler run by Changed may free this check box, so once the token has expired no member
  // may be touched, not even for the repaint.
  std::weak_ptr<void> alive = lifetime();
  Changed();
  if (alive.expired()) return;
  Repaint();
}

void TQVCheckBox::Changed() {
  if (Tag != 0) {
    // With Tag 0 or no configuration nothing is stored, but OnClick still runs.
    if (paint::c_config* config = get_config()) config->set_bool(Tag, checked);
  }
  if (OnClick) OnClick(this);
}

void TQVCheckBox::Draw() {
  TCanvas* c = Canvas();
  const bool on = Enabled();
  c->Pen->SetWidth(1);
  c->Pen->SetColor(on ? clBlack : grey_ink);
  c->Brush->SetColor(on ? clWhite : clBtnFace);
  c->RoundRect(0, 0, 12, 12, 2, 2);
  if (caption_shown) {
    c->Font->SetColor(on ? static_cast<TColor>(text_color) : grey_ink);
    c->Brush->SetStyle(bsClear);
    c->TextOut(16, 0, Caption());
  }
  if (checked)
    for (int row = 0; row < 8; ++row) draw_pattern_row(c, 2, 2 + row, tick_rows[row], on);
}

// --- TQVSeparator ------------------------------------------------------------------------------

TQVSeparator::TQVSeparator(TComponent* owner) : sgui::TGraphicControl2(owner) { ControlStyle &= ~csClickEvents; }

void TQVSeparator::LeftDown(int, int, WPARAM) {
  open = !open;
  // Repainting before OnClick means no member is used after the handler returns.
  Repaint();
  if (OnClick) OnClick(this);
}

void TQVSeparator::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetColor(open ? 0x696969 : 0x8E8E8E);
  // At height 20 the bar covers rows 4 to 13 when open and 4 to 15 when closed.
  c->FillRect(TRect(0, 4, Width(), Height() - (open ? 6 : 4)));
}
