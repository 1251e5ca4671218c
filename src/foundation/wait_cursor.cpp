/*
 * Saves the screen cursor, lets tick show the hourglass once the delay has passed, and restores
 * the saved cursor on destruction.
 */
#include "foundation/wait_cursor.h"

#include "platform/clock.h"

hook<int()> get_screen_cursor([] { return 0; });
hook<void(int)> set_screen_cursor([](int) {});

c_set_cursor::c_set_cursor(int delay_ms) : delay_(delay_ms), start_(timeGetTime()), saved_(get_screen_cursor()) {}

c_set_cursor::~c_set_cursor() { set_screen_cursor(saved_); }

void c_set_cursor::tick() {
  if (switched_) {
    // Puts the hourglass back if something else changed the cursor after the switch.
    if (get_screen_cursor() != cr_hour_glass) set_screen_cursor(cr_hour_glass);
    return;
  }
  // Unsigned difference: the millisecond clock wraps.
  if (static_cast<int64_t>(timeGetTime() - start_) > delay_) {
    set_screen_cursor(cr_hour_glass);
    switched_ = true;
  }
}
