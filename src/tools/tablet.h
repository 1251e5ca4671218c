#pragma once
// The tablet object every canvas view creates: the pen-input binding plus stroke stabilisation.
//
// The samples of a stroke stay in the queue for the whole stroke. The stabiliser holds the next
// sample back until enough of the stroke lies ahead of it (the level's thresholds), and smooths
// the part of the queue not yet handed out in place, so unread samples keep moving as the stroke
// grows while handed-out ones only serve as fixed ends. Two ways of consuming:
//  - the light way, next_packet: the hold-back, then 50 sweep pairs of a fixed 3-point kernel on
//    position and pressure (table A, the brush's correction switch off);
//  - the corrected way, next_corrected_packet, driven by collect_settled_and_tentative (the view's
//    full pass) and correct_whole_queue (its quick pass): the same hold-back, then arc pulls and
//    kernels whose weights come from the level and the correction strength (table B).
// The tools configure level, strength and table at every stroke start, set the holding flag
// while the stroke runs and clear it before the final drain, so every held sample comes out at
// the end.

#include "foundation/ptrvector.h"
#include "tools/tablet_base.h"

#include <vector>

namespace paint {

// One threshold of a level: the sample is released once this much path (screen pixels) or more
// than count + 3 samples lie unread.
struct c_hosei_data {
  double length = 0;
  int count = 0;
};

// One correction level: its thresholds (owned) and its weight in the corrected way.
class c_hosei {
 public:
  c_hosei() = default;
  virtual ~c_hosei();
  c_hosei(const c_hosei&) = delete;
  c_hosei& operator=(const c_hosei&) = delete;

  void add(double length, int count);

  ptrvector<c_hosei_data> thresholds;
  double weight = 1.0;
};

class c_tablet : public c_tablet_base {
 public:
  static constexpr int level_count = 10;

  explicit c_tablet(void* control);
  ~c_tablet() override;

  void begin() override { c_tablet_base::begin(); }
  // Keeps the begun flag once a stroke has begun.
  void end() override {}
  // The light way for one sample.
  bool next_packet() override;
  virtual bool is_holding_back();

  // The corrected way for one sample; on true the current sample holds it.
  bool next_corrected_packet();
  // Settled: every sample the corrected way releases now (consumed). Tentative: the rest of the
  // queue as it would come out if the stroke ended now (not consumed).
  void collect_settled_and_tentative();
  // The corrected smoothing of the whole queue as if the stroke ended now; consumes nothing.
  void correct_whole_queue();

  // Takes the current brush's stroke correction: level 1..10 (anything else, from a brush file,
  // clipboard text or a script, is clamped into that range), strength (values outside 0..8 use
  // the default row), and the switch: table B and the corrected way when on, table A when off.
  void configure(int correction_level, int correction_strength, bool correction_on);
  // Level index 0..9 into the current table; clamped.
  void set_level(int index);
  int get_level() const { return level; }

  unsigned char eraser_end = 0;  // set by the view's hover probe from status bit 0x10
  c_hosei* current_table;        // table_b or table_a
  c_hosei table_a[level_count];
  c_hosei table_b[level_count];
  int strength = 3;
  // Drains between two full passes of the view's stabilised feed; written by the view only.
  int preview_interval = 0;
  c_packets settled;    // point into the queue
  c_packets tentative;  // point into the queue

 private:
  void build_levels();
  // Copies x, y and pressure of queue[first..size) into the scratch arrays, and back.
  int load_tail(int first);
  void store_tail(int first, int n);
  void smooth_light();
  void smooth_corrected();
  // Releases the held samples level by level down to 1, into the list when there is one.
  void release_tentative(c_packets* list);

  int level = 4;
  std::vector<double> tail_x_, tail_y_, tail_p_;
};

}  // namespace paint
