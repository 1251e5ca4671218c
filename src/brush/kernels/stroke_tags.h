#pragma once
// The process-wide tags of strokes in the work pixels' tag byte. Each stroke gets a serial (1 to
// 254) when it is set up; while stamping is on, every pixel a stroke covers takes its serial, and
// the line eraser later erases the pixels of one serial. The serial, the stamping flag and the
// line eraser's target change only on the main thread between dabs; kernels on worker threads only
// read them.

namespace paint {

struct stroke_tag_state {
  int serial = 1;  // the first stroke after start-up gets 2
  // Whether the row painter stamps the serial after the stroke's kernel.
  bool stamp = false;
  // The serial the line eraser erases: -2 off, -1 armed (the first dab finds the serial under
  // it); neither matches a tag.
  int line_eraser_target = -2;
};

extern stroke_tag_state g_stroke_tags;

// The next stroke's serial: serials run 1 to 254, and 254 is followed by 1.
int advance_stroke_serial(stroke_tag_state& tags);

}  // namespace paint
