#pragma once
// The program's open and save dialogs over the platform's file dialogs. Each wrapper has a key
// naming its purpose ("file_dialog", "swatch_dialog", ...) and remembers, per key, the folder
// of the file last chosen, in the main settings file under "<key>.dir"; wrappers with the same
// key share it. Without that entry (or without a settings store) a dialog opens in the data
// root. The save wrapper proposes a file name: the default name without its extension.

#include <memory>

#include "platform/ansi_string.h"
#include "platform/hook.h"

class TOpenDialog;
class TSaveDialog;

namespace paint {

// The application's set-topmost operation: the modal scope turns keeping tool windows on top
// off while a dialog runs and back on after. The default does nothing.
extern hook<void(bool topmost)> app_topmost_hook;

// Scope of a modal dialog or box: construction calls the application's set-topmost with false,
// destruction with true.
class c_modal_topmost {
 public:
  c_modal_topmost();
  virtual ~c_modal_topmost();
  c_modal_topmost(const c_modal_topmost&) = delete;
  c_modal_topmost& operator=(const c_modal_topmost&) = delete;
};

class c_qv_open_dialog {
 public:
  explicit c_qv_open_dialog(const AnsiString& key);
  virtual ~c_qv_open_dialog();
  c_qv_open_dialog(const c_qv_open_dialog&) = delete;
  c_qv_open_dialog& operator=(const c_qv_open_dialog&) = delete;

  void set_filter(const AnsiString& filter);
  // Shows the dialog; true when the user chose a file, whose folder is then remembered.
  bool execute();
  AnsiString get_file_name() const;
  const AnsiString& key() const { return key_; }

 private:
  AnsiString key_;
  std::unique_ptr<TOpenDialog> dialog_;
};

class c_qv_save_dialog {
 public:
  explicit c_qv_save_dialog(const AnsiString& key);
  virtual ~c_qv_save_dialog();
  c_qv_save_dialog(const c_qv_save_dialog&) = delete;
  c_qv_save_dialog& operator=(const c_qv_save_dialog&) = delete;

  void set_filter(const AnsiString& filter);
  // The extension (without the dot) added to a typed name that has none.
  void set_default_ext(const AnsiString& ext);
  // Proposes default_name without its extension, or no name when it holds a character a file
  // name may not (\ / : , ; * ? " < > |); asks before replacing a file.
  bool execute(const AnsiString& default_name);
  AnsiString get_file_name() const { return chosen_; }
  const AnsiString& key() const { return key_; }

 private:
  AnsiString key_;
  AnsiString chosen_;
  std::unique_ptr<TSaveDialog> dialog_;
};

// The name cut before its last ".", the whole name when it has none. The program's texts are
// UTF-8, where "." never occurs inside a multi-byte character, so the bytes are searched as
// they are.
AnsiString strip_extension_sjis(const AnsiString& name);

}  // namespace paint
