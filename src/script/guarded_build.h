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

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::vsk {

// What came of a module's check.
struct compile_verdict {
  enum class kind {
    passed,         // the checker compiled it (with or without compile errors): safe to compile here
    engine_failed,  // the engine ended the checker while compiling it
    too_slow,       // no answer within the deadline
    stopped,        // the user stopped the wait (Esc)
    no_checker,     // no checker could be started (the system refused a process or a socket)
  };
  kind what = kind::passed;
  int wait_status = 0;  // engine_failed: how the process ended (as waitpid tells it); -1 unknown
  int error = 0;        // no_checker: the errno of the refusal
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
  // Compiles the sections as the module of that name in the checker. stop_asked is asked every
  // 50 ms of the wait; true ends it.
  compile_verdict check(std::string_view module, const std::vector<section_text>& sections,
                        const std::function<bool()>& stop_asked);
  // The module is gone from the program's engine: from the checker's too.
  void discard(std::string_view module);
  // The keeper's process id while one runs, else -1.
  pid_t keeper() const { return keeper_; }

  // How long a check may take before it is given up.
  std::chrono::milliseconds deadline{10000};

 private:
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
// Called in the worker just before it compiles a module; tests make the worker fail there.
extern hook<void(std::string_view module)> checker_compiles;

}  // namespace paint::vsk
