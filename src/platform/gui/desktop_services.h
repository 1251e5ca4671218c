#pragma once
// The input and desktop services of the window layer, installed by the application object for
// its lifetime: the held-key state behind GetKeyState, the pointer behind GetCursorPos, the
// tablet queues behind the tablet binding's packet source and the proximity messages, the
// screen cursor behind the wait cursor, dropped files, and the sound backend. Each hook of a
// lower library gets its real service here and its default back at the end.

#include <memory>

class c_keyboard;
class c_tablet_proximity;
class sound_backend;

class c_desktop_services {
 public:
  c_desktop_services();
  ~c_desktop_services();
  c_desktop_services(const c_desktop_services&) = delete;
  c_desktop_services& operator=(const c_desktop_services&) = delete;

  c_keyboard& keyboard() { return *keyboard_; }

 private:
  std::unique_ptr<c_keyboard> keyboard_;
  std::unique_ptr<c_tablet_proximity> proximity_;
  std::unique_ptr<sound_backend> sound_;
};

// The services of the running application (null without one).
c_desktop_services* desktop_services();
