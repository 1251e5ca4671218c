// The host: the whole API, the Script menu and its files, the console and its lines.
#include "script/script_host_fixture.h"

namespace scripthosttest {

// Every declaration, field and command number of the API, called once each.
constexpr const char* whole_api = R"(
void main() {
  qv_image i = get_active_image(); qv_canvas c = get_active_canvas(); qv_layer l = get_active_layer(i);
  qv_size z; z.width = 1; z.height = 2; qv_point p; p.x = 1; p.y = 2;
  qv_rgb rgb; rgb.r = 1; rgb.g = 2; rgb.b = 3; qv_hsv hsv; hsv.h = 1; hsv.s = 2; hsv.v = 3;
  qv_time t = get_current_time(); int sum = t.year + t.month + t.day + t.hour + t.minute + t.second;
  bool b = qv_clipboard_image_exists(); z = qv_clipboard_image_size(); qv_cmd(QV_UNDO);
  i = open_image("x"); i = open_image("x", 1); i = new_image(z, 72); i = new_image(1, 2, 72);
  l = paste(i, true); set_active_layer(i, l); sum += get_layer_count(i); l = get_layer(i, 0);
  sum += get_width(i) + get_height(i); b = add_size(i, 1, 2, 3, 4); rgb = get_color(i, 0, 0);
  string s = get_name(i); set_name(i, "a"); set_confirm_save_changes(i, false); float f = testf(1);
  set_visible(l, true); b = get_visible(l); set_opacity(l, 1); sum += get_opacity(l); set_name(l, "b");
  s = get_name(l); sum += get_level(l); b = is_folder(l) || is_open_folder(l) || is_close_folder(l) || is_group(l);
  sum += get_id(l); add_koma_guide_line(c, p, p); add_koma_guide_line(c, 1, 2, 3, 4);
  set_scale(c, 1); double d = get_scale(c); set_rotate(c, 0); d = get_rotate(c); set_origin(c, p);
  p = get_origin(c); sum += get_width(c) + get_height(c); read_mouse_input(c); read_mouse_input(c, "x");
  p = get_mouse_point(c); sum += get_mouse_input_status(c); draw_line(c, p, p); draw_line(c, 1, 2, 3, 4);
  draw_line_prs(c, p, 0, p, 1); begin_draw_line_(c); draw_line_prs_(c, p, 0, p, 1); end_draw_line_(c);
  fill_ellipse(c, 1, 2, 3, 4); draw_ellipse(c, 1, 2, 3, 4); select_ellipse(c, 1, 2, 3, 4);
  fill_rect(c, 1, 2, 3, 4); draw_rect(c, 1, 2, 3, 4); select_rect(c, 1, 2, 3, 4);
  rgb = to_rgb(hsv); hsv = to_hsv(rgb); rgb = get_select_color(); rgb = get_back_color();
  set_select_color(rgb); set_back_color(rgb); set_select_color(1, 2, 3); set_back_color(1, 2, 3);
  d = get_brush_size() + get_brush_dparam(1); set_brush_size(5); set_brush_dparam(1, 2);
  puts("a"); puts(1.5); puts("a", 2); qv_dputs("d"); message_box_ok("m"); show_script_window();
  s = get_qv_dir() + get_open_file_name() + get_current_time_string1(); b = is_esc_pressed();
  set_window_title("t"); s = to_s(1) + to_s(1.5); srand(1); sum += rand(); uint32 ms = timeGetTime();
  sum += time_get_time();
  qv_command_id ids = QV_NEW;
  ids = QV_OPEN; ids = QV_SAVE; ids = QV_SAVE_AS; ids = QV_SAVE_WEB_AS; ids = QV_CLOSE; ids = QV_OPTION;
  ids = QV_UNDO; ids = QV_REDO; ids = QV_CLEAR_UNDO; ids = QV_FILL; ids = QV_COPY_CLIPBOARD;
  ids = QV_COPY_CLIPBOARD_WITH_ALPHA; ids = QV_CUT; ids = QV_PASTE_CLIPBOARD; ids = QV_PASTE_CLIPBOARD_WITH_ALPHA;
  ids = QV_ERASE; ids = QV_MOVE_UP1; ids = QV_MOVE_DOWN1; ids = QV_MOVE_LEFT1; ids = QV_MOVE_RIGHT1;
  ids = QV_CANVAS_SIZE; ids = QV_TONE_CURVE; ids = QV_TONE_CURVE_HSV; ids = QV_CANVAS_SIZE_SELECT;
  ids = QV_NEW_LAYER; ids = QV_DUPLICATE_LAYER; ids = QV_DUPLICATE_FOLDER; ids = QV_DUPLICATE_FOLDER_VISIBLE_ONLY;
  ids = QV_DELETE_LAYER; ids = QV_MERGE_DOWN_LAYER; ids = QV_CLEAR_LAYER; ids = QV_EXTRACT_LINE;
  ids = QV_HREVERSE_LAYER; ids = QV_VREVERSE_LAYER; ids = QV_NEW_GROUP; ids = QV_DRY_LAYER; ids = QV_SELECT_ALL;
  ids = QV_DESELECT; ids = QV_SELECT_INVERSE; ids = QV_SELECT_MODIFY_EXPAND; ids = QV_SELECT_MODIFY_CONTRACT;
  ids = QV_SELECT_MODIFY_EXPAND_1px; ids = QV_SELECT_MODIFY_CONTRACT_1px; ids = QV_NEW_VIEW; ids = QV_NEW_TAB;
  ids = QV_VIEW_RESET; ids = QV_ZOOMIN; ids = QV_ZOOMOUT; ids = QV_ZOOM_RESET; ids = QV_VIEW_WHOLE;
  ids = QV_VIEW_WHOLE_ROT0; ids = QV_VIEW_ROT0; ids = QV_HREVERSE; ids = QV_VREVERSE;
  ids = QV_SAVE_LAYOUT1; ids = QV_SAVE_LAYOUT2; ids = QV_SAVE_LAYOUT3; ids = QV_SAVE_LAYOUT4;
  ids = QV_LOAD_LAYOUT1; ids = QV_LOAD_LAYOUT2; ids = QV_LOAD_LAYOUT3; ids = QV_LOAD_LAYOUT4;
  record(QV_UNDO); record(QV_LOAD_LAYOUT4); record(QV_SELECT_MODIFY_CONTRACT_1px);
}
)";

