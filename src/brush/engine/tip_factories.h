#pragma once
// The brush engine's tip scalers: a list of tip factories with a cursor that moves on before
// every tip request, so that a rotated dab can resample into the scratch tip of the factory
// before the one it asks. The list holds one factory unless more are added.

#include "brush/tips/tip_factory.h"
#include "foundation/ptrvector.h"

namespace paint {

class BrushBitmapFactory {
 public:
  // One factory of the given capacity (the engine's dab capacity).
  explicit BrushBitmapFactory(int capacity);
  virtual ~BrushBitmapFactory();
  BrushBitmapFactory(const BrushBitmapFactory&) = delete;
  BrushBitmapFactory& operator=(const BrushBitmapFactory&) = delete;

  // Moves the cursor one on (wrapping) and makes the factory there current.
  BrushBitmap_factory* advance() {
    if (++count >= factories.size()) count = 0;
    current = factories[static_cast<unsigned>(count)];
    return current;
  }

  ptrvector<BrushBitmap_factory> factories;  // owned
  BrushBitmap_factory* current = nullptr;
  int count = 0;  // the cursor
};

}  // namespace paint
