/*
 * Shows a scrolling list of named colours and turns a press on a row into a change of the drawing
 * colours. Loading runs one way: the head of the file is split into lines, each line that parses
 * becomes a row control, and one layout pass then places them all. The rows are chained in reading
 * order, so a row reaches its follower's colour without asking the list. Highlighting is polled
 * from idle updates, so it also follows colours changed elsewhere.
 */
#include "widgets/named_colors.h"

#include <cstdint>
#include <string>

#include "app/color_mgr.h"
#include "platform/gui/draw/canvas.h"
#include "tools/ctools.h"
#include "widgets/named_color_file.h"
#include "widgets/idle_registry.h"

namespace paint {

namespace {

constexpr int row_height = 18;
constexpr int row_width = 130;

}  // namespace

// --- a row -------------------------------------------------------------------------------------

TNamedColorItem::TNamedColorItem(TComponent* owner) : sgui::TWinControl2(owner) {
  erase_background = false;
  focus_on_click = false;
  SetHeight(row_height);
  add_idle_win_control(this);
}

TNamedColorItem::~TNamedColorItem() { remove_idle_win_control(this); }

void TNamedColorItem::LeftDown(int, int, WPARAM) {
  ColorMgr* colors = get_color_mgr();
  if (!colors) return;
  if (match_modifier_keys("shift")) {
    colors->SetColor(packed());
    // The last row has no follower, so there Shift changes only the main colour.
    if (next) colors->SetOtherColor(next->packed());
  } else if (match_modifier_keys("alt")) {
    colors->SetOtherColor(packed());
  } else {
    colors->SetColor(packed());
  }
}

void TNamedColorItem::LeftUp(int, int, WPARAM) {}

void TNamedColorItem::Draw() { DrawTo(Canvas(), 0, 0); }

void TNamedColorItem::DrawTo(TCanvas* c, int x, int y) {
  const int w = Width(), h = Height();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(static_cast<TColor>(highlighted ? 0xFAC8C8 : 0xFFFFFF));
  c->FillRect(TRect(x, y, x + w, y + h));
  c->Brush->SetColor(static_cast<TColor>(packed()));
  // At height 18 the box runs from 1 to 16 both ways, and the name starts at x 18.
  c->FillRect(TRect(x + 1, y + 1, x + h - 2, y + h - 2));
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(clBlack);
  c->TextOut(x + h, y + 1, name);
}

void TNamedColorItem::IdleUpdate() {
  ColorMgr* colors = get_color_mgr();
  const bool on = colors && colors->GetColor() == packed();
  // Without this test each idle pass would repaint every row.
  if (on == highlighted) return;
  highlighted = on;
  Invalidate();
}

// --- the list ----------------------------------------------------------------------------------

TNamedColorList::TNamedColorList(TComponent* owner) : TQVScrollBox(owner) {
  focus_on_click = false;
  vertical_only = true;
  SetHeight(200);
}

void TNamedColorList::LoadFile(const AnsiString& path) {
  const std::string head = read_named_color_head(path);
  // The limit counts only rows added by this call; earlier rows and malformed lines use none of
  // it.
  const int before = children.size();
  for_each_named_color_line(head, [this, before](std::string_view line) {
    if (static_cast<size_t>(children.size() - before) < named_color_row_limit) ParseLine(line);
  });
  Relayout();
}

void TNamedColorList::ParseLine(std::string_view line) {
  uint32_t rgb = 0;
  AnsiString name;
  if (parse_named_color(line, &rgb, &name)) AddRow(rgb, name);
}

void TNamedColorList::AddRow(uint32_t rgb, const AnsiString& row_name) {
  auto* row = new TNamedColorItem(body);
  row->r = static_cast<uint8_t>(rgb & 0xFF);
  row->g = static_cast<uint8_t>((rgb >> 8) & 0xFF);
  row->b = static_cast<uint8_t>((rgb >> 16) & 0xFF);
  row->name = row_name;
  SetChildBounds(row, 0, 0, row_width, row_height);
  row->SetParent(body);
  row->SetVisible(true);
  children.push_back(row);
  // last_row outlives a load, so the first row of a second file follows the last of the first.
  if (last_row) last_row->next = row;
  last_row = row;
}

void TNamedColorList::Relayout() {
  for (int i = 0; i < children.size(); ++i)
    SetChildBounds(children[static_cast<size_t>(i)], 0, i * row_height, row_width, row_height);
  TQVScrollBox::Relayout();
}

}  // namespace paint