TEST_F(ScriptHost, TheWholeApiBuildsWithoutAMessageAndValueTypesCrossBothWays) {
  write("menu/api.vsk", whole_api);
  write("menu/values.vsk", R"(
void main() {
  qv_point p; p.x = 10; p.y = 20; record_point(p);
  qv_time t = get_current_time();
  record(t.year); record(t.month); record(t.day); record(t.hour); record(t.minute); record(t.second);
})");
  write("menu/list.txt", "api.vsk main #api\nvalues.vsk main #values\n");
  hook_scope<decltype(script_local_time)> clock(script_local_time, [] { return qv_time{2009, 12, 13, 9, 5, 7}; });
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box(message_box_hook, [&](const AnsiString& text, const AnsiString& caption,
                                                                    UINT flags) {
    boxes.push_back(caption + "|" + text + "|" + std::to_string(flags));
    return 1;
  });
  host().run_menu_script(0);
  // The build printed no message; the puts before show_script_window went nowhere.
  EXPECT_EQ(output(), std::vector<std::string>{});
  EXPECT_EQ(boxes, std::vector<std::string>{"Quorvalin|m|0"});
  EXPECT_EQ(g_numbers, (std::vector<double>{769, 3396, 1585}));
  g_numbers.clear();
  host().run_menu_script(1);
  EXPECT_EQ(g_numbers, (std::vector<double>{10, 20, 2009, 12, 13, 9, 5, 7}));
}

