#include "tools/tablet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/geometry.h"
#include "tools/stroke_smoothing.h"
#include "test_support.h"

using namespace paint;

namespace {

struct sample {
  double x, y, pressure;
};

// A stabiliser without a tablet: the tests queue their samples with push_point or directly.
struct TabletTest : ::testing::Test {
  c_tablet t{nullptr};

  void SetUp() override { t.begin(); }

  void push(double x, double y, double pressure = 1000) {
    c_packet* p = t.new_packet();
    p->x = x;
    p->y = y;
    p->pressure = pressure;
    t.queue.list.push_back(p);
  }
  std::vector<sample> queued() const {
    std::vector<sample> out;
    for (const c_packet* p : t.queue.list) out.push_back({p->x, p->y, p->pressure});
    return out;
  }
  // How many samples come out of the light way now.
  int drain_light() {
    int n = 0;
    while (t.next_packet()) ++n;
    return n;
  }
};

TEST_F(TabletTest, LevelZeroAndAStrokeEndHoldNothingBack) {
  t.configure(1, 3, true);  // brush level 1 is level 0
  EXPECT_EQ(t.get_level(), 0);
  t.holding = 1;
  for (int i = 0; i < 5; ++i) push(50, 50);
  EXPECT_EQ(drain_light(), 5);

  t.begin();
  t.configure(10, 3, true);
  for (int i = 0; i < 5; ++i) push(50, 50);
  EXPECT_EQ(drain_light(), 1);  // the first sample at once, the rest held back
  t.holding = 0;
  EXPECT_EQ(drain_light(), 4);
}

TEST_F(TabletTest, FirstSampleComesOutAtOnceUnsmoothed) {
  t.configure(10, 8, true);
  t.holding = 1;
  push(3.25, 4.5, 0.1);
  push(9, 9, 2000);
  push(20, 1, 3000);
  ASSERT_TRUE(t.next_corrected_packet());
  EXPECT_DOUBLE_EQ(t.x, 3.25);
  EXPECT_DOUBLE_EQ(t.y, 4.5);
  EXPECT_DOUBLE_EQ(t.pressure, 0.1);
  EXPECT_FALSE(t.next_corrected_packet());
}

TEST_F(TabletTest, ReleaseCountsOfTableBLevel3) {
  t.configure(4, 3, true);
  t.holding = 1;
  t.read_index = 1;  // the first sample has been handed out
  // Pen held still: released once 12 samples (9 + 3) lie unread.
  push(10, 10);
  int released_at = 0;
  for (int unread = 1; unread <= 20 && !released_at; ++unread) {
    push(10, 10);
    if (!t.is_holding_back()) released_at = unread;
  }
  EXPECT_EQ(released_at, 12);

  // Samples 1 px apart on a line: released once 11 lie unread (10 px of path ahead).
  t.begin();
  t.read_index = 1;
  push(0, 0);
  released_at = 0;
  for (int unread = 1; unread <= 20 && !released_at; ++unread) {
    push(0, unread - 1);
    if (!t.is_holding_back()) released_at = unread;
  }
  EXPECT_EQ(released_at, 11);

  // Table A holds the pen-still stroke until 5 + 3 samples lie unread.
  t.begin();
  t.configure(4, 3, false);
  t.read_index = 1;
  push(10, 10);
  released_at = 0;
  for (int unread = 1; unread <= 20 && !released_at; ++unread) {
    push(10, 10);
    if (!t.is_holding_back()) released_at = unread;
  }
  EXPECT_EQ(released_at, 8);
}

TEST_F(TabletTest, StillPenReleasesThroughTheCorrectedWay) {
  t.configure(4, 8, true);
  t.holding = 1;
  int out = 0;
  std::vector<int> sizes;
  for (int i = 0; i < 16; ++i) {
    push(7, 7, 500);
    while (t.next_corrected_packet()) {
      ++out;
      sizes.push_back(t.packet_count());
      EXPECT_NEAR(t.x, 7, 1e-9);
      EXPECT_NEAR(t.y, 7, 1e-9);
    }
  }
  // The first at once; then each when 12 lie unread behind the sample handed out last.
  EXPECT_EQ(sizes, (std::vector<int>{1, 13, 14, 15, 16}));
}

TEST_F(TabletTest, EmptyQueueHolds) {
  t.holding = 1;
  EXPECT_TRUE(t.is_holding_back());
  t.holding = 0;
  EXPECT_TRUE(t.is_holding_back());
  EXPECT_FALSE(t.next_corrected_packet());
}

TEST_F(TabletTest, LightWaySmoothsTowardTheNeighbours) {
  t.configure(1, 3, false);
  push(0, 0, 1000);
  push(8, 4, 4000);
  push(10, 10, 2000);
  ASSERT_TRUE(t.next_packet());
  ASSERT_TRUE(t.next_packet());
  // 100 kernel steps of weight 0.01 with both ends fixed: the middle keeps 0.98^100 = 0.1326196
  // of its distance from the ends' mean.
  EXPECT_NEAR(t.x, 5 + 3 * 0.1326196, 1e-6);
  EXPECT_NEAR(t.y, 5 - 1 * 0.1326196, 1e-6);
  EXPECT_NEAR(t.pressure, 1500 + 2500 * 0.1326196, 1e-3);
}

TEST_F(TabletTest, StrengthZeroSmoothsPressureOnly) {
  t.configure(1, 0, true);  // level 0: weight 1.0
  push(0, 0, 1000);
  push(8, 4, 4000);
  push(10, 10, 2000);
  ASSERT_TRUE(t.next_corrected_packet());
  ASSERT_TRUE(t.next_corrected_packet());
  EXPECT_DOUBLE_EQ(t.x, 8);
  EXPECT_DOUBLE_EQ(t.y, 4);
  // Ten kernel steps of weight 0.05: 1500 + 2500 x 0.9^10.
  EXPECT_NEAR(t.pressure, 2371.6961, 1e-4);

  // On a longer curved stroke every position stays, only the pressures near the newest end move.
  t.begin();
  t.configure(10, 0, true);
  for (int i = 0; i < 40; ++i) push(100 + 50 * std::cos(i * 0.1), 100 + 50 * std::sin(i * 0.1), 400 + (i % 3) * 900);
  const std::vector<sample> before = queued();
  t.holding = 0;
  int changed = 0;
  while (t.next_corrected_packet()) {
  }
  const std::vector<sample> after = queued();
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].x, before[i].x) << i;
    EXPECT_EQ(after[i].y, before[i].y) << i;
    changed += after[i].pressure != before[i].pressure;
  }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(after.back().pressure, before.back().pressure);
}

