/*
 * Draws the panels' button glyphs in code, as filled rectangles on a 16 x 16 bitmap.
 * draw_panel_glyph checks the name, paints the ground in the key colour, lays the picture over it
 * and then names that colour as the transparent one. set_panel_glyph runs it on a temporary bitmap
 * and hands the result to a button.
 */
#include "panels/panel_glyphs.h"

#include <cstring>

#include "platform/gui/buttons.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/canvas.h"

namespace {

// Whatever is painted in this colour drops out when the glyph is drawn, so no visible part may use
// it.
constexpr TColor kKey = static_cast<TColor>(0xff00ff);
constexpr TColor kInk = static_cast<TColor>(0x404040);
constexpr TColor kPaper = static_cast<TColor>(0xffffff);
constexpr TColor kFolder = static_cast<TColor>(0x60c0f0);  // BGR: a warm yellow

void fill(TCanvas* c, TColor color, int l, int t, int r, int b) {
  c->Brush->SetColor(color);
  c->FillRect(TRect(l, t, r, b));
}

void frame(TCanvas* c, TColor color, int l, int t, int r, int b) {
  fill(c, color, l, t, r, t + 1);
  fill(c, color, l, b - 1, r, b);
  fill(c, color, l, t, l + 1, b);
  fill(c, color, r - 1, t, r, b);
}

}  // namespace

bool draw_panel_glyph(const char* name, TBitmap* bitmap) {
  if (!name || !bitmap) return false;
  const bool sheet = std::strcmp(name, "new_layer") == 0;
  const bool bin = std::strcmp(name, "del_layer") == 0;
  const bool folder = std::strcmp(name, "new_folder") == 0;
  const bool up = std::strcmp(name, "up_arrow") == 0;
  const bool down = std::strcmp(name, "down_arrow") == 0;
  if (!sheet && !bin && !folder && !up && !down) return false;
  // Resized only once the name is known: a failed call leaves the caller's bitmap as it was.
  bitmap->SetSize(16, 16);
  TCanvas* c = bitmap->Canvas();
  c->Brush->SetStyle(bsSolid);
  fill(c, kKey, 0, 0, 16, 16);
  if (sheet) {
    // A sheet 10 x 13 with its top-right corner turned down.
    fill(c, kPaper, 3, 1, 13, 14);
    frame(c, kInk, 3, 1, 13, 14);
    // Cuts the corner out of paper and outline alike, so it must follow the frame; the two ink
    // lines after it draw the fold.
    fill(c, kKey, 10, 1, 13, 4);
    fill(c, kInk, 9, 1, 10, 5);
    fill(c, kInk, 9, 4, 13, 5);
  } else if (bin) {
    // A lid with a handle over a can with three ribs.
    fill(c, kInk, 6, 1, 10, 2);
    fill(c, kInk, 2, 2, 14, 4);
    fill(c, kPaper, 4, 4, 12, 15);
    frame(c, kInk, 3, 4, 13, 15);
    for (int x : {5, 8, 10}) fill(c, kInk, x, 6, x + 1, 13);
  } else if (up || down) {
    // A triangle 9 wide and 5 high, pointing up or down, in the middle.
    for (int row = 0; row < 5; ++row) {
      const int y = up ? 6 + row : 10 - row;
      // Row 0 covers x 8 to 9, one pixel; row 4 covers 4 to 13, nine pixels. Pointing up, y runs
      // from 6 to 10, pointing down from 10 to 6.
      fill(c, kInk, 4 + 4 - row, y, 4 + 5 + row, y + 1);
    }
  } else {
    // A folder: a tab over a body.
    fill(c, kFolder, 1, 3, 7, 5);
    frame(c, kInk, 1, 3, 7, 6);
    // The body goes over the tab's lowest row, so the two read as one shape.
    fill(c, kFolder, 1, 5, 15, 14);
    frame(c, kInk, 1, 5, 15, 14);
  }
  bitmap->SetTransparentColor(kKey);
  return true;
}

void set_panel_glyph(TSpeedButton* button, const char* name) {
  TBitmap glyph;
  // With an unknown name or no button, nothing is set and the button keeps its glyph.
  if (button && draw_panel_glyph(name, &glyph)) button->SetGlyph(&glyph);
}
