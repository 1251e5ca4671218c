#pragma once
// The pen-input binding of one canvas view: it drains the control's tablet packet source
// (platform/tablet_packets.h) into a queue of samples with the pressure on the pen scale, and
// hands the samples out one at a time. Mouse input without a pen enters the same queue through
// push_point.
//
// Protocol: begin starts a stroke (or a hover probe) and sends every queued record to the pool;
// read_packets drains at most 32 packets into the queue; next_packet walks the queue with the read
// index. The records stay in the queue until the next begin, so the stabiliser can keep smoothing
// the samples not yet handed out. Records circulate between the queue and the pool and are freed
// only with the binding; the queue and the pool own them.

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "platform/tablet_packets.h"

namespace paint {

// One pen sample: position in virtual-screen pixels, pressure on the pen scale, time in ms.
class c_packet {
 public:
  virtual ~c_packet() = default;
  uint32_t status = 0;  // the device's status bits; tablet_status_eraser for the eraser end
  double x = 0;
  double y = 0;
  double pressure = 0;
  double time = 0;
};

// A list of samples. It never deletes them: the binding owns every record it made.
class c_packets {
 public:
  virtual ~c_packets() = default;
  ptrvector<c_packet> list;
};

class c_tablet_base {
 public:
  // At most this many packets are drained per read.
  static constexpr int drain_limit = 32;

  // Opens the packet source of the canvas control (none without a tablet).
  explicit c_tablet_base(void* control);
  virtual ~c_tablet_base();
  c_tablet_base(const c_tablet_base&) = delete;
  c_tablet_base& operator=(const c_tablet_base&) = delete;

  // Reads the device's pressure maximum, empties the queue into the pool, resets the counters.
  virtual void begin();
  // Drains the source into the queue, at the packets' own positions when setting 30005 is on,
  // else only the newest usable packet at the cursor. The caller's position is not used.
  virtual void read_packets(int x, int y);
  virtual void end();
  // Records in the queue, handed out or not.
  virtual int packet_count();
  // Copies the record at the read index into the current sample and advances; false at the end,
  // leaving the current sample as it was.
  virtual bool next_packet();

  // Queues a mouse sample (caller's pixels, pressure on the pen scale); status and time 0.
  void push_point(int px, int py, int p);
  // A record from the pool (the most recently pooled), else a new one.
  c_packet* new_packet();
  // Moves every record of a list into the pool, last first.
  void recycle_packets(c_packets& packets);
  static double max_double(double a, double b) { return a > b ? a : b; }

  void* control;
  std::unique_ptr<tablet_packet_source> source;
  // The current sample.
  double x = 0;
  double y = 0;
  double pressure = 0;
  double time = 0;
  uint32_t status = 0;
  // Orientation of the last accepted packet, tenths of a degree.
  int azimuth = 0;
  int altitude = 0;
  c_packets queue;  // the stroke's samples in arrival order
  c_packets pool;   // records kept for reuse
  int packets_since_begin = 0;
  // Set by the tools while a stroke runs; read by the stabiliser's hold-back rule.
  unsigned char holding = 0;
  int read_index = 0;
  double max_pressure = 0;
  unsigned char begun = 0;

 private:
  void read_packets_at_tablet();
  void read_packets_at_cursor();
  // Pressure of a packet on the pen scale; tells whether to take it, skip it or drop the rest of
  // the batch. first is true for the packet that may carry the stroke's first-packet cap.
  enum class verdict { take, skip, drop_rest };
  verdict normalise_pressure(const tablet_packet& packet, bool first, double& p) const;
  // Makes a record of an accepted packet at (px, py), sets the current pressure, status and
  // orientation from it and queues it.
  void accept(const tablet_packet& packet, double px, double py, double p);
};

}  // namespace paint
