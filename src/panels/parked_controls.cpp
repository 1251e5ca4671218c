#include "panels/parked_controls.h"

#include <vector>

#include "platform/gui/controls.h"

namespace paint {

namespace {
std::vector<TControl*>& parked() {
  static std::vector<TControl*> list;
  return list;
}
}  // namespace

void park_control(TControl* control) {
  if (control) parked().push_back(control);
}

void purge_parked_controls() {
  // A control freed here may park others from its destructor: take the list first.
  while (!parked().empty()) {
    std::vector<TControl*> batch;
    batch.swap(parked());
    for (TControl* c : batch) c->Free();
  }
}

int parked_control_count() { return static_cast<int>(parked().size()); }

}  // namespace paint
