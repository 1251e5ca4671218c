// What stops a script: Esc, a request to end the program, a display that is gone, the memory budget,
// calls nested too deep.
#include "script/script_host_fixture.h"

namespace scripthosttest {

TEST_F(ScriptHost, EscapeHeldStopsAScriptThatNeverEnds) {
  hook_scope<decltype(async_key_state_hook)> esc(async_key_state_hook,
                                                 [](int vk) { return vk == VK_ESCAPE && script_running(); });
  console_run("while (true) {}");
  const std::vector<std::string> out = messages();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("Esc"), std::string::npos) << out[0];
  EXPECT_FALSE(host().busy());
}

// SIGTERM, or SIGHUP that the session's end sends after it, stops a script at its next statement
// with a line, as Esc does; then the loop answers the request as without a script: the main
// form's close query, which asks about unsaved pictures.
TEST_F(ScriptHost, ASignalToEndStopsARunningScriptThenTheProgramAsksToClose) {
  qvtest::language_scope english(1);
  watched_main_form main([this] { return last_message(); });
  // Should the request go unseen, the script ends with the line budget's line instead.
  host().line_budget = 20000000;
  struct {
    int signo;
    const char* line;
  } cases[] = {
      {SIGTERM, "[error] The script was stopped by SIGTERM."},
      {SIGHUP, "[error] The script was stopped by SIGHUP."},
  };
  for (const auto& c : cases) {
    struct sigaction now {};
    ::sigaction(c.signo, nullptr, &now);
    // A program started to ignore SIGHUP (nohup) goes on ignoring it.
    if (c.signo == SIGHUP && now.sa_handler == SIG_IGN) continue;
    g_close_queries = 0;
    const std::vector<std::string> out = console_run("send_signal(" + std::to_string(c.signo) + "); while (true) {}");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), c.line);
    EXPECT_FALSE(host().busy());
    EXPECT_EQ(g_close_queries, 0) << "the loop answers once the script is off the stack";
    handle_events_until([] { return g_close_queries > 0; });
    EXPECT_EQ(g_close_queries, 1);
    EXPECT_EQ(g_line_at_close, c.line);
    EXPECT_EQ(pending_end_signal(), 0);
    EXPECT_EQ(last(console_run("puts(\"next\");"), 2), (std::vector<std::string>{"next", clean_en}));
  }
}

// A request to end that comes while a script's check waits, the loop serving the windows
// meanwhile, stops the check with the same line; the loop answers it once the console's run is
// over, not inside it.
TEST_F(ScriptHost, ASignalWhileACheckWaitsStopsItThenTheProgramAsksToClose) {
  qvtest::language_scope english(1);
  watched_main_form main([this] { return last_message(); });
  hook_scope<decltype(checker_compiles)> endless(checker_compiles, [](std::string_view) {
    for (;;) ::pause();
  });
  // A function more: the next check forks a checker that has the hook.
  host().register_function("void another_call()", asFUNCTION(count_call));
  int queries_in_run = -1;
  std::vector<std::string> out;
  QEventLoop loop;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(100, [] { ::raise(SIGTERM); });
    out = console_run("record(1);");
    queries_in_run = g_close_queries;
    loop.quit();
  });
  loop.exec();
  EXPECT_EQ(out, std::vector<std::string>{"[error] The script was stopped by SIGTERM."});
  EXPECT_EQ(queries_in_run, 0);
  handle_events_until([] { return g_close_queries > 0; });
  EXPECT_EQ(g_close_queries, 1);
  EXPECT_EQ(g_line_at_close, "[error] The script was stopped by SIGTERM.");
  EXPECT_EQ(pending_end_signal(), 0);
  EXPECT_EQ(g_numbers, std::vector<double>{});
}

