/*
 * Turns mouse input into edits of the current tone curve and paints the result. A press or drag
 * first passes accepts_pointer, then goes to the spline path (PickPoint, DragPoint) or to
 * draw_free_hand, depending on the curve's free_hand flag. Both paths end by repainting and then
 * calling Changed. The pixel mappings rest on plot_width and plot_height, which Resized must
 * refresh whenever the size or a margin changes. Between mouse events the state lives in
 * picked_point for a spline and in last_x and last_y for free hand.
 */
#include "widgets/spline_ctrl.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/graphics.h"

namespace {

constexpr TColor grid_ink = clGray;
constexpr TColor curve_ink = static_cast<TColor>(0x323232);
constexpr TColor disabled_ink = static_cast<TColor>(0x969696);
constexpr TColor disabled_text = static_cast<TColor>(0x5A5A5A);
// Half the side of the square around the pointer that picks a control point.
constexpr int pick_reach = 5;

}  // namespace

// --- c_tone_curve -------------------------------------------------------------------------------

c_tone_curve::c_tone_curve() : spline(spline_from_text("")) { set_size(256, 256); }

c_tone_curve::~c_tone_curve() = default;

// A negative count becomes 0, which gives an empty table. The identity ignores the range:
// set_size(256, 1) still fills the table with 0 to 255.
void c_tone_curve::set_size(int n, int r) {
  count = std::max(n, 0);
  range = r == -1 ? count : r;
  table.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) table[static_cast<size_t>(i)] = i;
}

// --- TSplineCtrl --------------------------------------------------------------------------------

TSplineCtrl::TSplineCtrl(TComponent* owner) : sgui::TGraphicControl2(owner) {
  // The control needs a current curve from the start. The direct call to Resized sets the plot
  // size without waiting for a resize of the control.
  curves.push_back(new c_tone_curve());
  curve = curves[0];
  Resized();
}

TSplineCtrl::~TSplineCtrl() {
  for (c_tone_curve* c : curves) delete c;
  curves.clear();
}

void TSplineCtrl::AddCurve() { curves.push_back(new c_tone_curve()); }

void TSplineCtrl::SelectCurve(int index) {
  if (index < 0 || index >= curves.size()) return;
  curve = curves[static_cast<size_t>(index)];
  RepaintNow();
}

// Parsing comes before the assignment, so an exception leaves the old spline in place. The picked
// index refers to the old points and is cleared. No change notice is sent from here; RightDown
// sends its own.
void TSplineCtrl::SetCurveText(const AnsiString& text) {
  if (!curve) return;
  std::unique_ptr<c_spline> s(spline_from_text(text));
  curve->spline = std::move(s);
  picked_point = -1;
  RepaintNow();
}

void TSplineCtrl::Changed() {
  if (on_change) on_change(this);
}

void TSplineCtrl::Resized() {
  plot_width = Width() - left_margin - right_margin;
  plot_height = Height() - top_margin - bottom_margin;
}

// --- coordinates --------------------------------------------------------------------------------

double TSplineCtrl::curve_x(int px) const {
  if (plot_width <= 0) return 0;
  return static_cast<double>(px - left_margin) / plot_width;
}

// Pixel rows grow downwards and curve values upwards, hence the subtraction. With a plot 200 high
// and a top margin of 10, row 60 gives (200 - 50) / 200 = 0.75. Rows outside the plot give values
// outside 0..1, which the callers clamp.
double TSplineCtrl::curve_y(int py) const {
  if (plot_height <= 0) return 0;
  return static_cast<double>(plot_height - (py - top_margin)) / plot_height;
}

int TSplineCtrl::row_of(double y) const {
  double v = plot_height - plot_height * y;
  // A spline can swing beyond 0..1 between its points, and the clamp keeps the drawn line inside
  // the plot. The inner max keeps the upper bound from falling below the lower one, which
  // std::clamp does not allow.
  v = std::clamp(v, 0.0, static_cast<double>(std::max(plot_height, 0)));
  return top_margin + static_cast<int>(v);
}

int TSplineCtrl::column_of(double x) const { return static_cast<int>(plot_width * x + left_margin); }

// Column left_margin maps to entry 0 and column left_margin + plot_width to the last entry. Pixels
// left or right of the plot give indexes outside the table, so callers must clip the result.
int TSplineCtrl::index_of(int px) const {
  if (plot_width <= 0 || !curve) return 0;
  return (px - left_margin) * (curve->count - 1) / plot_width;
}

int TSplineCtrl::level_of(int py) const {
  if (plot_height <= 0 || !curve) return 0;
  return (Height() - bottom_margin - py) * (curve->range - 1) / plot_height;
}

