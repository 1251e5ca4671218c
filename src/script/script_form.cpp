/*
 * Builds a console window that runs typed text as a one-off script and collects output lines below
 * it. Added lines are cut, numbered and queued, and a zero-delay timer moves the queue into the
 * output area in one piece. The numbering also records where the last error line stands, so a
 * finished run can tell older errors from its own.
 */
#include "script/script_form.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <string>
#include <utility>

#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "platform/shown_text.h"
#include "script/angel_script.h"

namespace paint::vsk {

TScriptForm::TScriptForm(c_angel_script& host) : TForm(nullptr), host_(host) {
  SetText("");
  SetBounds(100, 100, 800, 600);
  script_memo = new TMemo(this);
  script_memo->SetParent(this);
  script_memo->SetAlign(alClient);
  script_memo->SetWantTabs(true);
  script_memo->SetWordWrap(false);
  output_memo = new TMemo(this);
  output_memo->SetParent(this);
  output_memo->SetHeight(150);
  output_memo->SetAlign(alBottom);
  output_memo->SetReadOnly(true);
  output_memo->SetMaxLines(console_line_limit);
  output_memo->editor()->setWordWrapMode(QTextOption::WrapAnywhere);
  panel = new TPanel(this);
  panel->SetParent(this);
  panel->SetHeight(20);
  panel->SetAlign(alTop);
  run_button = new TButton(panel);
  run_button->SetParent(panel);
  run_button->SetBounds(0, 0, 75, 20);
  run_button->SetText("実行");
  run_button->OnClick = [this](TObject*) { RunClick(); };
  // Closing only hides the console; the host deletes it.
  OnClose = [](TObject*, TCloseAction& action) { action = caHide; };
}

namespace {

bool starts_with(const AnsiString& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The engine's and the host's error lines, in either language.
bool is_error_line(const AnsiString& line) { return starts_with(line, "[error]") || starts_with(line, "[エラー ]"); }

bool is_clean_run_line(const AnsiString& line) { return starts_with(line, "[ok] ") || starts_with(line, "[OK] "); }

}  // namespace

void TScriptForm::RunClick() {
  ++run_counter;
  const AnsiString module_name = "cosole" + std::to_string(run_counter);
  c_angel_script::c_module* module = host_.get_module(module_name);
  module->one_run = true;
  host_.add_section(module, "console.vsk", "void main() { " + script_memo->Text() + " }");
  // Taken before the run to date the errors. With 8 lines added and the last error at 5, a
  // finished run adds the note, as 5 <= 8; an error line added during the run would be at least 9
  // and hold it back.
  const long long before = lines_added_;
  if (host_.run(module_name, "void main()") == c_angel_script::run_result::finished && unmarked_error_ != 0 &&
      unmarked_error_ <= before)
    add_output(tr("[ok] This run ended without an error; the error lines above are from earlier runs.",
                  "[OK] 今回の実行はエラーなしで終わりました。上のエラーは前の実行のものです。"));
}

void TScriptForm::add_output(std::string_view text) {
  AnsiString line = shown_text(text, shown_text_bytes);
  ++lines_added_;
  // RunClick's own note passes through here too, so a second error-free run adds no further note.
  if (is_clean_run_line(line)) unmarked_error_ = 0;
  else if (is_error_line(line)) unmarked_error_ = lines_added_;
  waiting_.push_back(std::move(line));
  // The output area would drop these oldest lines anyway, so the queue stays bounded while a long
  // script keeps the event loop from turning.
  if (waiting_.size() > static_cast<size_t>(console_line_limit)) waiting_.pop_front();
  if (flush_posted_) return;
  flush_posted_ = true;
  QTimer::singleShot(0, output_memo->editor(), [this] { flush_output(); });
}

// A direct call leaves the posted timer pending; it later finds the queue empty and returns, or
// takes the lines added since.
void TScriptForm::flush_output() {
  flush_posted_ = false;
  if (waiting_.empty()) return;
  AnsiString text;
  for (size_t i = 0; i < waiting_.size(); ++i) {
    if (i > 0) text += '\n';
    text += waiting_[i];
  }
  waiting_.clear();
  output_memo->Lines()->Add(text);
}

}  // namespace paint::vsk
