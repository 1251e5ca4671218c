#include "tools/tablet_base.h"

#include <cmath>

#include "foundation/config_globals.h"
#include "foundation/dprint.h"
#include "platform/input_state.h"

namespace paint {

c_tablet_base::c_tablet_base(void* control_handle)
    : control(control_handle), source(open_tablet_packet_source(control_handle)) {}

c_tablet_base::~c_tablet_base() {
  delete_all(queue.list);
  delete_all(pool.list);
}

void c_tablet_base::begin() {
  max_pressure = source ? source->pressure_maximum() : 0;
  packets_since_begin = 0;
  read_index = 0;
  begun = 1;
  recycle_packets(queue);
}

void c_tablet_base::read_packets(int, int) {
  if (!source) return;
  if (g_use_tablet)
    read_packets_at_tablet();
  else
    read_packets_at_cursor();
}

void c_tablet_base::end() {
  begun = 0;
  packets_since_begin = 0;
}

int c_tablet_base::packet_count() { return queue.list.size(); }

bool c_tablet_base::next_packet() {
  if (read_index >= queue.list.size()) return false;
  const c_packet* p = queue.list[read_index++];
  x = p->x;
  y = p->y;
  pressure = p->pressure;
  status = p->status;
  time = p->time;
  return true;
}

void c_tablet_base::push_point(int px, int py, int p) {
  c_packet* record = new_packet();
  record->x = px;
  record->y = py;
  record->pressure = p;
  record->status = 0;
  record->time = 0;
  queue.list.push_back(record);
}

c_packet* c_tablet_base::new_packet() {
  if (pool.list.empty()) return new c_packet;
  c_packet* record = pool.list.back();
  pool.list.pop_back();
  return record;
}

void c_tablet_base::recycle_packets(c_packets& packets) {
  while (!packets.list.empty()) {
    pool.list.push_back(packets.list.back());
    packets.list.pop_back();
  }
}

c_tablet_base::verdict c_tablet_base::normalise_pressure(const tablet_packet& packet, bool first, double& p) const {
  const double raw = packet.pressure;
  if (std::isnan(raw) || std::isnan(max_pressure)) {
    dprint("nan");
    return verdict::drop_rest;
  }
  if (max_pressure == 0) return verdict::drop_rest;
  // A device that overshoots its own maximum must not push the pen past the scale.
  p = std::fmin(max_double(0, raw * pen_full_pressure / max_pressure - 1.0), pen_full_pressure - 1);
  if (!(p >= 0)) return verdict::skip;
  // However hard the pen lands, a stroke starts from (almost) nothing.
  if (first && packets_since_begin == 0 && p > 0.1) p = 0.1;
  return verdict::take;
}

void c_tablet_base::accept(const tablet_packet& packet, double px, double py, double p) {
  c_packet* record = new_packet();
  record->x = px;
  record->y = py;
  record->status = packet.status;
  record->pressure = p;
  record->time = packet.time;
  pressure = p;
  status = packet.status;
  azimuth = packet.azimuth;
  altitude = packet.altitude;
  queue.list.push_back(record);
}

void c_tablet_base::read_packets_at_tablet() {
  tablet_packet batch[drain_limit];
  const int n = source->take_packets(batch, drain_limit);
  for (int i = 0; i < n; ++i) {
    double p = 0;
    const verdict v = normalise_pressure(batch[i], i == 0, p);
    if (v == verdict::drop_rest) return;
    if (v == verdict::take) accept(batch[i], batch[i].x * 0.125 - 0.5, batch[i].y * 0.125 - 0.5, p);
    ++packets_since_begin;
  }
}

void c_tablet_base::read_packets_at_cursor() {
  tablet_packet batch[drain_limit];
  const int n = source->take_packets(batch, drain_limit);
  for (int i = n - 1; i >= 0; --i) {
    double p = 0;
    const verdict v = normalise_pressure(batch[i], i == 0, p);
    if (v == verdict::drop_rest) return;
    if (v == verdict::skip) continue;
    POINT cursor;
    GetCursorPos(&cursor);
    accept(batch[i], cursor.x, cursor.y, p);
    ++packets_since_begin;
    return;
  }
}

}  // namespace paint