TEST_F(TabletTest, CorrectedWaySmoothsJitter) {
  t.configure(10, 8, true);
  for (int i = 0; i < 40; ++i) push(100 + 50 * std::cos(i * 0.1) + (i % 2) * 0.7, 100 + 50 * std::sin(i * 0.1));
  const std::vector<sample> before = queued();
  t.holding = 0;
  while (t.next_corrected_packet()) {
  }
  const std::vector<sample> after = queued();
  // The zigzag of 0.7 px over the arc: the bend from sample to sample shrinks to about what the
  // arc itself has (0.5 px a sample, 19 over the run).
  auto roughness = [](const std::vector<sample>& v) {
    double sum = 0;
    for (size_t i = 1; i + 1 < v.size(); ++i)
      sum += std::hypot(v[i - 1].x - 2 * v[i].x + v[i + 1].x, v[i - 1].y - 2 * v[i].y + v[i + 1].y);
    return sum;
  };
  EXPECT_GT(roughness(before), 50);
  EXPECT_LT(roughness(after), 20);
}

TEST_F(TabletTest, StrengthsOutsideTheTableUseTheDefaultRow) {
  auto run = [](int strength) {
    c_tablet tablet(nullptr);
    tablet.begin();
    tablet.configure(10, strength, true);
    for (int i = 0; i < 30; ++i) tablet.push_point(i * 3, (i * i) % 7, 1000 + i * 10);
    tablet.holding = 0;
    std::vector<double> out;
    while (tablet.next_corrected_packet()) out.insert(out.end(), {tablet.x, tablet.y, tablet.pressure});
    return out;
  };
  EXPECT_EQ(run(12), run(1));
  EXPECT_EQ(run(-1), run(1));
  EXPECT_NE(run(8), run(1));
}

TEST_F(TabletTest, CorrectionLevelIsClampedToTheTables) {
  const struct {
    int brush_level, level;
  } cases[] = {{1, 0}, {4, 3}, {10, 9}, {0, 0}, {-7, 0}, {11, 9}, {1000, 9}};
  for (const auto& c : cases) {
    t.configure(c.brush_level, 3, true);
    EXPECT_EQ(t.get_level(), c.level) << c.brush_level;
  }
  t.set_level(42);
  EXPECT_EQ(t.get_level(), 9);
  // Level 10 from a script holds back like level 9 and never reads past the tables.
  t.configure(99, 3, true);
  t.holding = 1;
  for (int i = 0; i < 80; ++i) push(5, 5);
  // The first at once, then one for each of 79 down to 73 unread samples.
  EXPECT_EQ(drain_light(), 8);
}

