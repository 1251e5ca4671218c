/*
 * Draws a stroke's first dab normally, reads the alpha now on the work surface into a bitmap, and
 * hands that bitmap to the engine as the generated tip. Setup re-arms the capture and end_paint
 * drops the tip. The engine gets a raw pointer while this class owns the bitmap, so the engine is
 * detached before the bitmap is freed.
 */
#include "brush/types/bt_capture.h"

#include <cmath>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush.h"
#include "document/paint/paper.h"

namespace paint {

namespace {

// The captured tip stands for every later dab of the stroke.
constexpr int whole_stroke = 1000000;

}  // namespace

c_bt_s1::~c_bt_s1() {
  if (engine && engine->tip_factory) engine->SetGeneratedTip(nullptr, 1);
}

void c_bt_s1::setup() {
  c_brush_type::setup();
  first = 1;
}

void c_bt_s1::end_paint() {
  if (engine) engine->SetGeneratedTip(nullptr, 1);
  capture_tip.reset();
}

void c_bt_s1::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!engine || !brush) return;
  if (!first) {
    if (capture_tip) c_brush_type::render(paper, x, y, r, colour);
    return;
  }
  c_brush_type::render(paper, x, y, r, colour);
  first = 0;
  // The capture reads the work surface, so it has to come after the dab is drawn.
  capture(paper, x, y);
}

void c_bt_s1::capture(c_paper* paper, double x, double y) {
  engine->SetGeneratedTip(nullptr, 1);
  capture_tip.reset();
  const int n = static_cast<int>(brush->size);
  // A tip of side 0 would scale by dividing by its size: such a brush captures nothing.
  if (n < 1) return;
  auto tip = std::make_unique<BrushBitmap>(n);
  if (dab_near_enough(x, y) && paper && paper->buffer) {
    // Size 16 at x = 40 gives left 32, so tip column k takes picture column 32 + k.
    const int left = static_cast<int>(x - n / 2), top = static_cast<int>(y - n / 2);
    const int right = static_cast<int>(x + n / 2), bottom = static_cast<int>(y + n / 2);
    backup_tiles(left, top, right - left + 1, bottom - top + 1);
    const be_bitmap& buf = *paper->buffer;
    for (int i = 0; i < n; ++i) {
      const int row = top + i;
      if (row < 0 || row >= buf.height) continue;
      uint16_t* out = tip->row(i);
      for (int k = 0; k < n; ++k) {
        const int col = left + k;
        // The high byte of the 16-bit alpha is kept: 65280 becomes 255, a full tip element.
        if (col >= 0 && col < buf.width) out[k] = static_cast<uint16_t>(buf.row(row)[col].a >> 8);
      }
    }
  }
  capture_tip = std::move(tip);
  engine->SetGeneratedTip(capture_tip.get(), whole_stroke);
}

}  // namespace paint
