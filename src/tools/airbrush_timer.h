#pragma once
// A 50 ms window timer and the airbrush's use of it: while an airbrush stroke is held still, the
// brush type keeps spraying on each tick. The timer object owns its platform timer and the event
// object the timer calls; both go with it, so deleting the timer stops the ticks at once.

#include <memory>

#include "platform/gui/component.h"

class TTimer;

namespace paint {

class c_ctools;

class c_timer {
 public:
  // The event object: the platform timer's OnTimer goes to the owning c_timer.
  class TTimerObj : public TObject {
   public:
    explicit TTimerObj(c_timer* t) : owner(t) {}
    void OnTimer(TObject* sender);
    c_timer* owner;
  };

  // Starts ticking every 50 ms.
  c_timer();
  virtual ~c_timer();
  c_timer(const c_timer&) = delete;
  c_timer& operator=(const c_timer&) = delete;

  virtual void on_timer() {}

  std::unique_ptr<TTimer> timer;
  std::unique_ptr<TTimerObj> event;
};

// Exists from an airbrush press to its release; each tick is the brush type's idle work.
class c_airbrush_timer : public c_timer {
 public:
  explicit c_airbrush_timer(c_ctools* o) : owner(o) {}
  void on_timer() override;

  c_ctools* owner;  // not owned
};

}  // namespace paint
