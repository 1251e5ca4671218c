#pragma once
// The lock and the wake-up event of the worker pool.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace paint {

// A mutual-exclusion lock; lock is the scope guard that holds it.
class c_critical_section {
 public:
  c_critical_section() = default;
  c_critical_section(const c_critical_section&) = delete;
  c_critical_section& operator=(const c_critical_section&) = delete;

  class lock {
   public:
    explicit lock(c_critical_section& cs) : guard_(cs.mutex_) {}

   private:
    std::lock_guard<std::mutex> guard_;
  };

 private:
  std::mutex mutex_;
};

// A pulsed event: pulse wakes every thread waiting at that moment once. A waiter passes the
// generation it saw last, so a pulse that came while it was busy is not lost. release is final:
// it wakes everyone now and later, for shutdown.
class c_mt_event {
 public:
  c_mt_event() = default;
  virtual ~c_mt_event() = default;
  c_mt_event(const c_mt_event&) = delete;
  c_mt_event& operator=(const c_mt_event&) = delete;

  void pulse() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      ++generation_;
    }
    cv_.notify_all();
  }

  void release() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }

  // Returns once the generation differs from seen (and updates seen) or the event is released.
  void wait(uint64_t& seen) {
    std::unique_lock<std::mutex> g(mutex_);
    cv_.wait(g, [&] { return released_ || generation_ != seen; });
    seen = generation_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t generation_ = 0;
  bool released_ = false;
};

}  // namespace paint
