#pragma once
// Exceptions never unwind through Qt: every entry from Qt into the program's code (an event, a
// signal, a timer, the idle pass) runs inside guarded, which hands an escaping exception to the
// application's exception box and carries on.

#include <utility>

class TObject;

// Call from inside a catch block: shows the exception in the application's exception box (or
// on stderr when there is no application).
void handle_current_exception(TObject* sender = nullptr) noexcept;

// How many calls from Qt into the program are running. While one runs, a widget may be inside
// its own event, so a control freed then lets its widget go only once the event is done.
int& dispatch_depth();

template <typename F>
bool guarded(F&& f, TObject* sender = nullptr) noexcept {
  ++dispatch_depth();
  struct leave {
    ~leave() { --dispatch_depth(); }
  } on_exit;
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    handle_current_exception(sender);
    return false;
  }
}
