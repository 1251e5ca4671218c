#include "platform/gui/dialogs/qv_file_dialogs.h"

#include <climits>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/dialogs.h"

namespace paint {

hook<void(bool)> app_topmost_hook([](bool) {});

c_modal_topmost::c_modal_topmost() { app_topmost_hook(false); }
c_modal_topmost::~c_modal_topmost() { app_topmost_hook(true); }

namespace {

AnsiString remembered_dir(const AnsiString& key) {
  return config_get_string(get_main_config(), key + ".dir", get_exe_dir());
}

void remember_dir(const AnsiString& key, const AnsiString& chosen) {
  config_set_string(get_main_config(), key + ".dir", extract_file_dir(chosen));
}

}  // namespace

AnsiString strip_extension_sjis(const AnsiString& name) {
  const size_t dot = name.rfind('.');
  return dot == AnsiString::npos ? name : AnsiString(name.substr(0, dot));
}

c_qv_open_dialog::c_qv_open_dialog(const AnsiString& key) : key_(key), dialog_(new TOpenDialog(nullptr)) {}
c_qv_open_dialog::~c_qv_open_dialog() = default;

void c_qv_open_dialog::set_filter(const AnsiString& filter) { dialog_->Filter = filter; }

bool c_qv_open_dialog::execute() {
  c_modal_topmost scope;
  dialog_->InitialDir = remembered_dir(key_);
  dialog_->Options |= ofHideReadOnly;
  if (!dialog_->Execute()) return false;
  remember_dir(key_, dialog_->FileName);
  return true;
}

AnsiString c_qv_open_dialog::get_file_name() const { return dialog_->FileName; }

c_qv_save_dialog::c_qv_save_dialog(const AnsiString& key) : key_(key), dialog_(new TSaveDialog(nullptr)) {}
c_qv_save_dialog::~c_qv_save_dialog() = default;

void c_qv_save_dialog::set_filter(const AnsiString& filter) { dialog_->Filter = filter; }
void c_qv_save_dialog::set_default_ext(const AnsiString& ext) { dialog_->DefaultExt = ext; }

bool c_qv_save_dialog::execute(const AnsiString& default_name) {
  c_modal_topmost scope;
  dialog_->InitialDir = remembered_dir(key_);
  // A name no folder can hold is not proposed: one with a character files may not have, or one
  // longer than a file's name may be (NAME_MAX bytes; a script may name a picture with megabytes,
  // which the dialog's name field would take seconds to lay out).
  const bool forbidden = default_name.size() > size_t{NAME_MAX} ||
                         default_name.find_first_of("\\/:,;*?\"<>|") != AnsiString::npos;
  dialog_->FileName = forbidden ? AnsiString() : strip_extension_sjis(default_name);
  dialog_->Options |= ofOverwritePrompt | ofHideReadOnly;
  if (!dialog_->Execute()) return false;
  chosen_ = dialog_->FileName;
  remember_dir(key_, chosen_);
  return true;
}

}  // namespace paint