TEST_F(TabletTest, StraightLineStaysStraight) {
  // 1000 samples along a slanted line with uneven spacing, fed one at a time with a full pass
  // after every fifth, at the strongest setting; the stroke then ends.
  t.configure(10, 8, true);
  t.holding = 1;
  const double ox = 100.3, oy = 50.7, dx = 0.8703882797784892, dy = 0.4923659639173309;
  double s = 0;
  std::vector<sample> out;
  for (int i = 0; i < 1000; ++i) {
    s += 0.6 + 0.5 * std::sin(i * 0.37);
    push(ox + dx * s, oy + dy * s, 2000);
    if (i % 5 != 4) continue;
    t.collect_settled_and_tentative();
    for (const c_packet* p : t.settled.list) out.push_back({p->x, p->y, p->pressure});
    for (const c_packet* p : t.tentative.list) {
      const double off = std::fabs((p->x - ox) * dy - (p->y - oy) * dx);
      ASSERT_LT(off, 0.01) << "tentative sample at step " << i;
    }
  }
  t.holding = 0;
  t.collect_settled_and_tentative();
  for (const c_packet* p : t.settled.list) out.push_back({p->x, p->y, p->pressure});
  ASSERT_EQ(out.size(), 1000u);
  for (size_t i = 0; i < out.size(); ++i) {
    const double off = std::fabs((out[i].x - ox) * dy - (out[i].y - oy) * dx);
    ASSERT_LT(off, 0.01) << i;
  }
}

TEST_F(TabletTest, SettledAndTentativeSplitTheQueue) {
  t.configure(10, 4, true);
  t.holding = 1;
  for (int i = 0; i < 30; ++i) push(0, i);
  t.collect_settled_and_tentative();
  // The first sample at once; the next is held (28 px ahead, 29 unread: the 30:40 threshold).
  ASSERT_EQ(t.settled.list.size(), 1);
  EXPECT_EQ(t.settled.list[0], t.queue.list[0]);
  ASSERT_EQ(t.tentative.list.size(), 29);
  for (int i = 0; i < 29; ++i) EXPECT_EQ(t.tentative.list[i], t.queue.list[i + 1]);
  EXPECT_EQ(t.read_index, 1);
  EXPECT_EQ(t.get_level(), 9);

  t.correct_whole_queue();
  EXPECT_EQ(t.read_index, 1);
  EXPECT_EQ(t.get_level(), 9);

  t.holding = 0;
  t.collect_settled_and_tentative();
  EXPECT_EQ(t.settled.list.size(), 29);
  EXPECT_TRUE(t.tentative.list.empty());
  EXPECT_EQ(t.read_index, 30);
}

// Random numbers the same on every standard library: mt19937's integers turned into doubles here.
struct plain_random {
  std::mt19937 rng;
  explicit plain_random(unsigned seed) : rng(seed) {}
  double uniform(double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); }
  int below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
};

// The strongest correction over a wobbling stroke of random speed (a creeping stretch, a fast one,
// pressure changing), drained as the view drains: a full pass after every fourth quick pass, then
// the release. The FNV-1a hash of the bits of every sample's x, y and pressure after each pass
// and of the settled and tentative counts was recorded from the stabiliser before its sweeps kept
// their newest values in registers and the hold-back rule skipped the path length it does not
// need; the passes must give the same bits.
TEST_F(TabletTest, CorrectedPassesGiveTheRecordedBits) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&](const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  };
  auto mix_queue = [&] {
    for (const c_packet* p : t.queue.list) {
      const double v[3] = {p->x, p->y, p->pressure};
      mix(v, sizeof v);
    }
    const int counts[3] = {t.settled.list.size(), t.tentative.list.size(), t.read_index};
    mix(counts, sizeof counts);
  };
  plain_random r(51);
  for (const int strength : {8, 5, 2}) {
    t.begin();
    t.configure(10, strength, true);
    t.holding = 1;
    double x = 100, y = 100, heading = 0;
    for (int i = 0; i < 400; ++i) {
      const double speed = i < 150 ? 0.05 : r.uniform(0.5, 6);
      heading += r.uniform(-0.2, 0.2);
      x += std::cos(heading) * speed + r.uniform(-0.3, 0.3);
      y += std::sin(heading) * speed + r.uniform(-0.3, 0.3);
      push(x, y, r.uniform(0, 4096));
      if (i % 5 == 4)
        t.collect_settled_and_tentative();
      else
        t.correct_whole_queue();
      mix_queue();
    }
    t.holding = 0;
    t.collect_settled_and_tentative();
    mix_queue();
  }
  EXPECT_EQ(hash, 11761311137969123805ull);
}

