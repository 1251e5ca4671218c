/*
 * Keeps pixel regions as banded rectangle lists and does set arithmetic on them. combine_rects
 * cuts both operands at each top and bottom edge, so that inside one band each operand is a fixed
 * set of spans, and combine_spans repeats the same cut along x. Merging equal neighbours in both
 * directions brings a pixel set to one list, which is why EqualRgn can compare lists directly. The
 * handle functions check their arguments, then replace or adjust the list held by the region.
 */
#include "platform/gui/draw/region.h"

#include <algorithm>

namespace {

// Half-open run [x0, x1). combine_rects uses the equality to see that a band repeats the one above
// it.
struct span {
  int x0, x1;
  bool operator==(const span&) const = default;
};

// The spans of a banded list on the line band [y0, y1), which no band edge crosses.
std::vector<span> spans_at(const std::vector<TRect>& rects, int y0, int y1) {
  std::vector<span> out;
  // With no edge inside the band, a rectangle either spans all of it or misses it, so partial
  // overlap needs no handling here.
  for (const TRect& r : rects)
    if (r.Top <= y0 && r.Bottom >= y1) out.push_back({r.Left, r.Right});
  return out;
}

// The default branch serves RGN_COPY, which keeps a and ignores b.
bool keep(int mode, bool in_a, bool in_b) {
  switch (mode) {
    case RGN_AND: return in_a && in_b;
    case RGN_OR: return in_a || in_b;
    case RGN_XOR: return in_a != in_b;
    case RGN_DIFF: return in_a && !in_b;
    default: return in_a;
  }
}

bool covers(const std::vector<span>& spans, int x) {
  for (const span& s : spans)
    if (s.x0 <= x && x < s.x1) return true;
  return false;
}

// Cuts the line at each span end and decides each piece on its own. With a = [0, 10) and b = [5,
// 15) the cuts are 0, 5, 10, 15: RGN_XOR gives [0, 5) and [10, 15), while RGN_OR joins all three
// pieces into [0, 15).
std::vector<span> combine_spans(const std::vector<span>& a, const std::vector<span>& b, int mode) {
  std::vector<int> xs;
  for (const span& s : a) xs.insert(xs.end(), {s.x0, s.x1});
  for (const span& s : b) xs.insert(xs.end(), {s.x0, s.x1});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<span> out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    // No span starts or ends inside the piece, so its left pixel speaks for the whole of it.
    if (!keep(mode, covers(a, xs[i]), covers(b, xs[i]))) continue;
    if (!out.empty() && out.back().x1 == xs[i]) out.back().x1 = xs[i + 1];
    else out.push_back({xs[i], xs[i + 1]});
  }
  return out;
}

// Empty rectangles hold no pixels, but their edges would still add cuts.
std::vector<TRect> cleaned(const std::vector<TRect>& rects) {
  std::vector<TRect> out;
  for (const TRect& r : rects)
    if (!r.IsEmpty()) out.push_back(r);
  return out;
}

int kind_of(HRGN region) { return region ? region_kind(region->rects) : RGN_ERROR; }

}  // namespace

// Taking (2, 2, 4, 4) from (0, 0, 10, 10) with RGN_DIFF cuts at y = 0, 2, 4, 10 and gives four
// rectangles: one full-width band, two side pieces, and one full-width band.
std::vector<TRect> combine_rects(const std::vector<TRect>& a_in, const std::vector<TRect>& b_in, int mode) {
  const std::vector<TRect> a = cleaned(a_in), b = cleaned(mode == RGN_COPY ? std::vector<TRect>() : b_in);
  std::vector<int> ys;
  for (const auto* list : {&a, &b})
    for (const TRect& r : *list) ys.insert(ys.end(), {r.Top, r.Bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<TRect> out;
  std::vector<span> last;
  size_t last_band = 0;  // index in out of the first rectangle of the previous band
  int last_bottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y0 = ys[i], y1 = ys[i + 1];
    std::vector<span> band = combine_spans(spans_at(a, y0, y1), spans_at(b, y0, y1), mode);
    if (band.empty()) continue;
    // The check on last_bottom matters after an empty band: last still holds the older spans then,
    // and growing those rectangles would fill the gap.
    if (!last.empty() && last_bottom == y0 && band == last) {
      // The band continues the one above with the same spans: the rectangles grow instead.
      for (size_t k = last_band; k < out.size(); ++k) out[k].Bottom = y1;
    } else {
      last_band = out.size();
      for (const span& s : band) out.push_back(TRect(s.x0, y0, s.x1, y1));
      last = std::move(band);
    }
    last_bottom = y1;
  }
  return out;
}

int region_kind(const std::vector<TRect>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreateRectRgn(int l, int t, int r, int b) {
  HRGN region = new c_gdi_region;
  SetRectRgn(region, l, t, r, b);
  return region;
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b) {
  if (!region) return FALSE;
  // The platform accepts the corners in either order.
  const TRect rect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
  // An empty region is an empty list, never a list with an empty rectangle, since region_kind goes
  // by the count alone.
  region->rects.clear();
  if (!rect.IsEmpty()) region->rects.push_back(rect);
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  if (!dst || !a || (mode != RGN_COPY && !b) || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  // The result is built as a separate list before it is assigned, which is what lets dst be a or
  // b.
  dst->rects = combine_rects(a->rects, mode == RGN_COPY ? std::vector<TRect>() : b->rects, mode);
  return kind_of(dst);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  if (!region) return RGN_ERROR;
  // One shift for all rectangles keeps the bands and their order, so nothing needs merging again.
  for (TRect& r : region->rects) r = r.Offset(dx, dy);
  return kind_of(region);
}

int GetRgnBox(HRGN region, RECT* box) {
  if (!region || !box) return RGN_ERROR;
  TRect b;
  for (const TRect& r : region->rects)
    b = b.IsEmpty() ? r
                    : TRect(std::min(b.Left, r.Left), std::min(b.Top, r.Top), std::max(b.Right, r.Right),
                            std::max(b.Bottom, r.Bottom));
  *box = b.ToRECT();
  return kind_of(region);
}

BOOL RectInRegion(HRGN region, const RECT* r) {
  if (!region || !r) return FALSE;
  const TRect t(*r);
  for (const TRect& q : region->rects)
    if (!q.Intersect(t).IsEmpty()) return TRUE;
  return FALSE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  if (!region) return FALSE;
  for (const TRect& q : region->rects)
    if (q.Contains(TPoint(x, y))) return TRUE;
  return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) { return a && b && a->rects == b->rects ? TRUE : FALSE; }
