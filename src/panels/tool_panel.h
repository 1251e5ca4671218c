#pragma once
// The compact tool grid of the panel columns: fourteen tool buttons in seven pairs, each running
// its tool's command on the press and latched while its tool is in force.

#include "widgets/control_bases.h"

namespace paint {

class TQVToolButton;

class TToolPanel : public sgui::TWinControl2 {
 public:
  static constexpr int kButtonCount = 14;

  explicit TToolPanel(TComponent* owner);

  // In the order of the tool table: lasso, shape, hand, zoom, rotate, move, magic wand, bucket,
  // selection brush, selection eraser, brush, eraser, eyedropper, gradient.
  TQVToolButton* buttons[kButtonCount] = {};
  int icon_size_mode = 1;  // 1: the small icons
  unsigned char vertical = 0;

  // Places the pairs along the strip and sizes the panel to it (134 x 38, or 38 x 134).
  void Layout();
  // Layout, then the given width and the laid-out height + 4.
  void SetLayoutWidth(int width) override;
  void Draw() override;

 private:
  int icons_loaded_ = 0;
};

}  // namespace paint
