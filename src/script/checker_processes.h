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
// ended (-1 when that cannot be told). A process that is already ending keeps its own status.
int end_process(pid_t pid, std::chrono::milliseconds grace);

}  // namespace paint::vsk::checker