// The hold-back rule: held while some threshold has neither its path length nor more than its
// count + 3 samples unread, whatever the level, table, read position and path.
TEST_F(TabletTest, HoldBackFollowsEveryThreshold) {
  plain_random r(7);
  for (int round = 0; round < 300; ++round) {
    t.begin();
    t.configure(1 + r.below(10), 8, r.below(2) == 1);
    t.holding = 1;
    const int n = 1 + r.below(90);
    const double step = r.uniform(0, 8);
    for (int i = 0; i < n; ++i) push(r.uniform(-1, 1) + i * step, r.uniform(-1, 1));
    t.read_index = r.below(n + 1);
    double length = 0;
    for (int i = t.read_index; i + 1 < n; ++i)
      length += std::hypot(t.queue.list[i + 1]->x - t.queue.list[i]->x, t.queue.list[i + 1]->y - t.queue.list[i]->y);
    const int unread = n - t.read_index;
    bool held = false;
    for (const c_hosei_data* h : t.current_table[t.get_level()].thresholds)
      if (!(length >= h->length + 1e-9 * (1 + length) || unread - 3 >= h->count)) held = true;
    bool edge = false;  // a length within rounding of a threshold decides either way
    for (const c_hosei_data* h : t.current_table[t.get_level()].thresholds)
      if (std::fabs(length - h->length) <= 1e-9 * (1 + length) && unread - 3 < h->count) edge = true;
    if (!edge) {
      EXPECT_EQ(t.is_holding_back(), held) << "round " << round;
    }
  }
}

// The kernel sweeps as first written, one plain statement a step: the reference of the sweeps that
// carry their newest value in a register.
void plain_kernel_sweep_pair(double* v, int first, int last, double w) {
  const double keep = 1 - 2 * w;
  for (int i = last; i >= first; --i) v[i + 1] = keep * v[i + 1] + w * v[i] + w * v[i + 2];
  for (int i = first; i <= last; ++i) v[i + 1] = keep * v[i + 1] + w * v[i] + w * v[i + 2];
}

TEST(StrokeSmoothing, KernelSweepsGiveThePlainStatementsBits) {
  plain_random r(3);
  for (int round = 0; round < 500; ++round) {
    const int n = 1 + r.below(100);
    const int first = r.below(n), last = first - 1 + r.below(n - first + 1) - 2;  // may be < first
    const double weights[] = {0.01, 0.05, 0.25, r.uniform(0, 0.5), 0.3 * 15 * 0.0002};
    const double w = weights[r.below(5)];
    std::vector<double> x(static_cast<size_t>(n)), y(x.size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = r.uniform(-1e4, 1e4), y[i] = r.uniform(0, 4096);
    std::vector<double> px = x, py = y, one = x;
    plain_kernel_sweep_pair(px.data(), first, last, w);
    plain_kernel_sweep_pair(py.data(), first, last, w);
    kernel_sweep_pair(x.data(), y.data(), first, last, w);
    kernel_sweep_pair(one.data(), first, last, w);
    ASSERT_EQ(std::memcmp(x.data(), px.data(), x.size() * sizeof(double)), 0) << "round " << round;
    ASSERT_EQ(std::memcmp(y.data(), py.data(), y.size() * sizeof(double)), 0) << "round " << round;
    ASSERT_EQ(std::memcmp(one.data(), px.data(), x.size() * sizeof(double)), 0) << "round " << round;
  }
}

// The arc pull as first written: both angle tests through angle_exceeds, which takes the lengths'
// root, then the circle.
void plain_arc_pull(double ax, double ay, double bx, double by, double& mx, double& my, double cx, double cy,
                    double w) {
  if (!angle_exceeds(bx, by, cx, cy, mx, my, arc_corner_limit / 8)) return;
  if (!angle_exceeds(ax, ay, mx, my, bx, by, arc_corner_limit)) return;
  const double px = bx - ax, py = by - ay;
  const double qx = cx - ax, qy = cy - ay;
  const double cross = px * qy - py * qx;
  const double p2 = px * px + py * py, q2 = qx * qx + qy * qy;
  const double bc2 = (cx - bx) * (cx - bx) + (cy - by) * (cy - by);
  if (!(cross * cross > 1e-6 * 1e-6 * p2 * bc2)) return;
  const double ox = (qy * p2 - py * q2) / (2 * cross), oy = (px * q2 - qx * p2) / (2 * cross);
  const double r = std::sqrt(ox * ox + oy * oy);
  const double dx = mx - ax - ox, dy = my - ay - oy;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0 && r > 0)) return;
  const double ratio = r / d;
  if (!(ratio > 2.0 / 3 && ratio < 1.5)) return;
  const double tx = ax + ox + dx * ratio, ty = ay + oy + dy * ratio;
  mx = (1 - w) * mx + w * tx;
  my = (1 - w) * my + w * ty;
}

// The arc-pull sweeps as first written, reading every sample from the arrays.
void plain_arc_pull_sweep_pair(double* x, double* y, int n, double w) {
  for (int i = n - 4; i >= 0; --i)
    plain_arc_pull(x[i], y[i], x[i + 1], y[i + 1], x[i + 2], y[i + 2], x[i + 3], y[i + 3], w);
  for (int i = 0; i <= n - 4; ++i)
    plain_arc_pull(x[i + 3], y[i + 3], x[i + 2], y[i + 2], x[i + 1], y[i + 1], x[i], y[i], w);
}

