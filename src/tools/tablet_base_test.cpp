#include "tools/tablet_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/config_globals.h"
#include "platform/debug_output.h"
#include "platform/input_state.h"

using namespace paint;

namespace {

tablet_packet packet(int32_t x, int32_t y, uint32_t pressure, uint32_t time = 0, uint32_t status = 0) {
  tablet_packet p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  p.time = time;
  p.status = status;
  return p;
}

// A binding over a scripted packet source with a pressure maximum of 1023.
struct TabletBaseTest : ::testing::Test {
  tablet_packet_queue* source = nullptr;  // owned by the binding
  hook_scope<hook<std::unique_ptr<tablet_packet_source>(void*)>> open{
      open_tablet_packet_source, [this](void*) -> std::unique_ptr<tablet_packet_source> {
        auto q = std::make_unique<tablet_packet_queue>(1023);
        source = q.get();
        return q;
      }};
  hook_scope<hook<POINT()>> cursor{cursor_pos_hook, [] { return POINT{17, 23}; }};
  std::vector<std::string> debug_lines;
  hook_scope<hook<void(const char*)>> debug{debug_output_hook, [this](const char* t) { debug_lines.push_back(t); }};

  void SetUp() override { g_use_tablet = true; }
  void TearDown() override { g_use_tablet = true; }

