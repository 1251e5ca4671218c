#include "script/checker_processes.h"

#include <angelscript.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "script/checker_protocol.h"
#include "script/guarded_build.h"

using namespace AngelScript;

namespace paint::vsk {

hook<pid_t()> checker_fork([] { return ::fork(); });
hook<void(std::string_view)> checker_compiles([](std::string_view) {});

namespace checker {

namespace {

// Beyond the address space the worker's fork gave it, it may take this much: a text that makes the
// engine take memory without end fails an allocation there, and ends the worker of it, long
// before the system's out-of-memory killer would end it (or the program) with a SIGKILL that
// tells nothing of the text.
constexpr uint64_t worker_memory_headroom = uint64_t{2} << 30;

// How a request to the worker went: taken, the worker gone or stopped, or the program gone
// meanwhile.
enum class worker_took { all, gone, stopped, program_gone };

// Sends the request on to the worker, for as long as a worker that runs takes to take it.
// program_fd, unless -1, is watched for the program giving up the wait.
worker_took forward(int fd, const request& r, pid_t worker, int program_fd) {
  std::vector<section_text> sections;
  for (const auto& [name, text] : r.sections) sections.push_back({name, text});
  const message m(r.kind, r.module, r.kind == build_request ? &sections : nullptr, r.stack);
  for (std::string_view chunk : m.chunks()) {
    for (size_t done = 0; done < chunk.size();) {
      const ssize_t n = ::send(fd, chunk.data() + done, chunk.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p[2] = {{fd, POLLOUT, 0}, {program_fd, POLLIN, 0}};
        const int ready = ::poll(p, 2, static_cast<int>(stopped_poll.count()));
        if (ready < 0 && errno != EINTR) return worker_took::gone;
        if (ready > 0 && p[1].revents != 0) return worker_took::program_gone;
        if (ready == 0 && process_stopped(worker)) return worker_took::stopped;
      } else if (n == 0 || errno != EINTR) {
        return worker_took::gone;
      }
    }
  }
  return worker_took::all;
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

// How a wait for the worker's next answer ended.
enum class worker_said {
  reply,         // its answer's first byte
  broke_off,     // it closed its socket: it ended
  stopped,       // nothing yet, and it was stopped
  program_gone,  // the program closed its socket meanwhile (it gave up the wait: nothing else
                 // comes from it while a check runs)
};

// Waits for the worker's answer for as long as the worker runs, slow as it may be: only the
// program's deadline, which ends the keeper, tells a compile that takes too long.
worker_said await_worker(int worker_fd, int program_fd, pid_t worker, char& reply) {
  pollfd p[2] = {{worker_fd, POLLIN, 0}, {program_fd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(p, 2, static_cast<int>(stopped_poll.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return worker_said::broke_off;
    }
    if (ready == 0) {
      if (process_stopped(worker)) return worker_said::stopped;
      continue;
    }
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
  stopped,         // the worker was stopped before it answered (before or while it compiled)
  program_gone,    // the program closed its socket meanwhile
};

worker_end ask_worker(int worker_fd, int program_fd, pid_t worker, const request& r, int32_t& value) {
  switch (forward(worker_fd, r, worker, program_fd)) {
    case worker_took::all: break;
    case worker_took::gone: return worker_end::lost_before;
    case worker_took::stopped: return worker_end::stopped;
    case worker_took::program_gone: return worker_end::program_gone;
  }
  char reply = 0;
  switch (await_worker(worker_fd, program_fd, worker, reply)) {
    case worker_said::reply: break;
    case worker_said::stopped: return worker_end::stopped;
    case worker_said::program_gone: return worker_end::program_gone;
    case worker_said::broke_off: return worker_end::lost_before;
  }
  if (reply != received_answer) return worker_end::lost_before;
  switch (await_worker(worker_fd, program_fd, worker, reply)) {
    case worker_said::reply: break;
    case worker_said::stopped: return worker_end::stopped;
    case worker_said::program_gone: return worker_end::program_gone;
    case worker_said::broke_off: return worker_end::died_compiling;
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
// keeper's own SIGKILL (sent only to a worker that was stopped, or that had ended already). A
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
      if (worker > 0 && forward(worker_fd, r, worker, -1) != worker_took::all)
        drop_worker(std::chrono::milliseconds(0));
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
      const worker_end end = ask_worker(worker_fd, fd, worker, r, value);
      if (end == worker_end::program_gone) break;
      if (end == worker_end::built || end == worker_end::empty) {
        answered = write_exact(fd, &built_answer, 1);
      } else if (end == worker_end::no_thread) {
        answered = answer(fd, refused_answer, value);
      } else {
        const bool stopped = end == worker_end::stopped;
        const int status = drop_worker(stopped ? std::chrono::seconds(0) : std::chrono::seconds(2));
        if (end == worker_end::died_compiling && ended_of_the_text(status))
          answered = answer(fd, failed_answer, status);
        else if (attempt == 0)
          continue;
        else
          answered = answer(fd, lost_answer, stopped ? checker_stopped : status);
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

int start_keeper(asIScriptEngine* engine, pid_t& keeper, int& fd) {
  return fork_checker(engine, keeper_loop, keeper, fd);
}

int end_process(pid_t pid, std::chrono::milliseconds grace) {
  int status = 0;
  if (process_stopped(pid)) grace = std::chrono::milliseconds(0);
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

bool process_stopped(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // "pid (name) state ...": the name, of at most 15 bytes, may hold anything, ')' too; no field
  // after it does.
  char stat[128];
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return false;
  stat[n] = 0;
  const char* name_end = std::strrchr(stat, ')');
  return name_end && name_end[1] == ' ' && (name_end[2] == 'T' || name_end[2] == 't');
}

}  // namespace checker
}  // namespace paint::vsk
