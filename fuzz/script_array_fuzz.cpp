// Scripts whose arrays are changed from inside the calls that work on them: a sort's comparison,
// the elements' opCmp, opEquals, opAssign, constructor and destructor resize, reorder, assign,
// search and sort the arrays being worked on, drop their last handles and set their elements.
// Every run ends with the program intact (no crash, no read of freed memory), and once the
// scripts' modules are gone what they held is given back to the last byte and handle.
//
// The bytes choose the actions from tables, so every script compiles. Each input makes three
// scripts, run one after another through one host, each in a module of its own; the modules are
// discarded after the third, so that the first two's arrays and objects live while the next run.

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/angel_script.h"
#include "script/script_hold.h"
#include "script/script_string.h"

namespace {

struct kind {
  const char* array;    // the global array of this kind
  const char* type;     // its type
  const char* element;  // an element made of the number %k
  const char* less;     // its comparison for sort
};
const kind kinds[] = {
    {"h", "array<N@>", "N(%k)", "less_h"},
    {"o", "array<N>", "N(%k)", "less_o"},
    {"p", "array<int>", "%k", "less_p"},
    {"q", "array<array<int>@>", "array<int>(%k)", "less_q"},
};

// Actions on an array: $ is the array, @ an element, %t its type, %k a small number, %w a count
// past the end or one that wraps.
const char* const actions[] = {
    "$.insertLast(@);",
    "$.insertAt(%k % ($.length() + 1), @);",
    "if (!$.isEmpty()) $.removeLast();",
    "if ($.length() > %k) $.removeAt(%k);",
    "$.removeRange(%k, %w);",
    "$.resize(%k);",
    "$.reserve(%k * 9);",
    "$.reverse();",
    "$.sortAsc();",
    "$.sortDesc(%k, %w);",
    "$.sort(%l);",
    "$.sort(%l, %k, %w);",
    "$ = $;",
    "$ = %t(%k);",
    "$.insertAt(0, $);",
    "x += $.find(@);",
    "x += $.find(%k, @);",
    "x += $.findByRef(@);",
    "if ($ == $) x++;",
    "@g = null;",
    "@g = h;",
    "if (g !is null) g.resize(%k);",
    "if (h.length() > 0) @h[%k % h.length()] = null;",
    "if (h.length() > 0) @h[%k % h.length()] = N(%k);",
    "if (o.length() > 0) o[%k % o.length()].v = %k;",
    "if (p.length() > 0) p[%k % p.length()] = %k;",
    "if (q.length() > 0) @q[%k % q.length()] = null;",
    "for (uint i = 0; i < h.length(); i++) @h[i] = null;",
    "x += $.length();",
};
const char* const wraps[] = {"0", "1", "3", "100", "uint(-1)", "0x80000000", "0x7fffffff", "0xfffffffe"};

// The places script code runs from inside the arrays' calls.
enum place { in_less, in_cmp, in_eq, in_assign, in_make, in_destroy, in_main, places };

struct script_maker {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }

  std::string action() {
    const kind& k = kinds[next() % std::size(kinds)];
    const std::string text = actions[next() % std::size(actions)];
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '$') {
        out += k.array;
      } else if (c == '@') {
        out += k.element;
      } else if (c == '%' && i + 1 < text.size() && std::string_view("tlwk").find(text[i + 1]) != std::string_view::npos) {
        switch (text[++i]) {
          case 't': out += k.type; break;
          case 'l': out += k.less; break;
          case 'w': out += wraps[next() % std::size(wraps)]; break;
          default: out += std::to_string(next() % 8); break;
        }
      } else {
        out += c;
      }
    }
    // The element's number, once its text is in.
    for (size_t p; (p = out.find("%k")) != std::string::npos;) out.replace(p, 2, std::to_string(next() % 8));
    return out;
  }

  // Up to three actions, each on some of the place's runs only.
  std::string body() {
    std::string out;
    const int count = next() % 4;
    for (int i = 0; i < count; ++i)
      out += "if (++calls % " + std::to_string(2 + next() % 6) + " == 0) { " + action() + " } ";
    return out;
  }

  std::string script() {
    std::string at_place[places];
    for (std::string& text : at_place) text = body();
    std::string main;
    const int count = 1 + next() % 12;
    for (int i = 0; i < count; ++i) main += "  " + action() + "\n";
    return "int calls = 0; int x = 0;\n"
           "class N { int v; N() {} N(int k) { v = k; " + at_place[in_make] + "}\n"
           "  ~N() { " + at_place[in_destroy] + "}\n"
           "  int opCmp(const N &in o) const { " + at_place[in_cmp] + "return v - o.v; }\n"
           "  bool opEquals(const N &in o) const { " + at_place[in_eq] + "return v == o.v; }\n"
           "  N& opAssign(const N &in o) { " + at_place[in_assign] + "v = o.v; return this; } }\n"
           "array<N@> h = {N(3), N(1), null, N(2)}; array<N> o(3); array<int> p = {5, 2, 7};\n"
           "array<array<int>@> q = {array<int>(2), null}; array<N@>@ g = h;\n"
           "bool order(int a, int b) { " + at_place[in_less] + "return a < b; }\n"
           "bool less_h(const N@ &in a, const N@ &in b) { return order(a is null ? -1 : a.v, b is null ? -1 : b.v); }\n"
           "bool less_o(const N &in a, const N &in b) { return order(a.v, b.v); }\n"
           "bool less_p(const int &in a, const int &in b) { return order(a, b); }\n"
           "bool less_q(const array<int>@ &in a, const array<int>@ &in b) {\n"
           "  return order(a is null ? -1 : int(a.length()), b is null ? -1 : int(b.length())); }\n"
           "void main() {\n" + at_place[in_main] + "\n" + main + "}\n";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static paint::vsk::c_angel_script* const host = [] {
    auto* made = new paint::vsk::c_angel_script;
    made->create_context();
    made->line_budget = 20000;
    return made;
  }();
  if (size > 600) return 0;
  static unsigned run_number = 0;
  const size_t held = paint::vsk::script_held(), bytes = paint::vsk::script_memory_in_use();
  script_maker maker{data, size};
  std::string names[3];
  for (std::string& name : names) {
    name = "arrays" + std::to_string(++run_number);
    paint::vsk::c_angel_script::c_module* module = host->get_module(name);
    host->add_section(module, "arrays.vsk", maker.script());
    host->run(name, "void main()");
    if (host->busy()) __builtin_trap();
  }
  for (const std::string& name : names) host->discard_module(name);
  host->engine()->GarbageCollect(AngelScript::asGC_FULL_CYCLE);
  if (paint::vsk::script_held() != held || paint::vsk::script_memory_in_use() != bytes) __builtin_trap();
  return 0;
}
