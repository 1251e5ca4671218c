#pragma once
// Start-up and shutdown of the whole program.
//
// The hidden host form TMainForm is the platform application's main form and is never shown:
// creating it creates the application object and runs its start-up (c_paint_app::init), then
// installs the idle, message and activation handlers; destroying it deletes the application.
// Closing it (also on SIGTERM) asks about every modified picture, as quitting from window 0
// does; a cancel keeps everything running, otherwise the message loop ends.
//
// c_paint_app::init brings the parts up in a fixed order (settings before every manager that
// reads them, the colour manager before the brush engine takes its colour, the key tables before
// any window); the application's destructor takes them down in the reverse order the program
// relies on: the tool state and windows write their settings, views and pictures go before the
// managers and tile pools they use, the key tables are saved first among the managers, and the
// settings store is written near the end, after the exit sound.

#include <memory>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/text_list.h"

struct MSG;

class TMainForm : public TForm {
 public:
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;

  void FormCreate();
  void FormDestroy();
  void FormCloseQuery(bool& can_close);
  void AppIdle(TObject* sender, bool& done);
  void AppMessage(MSG& msg, bool& handled);

  // The paths of the recent-files entries the menus show.
  std::unique_ptr<TStringList> recent_paths;

 private:
  // The quit-time save prompts are up.
  bool asking_ = false;
};

// The host form while it exists.
TMainForm* get_main_form();

namespace paint {

class c_tool_data;

// Opens the pictures named on the command line into window 0's strip; one that cannot be opened
// is reported and the others still open.
void open_start_pictures(const std::vector<AnsiString>& paths);

// The tool a start-up selects: "n10001" of the main settings (default 2) when they exist, else
// the tool in force.
unsigned short start_tool();

}  // namespace paint
