#pragma once
// The coverage of one dab: its tip times the dab opacity, limited by the selection, modulated by
// the brush texture and thresholded without antialiasing; and, for the texture's "layer opacity"
// effect, the floor below which the dab never lowers a pixel's alpha.

#include <cstdint>

#include "brush/tips/brush_bitmap.h"
#include "document/paint/paper.h"

namespace paint {

class CPicture;
class c_brush;

// Both rasters are allocated once at side s = trunc(1.5 x maximum brush size), the largest dab the
// tip factory makes; per dab only their size changes. Coverage values are 16-bit, at most
// 255 x 256. Built and read on the main thread; the row painter's worker tasks read it only.
class c_brush_data {
 public:
  explicit c_brush_data(int side);
  virtual ~c_brush_data() = default;
  c_brush_data(const c_brush_data&) = delete;
  c_brush_data& operator=(const c_brush_data&) = delete;

  // The coverage of a dab whose tip has its top-left element at picture pixel (x0, y0), with
  // opacity o (256 full; kept to 0 .. 256). With use_selection the coverage is limited by the work
  // surface's selection mask. Rows outside the picture are left as they were where the row painter
  // never reads them. A tip larger than the buffers is cut to their size.
  void build_coverage(BrushBitmap* dab_tip, CPicture* pic, int x0, int y0, int o, const c_brush* brush,
                      bool use_selection);

  // True when a dab's coverage would be its tip times the opacity and nothing more (antialiased,
  // no texture, no selection), which the tip factory can make straight into coverage.
  bool plain(const c_brush* brush, bool use_selection) const;
  // The coverage made so (its rows and size set by the factory) stands for the dab of dab_tip.
  void took_coverage(BrushBitmap* dab_tip) {
    tip = dab_tip;
    effect = -1;
    coverage.border_cleared = 0;
  }

  BrushBitmap* tip = nullptr;  // the tip of the last dab, not owned
  BrushBitmap coverage;
  BrushBitmap floor;
  int effect = -1;  // 1 when the floor plane was built for the last dab
};

// Lowers each covered pixel's alpha by its coverage, but never below its floor value and never
// raising it: alpha = max(floor, alpha - coverage) where the floor lies below the alpha.
void texture_floor_span(const uint16_t* coverage, paper_pixel* dest, const uint16_t* floor, int count);

// out[j] = t[j] x op (op at most 256) for j < n: the plain tip's coverage row. Sixteen words a step
// where the dab kernel level allows; scale_row_plain is the word-by-word reference.
void scale_row(const uint16_t* t, uint16_t* out, int n, uint32_t op);
void scale_row_plain(const uint16_t* t, uint16_t* out, int n, uint32_t op);

}  // namespace paint
