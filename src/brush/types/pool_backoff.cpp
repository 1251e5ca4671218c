#include "brush/types/pool_backoff.h"

#include <algorithm>

namespace paint {

bool pool_backoff::allow() {
  if (skip_ == 0) return true;
  --skip_;
  return false;
}

void pool_backoff::report(int64_t handing_ns, int64_t wait_ns) {
  if (wait_ns > handing_ns + slack_ns) {
    skip_ = pause_;
    pause_ = std::min(pause_ * 2, longest_pause);
  } else {
    pause_ = std::max(pause_ / 2, first_pause);
  }
}

}  // namespace paint