TEST(StrokeSmoothing, ArcPullSweepsGiveThePlainStatementsBits) {
  plain_random r(5);
  int moved = 0;
  for (int round = 0; round < 500; ++round) {
    const int n = 1 + r.below(90);
    const double w = r.below(2) ? 1.08 * 0.3 * 0.3 * 0.3 * 0.3 : r.uniform(0, 1.1);
    std::vector<double> x(static_cast<size_t>(n)), y(x.size());
    double heading = r.uniform(0, 6.3), bend = r.uniform(-0.3, 0.3);
    for (size_t i = 0; i < x.size(); ++i) {
      heading += bend + r.uniform(-0.05, 0.05);
      x[i] = (i ? x[i - 1] : 0) + std::cos(heading) * r.uniform(0.05, 5);
      y[i] = (i ? y[i - 1] : 0) + std::sin(heading) * r.uniform(0.05, 5);
    }
    const std::vector<double> before = x;
    std::vector<double> px = x, py = y;
    plain_arc_pull_sweep_pair(px.data(), py.data(), n, w);
    arc_pull_sweep_pair(x.data(), y.data(), n, w);
    for (size_t i = 0; i < x.size(); ++i) moved += x[i] != before[i] ? 1 : 0;
    ASSERT_EQ(std::memcmp(x.data(), px.data(), x.size() * sizeof(double)), 0) << "round " << round;
    ASSERT_EQ(std::memcmp(y.data(), py.data(), y.size() * sizeof(double)), 0) << "round " << round;
  }
  EXPECT_GT(moved, 2000);  // the bends were gentle enough for many pulls
}

// The corrected way as first written, over plain arrays: the path length summed at every test, the
// whole unread tail copied out and smoothed with the first forms of the sweeps at every sample.
// The level tables are the tablet's own.
struct plain_stabiliser {
  std::vector<sample> q;
  int read = 0, level = 9, strength = 8;
  bool holding = true;
  const c_hosei* table = nullptr;

  bool holding_back() const {
    if (q.empty()) return true;
    if (!holding) return false;
    double length = 0;
    for (size_t i = read; i + 1 < q.size(); ++i)
      length += std::sqrt((q[i + 1].x - q[i].x) * (q[i + 1].x - q[i].x) +
                          (q[i + 1].y - q[i].y) * (q[i + 1].y - q[i].y));
    const int unread = static_cast<int>(q.size()) - read;
    for (const c_hosei_data* t : table[level].thresholds)
      if (!(length >= t->length || unread - 3 >= t->count)) return true;
    return false;
  }
  void smooth() {
    static const double arc[] = {0.9, 0.9, 0.95, 1.0, 1.05, 1.06, 1.07, 1.08, 1.08};
    static const double kernel[] = {1.0, 1.0, 2.0, 4.0, 6.0, 8.0, 10.0, 8.0, 15.0};
    const bool known = strength >= 0 && strength <= 8;
    const double s_arc = known ? arc[strength] : 0.9, s_kernel = known ? kernel[strength] : 1.0;
    const int cycles = known ? strength : 1;
    const int first = read - 1, n = static_cast<int>(q.size()) - first;
    std::vector<double> x(n), y(n), p(n);
    for (int i = 0; i < n; ++i) x[i] = q[first + i].x, y[i] = q[first + i].y, p[i] = q[first + i].pressure;
    const double w = table[level].weight;
    for (int c = 0; c < cycles; ++c) {
      plain_arc_pull_sweep_pair(x.data(), y.data(), n, w * w * w * w * s_arc);
      for (int k = 0; k < 7; ++k) {
        plain_kernel_sweep_pair(x.data(), 0, n - 3, w * s_kernel * 0.0002);
        plain_kernel_sweep_pair(y.data(), 0, n - 3, w * s_kernel * 0.0002);
      }
    }
    for (int k = 0; k < 5; ++k) plain_kernel_sweep_pair(p.data(), std::max(0, n - 4), n - 3, w * 0.05);
    for (int i = 0; i < n; ++i) q[first + i] = {x[i], y[i], p[i]};
  }
  bool next() {
    if (read == 0) return q.empty() ? false : (++read, true);
    if (holding_back() || read >= static_cast<int>(q.size())) return false;
    smooth();
    ++read;
    return true;
  }
  // The settled and tentative counts of a full pass, or the quick pass when full is false.
  std::pair<int, int> pass(bool full) {
    int settled = 0, tentative = 0;
    const int start = read;
    while (next()) ++settled;
    const int kept_read = full ? read : start, kept_level = level;
    for (level = kept_level - 1; level >= 1; --level)
      while (next()) ++tentative;
    tentative += static_cast<int>(q.size()) - read;
    level = kept_level;
    read = kept_read;
    return {full ? settled : 0, full ? tentative : 0};
  }
};

