#pragma once
// Exceptions never unwind through Qt: every entry from Qt into the program's code (an event, a
// signal, a timer, the idle pass) runs inside guarded, which hands an escaping exception to the
// application's exception box and carries on.

#include <utility>

class TObject;

// Call from inside a catch block: shows the exception in the application's exception box (or
// on stderr when there is no application).
void handle_current_exception(TObject* sender = nullptr) noexcept;

template <typename F>
bool guarded(F&& f, TObject* sender = nullptr) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    handle_current_exception(sender);
    return false;
  }
}
