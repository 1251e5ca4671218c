#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/pic_update.h"
#include "foundation/task_mem.h"
#include "foundation/task_mgr.h"

namespace {

// Runs each test on a fresh global pool of a machine with the given processor count.
class PoolTest : public ::testing::Test {
 protected:
  void use_processors(int n) {
    destroy_task_mgr();
    count_ = n;
  }
  // Another test of the same process may have made the pool with the machine's count.
  void SetUp() override { destroy_task_mgr(); }
  void TearDown() override { destroy_task_mgr(); }

  int count_ = 4;
  hook_scope<hook<int()>> processors_{processor_count_hook, [this] { return count_; }};
};

class add_task_t : public paint::c_task {
 public:
  add_task_t(std::atomic<long>* sum, long value, bool owned = true) : c_task(owned), sum_(sum), value_(value) {}
  void run() override { sum_->fetch_add(value_, std::memory_order_relaxed); }

 private:
  std::atomic<long>* sum_;
  long value_;
};

class counted_task : public paint::c_task {
 public:
  explicit counted_task(int* deleted) : deleted_(deleted) {}
  ~counted_task() override { ++*deleted_; }

 private:
  int* deleted_;
};

template <typename F>
class fn_task : public paint::c_task {
 public:
  explicit fn_task(F f) : f_(std::move(f)) {}
  void run() override { f_(); }

 private:
  F f_;
};

template <typename F>
paint::c_task* make_task(F f) {
  return new fn_task<F>(std::move(f));
}

// Blocks until n threads have arrived (or a generous time-out, so a fault fails instead of hangs).
bool arrive_and_wait(std::atomic<int>& arrived, int n) {
  arrived.fetch_add(1);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (arrived.load() < n)
    if (std::chrono::steady_clock::now() > deadline) return false;
  return true;
}

}  // namespace

TEST_F(PoolTest, OneProcessorHasNoPool) {
  use_processors(1);
  EXPECT_EQ(get_task_mgr("blend"), nullptr);
  EXPECT_EQ(get_task_mgr(""), nullptr);
  EXPECT_EQ(get_task_mgr("update"), nullptr);
  EXPECT_EQ(running_task_mgr(), nullptr);
}

TEST_F(PoolTest, FourProcessorsGiveThreeWorkersStartedByTheFirstBatch) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(get_task_mgr("drawbitmap2"), pool);
  EXPECT_EQ(get_task_mgr("update"), nullptr);
  EXPECT_EQ(get_task_mgr("Update"), pool);
  EXPECT_EQ(pool->thread_count(), 3);
  EXPECT_EQ(pool->started_threads(), 0);
  pool->run_tasks();  // nothing queued: returns at once and starts nobody
  EXPECT_EQ(pool->started_threads(), 0);

  std::atomic<long> sum{0};
  pool->add_task(new add_task_t(&sum, 5));
  pool->run_tasks();
  EXPECT_EQ(sum.load(), 5);
  EXPECT_EQ(pool->started_threads(), 3);
}

TEST_F(PoolTest, ManySmallBatchesAddUpExactly) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  std::atomic<long> sum{0};
  long expected = 0;
  for (int batch = 0; batch < 500; ++batch) {
    int n = 1 + batch % 9;
    for (int i = 0; i < n; ++i) {
      pool->add_task(new add_task_t(&sum, batch * 10 + i));
      expected += batch * 10 + i;
    }
    pool->run_tasks();
    ASSERT_EQ(sum.load(), expected) << "batch " << batch;
  }
}

TEST_F(PoolTest, EveryThreadTakesPartAndOwnedTasksAreDeleted) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  std::atomic<int> arrived{0};
  std::mutex m;
  std::vector<std::thread::id> ids;
  for (int i = 0; i < 4; ++i)
    pool->add_task(make_task([&] {
      EXPECT_TRUE(arrive_and_wait(arrived, 4));
      std::lock_guard<std::mutex> g(m);
      ids.push_back(std::this_thread::get_id());
    }));
  pool->run_tasks();
  ASSERT_EQ(ids.size(), 4u);
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);

  int deleted = 0;
  for (int i = 0; i < 20; ++i) pool->add_task(new counted_task(&deleted));
  pool->run_tasks();
  EXPECT_EQ(deleted, 20);
}

TEST_F(PoolTest, TasksNotOwnedStayWithTheirCaller) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  std::atomic<long> sum{0};
  std::vector<std::unique_ptr<add_task_t>> mine;
  for (int i = 1; i <= 16; ++i) {
    mine.push_back(std::make_unique<add_task_t>(&sum, i, false));
    pool->add_task(mine.back().get());
  }
  pool->run_tasks();  // a delete here would be a double free at the end of the test
  EXPECT_EQ(sum.load(), 136);
  for (auto& t : mine) {
    EXPECT_TRUE(t->done.load());
    EXPECT_EQ(t->dead_tag, 0);
  }
}

