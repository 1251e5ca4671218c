// Scripts whose destructors change what is being given back: a global array being emptied, the
// handles of a module already let go, other arrays let go with it, cycles of garbage the collector
// ends, objects of their own class made and dropped. Every give-back ends (no line budget stops
// the destructors here: one that did not end would be a timeout), the program stays intact, and
// once the modules are gone what the scripts held is given back to the last byte and handle.
//
// The bytes choose the actions from tables, so every script compiles. Each destructor runs one
// action, and makes no object whose own destructor then runs at once in more than one way: what a
// destructor does stays linear in what was made, and only a give-back that lets destructors go on
// without end can take long. A destructor sets a handle only while it is null: the engine's
// assignment of a handle lets the old object go before it stores the new one, so that one set
// again by the destructors that this runs would be overwritten and its object left to no one.
// Each input makes two scripts through one host: one run in a module then discarded, as a Script
// menu file's is at the program's end, and one given back once its run is over, as the console's.

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/angel_script.h"
#include "script/script_hold.h"
#include "script/script_string.h"

namespace {

// What a D's destructor does (n is the object's number).
const char* const d_actions[] = {
    "a.insertLast(D(n + 1));",
    "if (ah !is null) ah.insertLast(D(n + 1));",
    "other.insertLast(D(n + 1));",
    "a.resize(n % 3);",
    "if (!a.isEmpty()) a.removeLast();",
    "a.removeRange(0, 2);",
    "a = other;",
    "a.insertAt(0, other);",
    "a.reverse();",
    "a.reserve(40);",
    "if (ah is null) { @ah = array<D@>(); ah.insertLast(D(n + 1)); }",
    "if (d is null) @d = D(n + 1);",
    "D@ t = D(n + 1);",
    "E@ z = E(n); @z.next = z;",
    "b.insertLast(E(n));",
    "x += a.length();",
    "",
};
// What an E's destructor does.
const char* const e_actions[] = {
    "E@ z = E(n + 1); @z.next = z;",
    "if (box !is null) box.insertLast(E(n + 1));",
    "b.insertLast(E(n + 1));",
    "a.insertLast(D(n));",
    "if (e is null) @e = E(n + 1);",
    "if (box !is null) box.resize(0);",
    "if (next !is null) @next.next = null;",
    "",
};
// What the run does first: %k a small number.
const char* const main_actions[] = {
    "a.insertLast(D(%k));",
    "if (ah !is null) ah.insertLast(D(%k));",
    "other.insertLast(D(%k));",
    "@d = D(%k);",
    "@d = null;",
    "b.insertLast(E(%k));",
    "{ E@ z = E(%k); @z.next = z; }",
    "{ E@ z = E(%k); @z.box = b; b.insertLast(z); }",
    "{ E@ z = E(%k); @z.box = array<E@>(); z.box.insertLast(z); }",
    "@e = E(%k);",
    "if (e !is null) @e.box = b;",
    "@ah = a;",
    "@ah = null;",
    "a.resize(%k);",
    "b.resize(0);",
    "{ array<D@> t = {D(%k), D(%k)}; }",
};

struct script_maker {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  template <size_t n>
  const char* pick(const char* const (&table)[n]) {
    return table[next() % n];
  }

  std::string script() {
    const std::string d_action = pick(d_actions), e_action = pick(e_actions);
    std::string main;
    const int count = 1 + next() % 10;
    for (int i = 0; i < count; ++i) {
      std::string action = pick(main_actions);
      for (size_t p; (p = action.find("%k")) != std::string::npos;) action.replace(p, 2, std::to_string(next() % 8));
      main += "  " + action + "\n";
    }
    return "int x = 0;\n"
           "final class D { int n; D(int k) { n = k; } ~D() { " + d_action + " } }\n"
           "class E { E@ next; array<E@>@ box; int n; E(int k) { n = k; } ~E() { " + e_action + " } }\n"
           "array<D@> other; array<D@> a = {D(1)}; array<D@>@ ah = {D(2)}; D@ d = D(3); array<E@> b; E@ e;\n"
           "void main() {\n" + main + "}\n";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static paint::vsk::c_angel_script* const host = [] {
    auto* made = new paint::vsk::c_angel_script;
    made->create_context();
    return made;
  }();
  if (size > 200) return 0;
  static unsigned run_number = 0;
  const size_t held = paint::vsk::script_held(), bytes = paint::vsk::script_memory_in_use();
  script_maker maker{data, size};
  const std::string kept = "kept" + std::to_string(++run_number), once = "once" + std::to_string(run_number);
  host->add_section(host->get_module(kept), "kept.vsk", maker.script());
  host->run(kept, "void main()");
  host->discard_module(kept);
  paint::vsk::c_angel_script::c_module* module = host->get_module(once);
  module->one_run = true;
  host->add_section(module, "once.vsk", maker.script());
  host->run(once, "void main()");
  if (host->busy() || host->find_module(once)) __builtin_trap();
  if (paint::vsk::script_held() != held || paint::vsk::script_memory_in_use() != bytes) __builtin_trap();
  return 0;
}
