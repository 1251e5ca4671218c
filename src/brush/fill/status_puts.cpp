/*
 * Construction traces the label and raises a shared count, which destruction lowers, so scopes may
 * nest.
 */
#include "brush/fill/status_puts.h"

#include "foundation/dprint.h"

namespace paint {

int c_status_puts::live_ = 0;

c_status_puts::c_status_puts(const AnsiString& label) {
  dtrace(label);
  ++live_;
}

c_status_puts::~c_status_puts() { --live_; }

int c_status_puts::live_count() { return live_; }

}  // namespace paint
