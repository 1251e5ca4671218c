#pragma once
// The platform's open and save dialogs, shown as Qt's own (not the desktop's native) file
// dialog. Every dialog goes through file_dialog_hook, so a test answers it instead of a person.
// Filters are the platform's text: pairs of a description and a pattern list separated by "|",
// patterns separated by ";" ("all formats|*.psd;*.png|psd|*.psd").

#include "platform/gui/component.h"
#include "platform/hook.h"

using TOpenOptions = uint32_t;
constexpr TOpenOptions ofReadOnly = 0x0001;
constexpr TOpenOptions ofOverwritePrompt = 0x0002;
constexpr TOpenOptions ofHideReadOnly = 0x0004;
constexpr TOpenOptions ofNoChangeDir = 0x0008;
constexpr TOpenOptions ofAllowMultiSelect = 0x0040;
constexpr TOpenOptions ofPathMustExist = 0x0100;
constexpr TOpenOptions ofFileMustExist = 0x0200;
constexpr TOpenOptions ofEnableSizing = 0x0800;

// What a dialog asks and, when it returns true, what was chosen.
struct file_dialog_request {
  bool save = false;
  AnsiString title;
  AnsiString filter;
  int filter_index = 1;  // 1-based, as the platform counts
  AnsiString initial_dir;
  AnsiString file_name;  // proposed name
  AnsiString default_ext;
  TOpenOptions options = 0;
  // The answer.
  AnsiString chosen;
};

// Shows the dialog; true when the user chose a file (request.chosen, request.filter_index).
extern hook<bool(file_dialog_request& request)> file_dialog_hook;

// Qt's name filters for a platform filter text ("desc (*.a *.b)" per pair).
std::vector<AnsiString> qt_name_filters(const AnsiString& filter);

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner);
  // Shows the dialog modally; on a choice FileName holds the path (with DefaultExt added to a
  // name that has no extension) and FilterIndex the filter used.
  virtual bool Execute();

  AnsiString Filter;
  int FilterIndex = 1;
  AnsiString DefaultExt;
  AnsiString FileName;
  AnsiString InitialDir;
  AnsiString Title;
  TOpenOptions Options = ofHideReadOnly | ofEnableSizing;

 protected:
  bool save_ = false;
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) { save_ = true; }
};