// Strokes through the view's feed (a full pass after every fourth quick pass, then the release with
// the holding flag off), every pass compared with the first form bit for bit: the recorded tablet
// session as sampled and resampled to 1000 samples a second, and random strokes of every speed
// from a creeping pen to fast jittery runs, at several levels and strengths.
TEST_F(TabletTest, CorrectedPassesGiveTheFirstFormsBits) {
  struct run {
    std::vector<sample> points;
    int level, strength;
  };
  std::vector<run> runs;
  // The recorded session is among the shared test files, which lie beside the checkout only.
  std::ifstream in(qvtest::shared_testdata("strokes/painting30sec.dat").c_str());
  const bool recorded = in.good();
  if (!recorded) std::printf("the shared test files are not beside this checkout: random strokes only\n");
  if (recorded) {
    std::vector<std::vector<std::vector<double>>> stretches;  // t, x, y, p of the pen-down stretches
    double t, x, y, p;
    bool was_down = false;
    while (in >> t >> x >> y >> p) {
      if (p <= 0) {
        was_down = false;
        continue;
      }
      if (!was_down) stretches.emplace_back();
      was_down = true;
      stretches.back().push_back({t, x, y, p});
    }
    ASSERT_GT(stretches.size(), 3u);
    int taken = 0;
    for (const auto& st : stretches) {
      if (st.size() < 2 || taken >= 3) continue;
      ++taken;
      run raw{{}, 10, 8}, dense{{}, 10, 8};
      for (const auto& e : st) raw.points.push_back({e[1], e[2], e[3] * 4096});
      // 1000 samples a second, linear between the recorded ones, the first 200.
      size_t k = 0;
      for (double at = st.front()[0]; at <= st.back()[0] && dense.points.size() < 200; at += 0.001) {
        while (k + 2 < st.size() && st[k + 1][0] < at) ++k;
        const double f = std::clamp((at - st[k][0]) / (st[k + 1][0] - st[k][0]), 0.0, 1.0);
        dense.points.push_back({st[k][1] + (st[k + 1][1] - st[k][1]) * f, st[k][2] + (st[k + 1][2] - st[k][2]) * f,
                                (st[k][3] + (st[k + 1][3] - st[k][3]) * f) * 4096});
      }
      if (raw.points.size() > 150) raw.points.resize(150);
      runs.push_back(raw);
      runs.push_back(dense);
    }
  }
  plain_random r(77);
  for (int i = 0; i < 6; ++i) {
    run random{{}, 1 + r.below(10), i == 5 ? 11 : r.below(9)};
    double x = r.uniform(0, 1000), y = r.uniform(0, 1000), heading = r.uniform(0, 6.3);
    const double speed = i % 3 == 0 ? 0.05 : r.uniform(0.2, 8), jitter = r.uniform(0, 0.5);
    for (int k = 0; k < 150; ++k) {
      heading += r.uniform(-0.15, 0.15);
      x += std::cos(heading) * speed + r.uniform(-jitter, jitter);
      y += std::sin(heading) * speed + r.uniform(-jitter, jitter);
      random.points.push_back({x, y, r.uniform(0, 4096)});
    }
    runs.push_back(random);
  }

  int passes = 0;
  for (size_t ri = 0; ri < runs.size(); ++ri) {
    const run& rn = runs[ri];
    t.begin();
    t.configure(rn.level, rn.strength, true);
    t.holding = 1;
    plain_stabiliser ref;
    ref.level = t.get_level();
    ref.strength = rn.strength;
    ref.table = t.current_table;
    auto same = [&](std::pair<int, int> counts, bool full) {
      ++passes;
      if (t.read_index != ref.read) return false;
      if (full && (t.settled.list.size() != counts.first || t.tentative.list.size() != counts.second)) return false;
      for (size_t i = 0; i < ref.q.size(); ++i) {
        const c_packet* p = t.queue.list[static_cast<int>(i)];
        if (std::memcmp(&p->x, &ref.q[i].x, sizeof(double)) || std::memcmp(&p->y, &ref.q[i].y, sizeof(double)) ||
            std::memcmp(&p->pressure, &ref.q[i].pressure, sizeof(double)))
          return false;
      }
      return true;
    };
    int counter = 0;
    for (size_t k = 0; k < rn.points.size(); ++k) {
      push(rn.points[k].x, rn.points[k].y, rn.points[k].pressure);
      ref.q.push_back(rn.points[k]);
      const bool full = ++counter > 4;
      if (full) {
        counter = 0;
        t.collect_settled_and_tentative();
      } else {
        t.correct_whole_queue();
      }
      const std::pair<int, int> counts = ref.pass(full);
      ASSERT_TRUE(same(counts, full)) << "run " << ri << ", sample " << k;
    }
    t.holding = 0;
    ref.holding = false;
    t.collect_settled_and_tentative();
    ASSERT_TRUE(same(ref.pass(true), true)) << "run " << ri << ", release";
  }
  EXPECT_GT(passes, recorded ? 1400 : 900);
}

