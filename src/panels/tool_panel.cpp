#include "panels/tool_panel.h"

#include "widgets/tool_button.h"

namespace paint {

namespace {

struct tool_button_def {
  uint16_t tool;
  int command;
  const char* icon;
};

constexpr tool_button_def kButtons[TToolPanel::kButtonCount] = {
    {13, 0x8C22, "lasso.bmp"},      {15, 0x8C23, "rect_sel.bmp"},   {1, 0x8C30, "hand.bmp"},
    {9, 0x8C31, "zoom.bmp"},        {10, 0x8C32, "rotate.bmp"},     {4, 0x8C40, "move.bmp"},
    {7, 0x8C21, "magic_wand.bmp"},  {8, 0x8C20, "bucket.bmp"},      {5, 0x8C03, "sel_brush.bmp"},
    {6, 0x8C04, "sel_erase.bmp"},   {2, 0x8C01, "brush.bmp"},       {3, 0x8C02, "erase.bmp"},
    {11, 0x8C10, "spuit.bmp"},      {17, 0x8C24, "gradation.bmp"}};

// The pairs along the strip (indexes into kButtons), the first of each in the first line:
// lasso and shape, eraser and brush, selection eraser and selection brush, bucket and magic
// wand, gradient and picker, rotate and move, hand and zoom.
constexpr int kPairs[7][2] = {{0, 1}, {11, 10}, {9, 8}, {7, 6}, {13, 12}, {4, 5}, {2, 3}};
// 18 plus a gap of 2 after the first, third and fifth pair.
constexpr int kPairOffsets[7] = {0, 20, 38, 58, 76, 96, 114};
constexpr int kButtonSize = 18;
constexpr int kStripLength = 134;
constexpr int kStripAcross = 38;

}  // namespace

TToolPanel::TToolPanel(TComponent* owner) : sgui::TWinControl2(owner) {
  for (int i = 0; i < kButtonCount; ++i) {
    auto* b = new TQVToolButton(this);
    b->tool = kButtons[i].tool;
    b->command_id = kButtons[i].command;
    b->SetParent(this);
    buttons[i] = b;
  }
}

void TToolPanel::Layout() {
  // The column lays its controls out often; the icon files are read once per icon size.
  const bool load = icons_loaded_ != icon_size_mode;
  icons_loaded_ = icon_size_mode;
  for (int p = 0; p < 7; ++p)
    for (int k = 0; k < 2; ++k) {
      TQVToolButton* b = buttons[kPairs[p][k]];
      if (load) b->LoadIcon(AnsiString(icon_size_mode == 1 ? "small/" : "") + kButtons[kPairs[p][k]].icon);
      const int along = kPairOffsets[p];
      const int across = k * kButtonSize;
      if (vertical) b->SetBounds(across, along, kButtonSize, kButtonSize);
      else b->SetBounds(along, across, kButtonSize, kButtonSize);
    }
  if (vertical) SetBounds(Left(), Top(), kStripAcross, kStripLength);
  else SetBounds(Left(), Top(), kStripLength, kStripAcross);
}

void TToolPanel::SetLayoutWidth(int width) {
  Layout();
  SetBounds(Left(), Top(), width, Height() + 4);
}

void TToolPanel::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(ClientRect());
}

}  // namespace paint
