// The document commands that go through a file dialog: open, save, save as, a layer as PNG and
// the pen-stroke layer file. The formats themselves are the files library's; this decides which
// dialog, filter, default extension and proposed name are used, what the picture remembers
// afterwards, and what the user is told when writing fails.

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qv_pages.h"
#include "commands/layer_commands.h"
#include "panels/dialog_forms.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/undo/undo_data.h"
#include "files/pen_stroke_file.h"
#include "files/raster/raster_file.h"
#include "foundation/app_services.h"
#include "foundation/base_helpers.h"
#include "foundation/config_file.h"
#include "foundation/safe_save.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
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

AnsiString lower_ext(const AnsiString& path) {
  AnsiString ext = extract_file_ext(path);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Layers and folders, without the folders' end markers.
int layer_count(Pic* pic) {
  int n = 0;
  for (int i = 0; i < pic->GetLayerCount(); ++i) n += !pic->GetLayer(i)->IsFolderEnd();
  return n;
}

// Whether writing the picture to the path merges layers that the file cannot keep apart.
bool save_flattens_layers(Pic* pic, const AnsiString& path) {
  const AnsiString ext = lower_ext(path);
  return (ext == ".png" || ext == ".bmp" || ext == ".jpg") && layer_count(pic) > 1;
}

// Yes: save as PSD; No: save flattened; anything else: do not save.
int ask_before_flattening(Pic* pic, const AnsiString& path) {
  const AnsiString name = extract_file_name(path);
  AnsiString format = lower_ext(path).substr(1);
  for (char& c : format) c = static_cast<char>(c - 'a' + 'A');
  const AnsiString count = std::to_string(layer_count(pic));
  const AnsiString text =
      g_language_english
          ? "\"" + name + "\" has " + count + " layers, and a " + format +
                " file holds one image only: saving it there merges the layers.\n\n"
                "Yes: save as PSD, keeping the layers.\nNo: save \"" + name + "\" flattened.\nCancel: do not save."
          : "\"" + name + "\" には " + count + " 枚のレイヤーがありますが、" + format +
                " ファイルには画像を1枚しか保存できないため、保存するとレイヤーが統合されます。\n\n"
                "はい: PSD として保存（レイヤーを残す）\nいいえ: 統合して \"" + name + "\" に保存\nキャンセル: 保存しない";
  c_modal_topmost topmost;
  return message_box_hook(text, "Quorvalin", MB_YESNOCANCEL | MB_ICONWARNING);
}

// The question's Yes: the save dialog again, in the flat file's folder, proposing its name as a PSD.
bool save_layers_as_psd(c_app1& app, Pic* pic, const AnsiString& flat_path) {
  config_set_string(get_main_config(), "file_dialog.dir", extract_file_dir(flat_path));
  return app.save_picture_as(pic, strip_extension_sjis(extract_file_name(flat_path)) + ".psd");
}

// Whether to go on writing the picture to the path. Where that would merge its layers the user is
// asked first: No goes on; Yes saves the layers as a PSD instead (its outcome in `saved`); Cancel
// writes nothing.
bool flattening_agreed(c_app1& app, Pic* pic, const AnsiString& path, bool& saved) {
  if (!save_flattens_layers(pic, path)) return true;
  const int answer = ask_before_flattening(pic, path);
  if (answer == IDNO) return true;
  saved = answer == IDYES && save_layers_as_psd(app, pic, path);
  return false;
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
  return open_document(open_dialog->get_file_name()) != nullptr;
}

bool c_app1::save_picture(Pic* pic) {
  if (!pic) return false;
  if (pic->folder.empty() || pic->file_name.empty()) return save_picture_as(pic);
  const AnsiString path = with_last_char(pic->folder, '/') + pic->file_name;
  if (bool saved = false; !flattening_agreed(*this, pic, path, saved)) return saved;
  const bool ok = save_file(pic, path);
  if (!ok) save_failed_message(path, save_error);
  return ok;
}

bool c_app1::save_picture_as(Pic* pic) { return pic && save_picture_as(pic, pic->file_name); }

bool c_app1::save_picture_as(Pic* pic, const AnsiString& proposed_name) {
  if (!pic) return false;
  set_file_filters();
  if (!save_dialog->execute(proposed_name)) return false;
  const AnsiString path = save_dialog->get_file_name();
  // Two open pictures on one file would overwrite each other's saves.
  if (Pic* other = find_open_picture(path); other && other != pic) {
    const AnsiString title = get_pic_title(other, false);
    app_message_box(g_language_english ? "\"" + path + "\" was not saved: it is the file of the open picture \"" +
                                             title + "\". Close that picture first, or choose another name."
                                       : "\"" + path + "\" は開いている画像 \"" + title +
                                             "\" のファイルなので保存しませんでした。その画像を閉じるか、別の名前を選んでください。",
                    MB_OK | MB_ICONWARNING);
    return false;
  }
  if (bool saved = false; !flattening_agreed(*this, pic, path, saved)) return saved;
  if (!save_file(pic, path)) {
    save_failed_message(path, save_error);
    return false;
  }
  remember_path(pic, path);
  return true;
}

bool c_app1::save_for_web(Pic* pic) {
  if (!pic) return false;
  c_modal_topmost topmost;
  c_save_web_form form;
  if (form.execute(pic) != 1) return false;
  save_dialog2->set_filter("jpgﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
  save_dialog2->set_default_ext("jpg");
  if (!save_dialog2->execute(strip_extension_sjis(pic->file_name))) return false;
  // The writer names the file and the reason itself when it cannot write.
  return save_pic_image_scaled(save_dialog2->get_file_name(), pic, form.width, form.height);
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
  // The export names the file and the reason itself when it cannot write.
  return export_layer_image(save_dialog2->get_file_name(), pic, layer);
}

bool c_app1::export_vector_layer(Pic* pic, Layer* layer) {
  if (!pic || !layer) return false;
  save_dialog3->set_filter(pen_stroke_filter);
  save_dialog3->set_default_ext(pen_stroke_ext);
  if (!save_dialog3->execute("")) return false;
  const AnsiString path = save_dialog3->get_file_name();
  bool ok = false;
  try {
    ok = save_pen_stroke_file(path, pic, layer);
  } catch (...) {
    ok = false;
  }
  if (ok) return true;
  // The writer keeps its reason to itself; the usual ones are found again here.
  AnsiString reason = unwritable_reason(path);
  if (const AnsiString folder = extract_file_dir(path); reason.empty() && !folder.empty() && !directory_exists(folder))
    reason = file_error_reason(ENOENT);
  if (reason.empty()) reason = tr("the layer could not be written", "レイヤーを書き出せませんでした");
  save_failed_message(path, reason);
  return false;
}

void c_app1::import_vector_layer(Pic* pic) {
  if (!pic) return;
  open_dialog3->set_filter(tr("all formats|*.qe;", "すべてのﾌｧｲﾙ|*.qe;"));
  if (!open_dialog3->execute()) return;
  const AnsiString path = open_dialog3->get_file_name();
  const AnsiString not_strokes = tr("it is not a pen-stroke file this program reads", "このプログラムが読めるペンストロークファイルではありません");
  AnsiString reason;
  try {
    if (!readable_pen_stroke_file(path)) reason = not_strokes;
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = not_strokes;
  }
  if (!reason.empty()) {
    open_failed_message(path, reason);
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
  // The same kind of layer as a new vector layer, so its strokes stay editable and it saves again.
  Layer* layer = new_pen_stroke_layer(pic, current);
  if (!layer) {
    put_back_redo();
    return;
  }
  try {
    load_pen_stroke_file(path, pic, layer);
  } catch (...) {
    pic->Undo();
    pic->ClearRedo();
    put_back_redo();
    if (current && pic->IndexOfLayer(current) >= 0) pic->SetCurrentLayer(current);
    open_failed_message(path, not_strokes);
    return;
  }
  put_back_redo();
  pic->ClearRedo();
}

}  // namespace paint
