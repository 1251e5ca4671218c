#pragma once
// The compile checker's processes (guarded_build.h): the keeper, forked from the program, and its
// worker, forked from the keeper.

#include <sys/types.h>

#include <chrono>

namespace AngelScript {
class asIScriptEngine;
}  // namespace AngelScript

namespace paint::vsk::checker {

// Forks a keeper from the program; 0 with its pid and the program's end of its socket, or the
// errno of the refusal.
int start_keeper(AngelScript::asIScriptEngine* engine, pid_t& keeper, int& fd);
// Waits for a process of the checker to end, for at most the grace given, then ends it; how it
// ended (-1 when that cannot be told). A process that is already ending keeps its own status; a
// stopped one is ended at once.
int end_process(pid_t pid, std::chrono::milliseconds grace);

// Whether the process is stopped (kill -STOP, or a debugger's stop): it will not go on by itself.
// A process that runs or waits for the system, slow as it may be, is not; so a wait on a process of
// the checker tells one that will not answer from one that is slow by this, never by a clock.
bool process_stopped(pid_t pid);
// How often a wait on a process of the checker looks whether it was stopped.
constexpr auto stopped_poll = std::chrono::milliseconds(50);

}  // namespace paint::vsk::checker
