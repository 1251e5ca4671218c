#pragma once
// A module's build on a thread of its own with a stack of a fixed size, in the program and in the
// compile checker alike (why: guarded_build.h).

#include <cstddef>
#include <functional>

namespace AngelScript {
class asIScriptModule;
}  // namespace AngelScript

namespace paint::vsk {

// The stack the program builds a module on. A text that fits here fits wherever the program
// compiles it, since the depth of the code that asks no longer counts: at about 240 bytes of stack
// per level of nested blocks and 2.7 KiB per level of parentheses, some 34,500 and 3,000 levels.
constexpr size_t program_compile_stack = size_t{8} << 20;
// How much less stack the checker's compile has. The two builds run the same function from the
// start of a fresh thread on a stack mapped to the byte, in forks of one program whose engines
// hold the same modules: the same text takes the same stack in both (30,000 nested blocks:
// 7,239,048 bytes in each, also with compile errors). What the program has and the checker has not is the
// engine's message callback, which formats a line and keeps it: a few hundred bytes of frames, a
// few KiB under AddressSanitizer. 64 KiB covers that many times over and costs a script some 270
// levels of nested blocks, or 23 of parentheses.
constexpr size_t checker_stack_margin = size_t{64} << 10;
// The stacks of a build in the program and in the checker when the program's is asked to be that
// large: never below 128 KiB in the program.
constexpr size_t program_stack_for(size_t asked) { return asked > (size_t{128} << 10) ? asked : size_t{128} << 10; }
constexpr size_t checker_stack_for(size_t asked) { return program_stack_for(asked) - checker_stack_margin; }

// Builds the module (AngelScript's Build) on a new thread whose stack has stack_bytes (rounded up
// to whole pages), with a guard below it larger than any frame of the engine, and the signals
// that come from outside blocked there (they are the main thread's to take). before runs on that
// thread first. wait, when given, is called with a descriptor that becomes readable once the
// build is done, again until it is; the caller blocks otherwise. Build's result, or asERROR with
// the errno in `error` when the system refused the thread.
int build_on_stack(AngelScript::asIScriptModule* module, size_t stack_bytes, int& error,
                   const std::function<void()>& before = {}, const std::function<void(int ready_fd)>& wait = {});

}  // namespace paint::vsk
