#include "script/guarded_build.h"

#include <angelscript.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/base_helpers.h"
#include "platform/language.h"

using namespace AngelScript;

namespace paint::vsk {

hook<pid_t()> checker_fork([] { return ::fork(); });
hook<void(std::string_view)> checker_compiles([](std::string_view) {});

namespace {

// The messages, over stream sockets from the program to the keeper and from the keeper to the
// worker:
//   build:   'B', u32 name size, name, u32 section count, then per section u32 name size, name,
//            u64 text size, text;
//   discard: 'D', u32 name size, name.
// A build is answered with 'K' (compiled), 'F' and an i32 wait status (the engine ended the
// worker) or 'U' and an i32 errno (no worker could be forked); a discard is not answered. Between
// the worker and the keeper, 'E' stands for 'K' when the module did not compile (it is empty).
constexpr char build_request = 'B';
constexpr char discard_request = 'D';
constexpr char built_answer = 'K';
constexpr char empty_answer = 'E';
constexpr char failed_answer = 'F';
constexpr char refused_answer = 'U';
// The program asks whether the user wants to stop the wait this often.
constexpr auto stop_poll = std::chrono::milliseconds(50);

// A message as the chunks it is sent in: small heads of numbers and names, and the texts
// themselves, which are not copied.
class message {
 public:
  message(char kind, std::string_view module, const std::vector<section_text>* sections) {
    heads_.reserve(2 + (sections ? sections->size() : 0));
    std::string head(1, kind);
    put_name(head, module);
    if (sections) {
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

bool write_message(int fd, const message& m) {
  for (std::string_view chunk : m.chunks())
    if (!write_exact(fd, chunk.data(), chunk.size())) return false;
  return true;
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
  if (!read_number(fd, count)) return false;
  r.sections.resize(count);
  for (auto& [name, text] : r.sections) {
    uint64_t text_size = 0;
    if (!read_number(fd, size) || !read_text(fd, name, size) || !read_number(fd, text_size) ||
        !read_text(fd, text, text_size))
      return false;
  }
  return true;
}

bool forward(int fd, const request& r) {
  std::vector<section_text> sections;
  for (const auto& [name, text] : r.sections) sections.push_back({name, text});
  return write_message(fd, message(r.kind, r.module, r.kind == build_request ? &sections : nullptr));
}

bool answer(int fd, char kind, int32_t value) {
  char bytes[1 + sizeof value] = {kind};
  std::memcpy(bytes + 1, &value, sizeof value);
  return write_exact(fd, bytes, sizeof bytes);
}

// The request done in this process's engine: the module compiled (its global variables are not
// initialised: no script runs in a checker), or discarded; false when the module did not compile.
// A build replaces the module as the program's build replaces its contents; a new module also
// drops the texts the program had handed its module when it forked the keeper, which come again
// with the request.
bool apply(asIScriptEngine* engine, const request& r) {
  if (r.kind == discard_request) {
    if (asIScriptModule* m = engine->GetModule(r.module.c_str(), asGM_ONLY_IF_EXISTS)) m->Discard();
    return true;
  }
  asIScriptModule* m = engine->GetModule(r.module.c_str(), asGM_ALWAYS_CREATE);
  if (!m) return false;
  for (const auto& [name, text] : r.sections) m->AddScriptSection(name.c_str(), text.data(), text.size(), 0);
  return m->Build() >= 0;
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

[[noreturn]] void worker_loop(asIScriptEngine* engine, int fd) {
  request r;
  while (read_request(fd, r)) {
    if (r.kind == build_request) checker_compiles(r.module);
    const bool built = apply(engine, r);
    if (r.kind == build_request && !write_exact(fd, built ? &built_answer : &empty_answer, 1)) break;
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

// Waits for the worker's answer; false when the worker broke off, or when the program closed its
// socket meanwhile (it gave up the wait: nothing else comes from it while a check runs).
bool await_worker(int worker_fd, int program_fd, char& reply, bool& program_gone) {
  pollfd p[2] = {{worker_fd, POLLIN, 0}, {program_fd, POLLIN, 0}};
  for (;;) {
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (p[1].revents != 0) {
      program_gone = true;
      return false;
    }
    if (p[0].revents != 0) return read_exact(worker_fd, &reply, 1);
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

// The keeper: each module goes to the worker, which compiles it and keeps it, so the worker's
// engine holds what the program's holds. The keeper holds what the program held when the worker
// was forked, and a list of what the worker built and discarded since; a worker the engine ended
// is told to the program, and before the next worker is forked the keeper catches up on that list
// (every entry of it came through a worker, so it comes through here). A module that did not
// compile is empty, as a discarded one is gone: it is listed as discarded, and a module built and
// discarded in that time is dropped from the list.
void note_discard(std::vector<request>& since_fork, asIScriptEngine* engine, request&& discard) {
  const auto built = std::remove_if(since_fork.begin(), since_fork.end(), [&](const request& e) {
    return e.kind == build_request && e.module == discard.module;
  });
  const bool only_since = built != since_fork.end();
  since_fork.erase(built, since_fork.end());
  if (!only_since || engine->GetModule(discard.module.c_str(), asGM_ONLY_IF_EXISTS)) {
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
      if (worker > 0 && !forward(worker_fd, r)) drop_worker(std::chrono::milliseconds(0));
      note_discard(since_fork, engine, std::move(r));
      continue;
    }
    if (worker < 0) {
      for (const request& e : since_fork) apply(engine, e);
      since_fork.clear();
      if (const int error = start_worker(engine, worker, worker_fd)) {
        if (!answer(fd, refused_answer, error)) break;
        continue;
      }
    }
    char reply = 0;
    bool program_gone = false;
    if (forward(worker_fd, r) && await_worker(worker_fd, fd, reply, program_gone) &&
        (reply == built_answer || reply == empty_answer)) {
      if (!write_exact(fd, &built_answer, 1)) break;
      if (reply == built_answer)
        since_fork.push_back(std::move(r));
      else
        note_discard(since_fork, engine, std::move(r));
      continue;
    }
    if (program_gone) break;
    if (!answer(fd, failed_answer, drop_worker(std::chrono::seconds(2)))) break;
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
                                       const std::function<bool()>& stop_asked) {
  using clock = std::chrono::steady_clock;
  compile_verdict verdict;
  if (!start(verdict.error)) {
    verdict.what = compile_verdict::kind::no_checker;
    return verdict;
  }
  const message m(build_request, module, &sections);
  const std::vector<std::string_view>& chunks = m.chunks();
  size_t chunk = 0, offset = 0;
  char reply[5] = {};
  size_t got = 0;
  const clock::time_point begun = clock::now(), until = begun + deadline;
  clock::time_point next_ask = begun + stop_poll;
  auto broken = [&] {
    verdict.what = compile_verdict::kind::engine_failed;
    verdict.wait_status = reap_keeper();
    return verdict;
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
        return broken();
      }
    }
    const bool sent = chunk == chunks.size();
    if (sent) {
      const size_t wanted = got > 0 && reply[0] != built_answer ? sizeof reply : 1;
      const ssize_t n = ::recv(socket_, reply + got, wanted - got, MSG_DONTWAIT);
      if (n > 0) {
        got += static_cast<size_t>(n);
        if (reply[0] == built_answer) return verdict;
        if (reply[0] != failed_answer && reply[0] != refused_answer) return broken();
        if (got == sizeof reply) {
          int32_t value = 0;
          std::memcpy(&value, reply + 1, sizeof value);
          if (reply[0] == failed_answer) {
            verdict.what = compile_verdict::kind::engine_failed;
            verdict.wait_status = value;
          } else {
            verdict.what = compile_verdict::kind::no_checker;
            verdict.error = value;
          }
          return verdict;
        }
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return broken();
    }
    const clock::time_point now = clock::now();
    if (now >= until) {
      reap_keeper();
      verdict.what = compile_verdict::kind::too_slow;
      return verdict;
    }
    if (now >= next_ask) {
      next_ask = now + stop_poll;
      if (stop_asked && stop_asked()) {
        reap_keeper();
        verdict.what = compile_verdict::kind::stopped;
        return verdict;
      }
    }
    const auto wait = std::min(until, next_ask) - now;
    pollfd p{socket_, static_cast<short>(sent ? POLLIN : POLLOUT), 0};
    ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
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

AnsiString verdict_line(const compile_verdict& verdict, const AnsiString& script, std::chrono::milliseconds deadline) {
  AnsiString line = tr("[error] ", "[エラー ] ");
  line += script;
  switch (verdict.what) {
    case compile_verdict::kind::passed:
      return "";
    case compile_verdict::kind::engine_failed: {
      AnsiString how;
      const int status = verdict.wait_status;
      if (status != -1 && WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        how = name ? AnsiString("SIG") + name : tr("signal ", "シグナル ") + std::to_string(WTERMSIG(status));
      } else if (status != -1 && WIFEXITED(status)) {
        how = tr("exit status ", "終了コード ") + std::to_string(WEXITSTATUS(status));
      } else {
        how = tr("it ended", "終了");
      }
      line += tr(": the script engine failed while compiling this script (",
                 ": スクリプト エンジンがこのスクリプトのコンパイル中に異常終了しました (");
      line += how;
      line += tr("); it was not run.", ")。スクリプトは実行していません。");
      return line;
    }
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