  static std::vector<double> pressures(c_tablet_base& t) {
    std::vector<double> out;
    for (const c_packet* p : t.queue.list) out.push_back(p->pressure);
    return out;
  }
};

TEST_F(TabletBaseTest, PressureOnThePenScale) {
  c_tablet_base t(nullptr);
  t.begin();
  // The first packet of a stroke is capped however hard the pen lands; the device's maximum
  // gives one less than full pressure; an overshooting device is held at that.
  for (uint32_t raw : {1023u, 1023u, 0u, 512u, 5000u}) source->push(packet(0, 0, raw));
  t.read_packets(0, 0);
  const std::vector<double> expected = {0.1, 4095, 0, 512 * 4096.0 / 1023 - 1, 4095};
  ASSERT_EQ(pressures(t).size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(pressures(t)[i], expected[i]) << i;
  EXPECT_EQ(t.packets_since_begin, 5);

  // The cap is for the first packet since begin only, not for every batch.
  source->push(packet(0, 0, 1023));
  t.read_packets(0, 0);
  EXPECT_DOUBLE_EQ(t.queue.list.back()->pressure, 4095);
}

TEST_F(TabletBaseTest, TabletPositionsTimeStatusAndOrientation) {
  c_tablet_base t(nullptr);
  t.begin();
  tablet_packet p = packet(800, 1600, 1023, 1234, tablet_status_eraser);
  p.azimuth = 450;
  p.altitude = 600;
  source->push(packet(8, 8, 1023, 1200));
  source->push(p);
  t.read_packets(5, 5);
  ASSERT_EQ(t.packet_count(), 2);
  const c_packet* r = t.queue.list[1];
  EXPECT_DOUBLE_EQ(r->x, 99.5);
  EXPECT_DOUBLE_EQ(r->y, 199.5);
  EXPECT_DOUBLE_EQ(r->time, 1234.0);
  EXPECT_EQ(r->status, tablet_status_eraser);
  EXPECT_EQ(t.status, tablet_status_eraser);
  EXPECT_DOUBLE_EQ(t.pressure, 4095);
  EXPECT_EQ(t.azimuth, 450);
  EXPECT_EQ(t.altitude, 600);
  EXPECT_DOUBLE_EQ(t.queue.list[0]->x, 0.5);
}

TEST_F(TabletBaseTest, CursorModeKeepsOnlyTheNewestUsablePacket) {
  g_use_tablet = false;
  c_tablet_base t(nullptr);
  t.begin();
  source->push(packet(800, 800, 1023, 10));
  source->push(packet(800, 800, 1023, 11));
  source->push(packet(800, 800, 1023, 12, tablet_status_eraser));
  t.read_packets(0, 0);
  ASSERT_EQ(t.packet_count(), 1);
  const c_packet* r = t.queue.list[0];
  EXPECT_DOUBLE_EQ(r->x, 17);
  EXPECT_DOUBLE_EQ(r->y, 23);
  EXPECT_DOUBLE_EQ(r->time, 12);
  EXPECT_EQ(r->status, tablet_status_eraser);
  // The newest is not the batch's oldest, so it is not capped.
  EXPECT_DOUBLE_EQ(r->pressure, 4095);
  EXPECT_EQ(t.packets_since_begin, 1);
  EXPECT_EQ(source->pending(), 0);

  // A lone packet as the first of a stroke is capped.
  t.begin();
  source->push(packet(0, 0, 1023));
  t.read_packets(0, 0);
  EXPECT_DOUBLE_EQ(t.queue.list[0]->pressure, 0.1);
}

TEST_F(TabletBaseTest, UnusableMaximumDropsTheBatch) {
  c_tablet_base t(nullptr);
  source->set_pressure_maximum(0);
  t.begin();
  source->push(packet(0, 0, 100));
  t.read_packets(0, 0);
  EXPECT_EQ(t.packet_count(), 0);
  EXPECT_TRUE(debug_lines.empty());

  source->set_pressure_maximum(std::nan(""));
  t.begin();
  source->push(packet(0, 0, 100));
  source->push(packet(0, 0, 100));
  t.read_packets(0, 0);
  EXPECT_EQ(t.packet_count(), 0);
  EXPECT_EQ(debug_lines, std::vector<std::string>{"nan"});
}

TEST_F(TabletBaseTest, NoTabletMeansNoPackets) {
  hook_scope<hook<std::unique_ptr<tablet_packet_source>(void*)>> none{
      open_tablet_packet_source, [](void*) -> std::unique_ptr<tablet_packet_source> { return nullptr; }};
  c_tablet_base t(nullptr);
  t.begin();
  t.read_packets(3, 4);
  EXPECT_EQ(t.packet_count(), 0);
  EXPECT_EQ(t.max_pressure, 0);
  // Mouse input still arrives.
  t.push_point(3, 4, 2048);
  EXPECT_EQ(t.packet_count(), 1);
}

TEST_F(TabletBaseTest, DrainsAtMost32PacketsARead) {
  c_tablet_base t(nullptr);
  t.begin();
  for (int i = 0; i < 40; ++i) source->push(packet(i * 8, 0, 500));
  t.read_packets(0, 0);
  EXPECT_EQ(t.packet_count(), 32);
  t.read_packets(0, 0);
  EXPECT_EQ(t.packet_count(), 40);
  EXPECT_DOUBLE_EQ(t.queue.list[39]->x, 38.5);
}

TEST_F(TabletBaseTest, NextPacketWalksTheQueue) {
  c_tablet_base t(nullptr);
  t.begin();
  t.push_point(1, 2, 300);
  t.push_point(5, 6, 700);
  ASSERT_TRUE(t.next_packet());
  ASSERT_TRUE(t.next_packet());
  EXPECT_EQ(t.packet_count(), 2);  // taken records still count
  EXPECT_FALSE(t.next_packet());
  EXPECT_DOUBLE_EQ(t.x, 5);
  EXPECT_DOUBLE_EQ(t.y, 6);
  EXPECT_DOUBLE_EQ(t.pressure, 700);
  EXPECT_EQ(t.status, 0u);
  EXPECT_DOUBLE_EQ(t.time, 0);
}

TEST_F(TabletBaseTest, RecordsAreReusedInTheirOldOrder) {
  c_tablet_base t(nullptr);
  t.begin();
  for (int i = 0; i < 3; ++i) t.push_point(i, 0, 0);
  const std::vector<c_packet*> first(t.queue.list.begin(), t.queue.list.end());
  t.begin();
  EXPECT_EQ(t.packet_count(), 0);
  EXPECT_EQ(t.pool.list.size(), 3);
  for (int i = 0; i < 3; ++i) t.push_point(i, 0, 0);
  EXPECT_EQ(std::vector<c_packet*>(t.queue.list.begin(), t.queue.list.end()), first);
  EXPECT_TRUE(t.pool.list.empty());
}

TEST_F(TabletBaseTest, HostilePacketsStayOnTheScale) {
  c_tablet_base t(nullptr);
  const double maxima[] = {-5, 1e-300, HUGE_VAL, 1023};
  for (double maximum : maxima) {
    source->set_pressure_maximum(maximum);
    t.begin();
    source->push(packet(INT32_MIN, INT32_MAX, UINT32_MAX));
    source->push(packet(INT32_MAX, INT32_MIN, UINT32_MAX, UINT32_MAX));
    source->push(packet(0, 0, 0));
    t.read_packets(0, 0);
    for (const c_packet* p : t.queue.list) {
      EXPECT_TRUE(p->pressure >= 0 && p->pressure <= 4095) << maximum << " " << p->pressure;
      EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
    }
  }
  EXPECT_DOUBLE_EQ(t.queue.list[1]->x, INT32_MAX * 0.125 - 0.5);
  EXPECT_DOUBLE_EQ(t.queue.list[1]->time, 4294967295.0);
}

TEST_F(TabletBaseTest, EndClearsTheBegunFlag) {
  c_tablet_base t(nullptr);
  t.begin();
  EXPECT_EQ(t.begun, 1);
  source->push(packet(0, 0, 100));
  t.read_packets(0, 0);
  t.end();
  EXPECT_EQ(t.begun, 0);
  EXPECT_EQ(t.packets_since_begin, 0);
}

}  // namespace
