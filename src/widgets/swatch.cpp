/*
 * Shows colour palettes as a grid of cells under a strip of tabs and exchanges colours with the
 * colour manager on clicks. The palettes live in one global store that the controls share; tabs
 * and body hold pointers into it, not copies. The first control to be built fills the store from
 * the palette files, and a control's destructor writes back the palettes that differ from their
 * files. Selecting a tab points the body at another palette. Edits made by a click and palettes
 * loaded through a tab are broadcast with the palette's address, so that other parts can respond.
 */
#include "widgets/swatch.h"

#include <algorithm>

#include "app/app.h"
#include "app/color_mgr.h"
#include "foundation/config_globals.h"
#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/draw/graphics.h"
#include "tools/ctools.h"
#include "widgets/swatch_file.h"

namespace {

// Palettes lie end to end, so palette n starts at n * swatch_entry_count. The array stays in place
// for the whole run, which keeps the pointers held by tabs and bodies valid.
RgbHsv g_store[swatch_palette_count * swatch_entry_count];
bool g_store_loaded = false;
// What each tab's file held when the store was loaded, or last written: a file is written only when
// its palette no longer matches (or when there was none), so a run that changed nothing leaves the
// user's file as it is, and the controls that go at shutdown write each changed file once.
swatch_file_read g_files[swatch_tab_count];

// Red goes in the low byte: r 0x12, g 0x34, b 0x56 gives 0x563412.
TColor color_of(const RgbHsv& e) { return static_cast<TColor>(e.rgb.r + 256u * e.rgb.g + 65536u * e.rgb.b); }

// Entry i of a grid over the palette; a large grid reads on into the palettes after it.
const RgbHsv* grid_entry(const RgbHsv* palette, int i) {
  // One past the last entry of the store. A cell that reaches it has no colour, and both callers
  // then paint the button face.
  const RgbHsv* end = g_store + swatch_palette_count * swatch_entry_count;
  const RgbHsv* e = palette + i;
  return e < end ? e : nullptr;
}

}  // namespace

RgbHsv* swatch_palette(int index) {
  // An index out of range gives the nearest palette, so the result is not null.
  index = std::clamp(index, 0, swatch_palette_count - 1);
  return g_store + index * swatch_entry_count;
}

bool swatch_store_loaded() { return g_store_loaded; }

// Entries are cleared in place, so existing pointers stay valid. With the loaded flag off, the
// next control reads the files again, and a control destroyed before that saves nothing, which
// keeps the cleared palettes out of the files.
void reset_swatch_store() {
  std::fill(std::begin(g_store), std::end(g_store), RgbHsv{});
  std::fill(std::begin(g_files), std::end(g_files), swatch_file_read{});
  g_store_loaded = false;
}

void broadcast_swatch_changed(RgbHsv* palette) {
  if (paint::c_paint_app* app = paint::get_app()) app->Broadcast("swatch changed", palette, 0);
}

// --- tab ----------------------------------------------------------------------------------------

TSwatchTab::TSwatchTab(TSwatchTabs* owner, RgbHsv* p) : sgui::TGraphicControl2(owner), palette(p), tabs(owner) {
  SetBounds(0, 0, 22, 22);
}

TSwatchTab::~TSwatchTab() = default;

swatch_file_read TSwatchTab::LoadPalette(const AnsiString& path) {
  // Reads straight into the shared store, so other controls on this palette see the new colours
  // too. The broadcast follows whatever the read returned.
  swatch_file_read read = load_swatch_file(path, palette);
  broadcast_swatch_changed(palette);
  return read;
}

// A failure is reported to the debug output and by the result, which the control's destructor uses
// to decide whether to update its record of the file.
bool TSwatchTab::SavePalette(const AnsiString& path, const swatch_file_read* kept) {
  AnsiString error;
  if (save_swatch_file(path, palette, &error, kept)) return true;
  OutputDebugStringA(("swatch: " + error).c_str());
  return false;
}

void TSwatchTab::LeftDown(int, int, WPARAM) { tabs->SelectTab(this); }

void TSwatchTab::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, w, h));
  const TSwatchBody* body = tabs->control->body;
  // The control builds its tabs before its body, so there may be nothing to measure yet.
  if (!body) return;
  const int cols = body->columns, rows = body->rows;
  // The thumbnail has one pixel per cell and is remade only when the grid size changes. If
  // creation fails it is dropped, and the next Draw tries again.
  if (!thumbnail || thumbnail->width != cols || thumbnail->height != rows) {
    thumbnail = std::make_unique<c_dib24>();
    if (!thumbnail->create(cols, rows)) {
      thumbnail.reset();
      return;
    }
  }
  const Rgb face = paint::rgb_of_tcolor(clBtnFace);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const RgbHsv* e = grid_entry(palette, x + y * cols);
      const Rgb rgb = e ? e->rgb : face;
      unsigned char* p = thumbnail->pixel_address(x, y);
      // The bitmap stores blue first, then green, then red.
      p[0] = rgb.b;
      p[1] = rgb.g;
      p[2] = rgb.r;
    }
  const bool current = body->palette == palette;
  // The tab is 6 pixels larger than the thumbnail on both axes. The current tab shifts its picture
  // by 2 pixels, which with the sunken frame makes it look pressed.
  blt_dib24_to_canvas(c, thumbnail.get(), current ? 4 : 2, current ? 4 : 2);
  if (current) draw_sunken_frame(c, 0, 0, w, h);
  else draw_raised_frame(c, 0, 0, w, h);
}

