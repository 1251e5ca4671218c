#include "script/script_form.h"

#include <string>

#include "platform/gui/stdctrls.h"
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

void TScriptForm::RunClick() {
  ++run_counter;
  const AnsiString module_name = "cosole" + std::to_string(run_counter);
  c_angel_script::c_module* module = host_.get_module(module_name);
  host_.add_section(module, "console.vsk", "void main() { " + script_memo->Text() + " }");
  host_.run(module_name, "void main()");
}

void TScriptForm::add_output(const AnsiString& text) { output_memo->Lines()->Add(text); }

}  // namespace paint::vsk
