#pragma once
// The script console: the text typed in its upper area runs as the body of a function when
// "実行" is pressed; build messages, run-time errors and the scripts' puts lines appear below. The
// output is never cleared, only its oldest lines dropped past console_line_limit: a run that ends
// without an error, while error lines of earlier runs stand in it, says so below them, so that
// they are not taken for its own.
//
// Lines wait beside the output area until the event loop next turns (nothing can be drawn
// before), and go in then together, appended: a build's thousands of messages or a script's
// thousands of lines cost one placing of the area's last lines, not one each. The output wraps its
// lines at the edge wherever it falls, as a terminal does: wrapping at word boundaries lays a long
// unbroken run out again for every row it fills, so such a line cost the square of its length.

#include <deque>
#include <string_view>

#include "platform/gui/forms.h"

class TMemo;
class TPanel;
class TButton;

namespace paint::vsk {

class c_angel_script;

// The output keeps the last this many lines.
constexpr int console_line_limit = 10000;

class TScriptForm : public TForm {
 public:
  explicit TScriptForm(c_angel_script& host);

  // Runs the typed text in a module of its own ("cosole1", "cosole2", ...), discarded with all it
  // held once the run is over.
  void RunClick();
  // One line below the earlier output; costs the same however much output there is. A line past
  // shown_text_bytes is cut there, with a mark (shown_text), before it waits: the output keeps
  // its 10,000 lines however long the lines a script prints.
  void add_output(std::string_view text);
  // Puts the lines that wait into the output area now (readers of output_memo call it first).
  void flush_output();

  TMemo* script_memo = nullptr;
  TMemo* output_memo = nullptr;
  TPanel* panel = nullptr;
  TButton* run_button = nullptr;
  int run_counter = 0;

 private:
  c_angel_script& host_;
  // Lines added so far, and the number (in that count) of the last error line that no clean-run
  // note follows: 0 when there is none.
  long long lines_added_ = 0;
  long long unmarked_error_ = 0;
  std::deque<AnsiString> waiting_;
  bool flush_posted_ = false;
};

}  // namespace paint::vsk
