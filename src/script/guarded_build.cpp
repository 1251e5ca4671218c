#include "script/guarded_build.h"

#include <angelscript.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/base_helpers.h"
#include "platform/language.h"

using namespace AngelScript;

namespace paint::vsk {

hook<pid_t()> checker_fork([] { return ::fork(); });
hook<void(std::string_view)> checker_compiles([](std::string_view) {});
hook<void(std::string_view)> program_compiles([](std::string_view) {});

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

namespace {

// The messages, over stream sockets from the program to the keeper and from the keeper to the
// worker:
//   build:   'B', u32 name size, name, u64 stack size of the build, u32 section count, then per
//            section u32 name size, name, u64 text size, text;
//   discard: 'D', u32 name size, name.
// A build is answered with 'K' (compiled), 'F' and an i32 wait status (the engine ended the
// worker while it compiled the text), 'U' and an i32 errno (no worker could be forked, or no
// thread started for the build) or 'L' and an i32 wait status (the worker ended twice before it
// took the text); a discard is not answered. The worker first answers 'R' once it holds the whole
// request, then 'K', 'U' or 'E', which stands for 'K' when the module did not compile (it is
// empty).
constexpr char build_request = 'B';
constexpr char discard_request = 'D';
constexpr char built_answer = 'K';
constexpr char empty_answer = 'E';
constexpr char failed_answer = 'F';
constexpr char refused_answer = 'U';
constexpr char lost_answer = 'L';
constexpr char received_answer = 'R';
// The program asks whether the user wants to stop the wait this often.
constexpr auto stop_poll = std::chrono::milliseconds(50);
// A worker has this long to take a request sent to it (a worker does nothing but wait for one):
// one that takes none of it, or does not say it holds it, in that time is stopped or stuck, and is
// replaced.
constexpr auto worker_take_grace = std::chrono::seconds(2);
// Beyond the address space the worker's fork gave it, it may take this much: a text that makes the
// engine take memory without end fails an allocation there, and ends the worker of it, long
// before the system's out-of-memory killer would end it (or the program) with a SIGKILL that
// tells nothing of the text.
constexpr uint64_t worker_memory_headroom = uint64_t{2} << 30;

// A message as the chunks it is sent in: small heads of numbers and names, and the texts
// themselves, which are not copied.
class message {
 public:
  message(char kind, std::string_view module, const std::vector<section_text>* sections, uint64_t stack = 0) {
    heads_.reserve(2 + (sections ? sections->size() : 0));
    std::string head(1, kind);
    put_name(head, module);
    if (sections) {
      put(head, stack);
      put(head, static_cast<uint32_t>(sections->size()));
      end_head(std::move(head));
      for (const section_text& s : *sections) {
        std::string h;
        put_name(h, s.name);
        put(h, static_cast<uint64_t>(s.text.size()));
        end_head(std::move(h));
        chunks_.push_back(s.text);
      }
    } else {
      end_head(std::move(head));
    }
  }
  const std::vector<std::string_view>& chunks() const { return chunks_; }

