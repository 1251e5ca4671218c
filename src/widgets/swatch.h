#pragma once
// The swatch control: five palettes of 256 colours, one shown as a grid of cells, all five as
// thumbnail tabs above it. The palettes live in one static store of ten palettes for the whole
// run (palettes 5 to 9 are never loaded or saved: a grid of more than 256 cells reads on into the
// palettes after its own). The store is loaded from the swatch files once per run, by the first
// swatch control; later controls show what is in it, so colours stored since start-up are never
// replaced by the older files. A control that goes writes each file whose palette changed since it
// was read (or that was missing); a file left unchanged, damaged or unreadable stays as it is.

#include <memory>

#include "foundation/color_helpers.h"
#include "foundation/dib.h"
#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"
#include "widgets/swatch_file.h"

constexpr int swatch_palette_count = 10;
constexpr int swatch_tab_count = 5;

// The store: swatch_palette_count x 256 entries, contiguous.
RgbHsv* swatch_palette(int index);
// Whether the swatch files have been read this run.
bool swatch_store_loaded();
// Forgets the store's contents and that it was loaded, as a new run starts (tests).
void reset_swatch_store();
// Tells the application a palette changed ("swatch changed", the palette as data, value 0).
void broadcast_swatch_changed(RgbHsv* palette);

class TSwatchControl;
class TSwatchTabs;
class TSwatchBody;

class TSwatchTab : public sgui::TGraphicControl2 {
 public:
  TSwatchTab(TSwatchTabs* owner, RgbHsv* palette);
  ~TSwatchTab() override;

  // Reads the file into the palette (white without one) and broadcasts the change.
  swatch_file_read LoadPalette(const AnsiString& path);
  // False when the file could not be written; kept gives the colour count to write back.
  bool SavePalette(const AnsiString& path, const swatch_file_read* kept = nullptr);

  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;

  RgbHsv* palette;
  TSwatchTabs* tabs;
  std::unique_ptr<c_dib24> thumbnail;
};

class TSwatchTabs : public sgui::TWinControl2 {
 public:
  explicit TSwatchTabs(TSwatchControl* owner);

  TSwatchTab* AddTab(int palette_index);
  void SelectTab(TSwatchTab* tab);
  void Relayout();
  void Draw() override;

  ptrvector<TSwatchTab> tabs;  // children: deleted with the strip
  int current = 0;
  TSwatchControl* control;
};

class TSwatchBody : public sgui::TGraphicControl2 {
 public:
  explicit TSwatchBody(TComponent* owner);

  void SetPalette(RgbHsv* palette);
  int CellAt(int x, int y) const;

  // Ctrl stores the active colour into the cell; exactly Shift takes the cell and the next one
  // as drawing and background colour; exactly Alt the cell as background; else as drawing colour.
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;

  int columns;
  int rows;
  int cell_width;
  int cell_height;
  int selected = -1;
  RgbHsv* palette = nullptr;
};

class TSwatchControl : public sgui::TWinControl2 {
 public:
  explicit TSwatchControl(TComponent* owner);
  // Saves the palettes that changed; a file that cannot be written does not stop the others.
  ~TSwatchControl() override;

  void Relayout();
  // The current tab's palette to or from a file the user chose.
  bool SavePalette(const AnsiString& path);
  void LoadPalette(const AnsiString& path);
  void Draw() override;

  TSwatchBody* body = nullptr;
  TSwatchTabs* tab_strip = nullptr;
};
