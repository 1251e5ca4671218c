#include "tools/tablet.h"

#include <algorithm>
#include <cmath>

#include "tools/stroke_smoothing.h"

namespace paint {

c_hosei::~c_hosei() { delete_all_items(thresholds); }

void c_hosei::add(double length, int count) { thresholds.push_back(new c_hosei_data{length, count}); }

namespace {

// The thresholds of each level, length:count; a count of 0 ends a level.
using level_rows = c_hosei_data[c_tablet::level_count][9];

const level_rows table_a_rows = {
    {},
    {{10, 1}},
    {{10, 3}, {20, 2}, {30, 1}},
    {{10, 5}, {20, 3}, {30, 2}, {50, 1}},
    {{10, 7}, {20, 5}, {30, 3}, {50, 2}, {70, 1}},
    {{10, 10}, {20, 7}, {30, 5}, {50, 3}, {70, 2}},
    {{10, 15}, {20, 10}, {30, 8}, {50, 6}, {70, 4}, {100, 2}},
    {{10, 20}, {20, 15}, {30, 10}, {50, 8}, {70, 5}, {100, 3}, {150, 2}},
    {{10, 25}, {20, 18}, {30, 14}, {50, 12}, {70, 9}, {100, 7}, {150, 5}, {200, 4}},
    {{10, 40}, {20, 30}, {30, 20}, {50, 15}, {70, 10}, {100, 8}, {150, 6}, {200, 5}, {300, 4}},
};

// Level 3 has a fourth threshold at 40 where table A has 50.
const level_rows table_b_rows = {
    {},
    {{10, 1}},
    {{10, 3}, {20, 2}, {30, 1}},
    {{10, 9}, {20, 6}, {30, 4}, {40, 2}, {50, 1}},
    {{10, 14}, {20, 9}, {30, 5}, {50, 2}, {70, 1}},
    {{10, 22}, {20, 16}, {30, 10}, {50, 5}, {70, 2}},
    {{10, 30}, {20, 22}, {30, 16}, {50, 10}, {70, 5}, {100, 2}},
    {{10, 40}, {20, 30}, {30, 22}, {50, 16}, {70, 10}, {100, 5}, {150, 2}},
    {{10, 53}, {20, 40}, {30, 30}, {50, 22}, {70, 16}, {100, 10}, {150, 5}, {200, 4}},
    {{10, 70}, {20, 53}, {30, 40}, {50, 30}, {70, 22}, {100, 16}, {150, 10}, {200, 5}, {300, 4}},
};

const double table_b_weights[c_tablet::level_count] = {1.0, 1.0, 1.0, 0.9, 0.76, 0.62, 0.5, 0.42, 0.35, 0.3};

// The corrected way's parameters by strength.
struct strength_row {
  double arc;     // arc pull factor
  double kernel;  // kernel factor
  int cycles;
};

strength_row strength_parameters(int strength) {
  static const strength_row rows[] = {
      {0.9, 1.0, 0}, {0.9, 1.0, 1},  {0.95, 2.0, 2}, {1.0, 4.0, 3},  {1.05, 6.0, 4},
      {1.06, 8.0, 5}, {1.07, 10.0, 6}, {1.08, 8.0, 7}, {1.08, 15.0, 8},
  };
  if (strength < 0 || strength > 8) return {0.9, 1.0, 1};
  return rows[strength];
}

}  // namespace

c_tablet::c_tablet(void* control_handle) : c_tablet_base(control_handle), current_table(table_b) { build_levels(); }

c_tablet::~c_tablet() = default;

void c_tablet::build_levels() {
  for (int i = 0; i < level_count; ++i) {
    for (const c_hosei_data& d : table_a_rows[i])
      if (d.count) table_a[i].add(d.length, d.count);
    for (const c_hosei_data& d : table_b_rows[i])
      if (d.count) table_b[i].add(d.length, d.count);
    table_b[i].weight = table_b_weights[i];
  }
}

void c_tablet::configure(int correction_level, int correction_strength, bool correction_on) {
  set_level(std::clamp(correction_level, 1, level_count) - 1);
  strength = correction_strength;
  current_table = correction_on ? table_b : table_a;
}

void c_tablet::set_level(int index) { level = std::clamp(index, 0, level_count - 1); }

bool c_tablet::is_holding_back() {
  const int size = queue.list.size();
  if (size == 0) return true;
  if (!holding) return false;
  // A threshold whose count the unread samples pass holds nothing back; the path length is only
  // summed when some threshold still waits for it.
  const int unread = size - read_index;
  bool length_needed = false;
  for (const c_hosei_data* t : current_table[level].thresholds)
    if (!(unread - 3 >= t->count)) length_needed = true;
  if (!length_needed) return false;
  double length = 0;
  for (int i = read_index; i + 1 < size; ++i) {
    const c_packet* a = queue.list[i];
    const c_packet* b = queue.list[i + 1];
    length += std::sqrt((b->x - a->x) * (b->x - a->x) + (b->y - a->y) * (b->y - a->y));
  }
  for (const c_hosei_data* t : current_table[level].thresholds)
    if (!(length >= t->length || unread - 3 >= t->count)) return true;
  return false;
}

int c_tablet::load_tail(int first) {
  const int n = queue.list.size() - first;
  if (static_cast<int>(tail_x_.size()) < n) {
    tail_x_.resize(n);
    tail_y_.resize(n);
    tail_p_.resize(n);
  }
  for (int i = 0; i < n; ++i) {
    const c_packet* p = queue.list[first + i];
    tail_x_[i] = p->x;
    tail_y_[i] = p->y;
    tail_p_[i] = p->pressure;
  }
  return n;
}

void c_tablet::store_tail(int first, int n) {
  for (int i = 0; i < n; ++i) {
    c_packet* p = queue.list[first + i];
    p->x = tail_x_[i];
    p->y = tail_y_[i];
    p->pressure = tail_p_[i];
  }
}

// The sample handed out last (index 0 of the tail) and the newest sample are the fixed ends.
void c_tablet::smooth_light() {
  const int first = read_index - 1;
  const int n = load_tail(first);
  for (double* v : {tail_x_.data(), tail_y_.data(), tail_p_.data()})
    for (int pass = 0; pass < 50; ++pass) kernel_sweep_pair(v, 0, n - 3, 0.01);
  store_tail(first, n);
}

void c_tablet::smooth_corrected() {
  const int first = read_index - 1;
  const int n = load_tail(first);
  const strength_row s = strength_parameters(strength);
  const double w = current_table[level].weight;
  const double arc_weight = w * w * w * w * s.arc;
  const double kernel_weight = w * s.kernel * 0.0002;
  for (int cycle = 0; cycle < s.cycles; ++cycle) {
    arc_pull_sweep_pair(tail_x_.data(), tail_y_.data(), n, arc_weight);
    for (int pass = 0; pass < 7; ++pass) kernel_sweep_pair(tail_x_.data(), tail_y_.data(), 0, n - 3, kernel_weight);
  }
  // Pressure alone, near the newest end only: at most the second- and third-newest samples move,
  // the newest keeps the pressure as read.
  for (int pass = 0; pass < 5; ++pass) kernel_sweep_pair(tail_p_.data(), std::max(0, n - 4), n - 3, w * 0.05);
  store_tail(first, n);
}

bool c_tablet::next_packet() {
  if (read_index == 0 || !begun) return c_tablet_base::next_packet();
  if (is_holding_back() || read_index >= queue.list.size()) return false;
  smooth_light();
  return c_tablet_base::next_packet();
}

bool c_tablet::next_corrected_packet() {
  if (read_index == 0 || !begun) return c_tablet_base::next_packet();
  if (is_holding_back() || read_index >= queue.list.size()) return false;
  smooth_corrected();
  return c_tablet_base::next_packet();
}

void c_tablet::release_tentative(c_packets* list) {
  for (int lower = level - 1; lower >= 1; --lower) {
    level = lower;
    while (next_corrected_packet())
      if (list) list->list.push_back(queue.list[read_index - 1]);
  }
  if (list)
    for (int i = read_index; i < queue.list.size(); ++i) list->list.push_back(queue.list[i]);
}

void c_tablet::collect_settled_and_tentative() {
  settled.list.clear();
  tentative.list.clear();
  while (next_corrected_packet()) settled.list.push_back(queue.list[read_index - 1]);
  const int saved_read_index = read_index, saved_level = level;
  release_tentative(&tentative);
  level = saved_level;
  read_index = saved_read_index;
}

void c_tablet::correct_whole_queue() {
  const int saved_read_index = read_index, saved_level = level;
  while (next_corrected_packet()) {
  }
  release_tentative(nullptr);
  level = saved_level;
  read_index = saved_read_index;
}

}  // namespace paint
