/*
 * Compares the button's tool with the current one on each idle update and repaints only on a
 * change.
 */
#include "widgets/tool_button.h"

#include "tools/tool_data.h"

namespace paint {

TQVToolButton::TQVToolButton(TComponent* owner) : TCommandButton(owner) { fire_on_press = true; }

void TQVToolButton::IdleUpdate() {
  const bool on = get_current_tool() == tool;
  if (on == latched) return;
  latched = on;
  Invalidate();
}

}  // namespace paint