TEST_F(ScriptHost, WithoutAnApplicationEveryFunctionGivesItsNoneAnswerAndThePureOnesComputeTheirs) {
  write("menu/none.vsk", R"(
void main() {
  qv_image i = get_active_image(); qv_canvas c = get_active_canvas();
  qv_layer l = get_layer(i, 0);
  record(get_layer_count(i)); record(get_level(l)); record(get_scale(c)); record(get_brush_size());
  record(get_brush_dparam(999)); record_rgb(get_color(i, 200, 0)); record_rgb(get_select_color());
  record(testf(3));
  qv_rgb red; red.r = 255; red.g = 0; red.b = 0; record_hsv(to_hsv(red));
  qv_hsv green; green.h = 120; green.s = 255; green.v = 255; record_rgb(to_rgb(green));
  srand(1); record(rand()); record(rand()); record(rand());
  record_text(get_current_time_string1());
  record_text(to_s(-12) + " " + to_s(1.5));
})");
  write("menu/list.txt", "none.vsk main\n");
  hook_scope<decltype(script_local_time)> clock(script_local_time, [] { return qv_time{2012, 1, 2, 14, 30, 59}; });
  host().run_menu_script(0);
  const std::vector<double> expected{0,   -1, 1.0, 5.0, 5.0, 255, 255,   255,   0,     0,
                                     0,   12.210000038146973,         0,     255,   255,   0,
                                     255, 0,  41,  18467, 6334};
  EXPECT_EQ(g_numbers, expected);
  EXPECT_EQ(g_texts, (std::vector<std::string>{"120102_1430", "-12 1.5"}));
  EXPECT_EQ(script_time_string({2009, 12, 13, 9, 5, 0}), "91213_0905");
}

