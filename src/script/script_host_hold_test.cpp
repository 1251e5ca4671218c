// What scripts hold and what is given back when their runs end; the start-up script and the menu
// files read at start-up; the console as a window.
#include "script/script_host_fixture.h"

namespace scripthosttest {

TEST_F(ScriptHost, WhatAScriptHoldsIsBoundedWithALineAndGivenBack) {
  qvtest::language_scope english(1);
  struct {
    const char* text;
    const char* place;  // where the line says the script stopped
  } cases[] = {
      // objects of a class, each referring to it: stopped as the next one is made, in its
      // members' initialisation
      {"class N { N@ next; }\n"
       "void go() { N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }",
       "h0.vsk(1, 14): "},
      // handles to one object
      {"class N {}\nvoid go() { N x; array<N@> a(1000001, x); }", "h1.vsk(2, "},
      // handles to one function
      {"funcdef void F();\nvoid g() {}\nvoid go() { array<F@> a(1000001, @g); }", "h2.vsk(3, "},
      // delegates of one method, each referring to it
      {"funcdef void F();\nclass C { void m() {} }\n"
       "void go() { C c; array<F@> a; for (int i = 0; i < 1000001; i++) a.insertLast(F(c.m)); }",
       "h3.vsk(3, "},
      // arrays of one type, each referring to it
      {"void go() { array<array<int>> a(1000001); }", "h4.vsk(1, "},
      {"void go() { array<array<int>@> a; for (int i = 0; i < 1000001; i++) a.insertLast(array<int>()); }",
       "h5.vsk(1, "},
      // handles in objects, copied with them
      {"class N {}\nclass C { N@ a; N@ b; N@ c; N@ d; }\n"
       "void go() { N x; C c; @c.a = x; @c.b = x; @c.c = x; @c.d = x; array<C@> all;\n"
       "  for (int i = 0; i < 1000001; i++) { C k = c; all.insertLast(k); } }",
       "h6.vsk(4, "},
  };
  std::string list;
  for (size_t i = 0; i < std::size(cases); ++i) {
    write("menu/h" + std::to_string(i) + ".vsk", cases[i].text);
    list += "h" + std::to_string(i) + ".vsk go\n";
  }
  write("menu/list.txt", list);
  const size_t limit = script_hold_limit;
  script_hold_limit = 1000;
  host();
  const size_t before = script_held();
  for (size_t i = 0; i < std::size(cases); ++i) {
    host().run_menu_script(static_cast<int>(i));
    const std::string line = last_message();
    EXPECT_TRUE(starts_with(line, std::string("[エラー ] ") + cases[i].place)) << i << ": " << line;
    EXPECT_NE(line.find("the script's objects and handles would pass 1000; it was stopped"), std::string::npos)
        << i << ": " << line;
    EXPECT_FALSE(host().busy()) << i;
    EXPECT_EQ(script_held(), before) << i << ": what the script held is given back";
  }
  EXPECT_EQ(last(console_run("puts(\"next\");"), 2), (std::vector<std::string>{"next", clean_en}));
  script_hold_limit = limit;
}

// A console text can close the wrapper round it and declare globals: what they hold is given back
// when the run ends, with its module, and the budget and the hold are as before it. Once a 200 MB
// global or a global array of objects up to the limit stayed for good, and sound scripts were
// refused with the budget's or the hold's line until a restart.
TEST_F(ScriptHost, WhatAConsoleRunsGlobalsHoldIsGivenBackWhenTheRunEnds) {
  qvtest::language_scope english(1);
  host();
  console_run("puts(\"warm\");");
  const size_t memory = script_memory_in_use(), held = script_held();
  const size_t modules = host().modules().size();
  const asUINT engine_modules = host().engine()->GetModuleCount();
  struct {
    const char* what;
    const char* text;
    std::vector<std::string> lines;  // what the run adds to the console
  } runs[] = {
      {"a global of 200 MB", "} array<int> big(50000000); void zz() {", {}},
      {"80 MB", "array<int> a(20000000);", {}},
      // 130,001 for the array, then one for each object: stopped at the 119,999th, in "@all[i] = O();"
      {"a global array filled with objects up to the limit",
       "all.resize(130000); for (uint i = 0; i < all.length(); i++) @all[i] = O(); } class O {} array<O@> all; "
       "void zz() {",
       {"[エラー ] console.vsk(1, 61): the script's objects and handles would pass 250000; it was stopped"}},
      {"60,000 objects",
       "array<O@> a(60000); for (uint i = 0; i < a.length(); i++) @a[i] = O(); puts(a.length()); } class O {} "
       "void zz() {",
       {"60000", clean_en}},
  };
  for (const auto& r : runs) {
    const auto before = static_cast<std::ptrdiff_t>(messages().size());
    const std::vector<std::string> out = messages(console_run(r.text));
    EXPECT_EQ(std::vector<std::string>(out.begin() + before, out.end()), r.lines) << r.what;
    EXPECT_EQ(script_memory_in_use(), memory) << r.what;
    EXPECT_EQ(script_held(), held) << r.what;
    EXPECT_EQ(host().modules().size(), modules) << r.what;
    EXPECT_EQ(host().engine()->GetModuleCount(), engine_modules) << r.what;
  }
}

// Two hundred console runs, each leaving globals of every kind behind it and stopped in a
// different way, keep the memory budget's count, the hold, the modules and the collector where
// they were.
TEST_F(ScriptHost, TwoHundredConsoleRunsKeepTheCountsTheModulesAndTheCollectorFlat) {
  host();
  console_run("puts(\"warm\");");
  const size_t memory = script_memory_in_use(), held = script_held();
  const size_t modules = host().modules().size();
  const asUINT engine_modules = host().engine()->GetModuleCount();
  const char* ends[] = {"", "int[] e; e[1] = 0;", "x = ;", "suspend_script();"};
  for (int i = 0; i < 200; ++i) {
    console_run(std::string("for (int i = 0; i < 50; i++) { N x; @x.n = h; @h = x; } s = \"t\" + i; ") + ends[i % 4] +
                "} class N { N@ n; array<N@> all = {null}; } N@ h; string s; array<int> g(1000); void zz() {");
    if (i % 4 == 3) paint::resume_script_hook();
    ASSERT_FALSE(host().busy()) << i;
    ASSERT_EQ(script_memory_in_use(), memory) << i;
    ASSERT_EQ(script_held(), held) << i;
    ASSERT_EQ(host().modules().size(), modules) << i;
    ASSERT_EQ(host().engine()->GetModuleCount(), engine_modules) << i;
    asUINT collected = 0;
    host().engine()->GetGCStatistics(&collected);
    ASSERT_EQ(collected, 0u) << i;
  }
}

// A console run that waits for a click keeps its module and its globals until it ends; a run
// refused meanwhile gives back its own at once.
TEST_F(ScriptHost, AConsoleRunThatWaitsKeepsItsModuleUntilItEnds) {
  qvtest::language_scope english(1);
  host();
  console_run("puts(\"warm\");");
  const size_t memory = script_memory_in_use();
  const size_t modules = host().modules().size();
  console_run("puts(\"before\"); suspend_script(); puts(g.length()); } array<int> g(1000); void zz() {");
  ASSERT_TRUE(host().busy());
  const AnsiString waiting = "cosole" + std::to_string(host().console(false)->run_counter);
  EXPECT_NE(host().find_module(waiting), nullptr);
  EXPECT_GT(script_memory_in_use(), memory + 4000);
  console_run("puts(\"refused\");");
  EXPECT_EQ(host().modules().size(), modules + 1);
  EXPECT_NE(host().find_module(waiting), nullptr);
  paint::resume_script_hook();
  EXPECT_EQ(last(output(), 1), std::vector<std::string>{"1000"});
  EXPECT_EQ(host().find_module(waiting), nullptr);
  EXPECT_EQ(host().modules().size(), modules);
  EXPECT_EQ(script_memory_in_use(), memory);
  // A waiting run that is ended gives its module back too.
  console_run("suspend_script(); } array<int> g(1000); void zz() {");
  ASSERT_TRUE(host().busy());
  end_waiting_script("[error] ended");
  EXPECT_FALSE(host().busy());
  EXPECT_EQ(host().modules().size(), modules);
  EXPECT_EQ(script_memory_in_use(), memory);
}

// A destructor finds its object's members as the script left them, however the objects went: the
// give-back takes apart only objects of classes without a destructor, and none that an object with
// one reaches. The engine alone gives these values (each child's destructor finds its parent).
TEST_F(ScriptHost, ADestructorFindsItsObjectsMembersAsTheScriptLeftThem) {
  write("menu/pc.vsk",
        "class P { int live = 0; array<C@> kids; }\n"
        "class C { P@ p; int id; C(P@ q, int i) { @p = q; id = i; q.live++; } "
        "~C() { if (p is null) nulls++; else p.live--; } }\n"
        "P g; int nulls = 0;\n"
        "void make() { for (int i = 0; i < 100; i++) g.kids.insertLast(C(g, i)); g.kids.resize(1); puts(\"made\"); }\n"
        "void check() { puts(\"live*1000+nulls = \", g.live * 1000 + nulls); }\n");
  // An object its destructor keeps, and a list whose destructor counts its nodes.
  write("menu/kept.vsk",
        "class N { int v; N@ next; N(int x, N@ n) { v = x; @next = n; } }\n"
        "class K { N@ a; array<N@> more; ~K() { @kept = this; } }\n"
        "class L { N@ head; ~L() { int n = 0; for (N@ p = head; p !is null; @p = p.next) n++; counted = n; } }\n"
        "class Plain { N@ head; }\n"
        "K@ kept; int counted = -1;\n"
        "void make() { K k; @k.a = N(7, N(9, null)); k.more.insertLast(N(8, N(10, null)));\n"
        "  L l; Plain p; for (int i = 0; i < 1000; i++) { @l.head = N(i, l.head); @p.head = N(i, p.head); } }\n"
        "void check() { puts(\"kept \" + kept.a.v + \" \" + kept.a.next.v + \" \" + kept.more[0].next.v +"
        " \" counted \" + counted); }\n");
  write("menu/list.txt", "pc.vsk make\npc.vsk check\nkept.vsk make\nkept.vsk check\n");
  host().console(true);
  for (int entry = 0; entry < 4; ++entry) host().run_menu_script(entry);
  EXPECT_EQ(messages(), (std::vector<std::string>{"made", "live*1000+nulls = 1000", "kept 7 9 10 counted 1000"}));
}

TEST_F(ScriptHost, ARunWhileAScriptWaitsIsRefusedAndTheWaitingScriptResumesLater) {
  write("menu/w.vsk", "void w() { record(1); suspend_script(); record(2); }");
  write("menu/list.txt", "w.vsk w\nw.vsk w\n");
  host().run_menu_script(0);
  EXPECT_TRUE(host().busy());
  host().run_menu_script(1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(starts_with(messages()[0], "[")) << messages()[0];
  EXPECT_EQ(g_numbers, (std::vector<double>{1}));
  // The click on the view resumes it.
  paint::resume_script_hook();
  EXPECT_EQ(g_numbers, (std::vector<double>{1, 2}));
  EXPECT_FALSE(host().busy());
  host().run_menu_script(1);
  EXPECT_EQ(g_numbers, (std::vector<double>{1, 2, 1}));
  paint::resume_script_hook();
}

TEST_F(ScriptHost, AFaultyStartUpScriptPrintsItsErrorsAndTheHostStarts) {
  write("qv.vsk", "void f() {\n  int x = ;\n}\n");
  host();
  const std::vector<std::string> out = messages();
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(starts_with(out[0], "[エラー ] test.vsk(2, ")) << out[0];
  EXPECT_EQ(last(console_run("puts(\"ok\");"), 2), (std::vector<std::string>{"ok", clean_en}));
}

// The console's lines are appended: its first line stays the block it was, and the console,
// once shown, is not raised again for each line; past 10,000 lines the oldest go.
TEST_F(ScriptHost, TheConsoleAppendsItsLinesKeepsTheLast10000AndIsNotRaisedForEach) {
  host();
  show_script_window();
  TScriptForm* form = host().console(false);
  ASSERT_NE(form, nullptr);
  console_run("puts(\"first\");");
  QTextDocument* d = form->output_memo->editor()->document();
  d->firstBlock().setUserState(7);
  struct raise_count : QObject {
    int raised = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::ZOrderChange) ++raised;
      return false;
    }
  } raises;
  form->window_widget()->installEventFilter(&raises);
  std::vector<std::string> out = console_run("for (int i = 0; i < 3000; ++i) puts(\"line \" + to_s(i));");
  ASSERT_EQ(out.size(), 3001u);
  EXPECT_EQ(out[0], "first");
  EXPECT_EQ(out[1], "line 0");
  EXPECT_EQ(out.back(), "line 2999");
  EXPECT_EQ(d->firstBlock().userState(), 7);
  out = console_run("for (int i = 0; i < 10005; ++i) puts(to_s(i));");
  ASSERT_EQ(out.size(), 10000u);
  EXPECT_EQ(out.front(), "5");
  EXPECT_EQ(out.back(), "10004");
  // The output shows its end, the oldest lines dropped above it.
  const QScrollBar* bar = form->output_memo->editor()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // A build's messages come through the host's print.
  console_run("int a = ; int b = ; int c = ;");
  EXPECT_EQ(raises.raised, 0);
  form->window_widget()->removeEventFilter(&raises);
}

