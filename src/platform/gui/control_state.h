#pragma once
// The state the control sources share: the captured control, the focused and the locked window,
// the owners of the widgets and the native dispatch in progress. Main thread only.

#include <unordered_map>

#include "platform/gui/controls.h"

namespace control_state {

extern TControl* g_capture;
extern TWinControl* g_focus;
extern TWinControl* g_locked;
std::unordered_map<const QWidget*, TWinControl*>& widget_owners();

// The native dispatch in progress: whether the base handling let Qt have the event.
struct native_dispatch {
  TWinControl* control = nullptr;
  bool pass = false;
};
extern native_dispatch* g_native;

inline bool is_mouse_message(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

}  // namespace control_state
