#pragma once
// The one worker-thread pool of the program. The main thread queues a batch of tasks, runs it
// (working the queue itself while the workers help) and goes on only when every task is done.
// Tasks run in any order and in parallel; they must not start a batch themselves.

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "foundation/ptrvector.h"
#include "foundation/sync.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

class c_task_mgr;

// A unit of work. An owned task (the default) lives on the heap and the pool deletes it when the
// batch is cleared; a task that is not owned belongs to its caller (often its stack frame) and
// must outlive the batch. The done flag is set, with release order, after run has returned.
class c_task {
 public:
  explicit c_task(bool is_owned = true) : owned(is_owned) {}
  virtual ~c_task() { dead_tag = 15263; }
  c_task(const c_task&) = delete;
  c_task& operator=(const c_task&) = delete;

  virtual void run() {}

  int dead_tag = 0;  // 15263 once destroyed
  std::atomic<bool> done{false};
  const bool owned;
};

// One worker thread of the pool. It waits for a batch, works the pool's queue and waits again,
// until its pool stops it; the destructor stops and joins the thread.
class c_thread {
 public:
  explicit c_thread(c_task_mgr* pool) : pool_(pool) {}
  virtual ~c_thread();
  c_thread(const c_thread&) = delete;
  c_thread& operator=(const c_thread&) = delete;

  virtual void set_flag(unsigned char flag) { flag_ = flag; }
  virtual unsigned char get_flag() { return flag_; }

  void start();
  bool started() const { return thread_.joinable(); }
  // Asks the thread to end after its current task; the pool then wakes it and joins it.
  void request_stop() { stop_ = true; }
  void join();
  // Where the worker loop is, for diagnosis: 96 waiting, 101 woken, 104 task taken, 105 dead task
  // found, 107 task accepted, 111 running the task, 112 task finished.
  int step() const { return step_; }

 private:
  friend class c_task_mgr;
  void loop();

  c_task_mgr* pool_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned char> flag_{1};
  std::atomic<int> step_{0};
};

// The pool. The queue lock guards the three task lists and the move of a finished task onto the
// done list; the allocation lock serialises task_mem_alloc/task_mem_free while a batch runs. An
// exception thrown by a task (on any thread) is kept and rethrown by run_tasks after the batch.
class c_task_mgr {
 public:
  explicit c_task_mgr(int thread_count);
  virtual ~c_task_mgr();
  c_task_mgr(const c_task_mgr&) = delete;
  c_task_mgr& operator=(const c_task_mgr&) = delete;

  void add_task(c_task* task);
  // Runs the queued batch to the end; throws "error" when called from inside a batch or when a
  // previous batch was left unfinished.
  void run_tasks();

  int thread_count() const { return thread_count_; }
  int started_threads() const;
  bool running() const { return running_.load(std::memory_order_acquire); }
  c_critical_section& alloc_lock() { return alloc_lock_; }

 private:
  friend class c_thread;

  void run_here();
  void finish();
  // Deletes the batch's owned tasks and empties the batch list.
  void delete_owned_tasks();
  // Runs tasks until the queue is empty; self is null on the calling thread.
  void work_queue(c_thread* self);
  c_task* take_task_locked();
  void dump_lists_locked();

  std::atomic<bool> running_{false};
  // The length of the todo list, read without the lock so that a worker finding nothing to do
  // leaves the lock to those who have.
  std::atomic<int> todo_count_{0};
  int thread_count_;
  ptrvector<c_thread> threads_;
  ptrvector<c_task> task_list_;
  ptrvector<c_task> todo_task_list_;
  ptrvector<c_task> done_task_list_;
  c_critical_section queue_lock_;
  c_critical_section alloc_lock_;
  c_mt_event wake_;
  std::exception_ptr error_;
};

}  // namespace paint

// The global pool for a job, created on first use with one thread fewer than the machine has
// processors. Null on a single-processor machine and for the job "update", which always runs on
// the calling thread.
paint::c_task_mgr* get_task_mgr(const AnsiString& job);
// The global pool while one of its batches runs, else null.
paint::c_task_mgr* running_task_mgr();
// Stops and joins the workers and deletes the global pool; the next get_task_mgr asks the
// processor count again.
void destroy_task_mgr();

// Runs body(0), body(1), ... body(count - 1) on the global pool's threads and the calling one,
// each thread claiming the next index as it finishes one, until an index's body answers false:
// then no further index is begun. The indices run are a prefix, 0 .. answer - 1, each run whole.
// Without a pool (one processor), from inside a batch or for fewer than two indices they run on
// the calling thread, in order. An exception thrown by a body is rethrown here after the batch.
int run_claimed(int count, const std::function<bool(int)>& body);

// The machine's processor count, asked once per pool; tests install other counts.
extern hook<int()> processor_count_hook;