 private:
  template <typename T>
  static void put(std::string& to, T value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  static void put_name(std::string& to, std::string_view name) {
    put(to, static_cast<uint32_t>(name.size()));
    to.append(name);
  }
  void end_head(std::string&& head) {
    heads_.push_back(std::move(head));  // reserved: the views already taken stay valid
    chunks_.push_back(heads_.back());
  }

  std::vector<std::string> heads_;
  std::vector<std::string_view> chunks_;
};

// What the checker's processes read of a message.
struct request {
  char kind = 0;
  std::string module;
  uint64_t stack = 0;
  std::vector<std::pair<std::string, std::string>> sections;
};

// The checker's processes do nothing but these exchanges: they block. Moves the whole size with io
// (a read or a send of at most `left` bytes at `done`), again after an interruption.
template <typename Io>
bool whole(size_t size, Io io) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = io(done, size - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      return false;
  }
  return true;
}

bool read_exact(int fd, void* to, size_t size) {
  auto* at = static_cast<char*>(to);
  return whole(size, [&](size_t done, size_t left) { return ::read(fd, at + done, left); });
}

bool write_exact(int fd, const void* from, size_t size) {
  const auto* at = static_cast<const char*>(from);
  return whole(size, [&](size_t done, size_t left) { return ::send(fd, at + done, left, MSG_NOSIGNAL); });
}

template <typename T>
bool read_number(int fd, T& value) {
  return read_exact(fd, &value, sizeof value);
}

bool read_text(int fd, std::string& text, uint64_t size) {
  text.resize(size);
  return read_exact(fd, text.data(), size);
}

bool read_request(int fd, request& r) {
  uint32_t size = 0;
  if (!read_exact(fd, &r.kind, 1) || !read_number(fd, size) || !read_text(fd, r.module, size)) return false;
  r.sections.clear();
  if (r.kind != build_request) return r.kind == discard_request;
  uint32_t count = 0;
  if (!read_number(fd, r.stack) || !read_number(fd, count)) return false;
  r.sections.resize(count);
  for (auto& [name, text] : r.sections) {
    uint64_t text_size = 0;
    if (!read_number(fd, size) || !read_text(fd, name, size) || !read_number(fd, text_size) ||
        !read_text(fd, text, text_size))
      return false;
  }
  return true;
}

// How a request to the worker went: taken, the worker gone, or the worker silent (it took nothing
// for worker_take_grace: stopped, or stuck).
enum class worker_took { all, gone, nothing };

// Sends the request on to the worker.
worker_took forward(int fd, const request& r) {
  std::vector<section_text> sections;
  for (const auto& [name, text] : r.sections) sections.push_back({name, text});
  const message m(r.kind, r.module, r.kind == build_request ? &sections : nullptr, r.stack);
  for (std::string_view chunk : m.chunks()) {
    for (size_t done = 0; done < chunk.size();) {
      const ssize_t n = ::send(fd, chunk.data() + done, chunk.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(worker_take_grace.count()));
        if (ready == 0) return worker_took::nothing;
        if (ready < 0 && errno != EINTR) return worker_took::gone;
      } else if (n == 0 || errno != EINTR) {
        return worker_took::gone;
      }
    }
  }
  return worker_took::all;
}

bool answer(int fd, char kind, int32_t value) {
  char bytes[1 + sizeof value] = {kind};
  std::memcpy(bytes + 1, &value, sizeof value);
  return write_exact(fd, bytes, sizeof bytes);
}

// The request done in this process's engine: the module compiled on the stack the request names
// (its global variables are not initialised: no script runs in a checker), or discarded; false
// when the module did not compile, with the errno in `error` when no thread could be started for
// the build. A build replaces the module as the program's build replaces its contents; a new
// module also drops the texts the program had handed its module when it forked the keeper, which
// come again with the request.
bool apply(asIScriptEngine* engine, const request& r, int& error) {
  error = 0;
  if (r.kind == discard_request) {
    if (asIScriptModule* m = engine->GetModule(r.module.c_str(), asGM_ONLY_IF_EXISTS)) m->Discard();
    return true;
  }
  asIScriptModule* m = engine->GetModule(r.module.c_str(), asGM_ALWAYS_CREATE);
  if (!m) return false;
  for (const auto& [name, text] : r.sections) m->AddScriptSection(name.c_str(), text.data(), text.size(), 0);
  return build_on_stack(m, r.stack, error) >= 0;
}

// What a fork of the program (or of the keeper) does first: it ends with its parent, goes by a
// name of its own in process lists, takes every signal the default way (the program's SIGTERM
// handler would write to the program's pipe), keeps no descriptor but its socket (none of the
// window system's, none of another checker's), writes nothing anywhere (the engine's assertion
// text included), and keeps the engine's messages and the scripts' global initialisers to itself.
// Answers its socket.
int become_checker(asIScriptEngine* engine, int fd, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::prctl(PR_SET_NAME, "qv-script-check");
  if (::getppid() != parent) ::_exit(0);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) ::_exit(1);
  if (kept > 3) ::close_range(3, static_cast<unsigned>(kept) - 1, 0);
  ::close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int std_fd = 0; std_fd <= 2; ++std_fd)
    if (null >= 0 && null != std_fd) ::dup2(null, std_fd);
  if (null > 2) ::close(null);
  engine->ClearMessageCallback();
  engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
  return kept;
}

// The worker's memory limit: worker_memory_headroom beyond what it holds now, or a lower limit
// it was given.
void limit_worker_memory() {
  char statm[64] = {};
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = ::read(fd, statm, sizeof statm - 1);
  ::close(fd);
  if (n <= 0) return;
  const uint64_t pages = std::strtoull(statm, nullptr, 10);
  rlimit limit{};
  if (pages == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0) return;
  const uint64_t wanted = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + worker_memory_headroom;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= wanted) return;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return;
  limit.rlim_cur = wanted;
  ::setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void worker_loop(asIScriptEngine* engine, int fd) {
  limit_worker_memory();
  request r;
  while (read_request(fd, r)) {
    const bool build = r.kind == build_request;
    if (build) {
      if (!write_exact(fd, &received_answer, 1)) break;
      checker_compiles(r.module);
    }
    int error = 0;
    const bool built = apply(engine, r, error);
    if (!build) continue;
    if (error != 0 ? !answer(fd, refused_answer, error) : !write_exact(fd, built ? &built_answer : &empty_answer, 1))
      break;
  }
  ::_exit(0);
}

