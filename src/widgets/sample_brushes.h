#pragma once
// The sample brush list: 58 built-in rows, each a label and a stored brush setting in the form
// apply_brush_settings_text takes; pressing a row copies its setting into the current brush.

#include <vector>

#include "widgets/scroll_box.h"

namespace paint {

class TBrushSampleItem : public sgui::TWinControl2 {
 public:
  TBrushSampleItem(TComponent* owner, const AnsiString& label, const AnsiString& preset);

  AnsiString label;  // also the hint
  AnsiString preset;

  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
};

class TBrushSampleList : public TQVScrollBox {
 public:
  explicit TBrushSampleList(TComponent* owner);

  void AddSample(const AnsiString& label, const AnsiString& preset);
  void Relayout() override;
};

struct sample_brush {
  AnsiString label;
  AnsiString preset;
};

// The 58 samples, top to bottom; made on first use and kept for the run.
const std::vector<sample_brush>& sample_brush_presets();

}  // namespace paint
