// What one line of the script console's output costs against the lines it already holds: lines of
// 74 characters added when the console holds 10, 1,000 and 10,000 lines (its limit: there each
// line drops the oldest), 8 lines a round, each round put into the output area as the event loop's
// turn does; beside Qt's own log view (a shown QPlainTextEdit of the output's size with the same
// line limit, each line through appendPlainText) and beside the way a line was added before (the
// whole text read back line by line, counting the lines each time, then set anew). Shown on the
// offscreen platform; the lines held are put back between rounds with the clock stopped. The
// figures are per round of 8 lines; per_line is the time of one line. Below, the whole way of a
// script printing 1,000 lines; then a console line of 1 MiB beside 1,000 lines of 1 KiB, and what
// a line costs a character as it grows, straight into the output area (no cut), with its wrapping
// and with the wrapping at word boundaries it had before.

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QTextOption>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "platform/gui/bench_app.h"
#include "platform/gui/stdctrls.h"
#include "script/angel_script.h"
#include "script/script_form.h"
#include "script/script_host.h"

namespace {

constexpr int lines_per_round = 8;

std::string line_text(int i) {
  std::string s = "line " + std::to_string(i) + ": ";
  while (s.size() < 74) s += static_cast<char>('a' + s.size() % 26);
  return s;
}

// The time of one line, beside the time of a round.
void say_per_line(benchmark::State& state, int lines_a_round) {
  state.counters["per_line"] = benchmark::Counter(static_cast<double>(state.iterations() * lines_a_round),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A bare log view shown as the console's output is: read-only, 800 x 150.
void show_as_the_output(QPlainTextEdit& view) {
  view.resize(800, 150);
  view.setReadOnly(true);
  view.show();
}

// Removes every line from the `held`-th on, with the break before it.
void keep_lines(QTextDocument* d, int held) {
  if (d->blockCount() <= held) return;
  QTextCursor c(d->findBlockByNumber(held - 1));
  c.movePosition(QTextCursor::EndOfBlock);
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  c.removeSelectedText();
}

void BM_ConsoleLine_74Chars(benchmark::State& state) {
  bench_app();
  const int held = static_cast<int>(state.range(0));
  paint::vsk::c_angel_script host;
  paint::vsk::TScriptForm form(host);
  form.Show();
  for (int i = 0; i < held; ++i) form.add_output(line_text(i));
  QTextDocument* d = form.output_memo->editor()->document();
  const std::string line = line_text(held);
  for (auto _ : state) {
    for (int i = 0; i < lines_per_round; ++i) form.add_output(line);
    form.flush_output();
    state.PauseTiming();
    keep_lines(d, held);
    state.ResumeTiming();
  }
  say_per_line(state, lines_per_round);
}
BENCHMARK(BM_ConsoleLine_74Chars)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ConsoleLine_74Chars_QtLogViewReference(benchmark::State& state) {
  bench_app();
  const int held = static_cast<int>(state.range(0));
  QPlainTextEdit view;
  view.setMaximumBlockCount(paint::vsk::console_line_limit);
  show_as_the_output(view);
  for (int i = 0; i < held; ++i) view.appendPlainText(QString::fromStdString(line_text(i)));
  const QString line = QString::fromStdString(line_text(held));
  for (auto _ : state) {
    for (int i = 0; i < lines_per_round; ++i) view.appendPlainText(line);
    state.PauseTiming();
    keep_lines(view.document(), held);
    state.ResumeTiming();
  }
  say_per_line(state, lines_per_round);
}
BENCHMARK(BM_ConsoleLine_74Chars_QtLogViewReference)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole way of a script's output: a script printing 1,000 lines of 74 characters with puts,
// then the event loop's turn that puts them in the shown console, beside the same script with no
// console (puts then prints nothing): what the console adds to the script.
void script_printing_1000_lines(benchmark::State& state, bool console) {
  bench_app();
  paint::vsk::create_script_host();
  paint::vsk::q_angel_script* host = paint::vsk::script_host;
  if (console) paint::vsk::show_script_window();
  host->add_section(host->get_module("print"), "print.vsk",
                    "void main() { for (int i = 0; i < 1000; ++i) puts(\"" + line_text(0) + "\"); }");
  for (auto _ : state) {
    host->run("print", "void main()");
    if (console) host->console(false)->flush_output();
  }
  paint::vsk::delete_script_host();
}

void BM_Script1000PutsOf74Chars_ShownConsole(benchmark::State& state) { script_printing_1000_lines(state, true); }
BENCHMARK(BM_Script1000PutsOf74Chars_ShownConsole)->Unit(benchmark::kMillisecond);

void BM_Script1000PutsOf74Chars_NoConsoleReference(benchmark::State& state) { script_printing_1000_lines(state, false); }
BENCHMARK(BM_Script1000PutsOf74Chars_NoConsoleReference)->Unit(benchmark::kMillisecond);

// The lines as they were counted before: the whole text copied to find the final line break.
int rebuilt_count(const QPlainTextEdit& e) {
  const QString t = e.toPlainText();
  if (t.isEmpty()) return 0;
  int n = e.document()->blockCount();
  if (t.endsWith('\n')) --n;
  return n;
}

// A line added as before: counted, every line read back (counting them again at each), the text
// set anew with the new line last.
void rebuilt_add(QPlainTextEdit& e, const QString& line) {
  (void)rebuilt_count(e);
  QStringList l;
  for (int i = 0; i < rebuilt_count(e); ++i) l << e.document()->findBlockByNumber(i).text();
  l << line;
  e.setPlainText(l.join('\n'));
}

void BM_ConsoleLine_74Chars_RebuiltTextAsBefore(benchmark::State& state) {
  bench_app();
  const int held = static_cast<int>(state.range(0));
  QPlainTextEdit view;
  show_as_the_output(view);
  QStringList first;
  for (int i = 0; i < held; ++i) first << QString::fromStdString(line_text(i));
  view.setPlainText(first.join('\n'));
  const QString line = QString::fromStdString(line_text(held));
  for (auto _ : state) {
    rebuilt_add(view, line);
    state.PauseTiming();
    keep_lines(view.document(), held);
    state.ResumeTiming();
  }
  say_per_line(state, 1);
}
// A line at 10,000 lines takes seconds this way: a few rounds say enough.
BENCHMARK(BM_ConsoleLine_74Chars_RebuiltTextAsBefore)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConsoleLine_74Chars_RebuiltTextAsBefore)->Arg(10000)->Iterations(2)->Unit(benchmark::kMicrosecond);

// A shown console holding nothing; its output drawn after each round, as the window would be.
struct shown_console {
  shown_console() : form((bench_app(), host)) { form.Show(); }
  void draw() { form.output_memo->editor()->viewport()->repaint(); }
  void clear() {
    form.output_memo->Lines()->Clear();
    draw();
  }
  paint::vsk::c_angel_script host;
  paint::vsk::TScriptForm form;
};

// The bytes a round puts through, as a rate.
void say_bytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// One line of 1 MiB printed to the shown console and put in at the loop's turn.
void BM_ConsoleLineOf1MiB(benchmark::State& state) {
  shown_console console;
  const std::string line(1u << 20, 'x');
  for (auto _ : state) {
    console.form.add_output(line);
    console.form.flush_output();
    console.draw();
    state.PauseTiming();
    console.clear();
    state.ResumeTiming();
  }
  say_bytes(state, line.size());
}
BENCHMARK(BM_ConsoleLineOf1MiB)->Unit(benchmark::kMillisecond);

// The same mebibyte as 1,000 lines of 1 KiB (1,024 bytes each), put in together.
void BM_Console1000LinesOf1KiB_Reference(benchmark::State& state) {
  shown_console console;
  const std::string line(1024, 'x');
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) console.form.add_output(line);
    console.form.flush_output();
    console.draw();
    state.PauseTiming();
    console.clear();
    state.ResumeTiming();
  }
  say_bytes(state, 1000 * line.size());
}
BENCHMARK(BM_Console1000LinesOf1KiB_Reference)->Unit(benchmark::kMillisecond);