// Waits for a process of the checker to end, for at most the grace given, then ends it; how it
// ended (-1 when that cannot be told). A process that is already ending keeps its own status.
int end_process(pid_t pid, std::chrono::milliseconds grace) {
  int status = 0;
  for (auto until = std::chrono::steady_clock::now() + grace; std::chrono::steady_clock::now() < until;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;
    ::usleep(1000);
  }
  ::kill(pid, SIGKILL);
  pid_t r;
  while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return r == pid ? status : -1;
}

// How a wait for the worker's next answer ended.
enum class worker_said {
  reply,         // its answer's first byte
  broke_off,     // it closed its socket: it ended
  silent,        // nothing within the time given
  program_gone,  // the program closed its socket meanwhile (it gave up the wait: nothing else
                 // comes from it while a check runs)
};

// Waits for the worker's answer, for at most `at_most` (forever when negative).
worker_said await_worker(int worker_fd, int program_fd, std::chrono::milliseconds at_most, char& reply) {
  pollfd p[2] = {{worker_fd, POLLIN, 0}, {program_fd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(p, 2, at_most.count() < 0 ? -1 : static_cast<int>(at_most.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return worker_said::broke_off;
    }
    if (ready == 0) return worker_said::silent;
    if (p[1].revents != 0) return worker_said::program_gone;
    if (p[0].revents != 0) return read_exact(worker_fd, &reply, 1) ? worker_said::reply : worker_said::broke_off;
  }
}

// Forks a process of the checker that runs loop over its end of a new socket pair; 0 with the
// child's pid and this process's end of the pair, or the errno of the refusal.
int fork_checker(asIScriptEngine* engine, void (*loop)(asIScriptEngine*, int), pid_t& child, int& fd) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return errno;
  const pid_t parent = ::getpid();
  const pid_t pid = checker_fork();
  if (pid < 0) {
    const int error = errno != 0 ? errno : EAGAIN;
    ::close(pair[0]);
    ::close(pair[1]);
    return error;
  }
  if (pid == 0) {
    ::close(pair[0]);
    loop(engine, become_checker(engine, pair[1], parent));
  }
  ::close(pair[1]);
  child = pid;
  fd = pair[0];
  return 0;
}

// Forks a worker from the keeper; 0, or the errno of the refusal.
int start_worker(asIScriptEngine* engine, pid_t& worker, int& worker_fd) {
  return fork_checker(engine, worker_loop, worker, worker_fd);
}

// How a build request put to the worker ended.
enum class worker_end {
  built,           // compiled
  empty,           // did not compile: the module is empty there
  no_thread,       // the worker could not start the build's thread (the errno in `value`)
  died_compiling,  // the worker ended after it took the text
  lost_before,     // the worker was gone, or went, before it took the text
  took_nothing,    // the worker did not take the text in time (stopped, or stuck)
  program_gone,    // the program closed its socket meanwhile
};

worker_end ask_worker(int worker_fd, int program_fd, const request& r, int32_t& value) {
  switch (forward(worker_fd, r)) {
    case worker_took::all: break;
    case worker_took::gone: return worker_end::lost_before;
    case worker_took::nothing: return worker_end::took_nothing;
  }
  char reply = 0;
  switch (await_worker(worker_fd, program_fd, worker_take_grace, reply)) {
    case worker_said::reply: break;
    case worker_said::silent: return worker_end::took_nothing;
    case worker_said::program_gone: return worker_end::program_gone;
    case worker_said::broke_off: return worker_end::lost_before;
  }
  if (reply != received_answer) return worker_end::lost_before;
  // The compile itself may take as long as the program lets it.
  switch (await_worker(worker_fd, program_fd, std::chrono::milliseconds(-1), reply)) {
    case worker_said::reply: break;
    case worker_said::program_gone: return worker_end::program_gone;
    default: return worker_end::died_compiling;
  }
  if (reply == built_answer) return worker_end::built;
  if (reply == empty_answer) return worker_end::empty;
  if (reply == refused_answer && read_number(worker_fd, value)) return worker_end::no_thread;
  return worker_end::died_compiling;
}

// Whether a worker that ended while it compiled a text, as waitpid tells it, ended of the text. The
// worker does nothing else then, so a fault of its own (a crash, an assertion, a frame or an
// allocation past its stack's guard or its memory limit) or a status it chose (a sanitizer's
// report ends a process with one) is the engine's failing on the text. Every other signal comes
// from outside: a user ending processes (SIGTERM, SIGKILL), a session that ends, the system's
// out-of-memory killer (which the worker's own memory limit keeps the text from calling up), the
// keeper's own SIGKILL (sent only to a worker that took no text, or that had ended already). A
// fault signal sent from outside would be taken for the text's: no one ends a process with one.
bool ended_of_the_text(int status) {
  if (status == -1) return false;
  if (WIFEXITED(status)) return WEXITSTATUS(status) != 0;
  if (!WIFSIGNALED(status)) return false;
  switch (WTERMSIG(status)) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS: return true;
    default: return false;
  }
}