int TSplineCtrl::level_row(int level) const {
  const int base = Height() - bottom_margin;
  if (!curve || curve->range <= 1) return base;
  // The inverse of level_of up to rounding: level 0 lies on the bottom row of the plot and level
  // range - 1 on its top row. The test above avoids a division by zero for a one-level curve.
  return base - plot_height * level / (curve->range - 1);
}

bool TSplineCtrl::accepts_pointer() const {
  if (!curve || plot_width <= 0 || plot_height <= 0) return false;
  // draw_free_hand clamps levels to 0..range - 1 and indexes to the table, so it needs more than
  // one level and at least one entry.
  if (curve->free_hand) return curve->range > 1 && curve->count > 0;
  return curve->spline != nullptr;
}

// --- pointer ------------------------------------------------------------------------------------

void TSplineCtrl::LeftDown(int x, int y, WPARAM keys) {
  (void)keys;
  if (!accepts_pointer()) return;
  if (curve->free_hand) {
    // A free-hand press changes no entry. It stores the start of the stroke, and the first drag
    // draws from there.
    last_x = x;
    last_y = y;
    return;
  }
  PickPoint(x, y);
}

void TSplineCtrl::LeftDrag(int x, int y, WPARAM keys) {
  (void)keys;
  if (!accepts_pointer()) return;
  if (curve->free_hand) {
    draw_free_hand(x, y);
    return;
  }
  DragPoint(x, y);
}

void TSplineCtrl::RightDown(int x, int y, WPARAM keys) {
  (void)x;
  (void)y;
  (void)keys;
  SetCurveText("");
  Changed();
}

// A press within pick_reach of a point picks it and changes nothing else. Otherwise the segment
// under the pointer gets a new point if there is room, and DragPoint moves that point to the
// pointer.
void TSplineCtrl::PickPoint(int x, int y) {
  picked_point = -1;
  if (!accepts_pointer() || curve->free_hand) return;
  c_spline* s = curve->spline.get();
  const auto& pts = s->points();
  const int n = pts.size();
  const double cx = curve_x(x);
  const double cy = curve_y(y);
  const double x0 = curve_x(x - pick_reach), x1 = curve_x(x + pick_reach);
  // The pixel offsets are swapped for y, because a lower row on the screen is a smaller curve
  // value and y0 must be the lower bound.
  const double y0 = curve_y(y + pick_reach), y1 = curve_y(y - pick_reach);
  for (int i = 0; i < n; ++i) {
    const c_spline_point* p = pts[static_cast<size_t>(i)];
    if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1) {
      picked_point = i;
      return;
    }
  }
  if (n == 0) return;
  int seg = 0;
  if (cx <= pts[0]->x) {
    seg = 0;
  } else if (cx >= pts[static_cast<size_t>(n - 1)]->x) {
    seg = n - 1;
  } else {
    for (int i = 0; i + 1 < n; ++i)
      if (pts[static_cast<size_t>(i)]->x <= cx && cx <= pts[static_cast<size_t>(i + 1)]->x) {
        seg = i;
        break;
      }
  }
  // A new point must keep at least one tolerance from both neighbours, so the gap has to exceed
  // two. If it does not, picked_point stays -1 and the DragPoint call below returns at once.
  if (seg != n - 1 && pts[static_cast<size_t>(seg + 1)]->x - pts[static_cast<size_t>(seg)]->x > 2 * tolerance) {
    s->insert_point(cx, std::clamp(cy, 0.0, 1.0), seg + 1);
    picked_point = seg + 1;
  }
  DragPoint(x, y);
}

void TSplineCtrl::DragPoint(int x, int y) {
  if (!accepts_pointer() || curve->free_hand) return;
  c_spline* s = curve->spline.get();
  const auto& pts = s->points();
  const int n = pts.size();
  if (picked_point < 0 || picked_point >= n) return;
  // The first and last points move on y alone and cannot be deleted, so the curve keeps its full x
  // span.
  const bool inner = picked_point > 0 && picked_point < n - 1;
  c_spline_point* p = pts[static_cast<size_t>(picked_point)];
  if (inner) {
    const c_spline_point* prev = pts[static_cast<size_t>(picked_point - 1)];
    const c_spline_point* next = pts[static_cast<size_t>(picked_point + 1)];
    // The deletion test compares pixel columns while the clamp below works in curve units. A
    // pointer still between the neighbours' columns, but nearer than the tolerance, holds the
    // point back instead of deleting it.
    if (x < column_of(prev->x) || x > column_of(next->x)) {
      s->delete_point(picked_point);
      // Clearing the index makes the rest of this drag do nothing, rather than move the point that
      // took over the index.
      picked_point = -1;
      s->build();
      RepaintNow();
      Changed();
      return;
    }
    const double lo = prev->x + tolerance, hi = next->x - tolerance;
    // When the neighbours are closer than two tolerances the point stays where it is on x.
    if (lo <= hi) p->x = std::clamp(curve_x(x), lo, hi);
  }
  p->y = std::clamp(curve_y(y), 0.0, 1.0);
  s->build();
  RepaintNow();
  Changed();
}

