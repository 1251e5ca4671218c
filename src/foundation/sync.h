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
// Waking a sleeper is dear on some machines (up to a millisecond for a handful of threads), so
// pulse_one wakes a single sleeper, and whoever finds more work than it can do wakes the next
// with wake_one: the thread that pulses pays for one wake-up at most.
class c_mt_event {
 public:
  // How long a waiter watches before it sleeps.
  static constexpr std::chrono::microseconds spin_time{60};

  c_mt_event() = default;
  virtual ~c_mt_event() = default;
  c_mt_event(const c_mt_event&) = delete;
  c_mt_event& operator=(const c_mt_event&) = delete;

  void pulse() { advance(false); }
  // Like pulse, but wakes at most one sleeper; those watching see the pulse all the same.
  void pulse_one() { advance(true); }

  // Wakes one sleeper, if there is one, whatever generation it saw last.
  void wake_one() {
    if (sleepers_.load(std::memory_order_relaxed) == 0) return;
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (wake_calls_ >= sleepers_.load(std::memory_order_relaxed)) return;
      ++wake_calls_;
    }
    cv_.notify_one();
  }

  // How many waiters sleep now (they watch first, so a waiter just called is not counted yet).
  int sleeper_count() {
    std::lock_guard<std::mutex> g(mutex_);
    return sleepers_.load(std::memory_order_relaxed);
  }

  void release() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      released_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
  }

  // Returns once the generation differs from seen (and updates seen), the event is released or
  // wake_one picked this waiter.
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
    sleepers_.fetch_add(1, std::memory_order_relaxed);
    cv_.wait(g, [&] { return changed() || wake_calls_ > 0; });
    // Whatever woke this waiter, it answers a wake_one call: a waiter that would have slept on
    // (it saw the last pulse already) wakes only for one.
    if (wake_calls_ > 0) --wake_calls_;
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    seen = generation_.load(std::memory_order_acquire);
  }

 private:
  void advance(bool one) {
    bool sleepers;
    {
      std::lock_guard<std::mutex> g(mutex_);
      generation_.fetch_add(1, std::memory_order_release);
      sleepers = sleepers_.load(std::memory_order_relaxed) > 0;
    }
    if (!sleepers) return;
    if (one)
      cv_.notify_one();
    else
      cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> released_{false};
  // Changed under the lock; read without it only to skip the lock when nobody sleeps.
  std::atomic<int> sleepers_{0};
  int wake_calls_ = 0;  // wake_one calls no sleeper has answered yet
};

}  // namespace paint