// The keeper: each module goes to the worker, which compiles it and keeps it, so the worker's
// engine holds what the program's holds. The keeper holds what the program held when the worker
// was forked, and a list of what the worker built and discarded since; a worker the engine ended
// is told to the program, and before the next worker is forked the keeper catches up on that list
// (every entry of it came through a worker, so it comes through here). A module that did not
// compile is empty, as a discarded one is gone: its builds are dropped from the list, and it is
// listed as discarded only when the keeper holds it (a console run's module, made after the
// keeper, is not: the list does not grow with the console's runs).
void note_discard(std::vector<request>& since_fork, asIScriptEngine* engine, request&& discard) {
  const auto built = std::remove_if(since_fork.begin(), since_fork.end(), [&](const request& e) {
    return e.kind == build_request && e.module == discard.module;
  });
  since_fork.erase(built, since_fork.end());
  if (engine->GetModule(discard.module.c_str(), asGM_ONLY_IF_EXISTS)) {
    discard.kind = discard_request;
    discard.sections.clear();
    since_fork.push_back(std::move(discard));
  }
}

[[noreturn]] void keeper_loop(asIScriptEngine* engine, int fd) {
  pid_t worker = -1;
  int worker_fd = -1;
  std::vector<request> since_fork;
  // A worker that broke off is ending: it is waited for; one that is asked to go is ended at once.
  auto drop_worker = [&](std::chrono::milliseconds grace) {
    ::close(worker_fd);
    const int status = end_process(worker, grace);
    worker = -1;
    worker_fd = -1;
    return status;
  };
  request r;
  while (read_request(fd, r)) {
    if (r.kind == discard_request) {
      if (worker > 0 && forward(worker_fd, r) != worker_took::all) drop_worker(std::chrono::milliseconds(0));
      note_discard(since_fork, engine, std::move(r));
      continue;
    }
    // A worker that was gone before it took the text (ended from outside while it waited), that
    // does not take it (stopped), or that ends while it compiles it of something the text cannot
    // do (ended from outside) says nothing of the text: it is replaced and the next one is given
    // the text, once.
    bool answered = false;
    for (int attempt = 0; !answered; ++attempt) {
      if (worker < 0) {
        int ignored = 0;
        for (const request& e : since_fork) apply(engine, e, ignored);
        since_fork.clear();
        if (const int error = start_worker(engine, worker, worker_fd)) {
          answered = answer(fd, refused_answer, error);
          break;
        }
      }
      int32_t value = 0;
      const worker_end end = ask_worker(worker_fd, fd, r, value);
      if (end == worker_end::program_gone) break;
      if (end == worker_end::built || end == worker_end::empty) {
        answered = write_exact(fd, &built_answer, 1);
      } else if (end == worker_end::no_thread) {
        answered = answer(fd, refused_answer, value);
      } else {
        const bool took_nothing = end == worker_end::took_nothing;
        const int status = drop_worker(took_nothing ? std::chrono::seconds(0) : std::chrono::seconds(2));
        if (end == worker_end::died_compiling && ended_of_the_text(status))
          answered = answer(fd, failed_answer, status);
        else if (attempt == 0)
          continue;
        else
          answered = answer(fd, lost_answer, took_nothing ? worker_took_no_text : status);
      }
      if (!answered) break;
      if (end == worker_end::built)
        since_fork.push_back(std::move(r));
      else if (end == worker_end::empty || end == worker_end::no_thread)
        note_discard(since_fork, engine, std::move(r));
    }
    if (!answered) break;
  }
  // The program is gone or done with the checker: the worker goes first, so that no process of
  // the checker outlives it unreaped.
  if (worker > 0) drop_worker(std::chrono::milliseconds(0));
  ::_exit(0);
}

}  // namespace

