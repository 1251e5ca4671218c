#pragma once
// The scripts' memory: their strings, their arrays' storage and their objects are counted, and
// while a script runs an operation that would take them past the budget is refused. The script then ends with a
// script exception (and the host's console line); the program and its pictures are left as they
// were. Without a budget a loop such as s += s takes the whole memory within a second, long before
// a held Escape is looked at.
//
// The string type is std::basic_string over a counting allocator, registered with the engine in
// place of the string add-on, with the add-on's declarations (value type "string", its operators,
// methods, formatInt/formatUInt/formatFloat and parseInt/parseUInt/parseFloat), so scripts see no
// difference. Host functions take and give script_string. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ansi_string.h"

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::vsk {

// Bytes the scripts' strings, arrays and objects hold now (arrays: script_array.h; objects:
// script_hold.h).
size_t script_memory_in_use();
// The most they may hold while a script runs (256 MiB unless set; tests set less).
extern size_t script_memory_budget;
// Whether the budget refused something since the flag was last cleared (at the start of a run).
bool script_memory_refused();
void clear_script_memory_refused();
// An object the engine allocated for a running script took the bytes past the budget; the engine
// cannot be refused the block, so the script stops at its next statement instead.
void note_script_memory_passed();
// The console's text for a script the budget ended.
AnsiString script_memory_message();
// The running script's exception, set by a registered function; nothing when no script runs.
void set_script_exception(const char* text);

namespace detail {
inline size_t script_bytes = 0;
}

template <typename T>
struct script_allocator {
  using value_type = T;
  script_allocator() noexcept = default;
  template <typename U>
  script_allocator(const script_allocator<U>&) noexcept {}
  T* allocate(size_t n) {
    T* p = std::allocator<T>().allocate(n);
    detail::script_bytes += n * sizeof(T);
    return p;
  }
  void deallocate(T* p, size_t n) noexcept {
    detail::script_bytes -= n * sizeof(T);
    std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const script_allocator&, const script_allocator&) noexcept { return true; }
};

using script_string = std::basic_string<char, std::char_traits<char>, script_allocator<char>>;

inline AnsiString ansi(const script_string& s) { return AnsiString(std::string_view(s.data(), s.size())); }
inline script_string script_text(std::string_view s) { return script_string(s.data(), s.size()); }

// Registers the string type, its string constants and its functions.
void register_script_string(AngelScript::asIScriptEngine* engine);

}  // namespace paint::vsk
