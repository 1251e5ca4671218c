// The tablet stand-in: packets made from Qt's tablet values, queued per canvas control and
// drained 32 at a time, the events left for Qt to turn into mouse events, proximity messages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "platform/gui/forms.h"
#include "platform/gui/tablet.h"

namespace {

TEST(TabletPacket, FromQtValues) {
  struct row {
    double x, y, pressure, x_tilt, y_tilt;
    bool eraser;
    int32_t px, py;
    uint32_t raw;
    int32_t azimuth, altitude;
    uint32_t status;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const row table[] = {
      // The centre of screen pixel (100, 200) is at eighths (804, 1604).
      {100.5, 200.5, 0.5, 0, 0, false, 804, 1604, 4096, 0, 900, 0},
      {10.3, 0.0, 1.0, 0, 0, false, 82, 0, 8191, 0, 900, 0},
      {0, 0, 1.7, 0, 0, false, 0, 0, 8191, 0, 900, 0},  // past full pressure: clamped
      {0, 0, nan, 0, 0, false, 0, 0, 0, 0, 900, 0},     // no number: no pressure
      {0, 0, -0.2, 0, 0, true, 0, 0, 0, 0, 900, 0x10},
      // The barrel leaning to the top, right, bottom and left of the screen, 45 degrees.
      {0, 0, 0, 0, -45, false, 0, 0, 0, 0, 450, 0},
      {0, 0, 0, 45, 0, false, 0, 0, 0, 900, 450, 0},
      {0, 0, 0, 0, 45, false, 0, 0, 0, 1800, 450, 0},
      {0, 0, 0, -45, 0, false, 0, 0, 0, 2700, 450, 0},
      // Towards the bottom right: tan 30 on both axes, 50.77 degrees above the tablet.
      {0, 0, 0, 30, 30, false, 0, 0, 0, 1350, 508, 0},
  };
  for (const row& r : table) {
    const tablet_packet p = make_tablet_packet(r.x, r.y, r.pressure, r.x_tilt, r.y_tilt, r.eraser, 77);
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " p " << r.pressure << " tilt " << r.x_tilt << ","
                                    << r.y_tilt);
    EXPECT_EQ(p.x, r.px);
    EXPECT_EQ(p.y, r.py);
    EXPECT_EQ(p.pressure, r.raw);
    EXPECT_EQ(p.azimuth, r.azimuth);
    EXPECT_EQ(p.altitude, r.altitude);
    EXPECT_EQ(p.status, r.status);
    EXPECT_EQ(p.time, 77u);
  }
}

class pen_control : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& m) override {
    if (m.Msg == WT_PROXIMITY) {
      pen_near = LOWORD(static_cast<uintptr_t>(m.LParam)) != 0;
      proximity_lparams.push_back(m.LParam);
      m.Result = 1;
      return;
    }
    if (m.Msg == WM_MOUSEMOVE) ++moves;
    TCustomControl::WndProc(m);
  }
  bool pen_near = false;
  std::vector<LPARAM> proximity_lparams;
  int moves = 0;
};

class Tablet : public ::testing::Test {
 protected:
  Tablet()
      : pen("pen", 1001, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2),
        eraser("eraser", 1002, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2) {
    form = create_object<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 30, 300, 200);
    canvas = new pen_control(form);
    canvas->SetParent(form);
    canvas->SetBounds(10, 10, 200, 150);
    other = new pen_control(form);
    other->SetParent(form);
    other->SetBounds(220, 10, 60, 60);
  }
  ~Tablet() override { form->Free(); }

  // A tablet event at a client point of the canvas, eighths of a pixel in.
  bool move(const QPointingDevice& device, QPointF client, double pressure, float x_tilt, float y_tilt,
            TWinControl* to = nullptr) {
    TWinControl* c = to ? to : canvas;
    const QPointF global = client + QPointF(c->ClientOrigin().x, c->ClientOrigin().y);
    QTabletEvent e(QEvent::TabletMove, &device, client, global, pressure, x_tilt, y_tilt, 0, 0, 0, Qt::NoModifier,
                   Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendEvent(c->widget(), &e);
    return e.isAccepted();
  }

  QPointingDevice pen;
  QPointingDevice eraser;
  TForm* form;
  pen_control* canvas;
  pen_control* other;
};

TEST_F(Tablet, FortyEventsDrainAsThirtyTwoThenEight) {
  fake_clock clock(5000);
  std::unique_ptr<tablet_packet_source> source = open_tablet_packet_source(canvas);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->pressure_maximum(), 8191);
  for (int i = 0; i < 40; ++i) {
    clock.advance(2);
    const bool accepted = move(i % 10 == 9 ? eraser : pen, QPointF(i + 0.5, 20.5), 1.0, 45, 0);
    EXPECT_FALSE(accepted) << "left for Qt, which makes the mouse events from it";
  }
  move(pen, QPointF(1, 1), 1.0, 0, 0, other);  // a control without a source queues nothing

  tablet_packet out[40];
  ASSERT_EQ(source->take_packets(out, 32), 32);
  ASSERT_EQ(source->take_packets(out + 32, 32), 8);
  EXPECT_EQ(source->take_packets(out, 32), 0);
  // The canvas's client origin is screen (50, 40).
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].x, 8 * (50 + i) + 4);
    EXPECT_EQ(out[i].y, 8 * 60 + 4);
    EXPECT_EQ(out[i].status, i % 10 == 9 ? 0x10u : 0u);
    EXPECT_EQ(out[i].pressure, 8191u);
    EXPECT_EQ(out[i].azimuth, 900);
    EXPECT_EQ(out[i].altitude, 450);
    EXPECT_EQ(out[i].time, 5002u + 2 * i);
  }
}

TEST_F(Tablet, TwoSourcesOfOneControlShareItsQueueAndOutliveIt) {
  std::unique_ptr<tablet_packet_source> a = open_tablet_packet_source(canvas);
  std::unique_ptr<tablet_packet_source> b = open_tablet_packet_source(canvas);
  move(pen, QPointF(1, 1), 0.5, 0, 0);
  move(pen, QPointF(2, 1), 0.5, 0, 0);
  tablet_packet out[4];
  EXPECT_EQ(a->take_packets(out, 1), 1);
  EXPECT_EQ(b->take_packets(out, 4), 1);
  canvas->Free();
  canvas = nullptr;
  EXPECT_EQ(a->take_packets(out, 4), 0) << "a source of a freed control stays usable and empty";
  EXPECT_EQ(open_tablet_packet_source(nullptr), nullptr);
}

TEST_F(Tablet, ProximityReachesTheControlUnderThePen) {
  form->Show();
  QCoreApplication::processEvents();
  const TPoint over_canvas = canvas->ClientToScreen(TPoint(30, 30));
  QCursor::setPos(over_canvas.x, over_canvas.y);
  QTabletEvent enter(QEvent::TabletEnterProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                     Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(qApp, &enter);
  EXPECT_TRUE(canvas->pen_near);
  // The pen leaves from above another control: the one that had it near hears of it.
  const TPoint over_other = other->ClientToScreen(TPoint(5, 5));
  QCursor::setPos(over_other.x, over_other.y);
  QTabletEvent leave(QEvent::TabletLeaveProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                     Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(qApp, &leave);
  EXPECT_FALSE(canvas->pen_near);
  EXPECT_EQ(canvas->proximity_lparams, (std::vector<LPARAM>{0x00010001, 0}));
  EXPECT_TRUE(other->proximity_lparams.empty());
}

}  // namespace