uint64_t registration_signature(asIScriptEngine* engine) {
  uint64_t s = 1469598103934665603ull;
  auto mix = [&s](uint64_t v) { s = (s ^ v) * 1099511628211ull; };
  mix(engine->GetGlobalFunctionCount());
  mix(engine->GetGlobalPropertyCount());
  mix(engine->GetFuncdefCount());
  mix(engine->GetTypedefCount());
  mix(engine->GetObjectTypeCount());
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
    const asITypeInfo* type = engine->GetObjectTypeByIndex(i);
    mix(type->GetFactoryCount());
    mix(type->GetBehaviourCount());
    mix(type->GetMethodCount());
    mix(type->GetPropertyCount());
  }
  mix(engine->GetEnumCount());
  for (asUINT i = 0; i < engine->GetEnumCount(); ++i) mix(engine->GetEnumByIndex(i)->GetEnumValueCount());
  for (int p = 1; p < asEP_LAST_PROPERTY; ++p) mix(engine->GetEngineProperty(static_cast<asEEngineProp>(p)));
  return s;
}

compile_checker::compile_checker(asIScriptEngine* engine) : engine_(engine) {}

compile_checker::~compile_checker() { end_keeper(); }

bool compile_checker::start(int& error) {
  const uint64_t signature = registration_signature(engine_);
  if (keeper_ > 0 && signature == signature_) return true;
  end_keeper();
  pid_t keeper = -1;
  int fd = -1;
  if ((error = fork_checker(engine_, keeper_loop, keeper, fd)) != 0) return false;
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  keeper_ = keeper;
  socket_ = fd;
  signature_ = signature;
  return true;
}

void compile_checker::end_keeper() {
  if (keeper_ > 0) reap_keeper();
}

int compile_checker::reap_keeper() {
  // The keeper sees its socket close, ends its worker and goes; one that does not is ended.
  ::close(socket_);
  const int status = end_process(keeper_, std::chrono::seconds(2));
  keeper_ = -1;
  socket_ = -1;
  return status;
}

compile_verdict compile_checker::check(std::string_view module, const std::vector<section_text>& sections,
                                       size_t program_stack, const std::function<bool()>& stop_asked) {
  const message m(build_request, module, &sections, checker_stack_for(program_stack));
  const auto until = std::chrono::steady_clock::now() + deadline;
  compile_verdict verdict;
  // A keeper that is gone (ended from outside, before or during the check) says nothing of the
  // text: a new one is forked and asked again, once.
  for (int attempt = 0;; ++attempt) {
    verdict = compile_verdict();
    if (!start(verdict.error)) {
      verdict.what = compile_verdict::kind::no_checker;
      return verdict;
    }
    int lost_status = 0;
    if (exchange(m.chunks(), until, stop_asked, verdict, lost_status)) return verdict;
    if (attempt == 1) {
      verdict.what = compile_verdict::kind::checker_lost;
      verdict.wait_status = lost_status;
      return verdict;
    }
  }
}

