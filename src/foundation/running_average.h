#pragma once
// A slowly following average of per-dab figures: samples are summed and counted, and each update
// folds their mean into the average.

struct c_running_average {
  int sum = 0;
  int count = 0;
  int average = 0;
  int weight = 0;
  int factor = 0;
};

// Nothing without samples; else average = (26 average + 5 mean + weight factor) / 32 and the
// samples are cleared.
inline void update_running_average(c_running_average& r) {
  if (r.count <= 0) return;
  r.average = (r.average * 26 + (r.sum / r.count) * 5 + r.weight * r.factor) / 32;
  r.sum = 0;
  r.count = 0;
}
