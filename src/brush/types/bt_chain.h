#pragma once
// The chain brush p4: five chains of eleven links, laid out in a fan from the pen at the first dab
// of a stroke; every dab of the stroke then draws all 55 links where they were laid.

#include <array>
#include <vector>

#include "brush/types/brush_type.h"

namespace paint {

struct c_ki {
  double x = 0, y = 0;
  double radius = 0;  // the dab radius when the link was laid
};

// A head link and ten more.
std::vector<c_ki> new_ki_chain();

class c_bt_p4 : public c_brush_type {
 public:
  c_bt_p4();

  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  void setup() override;

  std::array<std::vector<c_ki>, 5> chains;
  uint8_t first = 1;
};

}  // namespace paint