// A script waiting for a click is ended with the line before the close question comes.
TEST_F(ScriptHost, ASignalWhileAScriptWaitsForAClickEndsItBeforeTheProgramAsks) {
  qvtest::language_scope english(1);
  watched_main_form main([this] { return last_message(); });
  write("menu/w.vsk", "void w() { record(1); suspend_script(); record(2); }");
  write("menu/list.txt", "w.vsk w\n");
  host().run_menu_script(0);
  ASSERT_TRUE(host().busy());
  ::raise(SIGTERM);
  handle_events_until([] { return g_close_queries > 0; });
  EXPECT_EQ(g_close_queries, 1);
  EXPECT_EQ(g_line_at_close, "[error] The script was stopped by SIGTERM.");
  EXPECT_FALSE(host().busy());
  paint::resume_script_hook();
  EXPECT_EQ(g_numbers, (std::vector<double>{1}));
  EXPECT_EQ(pending_end_signal(), 0);
}

// A signal that comes while a script's own box runs its loop is answered once the script has
// stopped, not inside the box under the script; also when the script ends with the box.
TEST_F(ScriptHost, ASignalInsideABoxAScriptOpenedWaitsForTheScriptToStop) {
  qvtest::language_scope english(1);
  watched_main_form main([this] { return last_message(); });
  host().line_budget = 20000000;
  const std::string box = "box_meeting_a_signal(" + std::to_string(SIGTERM) + ");";
  for (const std::string& body : {box + " while (true) {}", box}) {
    g_close_queries = 0;
    g_queries_inside_box = -1;
    const std::vector<std::string> out = console_run(body);
    EXPECT_EQ(g_queries_inside_box, 0) << body;
    EXPECT_FALSE(host().busy()) << body;
    if (body != box) {
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), "[error] The script was stopped by SIGTERM.");
    }
    handle_events_until([] { return g_close_queries > 0; });
    EXPECT_EQ(g_close_queries, 1) << body;
    EXPECT_EQ(pending_end_signal(), 0) << body;
  }
}

// The display closed under a running script: it stops, so that the loop can end the program.
TEST_F(ScriptHost, AScriptStopsWhenTheDisplayIsGone) {
  qvtest::language_scope english(1);
  host().line_budget = 20000000;
  hook_scope<decltype(display_lost_hook)> gone(display_lost_hook, [] { return true; });
  const std::vector<std::string> out = console_run("while (true) {}");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "[error] The script was stopped: the display is gone.");
  EXPECT_FALSE(host().busy());
}

TEST_F(ScriptHost, EscapeIsAskedEveryFiftyMillisecondsOfSlowStatements) {
  // Each statement takes 20 ms of the clock: 100 of them are far fewer than the 4096 statements
  // between two counted questions, and Escape is held throughout.
  fake_clock clock(1000);
  int asked = 0;
  hook_scope<decltype(async_key_state_hook)> esc(async_key_state_hook, [&](int vk) {
    if (vk != VK_ESCAPE || !script_running()) return false;
    ++asked;
    return true;
  });
  host().register_function("void slow()", asFUNCTION(slow_statement));
  script_clock = &clock;
  console_run("for (int i = 0; i < 100; ++i) { slow(); count_call(); }");
  script_clock = nullptr;
  const std::vector<std::string> out = messages();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("Esc"), std::string::npos) << out[0];
  EXPECT_EQ(asked, 1);
  // The third slow statement takes the clock past 50 ms: the script stops before counting it.
  EXPECT_EQ(g_calls, 2);
  EXPECT_FALSE(host().busy());
}

