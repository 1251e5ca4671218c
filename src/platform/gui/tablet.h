#pragma once
// The tablet stand-in: Qt's tablet events queued per canvas control as the packet source of
// platform/tablet_packets.h, and the pen's proximity as the WT_PROXIMITY message.
//
// A control gets a queue when the tablet binding opens its source (open_tablet_packet_source);
// from then on every tablet event that reaches the control is queued, stamped with the clock.
// The events are left unaccepted, so Qt still makes the mouse events that drive press, drag and
// release. Without a tablet nothing is queued and a drain returns nothing.
//
// Proximity: Qt tells the application object when the pen comes near the tablet or leaves it;
// the control under the pen then receives WT_PROXIMITY with lParam MAKELPARAM(1, 1) on entering
// and 0 on leaving (the leaving message goes to the control that had the entering one, while it
// lives). wParam is the control's handle, standing in for the tablet context.

#include <QObject>
#include <memory>

#include "platform/gui/win_types.h"
#include "platform/tablet_packets.h"

// The pressure maximum of the stand-in's packets: Qt's pressure 0..1 is scaled to it.
constexpr int tablet_pressure_maximum = 8191;

// One packet from a tablet event's values: the position in virtual-screen pixels as Qt gives it
// (pixel px spans [px, px + 1), so its centre is px + 0.5), pressure 0..1 (above 1 clamped, NaN
// as 0), tilt in degrees towards the right and towards the user.
tablet_packet make_tablet_packet(double global_x, double global_y, double pressure, double x_tilt,
                                 double y_tilt, bool eraser, uint32_t time);

// The queue of a control, made on first use; the source hands it out.
std::unique_ptr<tablet_packet_source> open_control_tablet_source(TWinControl* control);

class c_tablet_proximity : public QObject {
 public:
  c_tablet_proximity();
  ~c_tablet_proximity() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TWinControl* near_ = nullptr;
  std::weak_ptr<void> near_alive_;
};

// Registers the tablet events' translation into the control queues (once per process).
void register_tablet_translators();
