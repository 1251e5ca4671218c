/*
 * Each failed split refuses the pool to as many dabs as the current pause, first 4, then 8, up to
 * 256.
 */
#include "brush/types/pool_backoff.h"

#include <algorithm>

namespace paint {

bool pool_backoff::allow() {
  if (skip_ == 0) return true;
  --skip_;
  return false;
}

void pool_backoff::report(int64_t split_ns, int64_t in_place_ns) {
  if (split_ns >= in_place_ns) {
    skip_ = pause_;
    pause_ = std::min(pause_ * 2, longest_pause);
  } else {
    pause_ = std::max(pause_ / 2, first_pause);
  }
}

}  // namespace paint