// --- tab strip ----------------------------------------------------------------------------------

TSwatchTabs::TSwatchTabs(TSwatchControl* owner) : sgui::TWinControl2(owner), control(owner) {
  focus_on_click = false;
  SetAlign(alTop);
  SetHeight(22);
}

TSwatchTab* TSwatchTabs::AddTab(int palette_index) {
  auto* tab = new TSwatchTab(this, swatch_palette(palette_index));
  tab->SetAlign(alLeft);
  tabs.push_back(tab);
  tab->SetParent(this);
  return tab;
}

void TSwatchTabs::SelectTab(TSwatchTab* tab) {
  const int index = tabs.index_of(tab);
  if (index < 0 || index == current) return;
  // Tabs find out whether they are current by comparing palettes with the body, so the body must
  // change before they repaint. Both the old and the new tab are invalidated, since their frames
  // swap.
  if (control->body) control->body->SetPalette(tab->palette);
  TSwatchTab* old = current >= 0 && current < tabs.size() ? tabs[static_cast<size_t>(current)] : nullptr;
  if (old) old->Invalidate();
  current = index;
  tab->Invalidate();
}

// Sizes the tabs from the body's grid, or from the settings while there is no body. With 16
// columns a tab is 22 wide and the third starts at 44. Alignment is switched off first so that it
// does not override these positions.
void TSwatchTabs::Relayout() {
  const TSwatchBody* body = control->body;
  const int cols = body ? body->columns : g_setting_30301, rows = body ? body->rows : g_setting_30302;
  const int tab_width = cols + 6;
  for (int i = 0; i < tabs.size(); ++i) {
    tabs[static_cast<size_t>(i)]->SetAlign(alNone);
    tabs[static_cast<size_t>(i)]->SetBounds(tab_width * i, 0, tab_width, rows + 6);
  }
  SetAlign(alNone);
  SetBounds(0, 0, tab_width * tabs.size(), rows + 6);
}

void TSwatchTabs::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
}

// --- body ---------------------------------------------------------------------------------------

TSwatchBody::TSwatchBody(TComponent* owner)
    : sgui::TGraphicControl2(owner),
      columns(g_setting_30301),
      rows(g_setting_30302),
      cell_width(g_setting_30303),
      cell_height(g_setting_30304) {}

void TSwatchBody::SetPalette(RgbHsv* p) {
  palette = p;
  Invalidate();
}

// Scales the pixel by the grid size over the control size, in 64 bits to avoid overflow. With 16
// columns in 161 pixels, x = 105 gives 1680 / 161 = column 10; in row 2 that is cell 42. Points
// outside the control go to the nearest edge cell, and a grid larger than one palette ends at its
// last entry.
int TSwatchBody::CellAt(int x, int y) const {
  const int w = std::max(Width(), 1), h = std::max(Height(), 1);
  const int column = std::clamp(static_cast<int>(static_cast<long long>(x) * columns / w), 0, std::max(columns - 1, 0));
  const int row = std::clamp(static_cast<int>(static_cast<long long>(y) * rows / h), 0, std::max(rows - 1, 0));
  return std::clamp(column + row * columns, 0, swatch_entry_count - 1);
}

void TSwatchBody::LeftDown(int x, int y, WPARAM keys) {
  if (!palette) return;
  const int cell = CellAt(x, y);
  // The selection moves even when there is no colour manager to exchange colours with.
  selected = cell;
  paint::ColorMgr* mgr = paint::get_color_mgr();
  if (mgr) {
    RgbHsv& e = palette[cell];
    // Control is tested first, so it wins over the other keys. It writes the manager's colour into
    // the shared store, and the other branches only read from the palette.
    if (keys & MK_CONTROL) {
      e = mgr->GetColorHsv();
      broadcast_swatch_changed(palette);
    } else if (paint::match_modifier_keys("shift")) {
      // Shift takes two neighbouring cells as a pair. On the last entry there is no next one, so
      // that entry serves as both colours.
      const RgbHsv& next = palette[std::min(cell + 1, swatch_entry_count - 1)];
      mgr->SetColorHsv(color_of(e), e.hsv);
      mgr->SetOtherColorHsv(color_of(next), next.hsv);
    } else if (paint::match_modifier_keys("alt")) {
      mgr->SetOtherColorHsv(color_of(e), e.hsv);
    } else {
      mgr->SetColorHsv(color_of(e), e.hsv);
    }
  }
  Invalidate();
}

