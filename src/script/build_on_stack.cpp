#include "script/build_on_stack.h"

#include <angelscript.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

using namespace AngelScript;

namespace paint::vsk {

namespace {

// Below the stack of a build: a frame that reaches past the stack's end lands in it (no frame of
// the engine is that large), and the build ends there instead of writing over what lies below.
constexpr size_t compile_stack_guard = size_t{64} << 10;

// The stack of a build, mapped here: a stack the thread library made could be one it kept from an
// earlier thread, larger than asked for, and the same text would then go deeper in one process
// than in the other.
class build_stack {
 public:
  explicit build_stack(size_t size) : size_((size + page() - 1) / page() * page()) {
    void* at = ::mmap(nullptr, compile_stack_guard + size_, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (at == MAP_FAILED) return;
    base_ = static_cast<char*>(at);
    if (::mprotect(base_ + compile_stack_guard, size_, PROT_READ | PROT_WRITE) != 0) {
      ::munmap(base_, compile_stack_guard + size_);
      base_ = nullptr;
    }
  }
  ~build_stack() {
    if (base_) ::munmap(base_, compile_stack_guard + size_);
  }
  build_stack(const build_stack&) = delete;
  build_stack& operator=(const build_stack&) = delete;
  // The lowest address of the stack itself, above the guard; null when it could not be mapped.
  void* low() const { return base_ ? base_ + compile_stack_guard : nullptr; }
  size_t size() const { return size_; }

 private:
  static size_t page() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }
  size_t size_;
  char* base_ = nullptr;
};

struct stack_build {
  asIScriptModule* module;
  const std::function<void()>* before;
  int done_fd;
  int result = asERROR;
};

void* run_stack_build(void* arg) {
  auto* build = static_cast<stack_build*>(arg);
  if (*build->before) (*build->before)();
  build->result = build->module->Build();
  // The engine keeps data of its own for each thread that used it until the thread says it is done.
  asThreadCleanup();
  const uint64_t one = 1;
  while (::write(build->done_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  return nullptr;
}

}  // namespace

int build_on_stack(asIScriptModule* module, size_t stack_bytes, int& error, const std::function<void()>& before,
                   const std::function<void(int)>& wait) {
  error = 0;
  const build_stack stack(stack_bytes);
  if (!stack.low()) {
    error = errno;
    return asERROR;
  }
  stack_build build{module, &before, ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  if (build.done_fd < 0) {
    error = errno;
    return asERROR;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack.low(), stack.size());
  // The thread takes no signal that comes from outside: the program's handlers expect the main
  // thread. A fault of its own it still takes.
  sigset_t outside, old;
  sigfillset(&outside);
  for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&outside, s);
  pthread_sigmask(SIG_BLOCK, &outside, &old);
  pthread_t thread;
  const int refused = pthread_create(&thread, &attr, run_stack_build, &build);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attr);
  if (refused != 0) {
    ::close(build.done_fd);
    error = refused;
    return asERROR;
  }
  if (wait) {
    for (pollfd p{build.done_fd, POLLIN, 0}; ::poll(&p, 1, 0) <= 0; p.revents = 0) wait(build.done_fd);
  }
  pthread_join(thread, nullptr);
  ::close(build.done_fd);
  return build.result;
}

}  // namespace paint::vsk
