#pragma once
// The picture's own selection transform: a turn of the selected pixels about a centre that the
// canvas view drives while the picture's transform state is 1 (turning with the pointer) or 2
// (held). The picture refers to it without owning it; nothing in the program starts one yet
// (the picture's BeginTransform is reserved), but whenever one is active the canvas view hands
// it the left button before anything else.

namespace paint {

class c_trans_object {
 public:
  virtual ~c_trans_object() = default;

  // Sets the angle (radians) and renders the transformed pixels again.
  virtual void SetAngle(double a) { angle = a; }

  double center_x = 0, center_y = 0;  // picture coordinates
  int last_x = 0, last_y = 0;         // the last pointer point, client coordinates
  double angle = 0;
};

}  // namespace paint
