#pragma once
// The guard round every compile of a script. The system's script engine keeps its assertions on,
// and some script texts make its compiler assert or crash: in the program that would end the
// program and lose the unsaved pictures. So every module is compiled first in a checker process,
// a fork of the program with the same engine and registered API that never touches the window
// system, and the program compiles the module only when the checker came through; a checker that
// the engine ended, or that takes too long, costs the script its run and nothing else.
//
// The checker is forked once the API is registered, while the program is small, and holds a copy
// of every module the program builds, built there in the same order, so that a module compiles
// there against what it compiles against here (entities shared between modules). It is two
// processes: a worker that compiles each module before the program does and keeps it, and a
// keeper, the worker's parent, that only forwards. A worker the engine ends is replaced by a new
// fork of the keeper, which first builds what the lost worker had built: forking the program per
// compile, with its pictures, costs far more than a compile, and so would forking it again. The
// program forks a new keeper only when its registered API changed, or when a keeper failed to
// answer.
//
// Only a worker that ends while it compiles a text, of something only the text can make it do (a
// fault of its own, an assertion, its stack's guard, its own memory limit: ended_of_the_text),
// blames that text. A keeper that is gone (the out-of-memory killer, a user ending processes) or
// stopped (kill -STOP, a debugger), also while its worker compiles, is forked again and the text
// checked anew; a worker that ended before it took the text, that is stopped before or while it
// compiles it, or that is ended from outside while it compiles it (SIGKILL, SIGTERM) is replaced
// and given the text again; each once. A second loss is told as a check that could not be made,
// which the module's next run makes again. A stopped process is told from a slow one by its state
// (checker_processes.h), never by a clock: one that runs, however slowly on a busy or swapping
// machine, is waited for, and only the check's deadline refuses a text as too slow.
//
// How deep the engine's parser and compiler can go is set by the stack they run on, and no text
// may pass the check that would then overflow the program's stack. So neither compiles on the
// stack of whoever asked: every build, in the program and in the checker, runs on a thread of its
// own whose stack has a fixed size, the checker's smaller than the program's by
// checker_stack_margin (build_on_stack.h).

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ansi_string.h"
#include "platform/hook.h"
#include "script/build_on_stack.h"

namespace AngelScript {
class asIScriptEngine;
}  // namespace AngelScript

namespace paint::vsk {

// The wait status told of a process of the checker that was ended because it was stopped (kill
// -STOP, a debugger): no status waitpid gives.
constexpr int checker_stopped = -2;

// What came of a module's check.
struct compile_verdict {
  enum class kind {
    passed,         // the checker compiled it (with or without compile errors): safe to compile here
    engine_failed,  // the engine ended the checker while compiling it
    too_slow,       // no answer within the deadline
    stopped,        // the user stopped the wait (Esc)
    no_checker,     // no checker could be started (the system refused a process, a socket, a thread)
    checker_lost,   // the checker ended again, of something other than the text, before it answered
  };
  kind what = kind::passed;
  // engine_failed, checker_lost: how the process ended (as waitpid tells it); -1 unknown,
  // checker_stopped for one that was ended because it was stopped
  int wait_status = 0;
  int error = 0;  // no_checker: the errno of the refusal
};

// One script section as the engine got it.
struct section_text {
  std::string_view name;
  std::string_view text;
};

class compile_checker {
 public:
  explicit compile_checker(AngelScript::asIScriptEngine* engine);
  ~compile_checker();
  compile_checker(const compile_checker&) = delete;
  compile_checker& operator=(const compile_checker&) = delete;

  // Forks the checker now unless one runs for the engine's API as it is registered; false (with
  // the refusal's errno in `error`) when the system refuses.
  bool start(int& error);
  // Compiles the sections as the module of that name in the checker, on the checker's stack for
  // the program's stack given (checker_stack_for). stop_asked is asked every 50 ms of the
  // wait; true ends it.
  compile_verdict check(std::string_view module, const std::vector<section_text>& sections, size_t program_stack,
                        const std::function<bool()>& stop_asked);
  // The module is gone from the program's engine: from the checker's too.
  void discard(std::string_view module);
  // The keeper's process id while one runs, else -1.
  pid_t keeper() const { return keeper_; }

  // How long a check may take before it is given up.
  std::chrono::milliseconds deadline{10000};
  // How the check waits, at most that long, for its socket to be ready for `events` (POLLIN or
  // POLLOUT): by default it only waits; the program serves its windows meanwhile.
  std::function<void(int fd, short events, std::chrono::milliseconds at_most)> wait_for_socket;

 private:
  // One exchange of the build request with the keeper; false when the keeper is gone, with how it
  // ended in `lost_status`.
  bool exchange(const std::vector<std::string_view>& chunks, std::chrono::steady_clock::time_point until,
                const std::function<bool()>& stop_asked, compile_verdict& verdict, int& lost_status);
  void end_keeper();
  // Ends the keeper (its worker ends with it); how it ended.
  int reap_keeper();

  AngelScript::asIScriptEngine* engine_;
  pid_t keeper_ = -1;
  int socket_ = -1;
  uint64_t signature_ = 0;  // of the API registered when the keeper was forked
};

// The console line of a check that did not pass, naming the script by its sections.
AnsiString verdict_line(const compile_verdict& verdict, const AnsiString& script,
                        std::chrono::milliseconds deadline);

// A fingerprint of what is registered with the engine (functions, types and their members,
// enums, properties, engine settings): a keeper forked under another one is out of date.
uint64_t registration_signature(AngelScript::asIScriptEngine* engine);

// The fork of the checker's processes; tests make it fail.
extern hook<pid_t()> checker_fork;
// Called in the worker just before it compiles a module (once it has taken the text); tests make
// the worker fail there.
extern hook<void(std::string_view module)> checker_compiles;
// Called on the program's compile thread just before it builds a module; tests make it slow.
extern hook<void(std::string_view module)> program_compiles;

}  // namespace paint::vsk
