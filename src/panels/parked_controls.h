#pragma once
// Controls that panel columns let go of while an event may still be running inside them: they are
// unparented at once and wait here until the next idle purge frees them.

class TControl;

namespace paint {

void park_control(TControl* control);
// Frees every parked control (the UI manager's idle purge, and shutdown).
void purge_parked_controls();
int parked_control_count();

}  // namespace paint