// However many errors a start-up script holds, each is a line and the host starts.
TEST_F(ScriptHost, AStartUpScriptOfAThousandFunctionsOfOneNameGivesItsErrorsAndTheHostStarts) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "void f(){}\n";
  write("qv.vsk", text);
  host();
  std::vector<std::string> errors;
  for (const std::string& line : messages())
    if (starts_with(line, "[エラー ]")) errors.push_back(line);
  ASSERT_EQ(errors.size(), 999u);
  EXPECT_EQ(errors[0], "[エラー ] test.vsk(2, 1): A function with the same name and parameters already exists");
  EXPECT_EQ(errors[998], "[エラー ] test.vsk(1000, 1): A function with the same name and parameters already exists");
  EXPECT_EQ(last(console_run("puts(\"ok\");"), 2), (std::vector<std::string>{"ok", clean_en}));
}

// A start-up or menu script is read up to its first 64 KiB, to the end of its last whole line
// there; the console says so, naming the file.
TEST_F(ScriptHost, AScriptFileIsReadUpToItsFirst64KiB) {
  qvtest::language_scope english(1);
  // The start-up script builds before the test's own functions are there.
  auto past_the_limit = [](const std::string& first, const std::string& last) {
    std::string text = first + "\n";
    while (text.size() < (70u << 10)) text += "// a comment line, one of many that take the file past its limit\n";
    return text + last + "\n";
  };
  write("qv.vsk", past_the_limit("void early() {}", "void late() {}"));
  write("menu/big.vsk", past_the_limit("void early() { record(1); }", "void late() { record(2); }"));
  write("menu/list.txt", "big.vsk early\nbig.vsk late\n");
  host();
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"[warning] qv.vsk goes on past 64 KiB: only its lines before that are read."}));
  AngelScript::asIScriptModule* start = host().find_module("qv")->engine_module;
  EXPECT_NE(start->GetFunctionByDecl("void early()"), nullptr);
  EXPECT_EQ(start->GetFunctionByDecl("void late()"), nullptr);
  host().run_menu_script(0);
  host().run_menu_script(1);
  EXPECT_EQ(g_numbers, (std::vector<double>{1}));
  EXPECT_EQ(last(messages(), 1),
            (std::vector<std::string>{"[warning] big.vsk goes on past 64 KiB: only its lines before that are read."}));
}

