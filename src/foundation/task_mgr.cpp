#include "foundation/task_mgr.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base_helpers.h"
#include "foundation/dprint.h"

// The pool looks at the dead tag and done flag of a task that may have been destroyed already (that
// is how it notices one); the vptr check of the undefined-behaviour sanitizer would stop it there.
#define QV_TOUCHES_DESTROYED_TASKS __attribute__((no_sanitize("vptr")))

hook<int()> processor_count_hook([] { return static_cast<int>(std::thread::hardware_concurrency()); });

namespace {

int g_processor_count = 0;
std::atomic<paint::c_task_mgr*> g_task_mgr{nullptr};

}  // namespace

namespace paint {

c_thread::~c_thread() {
  request_stop();
  join();
}

void c_thread::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
}

void c_thread::join() {
  if (thread_.joinable()) thread_.join();
}

void c_thread::loop() {
  uint64_t seen = 0;
  while (!stop_) {
    step_ = 96;
    pool_->wake_.wait(seen);
    step_ = 101;
    if (stop_) break;
    pool_->work_queue(this);
  }
}

c_task_mgr::c_task_mgr(int thread_count) : thread_count_(thread_count) {
  for (int i = 0; i < thread_count; ++i) threads_.push_back(new c_thread(this));
}

c_task_mgr::~c_task_mgr() {
  // Every worker must be gone before the event, the locks and the lists it uses.
  for (c_thread* t : threads_) t->request_stop();
  wake_.release();
  for (c_thread* t : threads_) t->join();
  delete_all(threads_);
  delete_owned_tasks();
}

// A task found destroyed (its dead tag set) was deleted by someone else already, and a task
// queued twice is still one task: each live owned task is deleted exactly once.
QV_TOUCHES_DESTROYED_TASKS void c_task_mgr::delete_owned_tasks() {
  std::vector<c_task*> doomed;
  for (c_task* t : task_list_)
    if (t->owned && t->dead_tag == 0 && std::find(doomed.begin(), doomed.end(), t) == doomed.end())
      doomed.push_back(t);
  task_list_.clear();
  for (c_task* t : doomed) delete t;
}

int c_task_mgr::started_threads() const {
  int n = 0;
  for (c_thread* t : threads_) n += t->started() ? 1 : 0;
  return n;
}

void c_task_mgr::add_task(c_task* task) {
  c_critical_section::lock l(queue_lock_);
  task_list_.push_back(task);
  todo_task_list_.push_back(task);
  todo_count_.store(todo_task_list_.size(), std::memory_order_relaxed);
}

QV_TOUCHES_DESTROYED_TASKS void c_task_mgr::dump_lists_locked() {
  auto dump = [](const ptrvector<c_task>& list) {
    int n = min_int(100, list.size());
    for (int i = 0; i < n; ++i) {
      c_task* t = list[static_cast<size_t>(i)];
      dprint(AnsiString(std::to_string(reinterpret_cast<uintptr_t>(t))) + (t->done ? " done" : " todo"));
    }
  };
  dump(task_list_);
  dprint("@@@");
  dump(done_task_list_);
}

