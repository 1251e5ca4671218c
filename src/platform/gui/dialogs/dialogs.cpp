/*
 * Turns a request for a file into a chosen path. Execute copies the dialog's fields into a
 * file_dialog_request, passes it through file_dialog_hook, and writes the path and filter back
 * only after a yes. The hook's default runs a Qt file dialog, with filters built by
 * qt_name_filters, and puts its answer into the same request.
 */
#include "platform/gui/dialogs/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <algorithm>

#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt_bridge.h"

// Splits at every bar first, then takes the parts two by two. A last description without a pattern
// list is dropped, so an empty text, which splits into one empty part, gives no filters.
std::vector<AnsiString> qt_name_filters(const AnsiString& filter) {
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
    if (bar == AnsiString::npos) break;
    start = bar + 1;
  }
  std::vector<AnsiString> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    AnsiString patterns;
    size_t p = 0;
    const AnsiString& list = parts[i + 1];
    // The bound includes size() for a list that ends in a semicolon: in "*.qv;" p becomes 5, the
    // piece is empty and skipped, and the missing next semicolon ends the loop.
    while (p <= list.size()) {
      const size_t semi = list.find(';', p);
      AnsiString one = AnsiString(list.substr(p, semi == AnsiString::npos ? AnsiString::npos : semi - p)).Trim();
      if (!one.IsEmpty()) {
        if (!patterns.IsEmpty()) patterns += " ";
        patterns += one;
      }
      if (semi == AnsiString::npos) break;
      p = semi + 1;
    }
    out.push_back(parts[i] + " (" + patterns + ")");
  }
  return out;
}

namespace {

bool show_qt_file_dialog(file_dialog_request& r) {
  // No dialog while the program ends: nothing may hold up shutdown.
  if (!qApp || !Application || Application->Terminated()) return false;
  QFileDialog dlg(nullptr, qstr(r.title), qstr(r.initial_dir));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  QStringList filters;
  for (const AnsiString& f : qt_name_filters(r.filter)) filters << qstr(f);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // Counts from 1 to the list's 0: with two filters, 0 selects the first and 5 the second. The
    // clamp needs a non-empty list, or its upper bound would lie below its lower.
    const int index = std::clamp(r.filter_index, 1, static_cast<int>(filters.size())) - 1;
    dlg.selectNameFilter(filters[index]);
  }
  dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!r.default_ext.IsEmpty()) dlg.setDefaultSuffix(qstr(r.default_ext));
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !(r.options & ofOverwritePrompt));
  if (!r.file_name.IsEmpty()) dlg.selectFile(qstr(r.file_name));
  int answer = QDialog::Rejected;
  {
    c_modal_window_scope above(&dlg);
    answer = dlg.exec();
  }
  if (answer != QDialog::Accepted) return false;
  const QStringList chosen = dlg.selectedFiles();
  if (chosen.isEmpty()) return false;
  r.chosen = astr(chosen.first());
  // The filter is found again by its text, so of two equal entries the first is reported.
  const qsizetype used = filters.indexOf(dlg.selectedNameFilter());
  if (used >= 0) r.filter_index = static_cast<int>(used) + 1;
  return true;
}

}  // namespace

hook<bool(file_dialog_request&)> file_dialog_hook(show_qt_file_dialog);

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() {
  file_dialog_request r;
  r.save = save_;
  r.title = Title;
  r.filter = Filter;
  r.filter_index = FilterIndex;
  r.initial_dir = InitialDir;
  r.file_name = FileName;
  r.default_ext = DefaultExt;
  r.options = Options;
  // A yes without a path counts as a cancel.
  if (!file_dialog_hook(r) || r.chosen.IsEmpty()) return false;
  AnsiString name = r.chosen;
  // A typed name without an extension takes the default one.
  if (!DefaultExt.IsEmpty() && extract_file_ext(name).IsEmpty()) name += "." + DefaultExt;
  FileName = name;
  FilterIndex = r.filter_index;
  return true;
}
