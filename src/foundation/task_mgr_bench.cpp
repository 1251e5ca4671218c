// Latency of a batch of empty tasks on the pool of a 4-processor machine, beside the same tasks
// run one after the other on the calling thread.

#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/task_mgr.h"

namespace {

class empty_task : public paint::c_task {
 public:
  empty_task() : c_task(false) {}
};

void BM_pool_empty_batch(benchmark::State& state) {
  hook_scope<hook<int()>> four(processor_count_hook, [] { return 4; });
  destroy_task_mgr();
  paint::c_task_mgr* pool = get_task_mgr("bench");
  std::vector<empty_task> tasks(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (empty_task& t : tasks) {
      t.done.store(false, std::memory_order_relaxed);
      pool->add_task(&t);
    }
    pool->run_tasks();
  }
  destroy_task_mgr();
}

void BM_caller_empty_batch(benchmark::State& state) {
  std::vector<empty_task> tasks(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (empty_task& t : tasks) {
      benchmark::DoNotOptimize(&t);
      t.run();
      t.done.store(true, std::memory_order_release);
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_pool_empty_batch)->Name("pool_empty_batch/3_workers/tasks")->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_caller_empty_batch)->Name("caller_empty_batch/tasks")->Arg(2)->Arg(4)->Arg(8);
