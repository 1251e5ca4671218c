#pragma once
// The script console: the text typed in its upper area runs as the body of a function when
// "実行" is pressed; build messages, run-time errors and the scripts' puts lines appear below.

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
  c_angel_script& host_;
};

}  // namespace paint::vsk
