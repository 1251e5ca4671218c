// The canvas view's tablet feed: the queued packets of a running freehand stroke handed to the
// brush engine, straight or through the stabiliser.

#include "view/canvas_view.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush.h"
#include "platform/gui/controls.h"
#include "tools/tablet.h"
#include "view/canvas_view_detail.h"

namespace paint {

using namespace canvas_view_detail;

namespace {

// The stabilised feed's pass counter and the count of queue samples already drawn; one stroke
// runs at a time, so they are shared.
int g_feed_pass_counter = 0;
int g_feed_drawn_count = 0;

}  // namespace

int& feed_pass_counter() { return g_feed_pass_counter; }

int preview_interval_for(int level, double zoom, int quality) {
  if (quality == 10) return 0;
  int interval = static_cast<int>(level / (2 * std::min(1.0, zoom)));
  if (quality == 5) interval /= 2;
  return interval;
}

void CanvasView::FeedTabletPackets() {
  if (!tablet_stroke) return;
  c_tablet* tab = GetTablet();
  BrushEngine* engine = get_paint_engine();
  if (!engine) return;
  c_brush* brush = engine->GetBrush();
  tab->preview_interval = preview_interval_for(tab->get_level(), zoom, brush_slot(brush, bp_correct_level));
  TPoint origin(0, 0);
  if (control) origin = control->ClientToScreen(TPoint(0, 0));
  bool fed = false;
  // The light way hands the pen's whole pressure steps on; the stabiliser's samples carry the
  // smoothed pressure as it is, so the faint tail of a stroke (below 1) is drawn too.
  bool whole_steps = true;
  auto feed = [&](const c_packet& s) {
    const double pressure = whole_steps ? std::trunc(s.pressure) : s.pressure;
    if (!(pressure > 0)) return;
    const Pos2d p = ScreenToPic(s.x - origin.x, s.y - origin.y);
    engine->StrokeMove(p.x, p.y, pressure, s.time);
    last_fed_pos = p;
    last_fed_pressure = static_cast<int32_t>(s.pressure);
    fed = true;
  };
  if (!brush || brush_slot(brush, bp_stroke_correct) == 0) {
    while (tab->next_packet()) {
      if (static_cast<int>(tab->pressure) <= 0) continue;
      engine->tablet_status = tab->status;
      engine->tablet_azimuth = tab->azimuth;
      engine->tablet_altitude = tab->altitude;
      c_packet s;
      s.x = tab->x;
      s.y = tab->y;
      s.pressure = tab->pressure;
      s.time = tab->time;
      feed(s);
    }
  } else {
    whole_steps = false;
    ++g_feed_pass_counter;
    if (g_feed_pass_counter > tab->preview_interval || engine->final_pass) {
      g_feed_pass_counter = 0;
      engine->RestoreStrokeState();
      engine->RevertTentative();
      tab->collect_settled_and_tentative();
      for (c_packet* s : tab->settled.list) feed(*s);
      engine->SaveStrokeState();
      for (c_packet* s : tab->tentative.list) feed(*s);
      engine->RestoreStrokeState();
      g_feed_drawn_count = tab->read_index;
    } else {
      tab->correct_whole_queue();
      engine->SaveStrokeState();
      const int n = tab->queue.list.size();
      // A count beyond the queue is left from an earlier stroke.
      if (g_feed_drawn_count > n) g_feed_drawn_count = 0;
      for (int i = std::max(0, g_feed_drawn_count); i < n; ++i) feed(*tab->queue.list[i]);
      g_feed_drawn_count = n;
    }
  }
  if (fed) engine->UpdatePic();
}

}  // namespace paint
