#pragma once
// The capture brush: the first dab of a stroke is drawn with the brush's own tip, then the
// painted area under it (a square of the brush size) becomes the tip of every later dab of the
// stroke. The captured tip is the work surface's alpha there; it ends with the painting.

#include <memory>

#include "brush/tips/brush_bitmap.h"
#include "brush/types/brush_type.h"

namespace paint {

class c_bt_s1 : public c_brush_type {
 public:
  c_bt_s1() { type_id = 5; }
  ~c_bt_s1() override;

  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  void setup() override;
  void end_paint() override;

  // Null until the first dab of a stroke has captured (and after a brush of size below one pixel
  // captured nothing: the rest of that stroke draws nothing).
  std::unique_ptr<BrushBitmap> capture_tip;
  uint8_t first = 1;

 private:
  void capture(c_paper* paper, double x, double y);
};

}  // namespace paint
