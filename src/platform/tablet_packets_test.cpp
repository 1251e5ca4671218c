/*
 * Checks the packet queue's order and overflow, then the input hooks' defaults and a scripted key
 * state.
 */
#include "platform/tablet_packets.h"

#include <gtest/gtest.h>

#include "platform/input_state.h"
#include "platform/virtual_keys.h"

TEST(TabletPacketQueue, HandsOutOldestFirstAndKeepsTheNewestWhenFull) {
  tablet_packet_queue q(2047);
  EXPECT_EQ(q.pressure_maximum(), 2047);
  // 1029 pushes into 1024 places drop times 0 to 4.
  for (int i = 0; i < tablet_packet_queue::limit + 5; ++i) {
    tablet_packet p;
    p.time = static_cast<uint32_t>(i);
    q.push(p);
  }
  EXPECT_EQ(q.pending(), tablet_packet_queue::limit);
  tablet_packet out[3];
  ASSERT_EQ(q.take_packets(out, 3), 3);
  EXPECT_EQ(out[0].time, 5u);  // the five oldest went to make room
  EXPECT_EQ(out[2].time, 7u);
  q.clear();
  EXPECT_EQ(q.take_packets(out, 3), 0);
}

TEST(TabletPacketQueue, WithoutWindowLayerThereIsNoTabletNoKeyAndNoPointer) {
  EXPECT_EQ(open_tablet_packet_source(nullptr), nullptr);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  // Starts away from zero, so the checks below show that GetCursorPos wrote both fields.
  POINT p{5, 6};
  EXPECT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // -32768 sets just the top bit of the short, hence the test for a negative value.
  hook_scope<hook<short(int)>> keys{key_state_hook, [](int vk) -> short { return vk == VK_SPACE ? -32768 : 0; }};
  EXPECT_LT(GetKeyState(VK_SPACE), 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}