// Strings cross between scripts and the program wherever the engine's stack puts them: a script's
// string variables lie on it, 4 bytes a word, behind frames that parameters of different counts
// shift, and the engine assigns and appends them there with the standard library's string code.
// The program's functions get their arguments whole, the scripts get the results whole, and some
// of the strings lay where no std::string may.
TEST_F(ScriptHost, StringsCrossAtEveryPlaceOfTheEnginesStack) {
  write("menu/strings.vsk", R"(
void hand(string s) { string t = s; record_text(t); string u = probe_echo(t); record_text(u + "!"); }
void one(int a) { string s = "one" + to_s(a); hand(s); }
void two(int a, int b) { string s = to_s(a + b); hand(s + "two"); }
void three(int a, int b, int c) { int8 d = 1; string s = to_s(1.5); hand(s); record_text(to_s(a + b + c + d)); }
void main() {
  hand("a"); one(1); two(2, 3); three(4, 5, 6);
  record_text("a literal that is longer than the sixteen bytes a short string keeps in place");
})");
  write("menu/list.txt", "strings.vsk main\n");
  host().engine()->RegisterGlobalFunction("string probe_echo(const string &in)", asFUNCTION(probe_echo),
                                          asCALL_GENERIC);
  host().run_menu_script(0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(g_texts, (std::vector<std::string>{
                         "a", "a!", "one1", "one1!", "5two", "5two!", "1.5", "1.5!", "16",
                         "a literal that is longer than the sixteen bytes a short string keeps in place"}));
  EXPECT_EQ(g_probes, 8);
  EXPECT_GT(g_misaligned, 0) << "every string lay where a std::string may: the engine's stack changed";
}

// A \u or \U escape in a string literal is the character's UTF-8 bytes, wherever the engine takes
// a literal (its byte-by-byte reading made "\u540D" the byte 0x0D); what follows the literal keeps
// its column in the engine's messages; an escape of no character is a warning and is left out,
// as the engine's UTF-8 reading does it.
TEST_F(ScriptHost, UnicodeEscapesInStringLiteralsAreTheCharactersUtf8Bytes) {
  write("menu/escapes.vsk", "void main() { record_text('\\u00E9'); /* \"\\u540D\" */ record_text(\"\\U0001F600\"); }");
  write("menu/list.txt", "escapes.vsk main\n");
  host().run_menu_script(0);
  console_run(R"(record_text("\u540D"); record(("\u540D").length()); record(("\u00E9").length());
record_text("""\u540D"""); record_text("\\u540D" + "\u0041"); )");
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(g_texts, (std::vector<std::string>{"\xC3\xA9", "\xF0\x9F\x98\x80", "\xE5\x90\x8D", "\\u540D",
                                                "\\u540DA"}));
  EXPECT_EQ(g_numbers, (std::vector<double>{3, 2}));

  console_run(R"(record_text("\u540D\uD800"); y = 1;)");
  const std::vector<std::string> lines = messages();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[警告 ] console.vsk(1, 13): Invalid unicode code point");
  EXPECT_EQ(lines[1], "[エラー ] console.vsk(1, 30): No matching symbol 'y'");
}

// The sanitizer builds check alignment in the program's own code: a misaligned read stops it.
// g++'s sanitizer build leaves that check off (CMakeLists.txt says why).
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ASAN_BUILD 1
#endif
#endif
[[gnu::noinline, maybe_unused]] int read_int(const int* at) { return *at; }
TEST(Sanitizers, AMisalignedReadStopsTheProgramInTheSanitizerBuild) {
#if defined(QV_ASAN_BUILD)
  alignas(8) unsigned char bytes[16] = {};
  volatile int offset = 1;  // an offset the compiler cannot fold away
  EXPECT_DEATH(std::printf("%d\n", read_int(reinterpret_cast<const int*>(bytes + offset))), "misaligned address");
#else
  GTEST_SKIP() << "not clang's sanitizer build";
#endif
}

TEST_F(ScriptHost, MenuLinesSplitIntoFileFunctionAndCaption) {
  struct row {
    const char* line;
    const char* file;
    const char* function;
    const char* caption;
    bool runnable;
  };
  const row rows[] = {
      {"star.vsk draw_star # Shapes/Star", "star.vsk", "draw_star", " Shapes/Star", true},
      {"star.vsk\tdraw_star", "star.vsk", "draw_star", "", true},
      {"", "", "", "", false},
      {"a.vsk #only a file", "a.vsk", "", "only a file", false},
      {".. up #x", "..", "up", "x", false},
      {". f", ".", "f", "", false},
      {"../x.vsk f", "..", "", "", false},
      {"s.vsk f#a#b", "s.vsk", "f", "a#b", true},
  };
  for (const row& r : rows) {
    const c_menu_script e = parse_menu_line(r.line);
    EXPECT_EQ(e.file, r.file) << r.line;
    EXPECT_EQ(e.function, r.function) << r.line;
    EXPECT_EQ(e.caption, r.caption) << r.line;
    EXPECT_EQ(is_runnable(e), r.runnable) << r.line;
  }
}

TEST_F(ScriptHost, TheMenuReadsUserEntriesThenTheListThenTestFilesUntilOneIsMissing) {
  write("menu/user_list.txt", "u.vsk f #mine\n");
  write("menu/list.txt", "l.vsk g # Shapes/Star\r\n");
  write("menu/test01.vsk", "void test() { count_call(); }");
  write("menu/test02.vsk", "void test() {}");
  write("menu/test04.vsk", "void test() {}");
  std::vector<AnsiString> captions;
  host();
  ASSERT_TRUE(script_menu_captions(captions));
  EXPECT_EQ(captions, (std::vector<AnsiString>{"mine", " Shapes/Star", "test1", "test2"}));
  // Entry 2 (test01.vsk) runs as the command 0x9100 + 2.
  exec_script_menu_command(0x9102);
  EXPECT_EQ(g_calls, 1);
}

TEST_F(ScriptHost, EveryFileRunsInItsOwnModuleReadOnceAndABrokenFileBreaksOnlyItsOwnEntries) {
  write("menu/a.vsk", "void a() { record(1); }");
  write("menu/b.vsk", "void b() { record(2); }");
  write("menu/c.vsk", "void c() { record(3); } void broken( {");
  write("menu/list.txt", "a.vsk a\nb.vsk b\nc.vsk c\nmissing.vsk m\n.. x\n");
  host().run_menu_script(0);
  write("menu/a.vsk", "void a() { record(100); }");  // read once: the change shows at the next start
  host().run_menu_script(1);
  host().run_menu_script(0);
  host().run_menu_script(2);
  host().run_menu_script(0);
  EXPECT_EQ(g_numbers, (std::vector<double>{1, 2, 1, 1}));
  ASSERT_FALSE(messages().empty());
  EXPECT_TRUE(starts_with(messages()[0], "[エラー ] c.vsk(1, ")) << messages()[0];
  // A file that cannot be read reaches the dispatcher's error box; one named ".." runs nothing.
  EXPECT_ANY_THROW(host().run_menu_script(3));
  EXPECT_NO_THROW(host().run_menu_script(4));
  EXPECT_ANY_THROW(host().run_menu_script(5));
}

TEST_F(ScriptHost, TheMenuStopsAt255Entries) {
  std::string lines;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    lines.append("f").append(n).append(".vsk f #").append(n).append("\n");
  }
  write("menu/list.txt", lines);
  std::vector<AnsiString> captions;
  host();
  script_menu_captions(captions);
  ASSERT_EQ(captions.size(), 255u);
  EXPECT_EQ(captions.back(), "254");
}

