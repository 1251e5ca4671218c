// The document commands that go through a file dialog: open, save, save as, a layer as PNG and
// the pen-stroke layer file. The formats themselves are the files library's; this decides which
// dialog, filter, default extension and proposed name are used, what the picture remembers
// afterwards, and what the user is told when writing fails.

#include <cstring>
#include <vector>

#include "app/app.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/undo/undo_data.h"
#include "files/pen_stroke_file.h"
#include "files/raster/raster_file.h"
#include "foundation/base_helpers.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"

namespace paint {

namespace {

// The pen-stroke layer file's extension.
constexpr const char* pen_stroke_filter = "qeﾌｧｲﾙ|*.qe";
constexpr const char* pen_stroke_ext = "qe";

// Whether the file starts as a pen-stroke file this program reads: the reader passes over another
// file, or a newer version, without a word to its caller, and the import must not leave an empty
// layer for it. A file that cannot be opened throws.
bool readable_pen_stroke_file(const AnsiString& path) {
  c_read_stream in(new TFileStream(path, fmOpenRead));
  if (in.remaining() < 8) return false;
  char magic[4];
  in.read(magic, 4);
  if (std::memcmp(magic, pen_stroke_file_magic, 4) != 0) return false;
  return read_int(in) <= pen_stroke_file_version;
}

void remember_path(Pic* pic, const AnsiString& path) {
  pic->folder = with_last_char(extract_file_dir(path), '/');
  pic->file_name = extract_file_name(path);
}

}  // namespace

void save_failed_message() { app_message_box("ファイルの保存に失敗しました", MB_OK | MB_ICONERROR); }

// Start-up sets the filters; the document dialogs set them again before they run, so that they
// are right however the application was started.
void c_app1::set_file_filters() {
  open_dialog->set_filter(tr("all formats|*.qv;*.psd;*.apd;*.bmp;*.jpg;*.jpeg;*.png|psd|*.psd|apd|*.apd|bmp|*.bmp|jpg|*.jpg;*.jpeg",
                             "すべてのﾌｧｲﾙ|*.qv;*.psd;*.apd;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|apdﾌｧｲﾙ|*.apd|"
                             "bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg"));
  save_dialog->set_filter(tr("psd|*.psd|apd|*.apd|bmp|*.bmp|jpeg|*.jpg|png|*.png",
                             "psdﾌｧｲﾙ|*.psd|apdﾌｧｲﾙ|*.apd|bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png"));
  save_dialog->set_default_ext("psd");
}

bool c_app1::open_file_dialog() {
  set_file_filters();
  if (!open_dialog->execute()) return false;
  return open_file(open_dialog->get_file_name()) != nullptr;
}

bool c_app1::save_picture(Pic* pic) {
  if (!pic) return false;
  if (pic->folder.empty() || pic->file_name.empty()) return save_picture_as(pic);
  const bool ok = save_file(pic, with_last_char(pic->folder, '/') + pic->file_name);
  if (!ok) save_failed_message();
  return ok;
}

bool c_app1::save_picture_as(Pic* pic) {
  if (!pic) return false;
  set_file_filters();
  if (!save_dialog->execute(pic->file_name)) return false;
  const AnsiString path = save_dialog->get_file_name();
  if (!save_file(pic, path)) {
    save_failed_message();
    return false;
  }
  remember_path(pic, path);
  return true;
}

AnsiString c_app1::run_document_save_dialog(const AnsiString& proposed_name) {
  set_file_filters();
  return save_dialog->execute(proposed_name) ? save_dialog->get_file_name() : AnsiString();
}

bool c_app1::export_layer_png(Pic* pic, Layer* layer) {
  if (!pic || !layer) return false;
  save_dialog2->set_filter("pngﾌｧｲﾙ|*.png");
  save_dialog2->set_default_ext("png");
  if (!save_dialog2->execute("")) return false;
  const bool ok = export_layer_image(save_dialog2->get_file_name(), pic, layer);
  if (!ok) save_failed_message();
  return ok;
}

bool c_app1::export_vector_layer(Pic* pic, Layer* layer) {
  if (!pic || !layer) return false;
  save_dialog3->set_filter(pen_stroke_filter);
  save_dialog3->set_default_ext(pen_stroke_ext);
  if (!save_dialog3->execute("")) return false;
  bool ok = false;
  try {
    ok = save_pen_stroke_file(save_dialog3->get_file_name(), pic, layer);
  } catch (...) {
    ok = false;
  }
  if (!ok) save_failed_message();
  return ok;
}

void c_app1::import_vector_layer(Pic* pic) {
  if (!pic) return;
  open_dialog3->set_filter(tr("all formats|*.qe;", "すべてのﾌｧｲﾙ|*.qe;"));
  if (!open_dialog3->execute()) return;
  const AnsiString path = open_dialog3->get_file_name();
  bool readable = false;
  try {
    readable = readable_pen_stroke_file(path);
  } catch (...) {
    readable = false;
  }
  if (!readable) {
    save_failed_message();
    return;
  }
  // The new layer's record would drop the redo steps; they are held aside so that a file that
  // cannot be read leaves the history as it was.
  std::vector<UndoData*> redo(pic->redo_stack.begin(), pic->redo_stack.end());
  pic->redo_stack.clear();
  auto put_back_redo = [&] {
    for (UndoData* record : redo) pic->redo_stack.push_back(record);
  };
  Layer* current = pic->GetCurrentLayer();
  Layer* layer = pic->NewLayer(current ? pic->IndexOfLayer(current) + 1 : pic->GetLayerCount());
  layer->vector = 1;
  pic->SetCurrentLayer(layer);
  try {
    load_pen_stroke_file(path, pic, layer);
  } catch (...) {
    pic->Undo();
    pic->ClearRedo();
    put_back_redo();
    if (current && pic->IndexOfLayer(current) >= 0) pic->SetCurrentLayer(current);
    save_failed_message();
    return;
  }
  put_back_redo();
  pic->ClearRedo();
}

}  // namespace paint
