#pragma once
// The airbrush a1: every dab sprays specks of radius 1.2 over a disc around a centre that the
// pen's tilt pushes away from the pen (a flat pen far along its azimuth, an upright pen not at
// all). A speck is the likelier the nearer it lies to the pen; none lies R + L or further from it.
//
// The speck grid has about (R / 1.2) squared points. Past max_spray_steps grid steps a side the
// grid is made coarser and its specks larger by the same factor, so that a huge radius covers the
// same disc in bounded time.

#include "brush/types/brush_type.h"

namespace paint {

class c_bt_a1 : public c_brush_type {
 public:
  // The most grid steps on each side of the spray centre.
  static constexpr int max_spray_steps = 64;

  c_bt_a1() { type_id = 51; }

  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  // One dab pushed 3 d / s along (ex, ey) from (x, y); nothing calls it.
  virtual void dab_offset(c_paper* paper, double x, double y, double d, double ex, double ey, double s, double r,
                          dab_colour colour);
  // Specks of radius h over n grid steps around the centre pushed R / s along (ex, ey).
  virtual void dab_spray(c_paper* paper, double x, double y, double r, double ex, double ey, double s, double h,
                         int n, dab_colour colour);
  // The pen's azimuth (radians) as the view shows it.
  double pen_azimuth() const;
};

}  // namespace paint
