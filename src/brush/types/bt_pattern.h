#pragma once
// Brushes that build their mark from ordinary dabs in a pattern:
// t1 erases instead of painting at random, more often and harder the lighter the pressure;
// t3 repeats the whole stroke six more times side by side when the pen is lifted;
// t4 is a flat nib of 13 dabs across the stroke; t5 a ring of dabs around the pen;
// t6 puts a small dab on the least covered spot near the pen.

#include <vector>

#include "brush/types/brush_type.h"

namespace paint {

class c_bt_t1 : public c_brush_type {
 public:
  c_bt_t1() { type_id = 201; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
};

// One dab of a t3 stroke as it was drawn.
struct c_bt_point {
  double x = 0, y = 0;
  double radius = 0;
  double opacity = 0;
};

class c_bt_t3 : public c_brush_type {
 public:
  c_bt_t3() { type_id = 203; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  // Draws the copies, 0.7 brush sizes apart across the line from the first to the last dab.
  void end_paint() override;
  void clear_points() { points.clear(); }

  dab_colour colour{};
  std::vector<c_bt_point> points;
};

// The base of t4 and t5: the first dab of a stroke draws nothing and only gives the direction;
// every later one draws the type's pattern about the pen, then the pen becomes the previous point.
class c_bt_heading : public c_brush_type {
 public:
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  void setup() override;

  uint8_t first = 1;
  double prev_x = 0, prev_y = 0;

 protected:
  virtual void pattern(c_paper* paper, double x, double y, double r, dab_colour colour) = 0;
};

class c_bt_t4 : public c_bt_heading {
 public:
  c_bt_t4() { type_id = 204; }

 protected:
  void pattern(c_paper* paper, double x, double y, double r, dab_colour colour) override;
};

class c_bt_t5 : public c_bt_heading {
 public:
  c_bt_t5() { type_id = 205; }

 protected:
  void pattern(c_paper* paper, double x, double y, double r, dab_colour colour) override;
};

class c_bt_t6 : public c_brush_type {
 public:
  c_bt_t6() { type_id = 206; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
};

}  // namespace paint