TEST_F(ScriptHost, AStartUpScriptOrListThatCannotBeReadIsSaidOnceAndSkipped) {
  qvtest::language_scope english(1);
  forget_reported_files();
  write("menu/user_list.txt", "u.vsk u #mine\n");
  write("menu/u.vsk", "void u() { record(7); }");
  // Files no one can read, root included: the process's memory file; and a folder for a list.
  ASSERT_EQ(::symlink("/proc/self/mem", (folder() + "qv.vsk").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self/mem", (folder() + "menu/list.txt").c_str()), 0);
  ::testing::internal::CaptureStderr();
  std::vector<AnsiString> captions;
  ASSERT_NE(&host(), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "quorvalin: " + folder() + "menu/list.txt: cannot be read (the disk reported an error); the Script "
                 "menu goes on without its entries and the file is left as it is\n"
                 "quorvalin: " + folder() + "qv.vsk: cannot be read (the disk reported an error); the start-up "
                 "script is skipped and the file is left as it is\n");
  ASSERT_TRUE(script_menu_captions(captions));
  EXPECT_EQ(captions, (std::vector<AnsiString>{"mine"}));
  host().run_menu_script(0);
  EXPECT_EQ(g_numbers, (std::vector<double>{7}));
  EXPECT_EQ(console_run("puts(\"ok\");").back(), "ok");
  ASSERT_NE(host().find_module("qv"), nullptr);
  EXPECT_TRUE(host().find_module("qv")->sections.empty());

  // A folder in the start-up script's place is said too.
  delete_script_host();
  forget_reported_files();
  std::filesystem::remove(folder() + "qv.vsk");
  std::filesystem::create_directories(folder() + "qv.vsk");
  std::filesystem::remove(folder() + "menu/list.txt");
  ::testing::internal::CaptureStderr();
  host();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quorvalin: " + folder() + "qv.vsk: cannot be read (it is a folder); the start-up script is skipped "
            "and the file is left as it is\n");
}

TEST_F(ScriptHost, TheShippedStartUpScriptAndMenuBuildCleanly) {
  const std::filesystem::path shipped = std::filesystem::path(qvtest::test_data("../../resources/script"));
  std::filesystem::copy(shipped, folder(), std::filesystem::copy_options::recursive |
                                                std::filesystem::copy_options::overwrite_existing);
  std::vector<AnsiString> captions;
  host();
  EXPECT_EQ(host().console(false), nullptr);
  ASSERT_TRUE(script_menu_captions(captions));
  EXPECT_EQ(captions, (std::vector<AnsiString>{"スクリプト コンソール", "図形/クリックした所に円", "図形/2点を結ぶ線"}));
  host().run_menu_script(0);
  ASSERT_NE(host().console(false), nullptr);
  EXPECT_TRUE(host().console(false)->Visible());
  // Without a canvas the shape entries wait for nothing and end.
  host().run_menu_script(1);
  host().run_menu_script(2);
  EXPECT_FALSE(host().busy());
  EXPECT_TRUE(output().empty());
}

// The shipped console entry (which calls show_script_window) brings a minimised console back
// and gives it the keys: what is typed lands in its text area, not in the window that was active
// (window 0, where the keys would act on the picture). show_script_window does the same for a
// console behind another window.
TEST_F(ScriptHost, TheConsoleEntryRestoresAMinimisedConsoleAndItsTextAreaTakesTheKeys) {
  const std::filesystem::path shipped = std::filesystem::path(qvtest::test_data("../../resources/script/menu"));
  std::filesystem::copy(shipped / "console.vsk", folder() + "menu/console.vsk");
  write("menu/list.txt", "console.vsk show_console\n");
  QWidget other;
  other.resize(200, 100);
  other.show();
  host().run_menu_script(0);
  TScriptForm* form = host().console(false);
  ASSERT_NE(form, nullptr);
  QWidget* console = form->window_widget();
  auto type = [](const std::string& text) {
    // As the window system hands keys on: to the window that has the focus.
    QWindow* to = QGuiApplication::focusWindow();
    ASSERT_NE(to, nullptr);
    for (const char c : text) {
      const auto key = static_cast<Qt::Key>(QChar(c).toUpper().unicode());
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
      QCoreApplication::sendEvent(to, &press);
      QCoreApplication::sendEvent(to, &release);
    }
  };
  auto make_active = [](QWidget* window) {
    window->activateWindow();
    handle_events_until([window] { return QApplication::activeWindow() == window; });
    ASSERT_EQ(QApplication::activeWindow(), window);
  };
  struct step {
    const char* what;
    bool minimise;
    std::function<void()> show;
  };
  const step steps[] = {
      {"minimised, then the menu entry", true, [this] { host().run_menu_script(0); }},
      {"behind another window, then show_script_window", false, [] { show_script_window(); }},
  };
  for (const step& st : steps) {
    SCOPED_TRACE(st.what);
    form->script_memo->SetText("");
    if (st.minimise) form->SetWindowState(wsMinimized);
    make_active(&other);
    ASSERT_EQ(form->WindowState(), st.minimise ? wsMinimized : wsNormal);
    st.show();
    handle_events_until([console] { return QApplication::activeWindow() == console; });
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(QApplication::activeWindow(), console);
    type("x=1;");
    EXPECT_EQ(form->script_memo->Text(), "x=1;");
  }
}

}  // namespace scripthosttest
