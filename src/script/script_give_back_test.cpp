// Giving back what scripts held: a module's globals when it is discarded, the collector's garbage
// after a run, everything at the program's end. The destructors this runs may change what is being
// given back (an array being emptied, a global already let go, a cycle of garbage); whatever they
// do, the give-back ends, everything is given back, a stop says so in the console, and the next
// script runs.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hook.h"
#include "platform/input_state.h"
#include "platform/language.h"
#include "platform/virtual_keys.h"
#include "script/script_console_fixture.h"
#include "script/script_hold.h"
#include "script/script_host.h"
#include "script/script_string.h"

using namespace paint::vsk;
using namespace AngelScript;

namespace {

// The console's line for destructors that kept leaving more to give back, in each language.
constexpr const char* leaving_en =
    "[error] destructors kept leaving objects to give back while what the script held was given back; the script was "
    "stopped";
constexpr const char* leaving_ja =
    "[エラー ] スクリプトが持っていたものを解放する間、デストラクタが解放すべきオブジェクトを残し続けたため、スクリプトを止めました";

// A statement of 100 ms on the test's clock, counted.
fake_clock* g_clock = nullptr;
int g_ticks = 0;
void tick() {
  ++g_ticks;
  if (g_clock) g_clock->advance(100);
}

class ScriptGiveBacks : public scripttest::script_console_fixture {
 protected:
  void register_more(q_angel_script& host) override {
    host.register_function("void tick()", asFUNCTION(tick));
    // Should a give-back not end, its destructors end with the line budget's stop instead: a
    // test then fails on what it sees rather than waiting.
    host.line_budget = 200000;
  }
  // Runs the menu file's go(), then discards its module: the lines of each.
  struct run_and_discard {
    std::vector<std::string> run, discard;
  };
  run_and_discard menu_run_and_discard(const std::string& file, const std::string& text) {
    run_and_discard lines;
    lines.run = menu_run(file, text);
    lines.discard = lines_of([&] { host().discard_module("menu/" + file); });
    return lines;
  }
};

// A destructor that changes the length of an array being emptied, because a global named it and
// the module goes, is stopped at that statement; so is every destructor after it. What the
// module held goes, and the next script runs.
TEST_F(ScriptGiveBacks, ADestructorThatChangesAGlobalArrayBeingEmptiedIsStoppedWithALine) {
  qvtest::language_scope english(1);
  host();
  const size_t held = script_held(), bytes = script_memory_in_use();
  const std::string two = "\narray<D@> other = {null}; array<D@> g = {D(), D()};\nvoid go() { puts(\"go\"); }\n";
  struct {
    const char* file;
    std::string text;
    int row, column;
  } cases[] = {
      // a final class: the array is not the collector's, and the module's release is its last
      {"append.vsk",
       "final class D { int n; D(int x) { n = x; }\n"
       "  ~D() { if (g !is null) { g.insertLast(D(n + 1)); count++; } } }\n"
       "int count = 0; array<D@> g;\n"
       "void go() { g.insertLast(D(0)); puts(\"go\"); }\n",
       2, 28},
      {"insert_at.vsk", "final class D { ~D() { g.insertAt(0, other); } }" + two, 1, 24},
      {"remove_last.vsk", "final class D { ~D() { g.removeLast(); } }" + two, 1, 24},
      {"remove_range.vsk", "final class D { ~D() { g.removeRange(0, 1); } }" + two, 1, 24},
      {"resize.vsk", "final class D { ~D() { g.resize(3); } }" + two, 1, 24},
      {"reserve.vsk", "final class D { ~D() { g.reserve(100); } }" + two, 1, 24},
      {"assign.vsk", "final class D { ~D() { g = other; } }" + two, 1, 24},
      {"reverse.vsk", "final class D { ~D() { g.reverse(); } }" + two, 1, 24},
      // another global array given back with it: the last declared goes first, the other grows
      {"two.vsk",
       "final class D { ~D() { a.insertLast(D()); b.insertLast(D()); } }\n"
       "array<D@> a = {D()}; array<D@> b = {D()};\n"
       "void go() { puts(\"go\"); }\n",
       1, 43},
  };
  for (const auto& c : cases) {
    const run_and_discard lines = menu_run_and_discard(c.file, c.text);
    EXPECT_EQ(lines.run, std::vector<std::string>{"go"}) << c.file;
    EXPECT_EQ(lines.discard, std::vector<std::string>{scripttest::in_use_line(c.file, c.row, c.column)}) << c.file;
    EXPECT_EQ(script_held(), held) << c.file;
    EXPECT_EQ(script_memory_in_use(), bytes) << c.file;
    EXPECT_EQ(console_run("puts(\"next\");"), std::vector<std::string>{"next"}) << c.file;
  }
}

// The console's text closes the function round it and declares the global: its give-back follows
// the run, whose line shows first. In either language.
TEST_F(ScriptGiveBacks, TheConsolesGlobalArrayWhoseDestructorAppendsToItShowsTheRunThenTheLine) {
  const std::string text =
      "puts(\"c3f run\"); } final class D { int n; D(int x) { n = x; } ~D() { if (g !is null) { g.insertLast(D(n + 1)); "
      "count++; } } } int count = 0; array<D@> g = {D(0)}; void zz() {";
  struct {
    unsigned char english;
    const char* line;
  } cases[] = {
      {1, "[エラー ] console.vsk(1, 88): an array cannot change its length or order while it is being sorted, searched or "
          "compared, or while its elements are made, copied or destroyed; the script was stopped"},
      {0, "[エラー ] console.vsk(1, 88): 並べ替え・検索・比較の途中の配列と、要素の作成・コピー・破棄の途中の配列は、"
          "長さも順序も変えられないため、スクリプトを止めました"},
  };
  for (const auto& c : cases) {
    qvtest::language_scope language(c.english);
    host();
    const size_t held = script_held(), bytes = script_memory_in_use();
    EXPECT_EQ(console_run(text), (std::vector<std::string>{"c3f run", c.line}));
    EXPECT_EQ(script_held(), held);
    EXPECT_EQ(script_memory_in_use(), bytes);
    EXPECT_EQ(console_run("puts(\"next\");"), std::vector<std::string>{"next"});
  }
}

// Globals the module's destructors fill again once they were let go are given back again, the
// destructors stopped, so that nothing is left to no one; so is the garbage they keep making in
// the collector. A destructor that makes and drops an object of its own class each time ends at
// the engine's depth of calls.
TEST_F(ScriptGiveBacks, WhatDestructorsPutBackWhileAModuleGoesIsGivenBackWithALine) {
  qvtest::language_scope english(1);
  host();
  const size_t held = script_held(), bytes = script_memory_in_use();
  struct {
    const char* file;
    const char* text;
    std::vector<std::string> discard;
  } cases[] = {
      {"reassigned.vsk",
       "final class D { ~D() { @g = array<D@>(); g.insertLast(D()); } }\n"
       "array<D@>@ g = {D()};\nvoid go() { puts(\"go\"); }\n",
       {leaving_en}},
      {"kept.vsk", "final class D { ~D() { @keep = D(); } }\nD@ keep = D();\nvoid go() { puts(\"go\"); }\n", {leaving_en}},
      // the collector's object: it goes after its handle was let go
      {"collected_handle.vsk",
       "class E { E@ next; ~E() { if (e is null) @e = E(); } }\nE@ e = E();\nvoid go() { puts(\"go\"); }\n",
       {leaving_en}},
      // a class the collector keeps: its elements go in the collector, after the global
      {"collected.vsk", "class D { D@ other; ~D() { g.insertLast(D()); } }\narray<D@> g = {D(), D()};\nvoid go() { puts(\"go\"); }\n",
       {leaving_en}},
      {"chain.vsk", "final class D { ~D() { D@ d = D(); } }\nD@ keep = D();\nvoid go() { puts(\"go\"); }\n", {}},
  };
  for (const auto& c : cases) {
    const run_and_discard lines = menu_run_and_discard(c.file, c.text);
    EXPECT_EQ(lines.run, std::vector<std::string>{"go"}) << c.file;
    EXPECT_EQ(lines.discard, c.discard) << c.file;
    EXPECT_EQ(script_held(), held) << c.file;
    EXPECT_EQ(script_memory_in_use(), bytes) << c.file;
    EXPECT_EQ(console_run("puts(\"next\");"), std::vector<std::string>{"next"}) << c.file;
  }
}

// Garbage whose destructors make as much garbage as goes (a cycle each, an element put back into
// the array of the cycle, two cycles each): the collector's give-back after the run stops them
// with a line, in either language, and frees it all.
TEST_F(ScriptGiveBacks, DestructorsThatKeepMakingGarbageAreStoppedWhenTheCollectorGivesItBack) {
  const char* const texts[] = {
      "class E { E@ me; ~E() { E e; @e.me = e; } }\nvoid go() { E e; @e.me = e; puts(\"go\"); }\n",
      "class E { array<E@>@ owner; E(array<E@>@ o) { @owner = o; } ~E() { owner.insertLast(E(owner)); } }\n"
      "void go() { array<E@> a; a.insertLast(E(a)); puts(\"go\"); }\n",
      "class E { E@ me; ~E() { for (int i = 0; i < 2; i++) { E e; @e.me = e; } } }\n"
      "void go() { E e; @e.me = e; puts(\"go\"); }\n",
  };
  int n = 0;
  for (const unsigned char english : {1, 0}) {
    qvtest::language_scope language(english);
    host();
    const size_t held = script_held(), bytes = script_memory_in_use();
    for (const char* text : texts) {
      const std::string file = "cycle" + std::to_string(n++) + ".vsk";
      const run_and_discard lines = menu_run_and_discard(file, text);
      EXPECT_EQ(lines.run, (std::vector<std::string>{"go", english ? leaving_en : leaving_ja})) << file;
      EXPECT_EQ(lines.discard, std::vector<std::string>{}) << file;
      EXPECT_EQ(script_held(), held) << file;
      EXPECT_EQ(script_memory_in_use(), bytes) << file;
      EXPECT_EQ(console_run("puts(\"next\");"), std::vector<std::string>{"next"}) << file;
    }
  }
}

// Garbage that goes in many sweeps, its destructors making garbage that goes in turn: every
// destructor runs and nothing is stopped.
TEST_F(ScriptGiveBacks, DestructorsOfALongChainAndTheGarbageTheyMakeAllRun) {
  qvtest::language_scope english(1);
  EXPECT_EQ(menu_run("chain.vsk",
                     "int ran = 0;\n"
                     "class M { M@ me; ~M() { ran++; } }\n"
                     "class N { N@ next; ~N() { ran++; M m; @m.me = m; } }\n"
                     "void go() { N@ h; for (int i = 0; i < 2000; i++) { N x; @x.next = h; @h = x; } }\n"
                     "void show() { puts(\"\" + ran); }\n"),
            std::vector<std::string>{});
  host().add_menu_entry("chain.vsk", "show", "show");
  const int show = static_cast<int>(host().menu_entries().size()) - 1;
  EXPECT_EQ(lines_of([&] { host().run_menu_script(show); }), std::vector<std::string>{"4000"});
}

// Esc held while a console run's globals are given back stops their destructors with its line.
TEST_F(ScriptGiveBacks, EscHeldDuringAGiveBackStopsItWithItsLine) {
  qvtest::language_scope english(1);
  host().line_budget = 0;
  // Held once the run is over: not while the text is checked, built or run.
  hook_scope<decltype(async_key_state_hook)> esc(async_key_state_hook, [](int vk) {
    return vk == VK_ESCAPE && script_host && !script_host->building() &&
           script_host->context()->GetState() != asEXECUTION_ACTIVE;
  });
  EXPECT_EQ(console_run("puts(\"ran\"); } final class D { ~D() { while (true) {} } } D@ keep = D(); void zz() {"),
            (std::vector<std::string>{"ran", "[error] The script was stopped by Esc."}));
}

// At the program's end every destructor still runs, for a second in all: one that never ends is
// stopped then, and the program ends.
TEST_F(ScriptGiveBacks, AtTheProgramsEndDestructorsRunForASecondAtMost) {
  fake_clock clock(5000);
  g_clock = &clock;
  g_ticks = 0;
  menu_run("end.vsk", "final class D { ~D() { while (true) tick(); } }\nD@ keep;\nvoid go() { @keep = D(); }\n");
  delete_script_host();
  g_clock = nullptr;
  EXPECT_EQ(g_ticks, 10);
}

}  // namespace