TEST_F(ScriptHost, AScriptWhoseStringsArraysOrObjectsWouldPassTheMemoryBudgetEndsWithALine) {
  qvtest::language_scope english(1);
  const size_t budget = script_memory_budget;
  script_memory_budget = size_t{1} << 20;
  const size_t before = script_memory_in_use();
  struct {
    const char* what;
    const char* body;
    const char* row;
  } cases[] = {
      {"a string doubled", "string s = \"x\";\nwhile (true) { s += s; count_call(); }", "(2, "},
      {"an array grown", "array<int> a = {1};\nwhile (true) { a.resize(a.length() * 2); count_call(); }", "(2, "},
      {"one resize", "string s;\ns.resize(4000000000);", "(2, "},
      {"a wide number", "string s = formatInt(1, '', 4000000000);", "(1, "},
      {"an array made with its elements' value", "array<int> a(1000000, 7);", "(1, "},
      {"an array of arrays made with theirs", "array<int> e(1000, 7);\narray<array<int>> a(1000, e);", "(2, "},
      // the storage of 29 bytes has the size of an array's own block
      {"an array of byte arrays made with theirs", "array<uint8> e(29, 7);\narray<array<uint8>> a(100000, e);", "(2, "},
      // the class follows the console's wrapper
      {"objects",
       "array<B@> all;\nfor (int i = 0; i < 100000; i++) all.insertLast(B());\n}\n"
       "class B { double a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, b0, b1, b2, b3, b4, b5, b6, b7, b8, b9; }\n"
       "void unused() {",
       "(2, "},
  };
  for (const auto& c : cases) {
    g_calls = 0;
    const std::vector<std::string> out = console_run(c.body);
    ASSERT_FALSE(out.empty()) << c.what;
    EXPECT_TRUE(starts_with(out.back(), std::string("[エラー ] console.vsk") + c.row)) << c.what << ": " << out.back();
    EXPECT_NE(out.back().find("the script's strings, arrays and objects would pass 1 MiB; it was stopped"),
              std::string::npos)
        << c.what << ": " << out.back();
    EXPECT_LE(g_calls, 20) << c.what;
    EXPECT_FALSE(host().busy()) << c.what;
    EXPECT_EQ(script_memory_in_use(), before) << c.what << ": what the script held is given back";
  }
  // The next script runs as before; its clean end marks the stopped runs' lines as earlier ones.
  const std::vector<std::string> next =
      console_run("string s = \"ok\"; for (int i = 0; i < 10; ++i) s += s; puts(s.substr(0, 2));");
  ASSERT_GE(next.size(), 2u);
  EXPECT_EQ(next[next.size() - 2], "ok");
  EXPECT_EQ(next.back(), "[ok] This run ended without an error; the error lines above are from earlier runs.");
  script_memory_budget = budget;
}

// Esc stops a script inside the nested calls of the array add-on: a stop used to end only the
// nested call, and the sort or search around it went on, each comparison starting another. Not
// one statement runs after the stop.
TEST_F(ScriptHost, EscapeStopsAScriptInsideTheNestedCallsOfTheArrayAddOn) {
  qvtest::language_scope english(1);
  write("menu/sort.vsk",
        "class K { int v; int opCmp(const K &in o) const { count_call(); array<K> more(8); more.sortAsc(); "
        "return v - o.v; } }\n"
        "array<K> list(8);\n"
        "void go() { for (uint i = 0; i < list.length(); i++) list[i].v = 8 - i; list.sortAsc(); }\n");
  write("menu/find.vsk",
        "class K { bool opEquals(const K &in o) const { count_call(); return list.find(o) >= 0; } }\n"
        "array<K> list(8);\n"
        "void go() { K k; list.find(k); }\n");
  write("menu/list.txt", "sort.vsk go\nfind.vsk go\n");
  // Down at one look only, inside a nested call, and let go by the next.
  static int looks = 0, calls_then = -1;
  hook_scope<decltype(async_key_state_hook)> esc(async_key_state_hook, [](int vk) {
    if (vk != VK_ESCAPE || !script_running() || !host_context_nested() || ++looks != 1) return false;
    calls_then = g_calls;
    return true;
  });
  // Should the stop go unseen, the scripts end with the line budget instead.
  host().line_budget = 2000000;
  for (int entry : {0, 1}) {
    looks = 0;
    g_calls = 0;
    host().run_menu_script(entry);
    EXPECT_EQ(last_message(), "[error] The script was stopped by Esc.") << entry;
    EXPECT_EQ(g_calls, calls_then) << entry;
    EXPECT_FALSE(host().busy()) << entry;
  }
}