TEST_F(PoolTest, NestedBatchThrowsError) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  for (int i = 0; i < 6; ++i) pool->add_task(make_task([pool] { pool->run_tasks(); }));
  try {
    pool->run_tasks();
    FAIL() << "no exception";
  } catch (const char* e) {
    EXPECT_STREQ(e, "error");
  }
  EXPECT_FALSE(pool->running());
  std::atomic<long> sum{0};
  pool->add_task(new add_task_t(&sum, 7));
  pool->run_tasks();  // the pool is usable after the failed batch
  EXPECT_EQ(sum.load(), 7);
}

TEST_F(PoolTest, ExceptionOnAWorkerIsRethrownOnTheCaller) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> arrived{0};
  std::atomic<int> ran{0};
  for (int i = 0; i < 4; ++i)
    pool->add_task(make_task([&] {
      bool together = arrive_and_wait(arrived, 4);
      ++ran;
      if (together && std::this_thread::get_id() != caller) throw std::runtime_error("worker failed");
    }));
  EXPECT_THROW(pool->run_tasks(), std::runtime_error);
  EXPECT_EQ(ran.load(), 4);
  EXPECT_EQ(running_task_mgr(), nullptr);

  pool->add_task(make_task([] { throw std::runtime_error("caller failed"); }));
  EXPECT_THROW(pool->run_tasks(), std::runtime_error);
  pool->run_tasks();  // the error is not kept for the next batch
}

TEST_F(PoolTest, TaskAllocationsAreSerialisedWhileABatchRuns) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  int calls = 0;  // a plain counter: ThreadSanitizer reports it if the lock is missing
  bool seen_running = false;
  hook_scope<hook<bool(size_t)>> fault(alloc_fault, [&](size_t) {
    ++calls;
    seen_running = seen_running || running_task_mgr() != nullptr;
    return false;
  });
  for (int i = 0; i < 64; ++i)
    pool->add_task(make_task([] {
      void* p = task_mem_alloc(256);
      ASSERT_NE(p, nullptr);
      std::memset(p, 1, 256);
      task_mem_free(p);
    }));
  pool->run_tasks();
  EXPECT_EQ(calls, 64);
  EXPECT_TRUE(seen_running);
  EXPECT_EQ(running_task_mgr(), nullptr);
}

TEST_F(PoolTest, PictureUpdatesGoThroughTheRecomposeHook) {
  std::mutex m;
  std::vector<int> seen;
  auto* pic = reinterpret_cast<paint::Pic*>(0x1000);
  hook_scope<hook<void(paint::Pic*, int, int, int)>> recompose(
      pic_recompose_tile, [&](paint::Pic* p, int x, int y, int level) {
        EXPECT_EQ(p, pic);
        std::lock_guard<std::mutex> g(m);
        seen.push_back(x * 100 + y * 10 + level);
      });
  paint::c_task_mgr* pool = get_task_mgr("blend");
  for (int i = 0; i < 5; ++i) queue_pic_update(pic, i, 2, 1);
  EXPECT_TRUE(seen.empty());
  pool->run_tasks();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{21, 121, 221, 321, 421}));

  use_processors(1);
  queue_pic_update(pic, 9, 0, 1);  // no pool: recomposed at once
  EXPECT_EQ(seen.back(), 901);
}

TEST_F(PoolTest, AWorkerMeetingADestroyedTaskFailsTheBatchAndDeletesNothingTwice) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  // An owned task destroyed before the batch runs; its storage outlives it, as a task's memory
  // may when its owner ends it early.
  alignas(add_task_t) unsigned char storage[sizeof(add_task_t)];
  std::atomic<long> sum{0};
  auto* dead = new (storage) add_task_t(&sum, 1000);
  dead->~add_task_t();
  pool->add_task(dead);
  // The caller takes the last task queued first and holds on to it until a worker has met the
  // destroyed one.
  std::atomic<bool> met{false};
  pool->add_task(make_task([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!dead->done.load(std::memory_order_acquire))
      if (std::chrono::steady_clock::now() > deadline) return;
    met = true;
  }));
  int deleted = 0;
  pool->add_task(new counted_task(&deleted));
  try {
    pool->run_tasks();
    FAIL() << "no exception";
  } catch (const char* e) {
    EXPECT_STREQ(e, "error");
  }
  EXPECT_TRUE(met.load()) << "the destroyed task was never taken by a worker";
  EXPECT_EQ(sum.load(), 0);
  EXPECT_EQ(deleted, 1);  // the live owned task went; the destroyed one was not deleted again
  pool->add_task(new add_task_t(&sum, 7));
  pool->run_tasks();
  EXPECT_EQ(sum.load(), 7);
}