void TSplineCtrl::draw_free_hand(int x, int y) {
  std::vector<int>& table = curve->table;
  const int count = std::min(curve->count, static_cast<int>(table.size()));
  const int top_level = curve->range - 1;
  int i0 = index_of(last_x), l0 = level_of(last_y);
  int i1 = index_of(x), l1 = level_of(y);
  // With both events in one entry the slope would divide by zero, so the newer level is stored
  // directly.
  if (i0 == i1) {
    if (i0 >= 0 && i0 < count) table[static_cast<size_t>(i0)] = std::clamp(l1, 0, top_level);
  } else {
    // The loop below runs upwards, so a stroke to the left is turned round, levels together with
    // indexes.
    if (i0 > i1) {
      std::swap(i0, i1);
      std::swap(l0, l1);
    }
    const double slope = static_cast<double>(l1 - l0) / (i1 - i0);
    // Clipping comes after the slope is computed from the full stroke, so a stroke that leaves the
    // plot keeps its angle inside it.
    const int from = std::max(i0, 0), to = std::min(i1, count - 1);
    for (int i = from; i <= to; ++i) {
      const int level = static_cast<int>(l0 + (i - i0) * slope);
      table[static_cast<size_t>(i)] = std::clamp(level, 0, top_level);
    }
  }
  RepaintNow();
  Changed();
  // The end of this piece starts the next, which keeps a stroke continuous across drag events.
  last_x = x;
  last_y = y;
}

// --- drawing ------------------------------------------------------------------------------------

void TSplineCtrl::Draw() {
  if (drawing || Width() <= 0 || Height() <= 0) return;
  // Blocks a nested Draw. The guard clears the flag on any exit, exceptions included, and being
  // declared before the buffer it does so after the buffer is destroyed.
  drawing = true;
  struct clear_flag {
    bool& f;
    ~clear_flag() { f = false; }
  } guard{drawing};
  const bool on = Enabled();
  const int w = Width(), h = Height();
  const int lm = left_margin, tm = top_margin, pw = plot_width, ph = plot_height;
  sgui::c_canvas_double_buffer buffer(Canvas(), 0, 0, w, h);
  TCanvas* c = buffer.bitmap->Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, w, h));

  c->Pen->SetWidth(1);
  c->Pen->SetColor(on ? grid_ink : disabled_ink);
  for (int k = 1; k <= 3; ++k) {
    const int gy = tm + ph * k / 4;
    c->MoveTo(lm, gy);
    c->LineTo(w - right_margin, gy);
    const int gx = lm + pw * k / 4;
    c->MoveTo(gx, tm);
    c->LineTo(gx, h - bottom_margin);
  }

  if (curve && curve->free_hand) {
    const TColor ink = on ? clBlack : disabled_ink;
    const int last = std::min(curve->count, static_cast<int>(curve->table.size())) - 1;
    if (last >= 0)
      for (int i = 0; i < pw; ++i) {
        // One entry is looked up per plot column, so a table longer than the plot is wide is
        // sampled, and a shorter one repeats entries.
        const int idx = std::clamp(index_of(lm + i), 0, last);
        c->SetPixel(lm + i, level_row(curve->table[static_cast<size_t>(idx)]), ink);
      }
  } else if (curve && curve->spline && pw > 0 && ph > 0) {
    c_spline* s = curve->spline.get();
    c->Pen->SetColor(on ? curve_ink : disabled_ink);
    c->MoveTo(lm, row_of(s->eval(0)));
    for (int i = 0; i < pw; ++i) c->LineTo(lm + i, row_of(s->eval(static_cast<double>(i) / pw)));
    c->Brush->SetColor(on ? clBlack : disabled_ink);
    for (const c_spline_point* p : s->points()) {
      const int px = column_of(p->x), py = row_of(p->y);
      c->FrameRect(TRect(px - 3, py - 3, px + 3, py + 3));
    }
  }

  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(on ? clBlack : disabled_text);
  c->TextOut(lm + 2, tm + 2, title);
  // FrameRect paints with the brush, which the text output above needed clear, so it is made solid
  // again. The extra row in the frame's bottom edge takes in the row of curve value 0, because a
  // rectangle excludes its bottom coordinate.
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(on ? clBlack : disabled_ink);
  c->FrameRect(TRect(lm, tm, w - right_margin, h - bottom_margin + 1));
}