bool compile_checker::exchange(const std::vector<std::string_view>& chunks, std::chrono::steady_clock::time_point until,
                               const std::function<bool()>& stop_asked, compile_verdict& verdict, int& lost_status) {
  using clock = std::chrono::steady_clock;
  size_t chunk = 0, offset = 0;
  char reply[5] = {};
  size_t got = 0;
  clock::time_point next_ask = clock::now() + stop_poll;
  auto lost = [&] {
    lost_status = reap_keeper();
    return false;
  };
  for (;;) {
    while (chunk < chunks.size()) {
      if (offset == chunks[chunk].size()) {
        ++chunk;
        offset = 0;
        continue;
      }
      const ssize_t n =
          ::send(socket_, chunks[chunk].data() + offset, chunks[chunk].size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        offset += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        return lost();
      }
    }
    const bool sent = chunk == chunks.size();
    if (sent) {
      const size_t wanted = got > 0 && reply[0] != built_answer ? sizeof reply : 1;
      const ssize_t n = ::recv(socket_, reply + got, wanted - got, MSG_DONTWAIT);
      if (n > 0) {
        got += static_cast<size_t>(n);
        if (reply[0] == built_answer) return true;
        if (reply[0] != failed_answer && reply[0] != refused_answer && reply[0] != lost_answer) return lost();
        if (got == sizeof reply) {
          int32_t value = 0;
          std::memcpy(&value, reply + 1, sizeof value);
          if (reply[0] == refused_answer) {
            verdict.what = compile_verdict::kind::no_checker;
            verdict.error = value;
          } else {
            verdict.what = reply[0] == failed_answer ? compile_verdict::kind::engine_failed
                                                     : compile_verdict::kind::checker_lost;
            verdict.wait_status = value;
          }
          return true;
        }
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return lost();
    }
    const clock::time_point now = clock::now();
    if (now >= until) {
      reap_keeper();
      verdict.what = compile_verdict::kind::too_slow;
      return true;
    }
    if (now >= next_ask) {
      next_ask = now + stop_poll;
      if (stop_asked && stop_asked()) {
        reap_keeper();
        verdict.what = compile_verdict::kind::stopped;
        return true;
      }
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(until, next_ask) - now);
    const short events = sent ? POLLIN : POLLOUT;
    if (wait_for_socket) {
      wait_for_socket(socket_, events, wait);
    } else {
      pollfd p{socket_, events, 0};
      ::poll(&p, 1, static_cast<int>(wait.count()));
    }
  }
}

void compile_checker::discard(std::string_view module) {
  if (keeper_ <= 0) return;
  // A keeper that cannot take the note at once is ended: the next check forks one that holds
  // what the program holds.
  size_t sent = 0, total = 0;
  const message m(discard_request, module, nullptr);
  for (std::string_view chunk : m.chunks()) {
    total += chunk.size();
    const ssize_t n = ::send(socket_, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) sent += static_cast<size_t>(n);
    if (n != static_cast<ssize_t>(chunk.size())) break;
  }
  if (sent != total) end_keeper();
}

namespace {

// How a process of the checker ended, as a console line says it.
AnsiString how_it_ended(int status) {
  if (status == worker_took_no_text) return tr("it took no script in time", "時間内にスクリプトを受け取りませんでした");
  if (status != -1 && WIFSIGNALED(status)) {
    const char* name = ::sigabbrev_np(WTERMSIG(status));
    return name ? AnsiString("SIG") + name : tr("signal ", "シグナル ") + std::to_string(WTERMSIG(status));
  }
  if (status != -1 && WIFEXITED(status)) return tr("exit status ", "終了コード ") + std::to_string(WEXITSTATUS(status));
  return tr("it ended", "終了");
}

}  // namespace

AnsiString verdict_line(const compile_verdict& verdict, const AnsiString& script, std::chrono::milliseconds deadline) {
  AnsiString line = tr("[error] ", "[エラー ] ");
  line += script;
  switch (verdict.what) {
    case compile_verdict::kind::passed:
      return "";
    case compile_verdict::kind::engine_failed:
      line += tr(": the script engine failed while compiling this script (",
                 ": スクリプト エンジンがこのスクリプトのコンパイル中に異常終了しました (");
      line += how_it_ended(verdict.wait_status);
      line += tr("); it was not run.", ")。スクリプトは実行していません。");
      return line;
    case compile_verdict::kind::checker_lost:
      line += tr(": the process that checks a script before it is compiled ended twice before it had checked it (",
                 ": コンパイル前にスクリプトを確かめるプロセスが、確かめ終わる前に二度終了しました (");
      line += how_it_ended(verdict.wait_status);
      line += tr("); the script was not compiled.", ")。スクリプトはコンパイルしていません。");
      return line;
    case compile_verdict::kind::too_slow:
      line += tr(": compiling this script took longer than ", ": このスクリプトのコンパイルが ");
      line += double_to_str(deadline.count() / 1000.0);
      line += tr(" s and was stopped; it was not run.", " 秒を超えたため止めました。スクリプトは実行していません。");
      return line;
    case compile_verdict::kind::stopped:
      line += tr(": compiling this script was stopped by Esc; it was not run.",
                 ": Esc でコンパイルを止めました。スクリプトは実行していません。");
      return line;
    case compile_verdict::kind::no_checker:
      line += tr(": the process that checks a script before it is compiled could not be started (",
                 ": コンパイル前にスクリプトを確かめるプロセスを起動できませんでした (");
      line += std::strerror(verdict.error);
      line += tr("); the script was not compiled.", ")。スクリプトはコンパイルしていません。");
      return line;
  }
  return line;
}

}  // namespace paint::vsk
