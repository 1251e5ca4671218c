#pragma once
// A picture with one current layer and direct access to its selection mask, for the selection,
// channel and floating-selection tests.

#include <string>

#include "document/paint/paint_test_fixture.h"

namespace seltest {

using pictest::thrown;

struct fixture : painttest::fixture {
  paint::c_bitmap_shift<unsigned char>& mask() {
    return *static_cast<paint::c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
  }
  // Writes the bytes straight into the mask and marks the selection present.
  void select(int x, int y, int w, int h, unsigned char value) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) mask().row(j)[i] = value;
    pic->has_selection = 1;
  }
};

}  // namespace seltest
