#pragma once
// The named colour list: rows read from "config/col.txt", each a colour box and a name, that set
// the drawing colours when pressed (Shift: also the other colour from the next row; Alt: only the
// other colour). A row is highlighted while its colour is the active drawing colour. The file's
// form and limits are named_color_file.h's; malformed lines are skipped without a word, a missing
// file gives no rows, and one that cannot be read is said once on stderr.

#include <cstdint>
#include <string_view>

#include "widgets/scroll_box.h"

namespace paint {

class TNamedColorItem : public sgui::TWinControl2 {
 public:
  explicit TNamedColorItem(TComponent* owner);
  ~TNamedColorItem() override;

  TNamedColorItem* next = nullptr;  // the row read after this one; not owned
  uint8_t r = 0, g = 0, b = 0;
  AnsiString name;
  bool highlighted = false;

  // R + G x 256 + B x 65536.
  uint32_t packed() const { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void IdleUpdate() override;
};

class TNamedColorList : public TQVScrollBox {
 public:
  explicit TNamedColorList(TComponent* owner);

  TNamedColorItem* last_row = nullptr;

  // Appends the file's rows to those there are, at most named_color_row_limit of them, then lays
  // the list out (also without a file).
  void LoadFile(const AnsiString& path);
  // One line of the file (UTF-8 or CP932); a malformed one adds nothing.
  void ParseLine(std::string_view line);
  void AddRow(uint32_t rgb, const AnsiString& name);
  void Relayout() override;
};

}  // namespace paint
