#pragma once
// The script host the host's tests drive: scripts typed into the console or run from Script menu
// files of a fresh data root, with functions that hand what the scripts compute back to the test,
// and the main form the loop closes on a request to end.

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

namespace scripthosttest {

using namespace paint::vsk;
using namespace AngelScript;

// What the scripts under test hand back to the test through the functions registered below.
inline std::vector<double> g_numbers;
inline std::vector<std::string> g_texts;
inline int g_calls = 0;

inline void record(double x) { g_numbers.push_back(x); }
inline void record_text(const paint::vsk::script_string& s) { g_texts.push_back(std::string(s.data(), s.size())); }
inline void record_point(qv_point p) {
  g_numbers.push_back(p.x);
  g_numbers.push_back(p.y);
}
inline void record_rgb(qv_rgb c) {
  g_numbers.push_back(c.r);
  g_numbers.push_back(c.g);
  g_numbers.push_back(c.b);
}
inline void record_hsv(qv_hsv c) { record_rgb({c.h, c.s, c.v}); }
inline void count_call() { ++g_calls; }
// A statement that takes 20 ms of the test's clock.
inline fake_clock* script_clock = nullptr;
inline void slow_statement() {
  if (script_clock) script_clock->advance(20);
}
// Hands its argument back through the engine's own copies, counting the argument and the place
// for the result that lay where no std::string may (neither is read here).
inline int g_probes = 0;
inline int g_misaligned = 0;
inline void probe_echo(asIScriptGeneric* gen) {
  for (void* at : {gen->GetArgObject(0), gen->GetAddressOfReturnLocation()}) {
    ++g_probes;
    if (reinterpret_cast<uintptr_t>(at) % alignof(std::string) != 0) ++g_misaligned;
  }
  gen->SetReturnObject(gen->GetArgObject(0));
}
inline void suspend_script() {
  if (asIScriptContext* ctx = AngelScript::asGetActiveContext()) ctx->Suspend();
}
// A request to end the program, as the session or kill(1) sends it.
inline void send_signal(int signo) { ::raise(signo); }
// Handles events for up to two seconds (tries of 5 ms), until done says so.
inline void handle_events_until(const std::function<bool()>& done, int tries = 400) {
  for (int i = 0; i < tries && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ::usleep(5000);
  }
}
// What the main form's close query saw: how often it ran, and the console's last line then
// (g_last_line tells it).
inline int g_close_queries = 0;
inline std::string g_line_at_close;
inline std::function<std::string()> g_last_line;
// A host call that opens a box of its own, as message_box_ok does: the signal comes while the
// box's loop runs. Whether the close query ran inside it is kept.
inline int g_queries_inside_box = -1;
inline void box_meeting_a_signal(int signo) {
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

}  // namespace scripthosttest