// A destructor that runs while a failed script unwinds runs in a context of the engine's asking:
// it runs, and Esc stops it there as anywhere.
TEST_F(ScriptHost, ADestructorRunWhileAFailedScriptUnwindsRunsAndEscStopsIt) {
  write("menu/d.vsk",
        "class D { int n; ~D() { record(n); for (int i = 0; i < n; i++) count_call(); } }\n"
        "void go(int n) { D d; d.n = n; array<int> a; a[1] = 0; }\n"
        "void few() { go(3); }\nvoid many() { go(1000000); }\n");
  write("menu/list.txt", "d.vsk few\nd.vsk many\n");
  host().run_menu_script(0);
  EXPECT_EQ(g_numbers, std::vector<double>{3});
  EXPECT_EQ(g_calls, 3);
  EXPECT_NE(last_message().find("Index out of bounds"), std::string::npos) << last_message();
  // The failed script no longer runs: Esc reads as held from the destructor's first call on.
  hook_scope<decltype(async_key_state_hook)> esc(async_key_state_hook,
                                                 [](int vk) { return vk == VK_ESCAPE && g_calls > 3; });
  host().run_menu_script(1);
  EXPECT_GT(g_calls, 3);
  EXPECT_LT(g_calls, 10000);
  EXPECT_FALSE(host().busy());
}

// A nested call where the call stack is full would run in a fresh context, with a call stack and
// a stack of its own (and, for find, without the line callback): the script stops short of that
// depth with the line of a stack overflow, and neither call is made there.
TEST_F(ScriptHost, AScriptStopsShortOfTheDepthWhereNestedCallsTakeAFreshContext) {
  write("menu/deep.vsk",
        "class R { int v; R() { record(1); } bool opEquals(const R &in o) const { record(1); return false; } }\n"
        "array<R> list(1);\n"
        "int make(int d) { if (d > 0) return make(d - 1); array<R> r(1); return 0; }\n"
        "int find(int d) { if (d > 0) return find(d - 1); R k; return list.find(k); }\n"
        "void go(bool making) {\n"
        "  for (int d = 3900; d < 4020; d++) { try { if (making) make(d); else find(d); } catch {} }\n"
        "  record(2);\n}\n"
        "void making() { go(true); }\nvoid finding() { go(false); }\n");
  write("menu/list.txt", "deep.vsk making\ndeep.vsk finding\n");
  for (int entry : {0, 1}) {
    g_numbers.clear();
    host().run_menu_script(entry);
    const std::string line = last_message();
    // Where the nested call, a few calls deeper than its caller, first reaches that depth.
    EXPECT_TRUE(starts_with(line, "[エラー ] deep.vsk(1, ")) << line;
    EXPECT_TRUE(line.ends_with("): Stack overflow")) << line;
    EXPECT_EQ(std::count(g_numbers.begin(), g_numbers.end(), 2.0), 0) << entry;
    EXPECT_FALSE(host().busy()) << entry;
  }
  EXPECT_EQ(last(console_run("puts(\"next\");"), 2), (std::vector<std::string>{"next", clean_en}));
}

// Handles on the stack refer as much as handles anywhere: a deep recursion holding hundreds of
// handles to one object overflows the stack well before a million of them.
TEST_F(ScriptHost, ADeepRecursionHoldingHandlesToOneObjectOverflowsTheStack) {
  std::string handles;
  for (int i = 0; i < 260; ++i) handles += (i ? ", a" : "a") + std::to_string(i) + " = x";
  write("menu/s.vsk", "class N {}\nN x;\nint f(int d) { N@ " + handles +
                          "; if (d > 0) return f(d - 1) + 1; return 0; }\nvoid go() { f(3990); }\n");
  write("menu/list.txt", "s.vsk go\n");
  host().run_menu_script(0);
  EXPECT_NE(last_message().find("Stack overflow"), std::string::npos) << last_message();
  EXPECT_FALSE(host().busy());
}

// The engine ends the program when anything has a million references: a type (one from each of
// its objects), an object or a function (one from each handle). What the scripts hold is bounded
// well below that: the script stops with a line and gives back all it held. A lower limit here;
// ScriptWorld runs the production one.

}  // namespace scripthosttest
