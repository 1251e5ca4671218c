/*
 * Creates the list's first tip factory and deletes every listed one on destruction.
 */
#include "brush/engine/tip_factories.h"

#include <memory>

namespace paint {

BrushBitmapFactory::BrushBitmapFactory(int capacity) {
  if (factories.empty()) {
    auto f = std::make_unique<BrushBitmap_factory>(capacity);
    factories.push_back(f.get());
    // Released only once listed, so a throwing push_back cannot leak it.
    f.release();
  }
  current = factories[0];
}

BrushBitmapFactory::~BrushBitmapFactory() {
  for (BrushBitmap_factory* f : factories) delete f;
}

}  // namespace paint