TEST_F(ScriptHost, TheConsoleRunsEachTextInANewModuleAndShowsErrorsWithRowAndColumn) {
  EXPECT_EQ(host().console(false), nullptr);
  host().run("probe", "void main()");  // nothing to find: no console
  EXPECT_EQ(host().console(false), nullptr);

  console_run("int x = 1;\nx = 2;\n  x = y;");
  std::vector<std::string> out = messages();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(starts_with(out[0], "[エラー ] console.vsk(3, 7): ")) << out[0];
  EXPECT_TRUE(host().console(false)->Visible());
  // On the first row the column is counted in the typed text, without the wrapper.
  console_run("x = 1;");
  out = messages();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(starts_with(out[1], "[エラー ] console.vsk(1, 1): ")) << out[1];

  console_run("puts(\"a\"); puts(1.5); puts(\"x=\", 2);");
  out = messages();
  EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.end()), (std::vector<std::string>{"a", "1.5", "x=2", clean_en}));
  // Each run's module is given back once the run is over.
  EXPECT_EQ(host().find_module("cosole1"), nullptr);
  EXPECT_EQ(host().find_module("cosole3"), nullptr);

  // A run-time failure names its place; the next run works.
  console_run("int[] a;\na[3] = 1;");
  out = messages();
  ASSERT_EQ(out.size(), 7u);
  EXPECT_TRUE(starts_with(out[6], "[エラー ] console.vsk(2, 1): Index out of bounds")) << out[6];
  EXPECT_EQ(last(console_run("puts(\"next\");"), 2), (std::vector<std::string>{"next", clean_en}));
}

// A run that ends without an error says so below error lines of earlier runs, once; what follows
// the note is about the script as it stands.
TEST_F(ScriptHost, ACleanRunAfterErrorsSaysTheErrorsAboveAreOlder) {
  const unsigned char language = g_language_english;
  g_language_english = 1;
  host();
  const std::vector<std::string> puts_only{"ok"};
  EXPECT_EQ(messages(console_run("puts(\"ok\");")), puts_only);  // nothing to say yet
  EXPECT_EQ(messages(console_run("puts(\"half\"); int[] a; a[1] = 0;")).size(), 3u);
  EXPECT_EQ(messages(console_run("puts(\"fixed\");")),
            (std::vector<std::string>{"ok", "half", messages()[2], "fixed", clean_en}));
  EXPECT_EQ(last(console_run("puts(\"again\");"), 2), (std::vector<std::string>{clean_en, "again"}));
  // A run that fails says nothing; the next clean one speaks for both.
  console_run("x = ;");
  const size_t failed = messages().size();
  EXPECT_TRUE(starts_with(messages().back(), "[エラー ] console.vsk(1, ")) << messages().back();
  EXPECT_EQ(messages(console_run("puts(\"done\");")).size(), failed + 2);
  EXPECT_EQ(messages().back(), clean_en);
  g_language_english = 0;
  console_run("x = ;");
  EXPECT_EQ(last(console_run("puts(\"済\");"), 2), (std::vector<std::string>{"済", clean_ja}));
  g_language_english = language;
}

TEST_F(ScriptHost, AnEndlessRecursionFailsWithAStackOverflowAndTheNextRunWorks) {
  write("menu/r.vsk", "int depth = 0;\nvoid f() { depth++; f(); }\nvoid r() { f(); }");
  write("menu/list.txt", "r.vsk r\n");
  host().run_menu_script(0);
  const std::vector<std::string> out = messages();
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("Stack overflow"), std::string::npos) << out.back();
  EXPECT_FALSE(host().busy());
  EXPECT_EQ(last(console_run("puts(\"next\");"), 2), (std::vector<std::string>{"next", clean_en}));
}

TEST_F(ScriptHost, PutsBeforeTheConsoleExistsPrintsNothing) {
  write("menu/p.vsk", "void p() { puts(\"lost\"); show_script_window(); puts(\"kept\"); }");
  write("menu/list.txt", "p.vsk p\n");
  host().run_menu_script(0);
  EXPECT_EQ(output(), (std::vector<std::string>{"kept"}));
}

}  // namespace scripthosttest
