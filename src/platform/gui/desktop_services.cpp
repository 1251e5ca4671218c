/*
 * Connects the platform layer's hooks to the Qt desktop for as long as the service object lives.
 * The constructor makes the keyboard, tablet and sound objects, registers the message translators
 * and then installs the hooks; the destructor takes the hooks out and resets the cursor state.
 */
#include "platform/gui/desktop_services.h"

#include <QCursor>

#include "foundation/wait_cursor.h"
#include "platform/gui/cursors.h"
#include "platform/gui/drop_files.h"
#include "platform/gui/foreign_windows.h"
#include "platform/gui/key_map.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/sound_qt.h"
#include "platform/gui/tablet.h"
#include "platform/input_state.h"
#include "platform/sound.h"
#include "platform/tablet_packets.h"

namespace {
c_desktop_services* g_services = nullptr;
}

c_desktop_services* desktop_services() { return g_services; }

c_desktop_services::c_desktop_services()
    : keyboard_(std::make_unique<c_keyboard>()),
      proximity_(std::make_unique<c_tablet_proximity>()),
      sound_(make_qt_sound_backend()) {
  register_tablet_translators();
  register_drop_translators();
  key_state_hook.install([this](int vk) { return keyboard_->key_state(vk); });
  async_key_state_hook.install(x11_key_down_now);
  cursor_pos_hook.install([] {
    const QPoint p = QCursor::pos();
    return ::POINT{p.x(), p.y()};
  });
  // The control arrives as void*, so callers must pass a pointer that was a TWinControl* when it
  // was converted.
  open_tablet_packet_source.install(
      [](void* control) { return open_control_tablet_source(static_cast<TWinControl*>(control)); });
  get_screen_cursor.install([] { return screen_cursor(); });
  set_screen_cursor.install([](int c) { set_screen_cursor_id(c); });
  sound_backend_hook.install([this] { return sound_.get(); });
  g_services = this;
}

c_desktop_services::~c_desktop_services() {
  g_services = nullptr;
  // The key and sound hooks capture this. They are removed in the destructor's body, while
  // keyboard_ and sound_ still exist.
  key_state_hook.reset();
  async_key_state_hook.reset();
  cursor_pos_hook.reset();
  open_tablet_packet_source.reset();
  get_screen_cursor.reset();
  set_screen_cursor.reset();
  sound_backend_hook.reset();
  set_screen_cursor_id(crDefault);
  free_screen_cursor_slots();
  forget_foreign_windows();
}
