#pragma once
// Keeps large dabs off the worker pool for a while after one of them waited long for a worker.
// A worker that another program's thread pushed off its processor holds its rows for a whole
// time slice (milliseconds), far more than the split saves; on a busy machine that happens often
// enough that painting in place is faster. Waiting that long rarely means the dab was unlucky
// once, so the pause grows while the waits go on and shrinks again while the dabs go well.

#include <cstdint>

namespace paint {

class pool_backoff {
 public:
  // The first pause and the longest, in dabs that could have used the pool.
  static constexpr int first_pause = 4;
  static constexpr int longest_pause = 256;
  // What a split may wait beyond the time it took to hand its rows out, for the chunks still in
  // work and the wake-ups, before the wait counts as long.
  static constexpr int64_t slack_ns = 30'000;

  // Whether the next dab that could use the pool may; counts the pause down.
  bool allow();
  // A split took handing_ns until every row had been claimed and wait_ns more until its last row
  // was painted.
  void report(int64_t handing_ns, int64_t wait_ns);

  int paused() const { return skip_; }

 private:
  int skip_ = 0;
  int pause_ = first_pause;
};

}  // namespace paint