// The pull's angle tests at their edges: the bend at M and the turn at B within rounding of their
// limits and of a right angle, around straight runs, at scales where squared lengths overflow or
// turn subnormal, and with coinciding points. The pull must give the first form's bits.
TEST(StrokeSmoothing, ArcPullDecidesAsTheFirstFormAtTheEdges) {
  plain_random r(17);
  const double pi = std::numbers::pi;
  const double nudges[] = {0, 1e-15, -1e-15, 1e-9, -1e-9, 1e-6, -1e-6, 3e-6, -3e-6, 1e-3, -1e-3};
  const double scales[] = {1e-170, 1e-78, 1e-3, 1, 1e3, 1e77, 1e160};
  // Turns at M between the directions to B and to C, and at B between A and M.
  const double bends[] = {arc_corner_limit / 8, pi / 2, pi, pi - arc_corner_limit / 8, 0.1};
  const double corners[] = {arc_corner_limit, pi / 2, pi, 2 * pi - arc_corner_limit, 2.0};
  int compared = 0, moved = 0;
  for (int i = 0; i < 60000; ++i) {
    const double scale = scales[r.below(std::size(scales))];
    const double heading = r.uniform(-pi, pi);
    const double at_m = bends[r.below(std::size(bends))] + nudges[r.below(std::size(nudges))];
    const double at_b = corners[r.below(std::size(corners))] + nudges[r.below(std::size(nudges))];
    const double side = r.below(2) ? 1 : -1;
    // B, then M from B along the heading, C from M turned by at_m, A from B turned by at_b.
    double bx = r.uniform(-2, 2) * scale, by = r.uniform(-2, 2) * scale;
    const double lbm = r.uniform(0.2, 2) * scale, lmc = r.uniform(0.2, 2) * scale, lba = r.uniform(0.2, 2) * scale;
    double mx = bx + lbm * std::cos(heading), my = by + lbm * std::sin(heading);
    const double back = heading + pi;  // from M toward B
    double cx = mx + lmc * std::cos(back + side * at_m), cy = my + lmc * std::sin(back + side * at_m);
    double ax = bx + lba * std::cos(heading + side * at_b), ay = by + lba * std::sin(heading + side * at_b);
    const int edge = r.below(10);
    if (edge == 3 || edge == 4) {
      // M moved to the origin and C (or B) brought to a hair from it, keeping its direction.
      ax -= mx, ay -= my, bx -= mx, by -= my, cx -= mx, cy -= my, mx = my = 0;
      double& nx = edge == 3 ? cx : bx;
      double& ny = edge == 3 ? cy : by;
      const double d = std::hypot(nx, ny);
      nx = nx / d * 1e-170, ny = ny / d * 1e-170;
    }
    if (edge == 0) cx = mx, cy = my;  // C on M
    if (edge == 1) ax = bx, ay = by;  // A on B
    if (edge == 2) cx = bx, cy = by;  // C on B
    const double w = r.below(2) ? 0.5 : 1.08;
    double nx = mx, ny = my, px = mx, py = my;
    arc_pull(ax, ay, bx, by, nx, ny, cx, cy, w);
    plain_arc_pull(ax, ay, bx, by, px, py, cx, cy, w);
    ++compared;
    moved += nx != mx ? 1 : 0;
    ASSERT_EQ(std::memcmp(&nx, &px, sizeof nx), 0) << i << ": " << ax << " " << ay << " " << bx << " " << by << " "
                                                    << mx << " " << my << " " << cx << " " << cy;
    ASSERT_EQ(std::memcmp(&ny, &py, sizeof ny), 0) << i;
  }
  EXPECT_EQ(compared, 60000);
  EXPECT_GT(moved, 1000);
}

TEST(StrokeSmoothing, KernelKeepsCollinearMiddleOnItsLine) {
  double x[] = {0, 1, 4}, y[] = {0, 2, 8};
  kernel_sweep_pair(x, 0, 0, 0.25);
  kernel_sweep_pair(y, 0, 0, 0.25);
  // Two steps: 1 -> 0.5 + 1 = 1.5 -> 0.75 + 1 = 1.75; y follows at twice x.
  EXPECT_DOUBLE_EQ(x[1], 1.75);
  EXPECT_DOUBLE_EQ(y[1], 3.5);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[2], 4);
}

