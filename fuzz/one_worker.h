#pragma once
// Picture work in a fuzz target (compositing, fills, large dabs, image encoding) runs on the
// calling thread: one fuzzer is one process on one core, and several run side by side. Call
// one_worker() before the first picture is made; later calls do nothing.

#include "foundation/task_mgr.h"
#include "platform/hook.h"

namespace fuzzing {

inline void one_worker() {
  static hook_scope<hook<int()>> one(processor_count_hook, [] { return 1; });
  // A pool made before now asked the machine: it goes, and the next one asks the hook.
  static const bool dropped = (destroy_task_mgr(), true);
  (void)dropped;
}

}  // namespace fuzzing
