#include <angelscript.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/start_file_report.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/clock.h"
#include "platform/gui/stdctrls.h"
#include "platform/input_state.h"
#include "platform/language.h"
#include "platform/virtual_keys.h"
#include "script/guarded_build.h"
#include "script/script_api.h"
#include "script/script_form.h"
#include "script/script_hold.h"
#include "script/script_host.h"
#include "script/script_menu.h"
#include "script/script_string.h"
#include "script/script_world.h"
#include "test_support.h"
#include "view/view_services.h"

using namespace paint::vsk;
using namespace AngelScript;

namespace {

// What the scripts under test hand back to the test through the functions registered below.
std::vector<double> g_numbers;
std::vector<std::string> g_texts;
int g_calls = 0;

void record(double x) { g_numbers.push_back(x); }
void record_text(const paint::vsk::script_string& s) { g_texts.push_back(std::string(s.data(), s.size())); }
void record_point(qv_point p) {
  g_numbers.push_back(p.x);
  g_numbers.push_back(p.y);
}
void record_rgb(qv_rgb c) {
  g_numbers.push_back(c.r);
  g_numbers.push_back(c.g);
  g_numbers.push_back(c.b);
}
void record_hsv(qv_hsv c) { record_rgb({c.h, c.s, c.v}); }
void count_call() { ++g_calls; }
// A statement that takes 20 ms of the test's clock.
fake_clock* script_clock = nullptr;
void slow_statement() {
  if (script_clock) script_clock->advance(20);
}
// Hands its argument back through the engine's own copies, counting the argument and the place
// for the result that lay where no std::string may (neither is read here).
int g_probes = 0;
int g_misaligned = 0;
void probe_echo(asIScriptGeneric* gen) {
  for (void* at : {gen->GetArgObject(0), gen->GetAddressOfReturnLocation()}) {
    ++g_probes;
    if (reinterpret_cast<uintptr_t>(at) % alignof(std::string) != 0) ++g_misaligned;
  }
  gen->SetReturnObject(gen->GetArgObject(0));
}
void suspend_script() {
  if (asIScriptContext* ctx = AngelScript::asGetActiveContext()) ctx->Suspend();
}
// A request to end the program, as the session or kill(1) sends it.
void send_signal(int signo) { ::raise(signo); }
// Handles events for up to two seconds (tries of 5 ms), until done says so.
void handle_events_until(const std::function<bool()>& done, int tries = 400) {
  for (int i = 0; i < tries && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ::usleep(5000);
  }
}
// What the main form's close query saw: how often it ran, and the console's last line then
// (g_last_line tells it).
int g_close_queries = 0;
std::string g_line_at_close;
std::function<std::string()> g_last_line;
// A host call that opens a box of its own, as message_box_ok does: the signal comes while the
// box's loop runs. Whether the close query ran inside it is kept.
int g_queries_inside_box = -1;
void box_meeting_a_signal(int signo) {
  ::raise(signo);
  handle_events_until([] { return false; }, 40);
  g_queries_inside_box = g_close_queries;
}

// The main form the loop closes on a request to end; its close query counts, notes the console's
// last line then, and keeps the form open.
class watched_main_form {
 public:
  explicit watched_main_form(std::function<std::string()> last_line)
      : before_(Application->MainForm()), form_(create_object<TForm>(Application)) {
    g_last_line = std::move(last_line);
    Application->set_main_form(form_);
    g_close_queries = 0;
    g_line_at_close.clear();
    form_->OnCloseQuery = [](TObject*, bool& can) {
      ++g_close_queries;
      g_line_at_close = g_last_line ? g_last_line() : std::string();
      can = false;
    };
  }
  ~watched_main_form() {
    Application->set_main_form(before_);
    form_->Free();
    g_last_line = nullptr;
  }
  watched_main_form(const watched_main_form&) = delete;
  watched_main_form& operator=(const watched_main_form&) = delete;

 private:
  TCustomForm* before_;
  TForm* form_;
};

class ScriptHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder() + "menu");
    g_numbers.clear();
    g_texts.clear();
    g_calls = 0;
    g_probes = 0;
    g_misaligned = 0;
  }
  void TearDown() override {
    delete_script_host();
    std::filesystem::remove_all(folder());
  }
  static std::string folder() { return qvtest::data_root() + "/script/"; }
  static void write(const std::string& relative, const std::string& text) {
    qvtest::write_file(folder() + relative, text);
  }
  q_angel_script& host() {
    if (!script_host) {
      create_script_host();
      script_host->register_function("void record(double)", asFUNCTION(record));
      script_host->register_function("void record_text(string)", asFUNCTION(record_text));
      script_host->register_function("void record_point(qv_point)", asFUNCTION(record_point));
      script_host->register_function("void record_rgb(qv_rgb)", asFUNCTION(record_rgb));
      script_host->register_function("void record_hsv(qv_hsv)", asFUNCTION(record_hsv));
      script_host->register_function("void count_call()", asFUNCTION(count_call));
      script_host->register_function("void suspend_script()", asFUNCTION(suspend_script));
      script_host->register_function("void send_signal(int)", asFUNCTION(send_signal));
      script_host->register_function("void box_meeting_a_signal(int)", asFUNCTION(box_meeting_a_signal));
    }
    return *script_host;
  }
  // Script code runs now: not a build's check, which a held Esc would stop instead.
  static bool script_running() {
    return script_host && script_host->context() && script_host->context()->GetState() == asEXECUTION_ACTIVE;
  }
  // The script runs a call the engine or an add-on makes (a sort's comparison).
  static bool host_context_nested() { return script_host && script_host->context()->IsNested(); }
  // Runs a body as the console does and answers the console's output lines.
  std::vector<std::string> console_run(const std::string& body) {
    TScriptForm* form = host().console(true);
    form->script_memo->SetText(body);
    form->RunClick();
    return output();
  }
  std::vector<std::string> output() {
    std::vector<std::string> lines;
    if (TScriptForm* form = host().console(false)) {
      form->flush_output();
      for (int i = 0; i < form->output_memo->Lines()->Count(); ++i) lines.push_back(form->output_memo->Lines()->Strings(i));
    }
    return lines;
  }
  static bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
  // The output lines that are not the engine's information lines ("[INFO] ...").
  std::vector<std::string> messages() { return messages(output()); }
  static std::vector<std::string> messages(const std::vector<std::string>& output) {
    std::vector<std::string> lines;
    for (const std::string& line : output)
      if (!starts_with(line, "[INFO]")) lines.push_back(line);
    return lines;
  }
  // The last line that is not an information line, or nothing.
  std::string last_message() {
    const std::vector<std::string> out = messages();
    return out.empty() ? std::string() : out.back();
  }
  // The last n lines.
  static std::vector<std::string> last(const std::vector<std::string>& lines, size_t n) {
    return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
  }
  // The note of a clean run after errors, in each language.
  static constexpr const char* clean_en = "[ok] This run ended without an error; the error lines above are from earlier runs.";
  static constexpr const char* clean_ja = "[OK] 今回の実行はエラーなしで終わりました。上のエラーは前の実行のものです。";
};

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

}  // namespace