// One unbroken line of the given KiB straight into the shown output area, past the console's cut:
// bytes per second that do not fall as the line grows are a flat cost per character.
void unbroken_line(benchmark::State& state, QTextOption::WrapMode wrap) {
  shown_console console;
  console.form.output_memo->editor()->setWordWrapMode(wrap);
  const std::string line(static_cast<size_t>(state.range(0)) << 10, 'x');
  for (auto _ : state) {
    console.form.output_memo->Lines()->Add(line);
    console.draw();
    state.PauseTiming();
    console.clear();
    state.ResumeTiming();
  }
  say_bytes(state, line.size());
}

void BM_ConsoleOutputUnbrokenLine(benchmark::State& state) { unbroken_line(state, QTextOption::WrapAnywhere); }
BENCHMARK(BM_ConsoleOutputUnbrokenLine)->Arg(1)->Arg(4)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

// Qt's wrapping at word boundaries, or anywhere in a word too long for a row: what the output had.
void BM_ConsoleOutputUnbrokenLine_WordWrapAsBefore(benchmark::State& state) {
  unbroken_line(state, QTextOption::WrapAtWordBoundaryOrAnywhere);
}
// A line of 1 MiB takes minutes this way: up to 64 KiB says enough.
BENCHMARK(BM_ConsoleOutputUnbrokenLine_WordWrapAsBefore)->Arg(1)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
