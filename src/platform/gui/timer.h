#pragma once
// The platform library's timer over a Qt timer. It runs while it is enabled, has a positive
// interval and has an OnTimer handler; an exception in the handler goes to the exception box
// and the timer keeps running.

#include "platform/gui/component.h"

class QTimer;

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  void SetOnTimer(TNotifyEvent handler);
  const TNotifyEvent& OnTimer() const { return on_timer_; }
  bool running() const;

 private:
  void update();

  QTimer* timer_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  TNotifyEvent on_timer_;
};
