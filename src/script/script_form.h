#pragma once
// The script console: the text typed in its upper area runs as the body of a function when
// "実行" is pressed; build messages, run-time errors and the scripts' puts lines appear below. The
// output is never cleared: a run that ends without an error, while error lines of earlier runs
// stand in it, says so below them, so that they are not taken for its own.

#include "platform/gui/forms.h"

class TMemo;
class TPanel;
class TButton;

namespace paint::vsk {

class c_angel_script;

class TScriptForm : public TForm {
 public:
  explicit TScriptForm(c_angel_script& host);

  // Runs the typed text in a module of its own ("cosole1", "cosole2", ...).
  void RunClick();
  // One line below the earlier output.
  void add_output(const AnsiString& text);

  TMemo* script_memo = nullptr;
  TMemo* output_memo = nullptr;
  TPanel* panel = nullptr;
  TButton* run_button = nullptr;
  int run_counter = 0;

 private:
  // Whether the output holds error lines that no such note follows, none of them at line `first`
  // or below it.
  bool earlier_errors_unmarked(int first) const;

  c_angel_script& host_;
};

}  // namespace paint::vsk
