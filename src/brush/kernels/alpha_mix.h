#pragma once
// The alpha mix pulls the alpha of painted pixels toward a running average of the alpha the
// stroke has passed over. Every row of a dab adds the alphas it sees to sums of its own (rows run
// on worker threads at once); after the rows are done the main thread adds those sums into the
// state and, before the next dab, folds their mean into the running value. Sums are 64-bit: a
// large dab passes far more than 2^31 alpha units.

#include <cstdint>

namespace paint {

// What one row task saw.
struct alpha_mix_sums {
  int64_t sum = 0;
  int64_t count = 0;
};

struct alpha_mix_state {
  int64_t sum = 0;
  int64_t count = 0;
  int running = 0;  // the alpha pixels are pulled toward
  int mix_a1 = 0;   // brush parameter 49
  int mix_a2 = 0;   // brush parameter 50; the pass runs only while it is above 0

  void add(const alpha_mix_sums& row) {
    sum += row.sum;
    count += row.count;
  }
  // Once per dab: with samples, running = (26 running + 5 mean + a1 a2) / 32 and the samples are
  // cleared; without, nothing.
  void update_running();
};

}  // namespace paint