void TSwatchBody::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  for (int r = 0; r < rows; ++r)
    for (int col = 0; col < columns; ++col) {
      const RgbHsv* e = palette ? grid_entry(palette, col + r * columns) : nullptr;
      c->Brush->SetColor(e ? color_of(*e) : clBtnFace);
      c->FillRect(TRect(cell_width * col, cell_height * r, cell_width * (col + 1), cell_height * (r + 1)));
    }
  c->Pen->SetWidth(1);
  c->Pen->SetColor(static_cast<TColor>(0xA0A0A0));
  // There is one more line than there are rows or columns, and the closing line needs the extra
  // pixel that Relayout adds to the body's size.
  for (int k = 0; k <= rows; ++k) {
    c->MoveTo(0, k * cell_height);
    c->LineTo(Width(), k * cell_height);
  }
  for (int k = 0; k <= columns; ++k) {
    c->MoveTo(k * cell_width, 0);
    c->LineTo(k * cell_width, Height());
  }
  if (selected >= 0 && columns > 0) {
    const int col = selected % columns, r = selected / columns;
    c->Brush->SetColor(clRed);
    // The extra pixel lets the frame cover the grid lines on the right and bottom too: a cell from
    // 20 to 30 is framed on columns 20 and 30.
    c->FrameRect(TRect(cell_width * col, cell_height * r, cell_width * (col + 1) + 1, cell_height * (r + 1) + 1));
  }
}

// --- control ------------------------------------------------------------------------------------

TSwatchControl::TSwatchControl(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(208);
  tab_strip = new TSwatchTabs(this);
  tab_strip->SetParent(this);
  // A later control finds the store filled and must not read the files again, or it would
  // overwrite edits not yet saved.
  const bool load = !g_store_loaded;
  for (int i = 0; i < swatch_tab_count; ++i) {
    TSwatchTab* tab = tab_strip->AddTab(i);
    if (load) g_files[i] = tab->LoadPalette(swatch_file_path(i));
  }
  g_store_loaded = true;
  body = new TSwatchBody(this);
  body->SetParent(this);
  // The grid starts on the first tab's palette.
  body->SetPalette(swatch_palette(0));
}

TSwatchControl::~TSwatchControl() {
  if (!g_store_loaded) return;
  for (int i = 0; i < tab_strip->tabs.size() && i < swatch_tab_count; ++i) {
    TSwatchTab* tab = tab_strip->tabs[static_cast<size_t>(i)];
    swatch_file_read& file = g_files[i];
    // A missing file is written even if its palette was not edited. One that exists is left alone
    // while its colours still match the record.
    if (file.state != swatch_file_read::kind::missing && !swatch_colours_changed(file, tab->palette)) continue;
    if (!tab->SavePalette(swatch_file_path(i), &file)) continue;
    // Updating the record after a successful save keeps the next control that goes from writing
    // the same colours again. After a failed save the record stays old, so that control makes
    // another attempt.
    file.state = swatch_file_read::kind::whole;
    for (int e = 0; e < swatch_entry_count; ++e) file.entries[e] = tab->palette[e].rgb;
  }
}

// The order matters: the strip reads the grid size from the body, and the body is then placed
// under the strip's new height. With 16 columns of 10 pixels the body is 161 wide, the last pixel
// being for the closing grid line.
void TSwatchControl::Relayout() {
  body->columns = g_setting_30301;
  body->rows = g_setting_30302;
  body->cell_width = g_setting_30303;
  body->cell_height = g_setting_30304;
  tab_strip->Relayout();
  const int bw = body->cell_width * body->columns + 1, bh = body->cell_height * body->rows + 1;
  body->SetBounds(0, tab_strip->Height(), bw, bh);
  SetBounds(Left(), Top(), std::max(bw, tab_strip->Width()), tab_strip->Height() + bh);
}

// Exports the palette on show to a path of the caller's choice. The record of the tab's own file
// is not touched.
bool TSwatchControl::SavePalette(const AnsiString& path) {
  if (!body->palette) return false;
  AnsiString error;
  if (save_swatch_file(path, body->palette, &error)) return true;
  OutputDebugStringA(("swatch: " + error).c_str());
  return false;
}

// Loads into the current tab's palette, so a tab must be selected. Going through the tab also
// sends the change broadcast.
void TSwatchControl::LoadPalette(const AnsiString& path) {
  if (!body->palette || !file_exists(path)) return;
  const int current = tab_strip->current;
  if (current < 0 || current >= tab_strip->tabs.size()) return;
  tab_strip->tabs[static_cast<size_t>(current)]->LoadPalette(path);
  body->RepaintNow();
}

void TSwatchControl::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  // Relayout makes the control as wide as the wider of strip and body, so the space beside the
  // narrower one has to be filled here.
  c->FillRect(TRect(0, 0, Width(), Height()));
}
