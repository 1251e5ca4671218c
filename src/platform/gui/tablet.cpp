#include "platform/gui/tablet.h"

#include <QApplication>
#include <QCursor>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/gui/controls.h"
#include "platform/gui/guard.h"

namespace {

struct control_queue {
  TWinControl* control;
  std::weak_ptr<void> alive;
  std::shared_ptr<tablet_packet_queue> queue;
};

std::vector<control_queue>& queues() {
  static std::vector<control_queue> v;
  return v;
}

// The queue of a control that opened a source; null for every other control.
std::shared_ptr<tablet_packet_queue> queue_of(TWinControl* c) {
  auto& v = queues();
  v.erase(std::remove_if(v.begin(), v.end(), [](const control_queue& q) { return q.alive.expired(); }), v.end());
  for (const control_queue& q : v)
    if (q.control == c) return q.queue;
  return nullptr;
}

// The source keeps its queue alive: the binding may outlive the control for a moment.
class control_source : public tablet_packet_source {
 public:
  explicit control_source(std::shared_ptr<tablet_packet_queue> q) : queue_(std::move(q)) {}
  double pressure_maximum() override { return queue_->pressure_maximum(); }
  int take_packets(tablet_packet* out, int max) override { return queue_->take_packets(out, max); }

 private:
  std::shared_ptr<tablet_packet_queue> queue_;
};

int32_t eighths(double v) {
  const double e = std::round(v * 8);
  if (!(e >= INT32_MIN)) return INT32_MIN;  // NaN too
  return e > INT32_MAX ? INT32_MAX : static_cast<int32_t>(e);
}

constexpr double degrees = 180.0 / 3.14159265358979323846;

bool queue_tablet_event(TWinControl* control, QWidget*, QEvent* e) {
  const std::shared_ptr<tablet_packet_queue> q = queue_of(control);
  if (!q) return false;
  auto* te = static_cast<QTabletEvent*>(e);
  const QPointF g = te->globalPosition();
  const bool eraser = te->pointerType() == QPointingDevice::PointerType::Eraser;
  q->push(make_tablet_packet(g.x(), g.y(), te->pressure(), te->xTilt(), te->yTilt(), eraser, timeGetTime()));
  // Left unaccepted: Qt makes the mouse events from it.
  e->ignore();
  return false;
}

TWinControl* control_at(const QPoint& global) {
  for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
    if (TWinControl* c = control_of_widget(w)) return c;
  return nullptr;
}

}  // namespace

tablet_packet make_tablet_packet(double gx, double gy, double pressure, double x_tilt, double y_tilt, bool eraser,
                                 uint32_t time) {
  tablet_packet p;
  p.status = eraser ? tablet_status_eraser : 0;
  p.time = time;
  p.x = eighths(gx);
  p.y = eighths(gy);
  const double clamped = pressure >= 0 ? std::min(pressure, 1.0) : 0.0;  // NaN is no pressure
  p.pressure = static_cast<uint32_t>(std::lround(clamped * tablet_pressure_maximum));
  // The barrel's direction seen from above: x to the right, y towards the user (down the screen).
  const double tx = std::isfinite(x_tilt) ? std::clamp(x_tilt, -89.0, 89.0) : 0.0;
  const double ty = std::isfinite(y_tilt) ? std::clamp(y_tilt, -89.0, 89.0) : 0.0;
  const double vx = std::tan(tx / degrees), vy = std::tan(ty / degrees);
  const double lean = std::hypot(vx, vy);
  if (lean == 0) {
    p.azimuth = 0;
    p.altitude = 900;
    return p;
  }
  // Clockwise from the top of the screen.
  double azimuth = std::atan2(vx, -vy) * degrees;
  if (azimuth < 0) azimuth += 360;
  p.azimuth = static_cast<int32_t>(std::lround(azimuth * 10)) % 3600;
  p.altitude = static_cast<int32_t>(std::lround(std::atan(1.0 / lean) * degrees * 10));
  return p;
}

std::unique_ptr<tablet_packet_source> open_control_tablet_source(TWinControl* control) {
  if (!control) return nullptr;
  std::shared_ptr<tablet_packet_queue> queue = queue_of(control);
  if (!queue) {
    queue = std::make_shared<tablet_packet_queue>(tablet_pressure_maximum);
    queues().push_back({control, control->lifetime(), queue});
  }
  return std::make_unique<control_source>(std::move(queue));
}

void register_tablet_translators() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (QEvent::Type t : {QEvent::TabletPress, QEvent::TabletMove, QEvent::TabletRelease})
    TWinControl::register_event_translator(t, queue_tablet_event);
}

c_tablet_proximity::c_tablet_proximity() { qApp->installEventFilter(this); }

c_tablet_proximity::~c_tablet_proximity() {
  if (qApp) qApp->removeEventFilter(this);
}

bool c_tablet_proximity::eventFilter(QObject* watched, QEvent* e) {
  const bool enter = e->type() == QEvent::TabletEnterProximity;
  if ((!enter && e->type() != QEvent::TabletLeaveProximity) || watched != qApp) return false;
  guarded([&] {
    TWinControl* target = nullptr;
    if (!enter && near_ && !near_alive_.expired()) target = near_;
    if (!target) target = control_at(QCursor::pos());
    if (enter) {
      near_ = target;
      near_alive_ = target ? target->lifetime() : std::weak_ptr<void>();
    } else {
      near_ = nullptr;
      near_alive_.reset();
    }
    stamp_message_time(timeGetTime());
    if (target) target->Perform(WT_PROXIMITY, reinterpret_cast<WPARAM>(target), enter ? MAKELPARAM(1, 1) : 0);
  });
  return false;
}