TEST(StrokeSmoothing, ArcPullMovesOnlyAGentleBendTowardTheCircle) {
  const double deg = std::numbers::pi / 180;
  auto on_circle = [&](double r, double a) { return Pos2d(r * std::cos(a * deg), r * std::sin(a * deg)); };
  const Pos2d a = on_circle(10, 0), b = on_circle(10, 10), c = on_circle(10, 30);

  // M off the circle moves half way onto it: radius 11 -> 10.5 at 20 degrees.
  Pos2d m = on_circle(11, 20);
  arc_pull(a.x, a.y, b.x, b.y, m.x, m.y, c.x, c.y, 0.5);
  EXPECT_NEAR(m.x, 9.866772518252038, 1e-9);
  EXPECT_NEAR(m.y, 3.591211504919521, 1e-9);

  // M on the circle stays.
  m = on_circle(10, 20);
  arc_pull(a.x, a.y, b.x, b.y, m.x, m.y, c.x, c.y, 0.5);
  EXPECT_NEAR(m.x, 9.396926207859084, 1e-9);
  EXPECT_NEAR(m.y, 3.420201433256687, 1e-9);

  // A corner at B (a right angle) stays.
  m = {10, 10};
  arc_pull(0, 0, 10, 0, m.x, m.y, 20, 20, 0.5);
  EXPECT_EQ(m.x, 10);
  EXPECT_EQ(m.y, 10);

  // M far outside the small circle through A, B and C (radius 1, centre (0.5, 0.866)).
  m = {3, 0.15};
  arc_pull(0, 0, 1, 0, m.x, m.y, 1.5, 0.8660254037844386, 0.5);
  EXPECT_EQ(m.x, 3);
  EXPECT_EQ(m.y, 0.15);
}

TEST(StrokeSmoothing, ArcPullLeavesStraightRunsAlone) {
  // Collinear in exact arithmetic, slightly off in doubles: no circle, no pull.
  const double dx = 0.8703882797784892, dy = 0.4923659639173309;
  double px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    px[i] = 100.3 + dx * (i * 1.37);
    py[i] = 50.7 + dy * (i * 1.37);
  }
  double mx = px[2] + dx * 0.1, my = py[2] + dy * 0.1;
  const double mx0 = mx, my0 = my;
  arc_pull(px[0], py[0], px[1], py[1], mx, my, px[3], py[3], 0.9);
  EXPECT_EQ(mx, mx0);
  EXPECT_EQ(my, my0);
  // C on B: no circle either.
  mx = 3, my = 0.01;
  arc_pull(0, 0, 1, 0, mx, my, 1, 0, 0.9);
  EXPECT_EQ(mx, 3);
  EXPECT_EQ(my, 0.01);
}

TEST(StrokeSmoothing, AngleTestAgreesWithTheExactAngle) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-50, 50);
  std::uniform_real_distribution<double> turn(-3.2, 3.2);
  const double limits[] = {arc_corner_limit, arc_corner_limit / 8};
  // Tiny turns: rounding noise, the margin's size and beyond.
  const double nudges[] = {0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9, 1e-7, -1e-7, 1e-6, -1e-6, 1e-4};
  int disagreements = 0;
  auto check = [&](double ax, double ay, double bx, double by, double cx, double cy) {
    for (double limit : limits)
      if (angle_exceeds(ax, ay, bx, by, cx, cy, limit) != (std::fabs(angle_between(ax, ay, bx, by, cx, cy)) > limit)) {
        ++disagreements;
        ADD_FAILURE() << ax << " " << ay << " " << bx << " " << by << " " << cx << " " << cy << " " << limit;
      }
  };
  for (int i = 0; i < 100000; ++i) {
    const double cx = coord(rng), cy = coord(rng);
    const double r1 = 0.01 + std::fabs(coord(rng)), r2 = 0.01 + std::fabs(coord(rng));
    const double nudge = nudges[i % std::size(nudges)];
    double a0 = turn(rng), a1 = turn(rng);
    switch (i % 5) {
      case 1: a1 = a0 + limits[i % 2] + nudge; break;   // at a limit
      case 2: a1 = a0 - limits[i % 2] + nudge; break;
      case 3: a0 = nudge, a1 = -nudge * 3; break;       // straddling the positive x axis
      case 4: a0 = a1 + std::numbers::pi + nudge; break;  // opposite directions
      default: break;
    }
    check(cx + r1 * std::cos(a0), cy + r1 * std::sin(a0), cx + r2 * std::cos(a1), cy + r2 * std::sin(a1), cx, cy);
  }
  // Axis-parallel directions, coinciding points.
  check(5, 0, -5, 0, 0, 0);
  check(5, 0, 5, 1e-300, 0, 0);
  check(5, -1e-300, 5, 0, 0, 0);
  check(-5, 1e-300, -5, -1e-300, 0, 0);
  check(0, 5, 0, -5, 0, 0);
  check(1, 1, 2, 2, 1, 1);
  EXPECT_EQ(disagreements, 0);
  EXPECT_FALSE(angle_exceeds(1, 1, 2, 2, 1, 1, 0.5));
  EXPECT_TRUE(angle_exceeds(1, 0.001, 1, -0.001, 0, 0, 0.5));  // about 2 pi through the wrap
}

}  // namespace