// Waiters are caught both while they still watch the event and after they have gone to sleep on
// it (every other round comes after a pause longer than the watching): each pulse must bring
// every one of them back, or a round never completes.
TEST(mt_event, EveryPulseReachesWaitersWhetherWatchingOrAsleep) {
  paint::c_mt_event event;
  constexpr int waiters = 3, rounds = 120;
  std::atomic<int> arrived{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < waiters; ++i)
    threads.emplace_back([&] {
      uint64_t seen = 0;
      while (!stop) {
        arrived.fetch_add(1);
        event.wait(seen);
      }
    });
  bool complete = true;
  for (int round = 1; round <= rounds && complete; ++round) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < waiters * round && complete) complete = std::chrono::steady_clock::now() < deadline;
    if (round % 2 == 0) std::this_thread::sleep_for(3 * paint::c_mt_event::spin_time);
    event.pulse();
  }
  EXPECT_TRUE(complete) << "a pulse was lost";
  stop = true;
  event.release();
  for (std::thread& t : threads) t.join();
}

// The workers go back to sleep between batches that come after a pause; each batch needs all
// four threads at once, so every sleeping worker must be woken for it.
TEST_F(PoolTest, WorkersAsleepBetweenBatchesAreWokenForTheNext) {
  paint::c_task_mgr* pool = get_task_mgr("blend");
  for (int batch = 0; batch < 12; ++batch) {
    if (batch % 2 == 1) std::this_thread::sleep_for(3 * paint::c_mt_event::spin_time);
    std::atomic<int> arrived{0};
    std::atomic<int> together{0};
    for (int i = 0; i < 4; ++i)
      pool->add_task(make_task([&] { together += arrive_and_wait(arrived, 4) ? 1 : 0; }));
    pool->run_tasks();
    ASSERT_EQ(together.load(), 4) << "batch " << batch;
  }
}

// wake_one brings back a sleeper that has seen the last pulse already (it would sleep through
// the next pulse_one's fellow sleepers otherwise); pulse_one brings back one that has not.
TEST(mt_event, WakeOneAndPulseOneReachSleepers) {
  paint::c_mt_event event;
  std::atomic<int> returns{0};
  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    uint64_t seen = 0;
    while (!stop) {
      event.wait(seen);
      returns.fetch_add(1);
    }
  });
  auto returned = [&](int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (returns.load() < n)
      if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
  };
  // A waiter that is still watching sees no wake_one (it is for sleepers); on a busy machine the
  // waiter may need far longer than its watch to fall asleep, so the test waits until it does.
  auto asleep = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (event.sleeper_count() == 0)
      if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
  };
  bool ok = true;
  for (int round = 0; round < 20 && ok; ++round) {
    ok = asleep();
    if (!ok) break;
    if (round % 2 == 0)
      event.pulse_one();
    else
      event.wake_one();
    ok = returned(round + 1);
  }
  EXPECT_TRUE(ok) << "a sleeper was not woken";
  stop = true;
  event.release();
  waiter.join();
}

namespace {

// run_claimed on one processor (no pool), on two (one worker) and on eight: every index once, a
// stop leaves a prefix run whole, a failing body's exception comes back, and a call from inside
// a batch runs in order on its own thread.
TEST_F(PoolTest, ClaimedIndicesRunOnceEachAndAStopLeavesAPrefix) {
  for (int processors : {1, 2, 8}) {
    SCOPED_TRACE(processors);
    use_processors(processors);
    {
      std::vector<std::atomic<int>> runs(1000);
      EXPECT_EQ(run_claimed(1000, [&](int i) {
                  runs[static_cast<size_t>(i)].fetch_add(1);
                  return true;
                }),
                1000);
      EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& n) { return n.load() == 1; }));
    }
    {
      // Index 300 asks to stop: 0..300 have run, each once; whatever else was claimed meanwhile
      // ran too, and the answer counts it, so the runs are exactly the first answer indices.
      std::vector<std::atomic<int>> runs(1000);
      const int answer = run_claimed(1000, [&](int i) {
        runs[static_cast<size_t>(i)].fetch_add(1);
        return i != 300;
      });
      EXPECT_GE(answer, 301);
      EXPECT_LE(answer, 1000);
      for (int i = 0; i < 1000; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), i < answer ? 1 : 0) << i;
      if (processors == 1) {
        EXPECT_EQ(answer, 301);
      }
    }
    EXPECT_EQ(run_claimed(0, [](int) { return true; }), 0);
    EXPECT_THROW(run_claimed(50,
                             [](int i) {
                               if (i == 7) throw std::runtime_error("seven");
                               return true;
                             }),
                 std::runtime_error);
    // The pool is usable again after the failure, and a nested call stays on its thread.
    std::atomic<int> inner{0};
    EXPECT_EQ(run_claimed(4, [&](int) {
                std::vector<int> order;
                run_claimed(3, [&](int j) {
                  order.push_back(j);
                  return true;
                });
                if (order == std::vector<int>{0, 1, 2}) inner.fetch_add(1);
                return true;
              }),
              4);
    EXPECT_EQ(inner.load(), 4);
  }
}

}  // namespace
