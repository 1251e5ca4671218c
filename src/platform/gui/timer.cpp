#include "platform/gui/timer.h"

#include <QTimer>

#include "platform/gui/guard.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(new QTimer) {
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
    guarded([&] {
      if (on_timer_) on_timer_(this);
    }, this);
  });
}

TTimer::~TTimer() {
  destroying_ = true;
  delete timer_;
}

void TTimer::update() {
  if (enabled_ && interval_ > 0 && on_timer_) timer_->start(static_cast<int>(interval_));
  else timer_->stop();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  update();
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  on_timer_ = std::move(handler);
  update();
}

bool TTimer::running() const { return timer_->isActive(); }
