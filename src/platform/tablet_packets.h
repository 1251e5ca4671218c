#pragma once
// The pen-tablet seam: what the window layer hands the tablet binding of the canvas tools.
//
// The window layer implements exactly this:
//   1. open_tablet_packet_source (below): for a canvas control's window handle, that control's
//      packet source, or null when there is no tablet. The binding calls it once per canvas view,
//      when the view first needs pen input, and keeps the source as long as the view lives.
//   2. tablet_packet_source (below): the control's queue of pen packets, oldest first. The window
//      layer appends one tablet_packet for every tablet event that reaches the control (press,
//      move, release and hover alike, never compressed); take_packets hands out and removes the
//      oldest. pressure_maximum is the device's normal-pressure axis maximum.
//      tablet_packet_queue is a ready-made source: the window layer may simply push into it.
//   3. key_state_hook (platform/input_state.h): GetKeyState, from the held-key state the window
//      layer keeps (auto-repeat releases dropped, so a held key stays down).
//   4. cursor_pos_hook (platform/input_state.h): GetCursorPos, in virtual-screen pixels.
//   5. clock_hook (platform/clock.h): timeGetTime. Packet times are on this clock, so the tools
//      can compare them with message times.
// Everything runs on the main thread: sources are filled from the event loop and drained by the
// tools' handlers, so they need no locks.

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/hook.h"

// Full pressure on the pen scale that every reader of pressure uses; the tablet binding delivers
// at most one less.
constexpr int pen_full_pressure = 4096;

// Status bit of a packet written while the pen's eraser end touches or hovers.
constexpr uint32_t tablet_status_eraser = 0x10;

// One pen sample as the device reported it.
struct tablet_packet {
  uint32_t status = 0;  // device status bits; tablet_status_eraser for the eraser end
  uint32_t time = 0;    // milliseconds on the timeGetTime clock
  // Eighths of a virtual-screen pixel, y down: a pen over the centre of the screen pixel that the
  // mouse reports as (px, py) is at (8 px + 4, 8 py + 4). The binding turns this into x / 8 - 0.5.
  int32_t x = 0;
  int32_t y = 0;
  // Raw normal pressure, 0 (lifted or hovering) up to pressure_maximum; a device may overshoot,
  // the binding clamps.
  uint32_t pressure = 0;
  // Orientation in tenths of a degree: azimuth 0..3599, clockwise from the top of the screen, the
  // direction the barrel points away from the tip; altitude 0..900 above the tablet, 900 upright.
  int32_t azimuth = 0;
  int32_t altitude = 900;
};

class tablet_packet_source {
 public:
  virtual ~tablet_packet_source() = default;
  // The normal-pressure axis maximum; 0 when unknown, which makes the binding drop every packet.
  virtual double pressure_maximum() = 0;
  // Moves up to max of the oldest queued packets into out, oldest first; returns how many.
  virtual int take_packets(tablet_packet* out, int max) = 0;
};

// A packet queue with a settable maximum: what the window layer fills per canvas control, and
// what tests script. It keeps at most limit packets; a push beyond that drops the oldest, so a pen
// hovering over a control nobody drains cannot grow it without bound.
class tablet_packet_queue : public tablet_packet_source {
 public:
  static constexpr int limit = 1024;

  explicit tablet_packet_queue(double maximum = 1023) : maximum_(maximum) {}

  double pressure_maximum() override { return maximum_; }
  int take_packets(tablet_packet* out, int max) override;

  void push(const tablet_packet& packet);
  void set_pressure_maximum(double maximum) { maximum_ = maximum; }
  int pending() const { return static_cast<int>(queue_.size()); }
  void clear() { queue_.clear(); }

 private:
  double maximum_;
  std::deque<tablet_packet> queue_;
};

// The packet source of one canvas control (its window handle); the default, for a machine
// without a tablet, is none.
extern hook<std::unique_ptr<tablet_packet_source>(void* control)> open_tablet_packet_source;
