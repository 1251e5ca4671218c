/*
 * Implements the bounded first-in, first-out queue of pen packets and the default hook, which
 * yields no source.
 */
#include "platform/tablet_packets.h"

hook<std::unique_ptr<tablet_packet_source>(void*)> open_tablet_packet_source(
    [](void*) -> std::unique_ptr<tablet_packet_source> { return nullptr; });

int tablet_packet_queue::take_packets(tablet_packet* out, int max) {
  int n = 0;
  while (n < max && !queue_.empty()) {
    out[n++] = queue_.front();
    queue_.pop_front();
  }
  return n;
}

void tablet_packet_queue::push(const tablet_packet& packet) {
  // Making room before appending keeps the size from passing limit.
  if (static_cast<int>(queue_.size()) >= limit) queue_.pop_front();
  queue_.push_back(packet);
}
