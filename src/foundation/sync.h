#pragma once
// The lock and the wake-up event of the worker pool.

#include <emmintrin.h>

#include <atomic>
#include <chrono>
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
// Batches come in quick runs (the dabs of a stroke), so a waiter first watches the generation for
// a short while before it sleeps; a pulse then costs no system call unless someone sleeps.
class c_mt_event {
 public:
  // How long a waiter watches before it sleeps.
  static constexpr std::chrono::microseconds spin_time{60};

  c_mt_event() = default;
  virtual ~c_mt_event() = default;
  c_mt_event(const c_mt_event&) = delete;
  c_mt_event& operator=(const c_mt_event&) = delete;

  void pulse() {
    bool sleepers;
    {
      std::lock_guard<std::mutex> g(mutex_);
      generation_.fetch_add(1, std::memory_order_release);
      sleepers = sleepers_ > 0;
    }
    if (sleepers) cv_.notify_all();
  }

  void release() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      released_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
  }

  // Returns once the generation differs from seen (and updates seen) or the event is released.
  void wait(uint64_t& seen) {
    auto changed = [&] {
      return released_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen;
    };
    const auto until = std::chrono::steady_clock::now() + spin_time;
    for (int spins = 1; spins % 64 != 0 || std::chrono::steady_clock::now() < until; ++spins) {
      if (changed()) {
        seen = generation_.load(std::memory_order_acquire);
        return;
      }
      _mm_pause();
    }
    // The sleeper count changes under the lock pulse takes, so a pulse either sees this waiter
    // asleep and wakes it, or comes before the check below.
    std::unique_lock<std::mutex> g(mutex_);
    ++sleepers_;
    cv_.wait(g, changed);
    --sleepers_;
    seen = generation_.load(std::memory_order_acquire);
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> released_{false};
  int sleepers_ = 0;
};

}  // namespace paint