void c_task_mgr::run_tasks() {
  {
    c_critical_section::lock l(queue_lock_);
    if (task_list_.empty()) return;
    // A task starting a batch is checked first: its pool is mid-batch, not left unfinished.
    if (running_) throw "error";
    if (!done_task_list_.empty()) {
      dump_lists_locked();
      throw "error";
    }
    if (todo_task_list_.size() != task_list_.size()) dprint("todo_task_list.size() != task_list.size()");
  }
  run_here();
  running_.store(false, std::memory_order_release);
  finish();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

QV_TOUCHES_DESTROYED_TASKS void c_task_mgr::run_here() {
  for (c_thread* t : threads_) t->start();
  running_.store(true, std::memory_order_release);
  wake_.pulse_one();
  work_queue(nullptr);
  int spins = 0;
  for (c_task* t : task_list_) {
    while (!t->done.load(std::memory_order_acquire)) {
      _mm_pause();
      // Lets a worker that shares this processor finish its task.
      if (++spins % 64 == 0) std::this_thread::yield();
    }
  }
}

c_task* c_task_mgr::take_task_locked() {
  if (!running_ || todo_task_list_.empty()) return nullptr;
  c_task* t = todo_task_list_.back();
  todo_task_list_.pop_back();
  todo_count_.store(todo_task_list_.size(), std::memory_order_relaxed);
  return t;
}

QV_TOUCHES_DESTROYED_TASKS void c_task_mgr::work_queue(c_thread* self) {
  auto step = [self](int s) {
    if (self) self->step_ = s;
  };
  c_task* task;
  if (self && todo_count_.load(std::memory_order_relaxed) == 0) return;
  {
    c_critical_section::lock l(queue_lock_);
    task = take_task_locked();
  }
  // A worker that finds more work than its own task wakes the next sleeper.
  if (self && task && todo_count_.load(std::memory_order_relaxed) > 0) wake_.wake_one();
  while (task) {
    std::exception_ptr failure;
    step(104);
    try {
      if (task->dead_tag != 0) {
        step(105);
        throw "error";
      }
      step(107);
      step(111);
      task->run();
      step(112);
    } catch (...) {
      failure = std::current_exception();
    }
    c_critical_section::lock l(queue_lock_);
    if (failure && !error_) error_ = failure;
    c_task* next = take_task_locked();
    task->done.store(true, std::memory_order_release);
    done_task_list_.push_back(task);
    task = next;
  }
}

QV_TOUCHES_DESTROYED_TASKS void c_task_mgr::finish() {
  c_critical_section::lock l(queue_lock_);
  for (c_task* t : task_list_)
    if (!t->done.load(std::memory_order_acquire)) throw "error";
  delete_owned_tasks();
  done_task_list_.clear();
  todo_task_list_.clear();
  todo_count_.store(0, std::memory_order_relaxed);
}

}  // namespace paint

paint::c_task_mgr* get_task_mgr(const AnsiString& job) {
  if (g_processor_count == 0) g_processor_count = max_int(1, processor_count_hook());
  if (g_processor_count <= 1 || job == "update") return nullptr;
  paint::c_task_mgr* pool = g_task_mgr.load(std::memory_order_acquire);
  if (!pool) {
    pool = new paint::c_task_mgr(g_processor_count - 1);
    g_task_mgr.store(pool, std::memory_order_release);
  }
  return pool;
}

paint::c_task_mgr* running_task_mgr() {
  paint::c_task_mgr* pool = g_task_mgr.load(std::memory_order_acquire);
  return pool && pool->running() ? pool : nullptr;
}

namespace {

// One of run_claimed's tasks: each copy claims indices from the shared counter.
struct claiming_task : paint::c_task {
  claiming_task(std::atomic<int>& next, std::atomic<bool>& stop, int count, const std::function<bool(int)>& body)
      : paint::c_task(false), next_(next), stop_(stop), count_(count), body_(body) {}
  void run() override {
    // The stop flag is read before the claim, so an index once claimed is always run: those
    // run stay a prefix.
    while (!stop_.load(std::memory_order_acquire)) {
      const int i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= count_) return;
      if (!body_(i)) stop_.store(true, std::memory_order_release);
    }
  }
  std::atomic<int>& next_;
  std::atomic<bool>& stop_;
  const int count_;
  const std::function<bool(int)>& body_;
};

}  // namespace

int run_claimed(int count, const std::function<bool(int)>& body) {
  if (count <= 0) return 0;
  paint::c_task_mgr* pool = count >= 2 && !running_task_mgr() ? get_task_mgr("") : nullptr;
  if (!pool) {
    for (int i = 0; i < count; ++i)
      if (!body(i)) return i + 1;
    return count;
  }
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  const int tasks = std::min(count, pool->thread_count() + 1);
  std::vector<std::unique_ptr<claiming_task>> batch;
  batch.reserve(static_cast<size_t>(tasks));
  for (int t = 0; t < tasks; ++t) {
    batch.push_back(std::make_unique<claiming_task>(next, stop, count, body));
    pool->add_task(batch.back().get());
  }
  pool->run_tasks();
  return std::min(next.load(std::memory_order_relaxed), count);
}

void destroy_task_mgr() {
  delete g_task_mgr.exchange(nullptr, std::memory_order_acq_rel);
  g_processor_count = 0;
}
