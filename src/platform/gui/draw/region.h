#pragma once
// Regions in the manner of the platform's GDI: a set of pixels held as rectangles in bands, the
// way the platform keeps them (each band a run of lines with the same spans, bands top to
// bottom, spans left to right, touching bands with equal spans merged). Two regions with the
// same pixels therefore have the same rectangles, so a region's rectangles can be compared.

#include <vector>

#include "platform/gui/draw/gdi.h"

class c_gdi_region : public c_gdi_object {
 public:
  c_gdi_region() : c_gdi_object(gdi_kind::region) {}
  std::vector<TRect> rects;
};
using HRGN = c_gdi_region*;

// Region kinds, as CombineRgn and its relatives answer.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int l, int t, int r, int b);
HRGN CreateRectRgnIndirect(const RECT* r);
BOOL SetRectRgn(HRGN region, int l, int t, int r, int b);
// dst = a (mode) b; b is not read for RGN_COPY. dst may be a or b.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
// The bounding box; an empty rectangle for an empty region.
int GetRgnBox(HRGN region, RECT* box);
BOOL RectInRegion(HRGN region, const RECT* r);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL EqualRgn(HRGN a, HRGN b);

// The banded rectangles of a set operation on two lists of rectangles in banded form.
std::vector<TRect> combine_rects(const std::vector<TRect>& a, const std::vector<TRect>& b, int mode);
// NULLREGION, SIMPLEREGION or COMPLEXREGION for a banded list.
int region_kind(const std::vector<TRect>& rects);
