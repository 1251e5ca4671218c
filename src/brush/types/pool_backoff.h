#pragma once
// Keeps large dabs off the worker pool for a while after a split did not pay: one that took as
// long as its rows would have taken in place. That happens when other programs keep the
// processors busy: a worker pushed off its processor holds its rows for a whole time slice
// (milliseconds), far more than the split saves. On such a machine it happens often, so the
// pause grows while the splits keep failing and shrinks again while they pay.

#include <cstdint>

namespace paint {

class pool_backoff {
 public:
  // The first pause and the longest, in dabs that could have used the pool.
  static constexpr int first_pause = 4;
  static constexpr int longest_pause = 256;

  // Whether the next dab that could use the pool may; counts the pause down.
  bool allow();
  // A split took split_ns; its rows would have taken about in_place_ns on the calling thread.
  void report(int64_t split_ns, int64_t in_place_ns);

  int paused() const { return skip_; }

 private:
  int skip_ = 0;
  int pause_ = first_pause;
};

}  // namespace paint
