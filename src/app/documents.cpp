// Where documents come into being and go to disk: opening by extension, new canvases and saving
// by extension. Every picture made here joins the open pictures with the application's listener
// and is shown in a new view; a failure before that leaves nothing behind.

#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/app_impl.h"
#include "app/idle_loop.h"
#include "commands/command_ids.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "files/apd_loader.h"
#include "files/apd_saver.h"
#include "files/psd_loader.h"
#include "files/psd_saver.h"
#include "files/file_ui_hooks.h"
#include "files/qv_loader.h"
#include "files/raster/raster_file.h"
#include "foundation/base_helpers.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_save.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/language.h"
#include "platform/gui/dialogs/message_box.h"

namespace paint {

namespace {

constexpr int max_canvas_side = 30000;
constexpr int save_command = cmd_file_save;
// The largest resolution 16.16 holds in a signed word.
constexpr double max_resolution = 32767;

AnsiString lower_ext(const AnsiString& path) {
  AnsiString ext = extract_file_ext(path);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Dots per inch as 16.16. A value from a preset file, a dialog or a script may be anything:
// what is not a number takes the usual 72, the rest is kept within 1..32767 dpi.
int32_t resolution_to_fixed(double dpi) {
  if (std::isnan(dpi)) dpi = 72;
  if (dpi < 1) dpi = 1;
  if (dpi > max_resolution) dpi = max_resolution;
  return static_cast<int32_t>(dpi * 65536 + 0.5);
}

// The reason a read or write failed, in the user's words. The readers throw short texts for a
// file they cannot make sense of; the platform's and the safe save's errors are sentences already.
AnsiString failure_text(std::exception_ptr failure, const AnsiString& ext, bool reading) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return tr("there is not enough memory for the picture", "画像のためのメモリが足りません");
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* text) {
    AnsiString format = ext.size() > 1 ? AnsiString(ext.substr(1)) : AnsiString("?");
    for (char& c : format)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!reading)
      return AnsiString(tr("the picture cannot be written as a ", "画像を ")) + format +
             tr(" file", " ファイルとして書き出せません");
    const AnsiString code = text ? text : "";
    if (code == "nop")
      return tr("the file uses something this program does not read", "このプログラムが読めない内容がファイルにあります");
    return AnsiString(tr("the file is damaged, cut short or not a ", "ファイルが壊れているか、途中で切れているか、")) + format +
           tr(" file", " ファイルではありません");
  } catch (...) {
    return tr("an unknown failure", "原因のわからない失敗");
  }
}

// The texts the readers show on their own for a file they refuse, in the user's language.
AnsiString reader_text(const AnsiString& text) {
  if (text == "対応していないモード") return tr("its colour mode is not one this program reads", text.c_str());
  return text;
}

// "Cannot open "<path>": <reason>." in the user's language; a reason that names the file
// already is a whole sentence of its own.
AnsiString described_failure(bool saving, const AnsiString& path, const AnsiString& reason) {
  if (reason.find(path) != AnsiString::npos) return reason;
  AnsiString text = saving ? AnsiString(tr("Cannot save \"", "\"")) + path + tr("\": ", "\" を保存できません: ")
                           : AnsiString(tr("Cannot open \"", "\"")) + path + tr("\": ", "\" を開けません: ");
  text += reason;
  const bool ends_sentence = !reason.empty() && (reason.back() == '.' || reason.ends_with("。"));
  if (!ends_sentence) text += tr(".", "。");
  return text;
}

// Writes a layered document through "<path>.qvtmp"; the target is replaced only by the commit.
// A failure says why in `error`.
template <typename Writer>
bool write_through_temp(Pic* pic, const AnsiString& path, AnsiString& error, Writer write) {
  c_write_stream_temp file(path);
  if (!write(pic, *file.stream())) {
    error = tr("the picture could not be written", "画像を書き出せませんでした");
    return false;
  }
  if (file.commit()) return true;
  error = file.error();
  OutputDebugStringA(file.error().c_str());
  return false;
}

bool opens_extension(const AnsiString& ext) {
  return ext == ".psd" || ext == ".apd" || ext == ".qv" || ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" ||
         ext == ".png";
}

// Why a path cannot be opened before any reader looks at it; "" when a reader may try.
AnsiString open_refusal(const AnsiString& path) {
  if (directory_exists(path)) return file_error_reason(EISDIR);
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(std::string(to_native_path(path)), ec);
  if (ec || !std::filesystem::exists(st)) return file_error_reason(ec ? ec.value() : ENOENT);
  if (!opens_extension(lower_ext(path)))
    return tr("its type is not one this program opens (PSD, APD, QV, BMP, JPEG, PNG)",
              "このプログラムが開く種類（PSD、APD、QV、BMP、JPEG、PNG）のファイルではありません");
  if (std::filesystem::is_regular_file(st) && std::filesystem::file_size(std::string(to_native_path(path)), ec) == 0 &&
      !ec)
    return tr("the file is empty", "ファイルが空です");
  return AnsiString();
}

}  // namespace

Pic* c_app0::find_open_picture(const AnsiString& path) {
  const AnsiString full = full_path_name(path);
  // A picture never saved has no folder: its bare name must not pass for a file at the root.
  for (CPicture* pic : pictures)
    if (!pic->folder.empty() && with_last_char(pic->folder, '/') + pic->file_name == full)
      return dynamic_cast<Pic*>(pic);
  return nullptr;
}

Pic* c_app0::open_file(const AnsiString& path) {
  if (Pic* open = find_open_picture(path)) return open;
  if (!file_exists(path)) return nullptr;
  const AnsiString ext = lower_ext(path);
  std::unique_ptr<Pic> pic;
  if (ext == ".psd")
    pic = load_psd_file(get_tile_mgr(), path);
  else if (ext == ".apd")
    pic = load_apd_file(get_tile_mgr(), path);
  else if (ext == ".qv")
    pic = load_qv_file(get_tile_mgr(), path);
  else if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png")
    pic = import_image(path);
  if (!pic) return nullptr;
  // Every tile waits for its compose, whichever reader made the picture (the raster readers leave
  // theirs never composed): the new view composes what it shows first, the idle pass the rest once
  // the first frame is up, after the layer list's rebuild of the tree has flagged it all again.
  pic->defer_whole_compose();
  if (!pic->GetCurrentLayer() && pic->GetLayerCount() > 0) pic->SetCurrentLayer(pic->GetLayer(0));
  // The picture keeps where it came from as a full path, so that saving it later, or finding it
  // open, does not depend on the working folder.
  const AnsiString full = full_path_name(path);
  pic->folder = with_last_char(extract_file_dir(full), '/');
  pic->file_name = extract_file_name(full);
  Pic* shown = pic.release();
  pictures.push_back(shown);
  shown->FlushPaper();
  if (app_impl) shown->AddListener(app_impl.get());
  show_picture(shown);
  add_recent_file(full);
  // What a save of this file that was killed midway left beside it.
  remove_stale_temp_file(full);
  return shown;
}

Pic* c_app0::open_document(const AnsiString& path) {
  if (Pic* open = find_open_picture(path)) {
    bring_forward(open);
    return open;
  }
  const AnsiString refusal = open_refusal(path);
  if (!refusal.empty()) {
    open_failed_message(path, refusal);
    return nullptr;
  }
  // A reader that refuses a file tells why through the file message; that reason goes into the
  // one message that names the file. Messages of a read that succeeds are shown as they came.
  struct said {
    AnsiString text, caption;
  };
  std::vector<said> messages;
  Pic* pic = nullptr;
  AnsiString reason;
  {
    hook_scope<decltype(file_message)> collect(file_message, [&](const AnsiString& text, const AnsiString& caption) {
      messages.push_back({text, caption});
    });
    try {
      pic = open_file(path);
    } catch (...) {
      reason = failure_text(std::current_exception(), lower_ext(path), true);
    }
  }
  if (pic) {
    await_first_frame(get_active_view());
    for (const said& m : messages) file_message(m.text, m.caption);
    return pic;
  }
  // The reader's own words say more than the short text it threw.
  if (!messages.empty()) {
    reason.clear();
    for (const said& m : messages) {
      if (!reason.empty()) reason += " ";
      reason += reader_text(m.text);
    }
  }
  if (reason.empty()) reason = tr("no picture could be read from it", "画像を読み込めませんでした");
  open_failed_message(path, reason);
  return nullptr;
}

Pic* c_app0::new_picture(int width, int height, double resolution, const AnsiString& name) {
  if (width == 0)
    app_message_box("幅が0です", MB_OK);
  else if (height == 0)
    app_message_box("高さが0です", MB_OK);
  if (width < 1 || width > max_canvas_side || height < 1 || height > max_canvas_side) return nullptr;
  auto pic = std::make_unique<Pic>(get_tile_mgr(), width, height);
  pic->h_res = pic->v_res = resolution_to_fixed(resolution);
  pic->untitled_number = ++untitled_counter;
  pic->file_name = name;
  Layer* layer = pic->layers->new_layer(0);
  layer->name = tr("layer1", "レイヤー1");
  pic->RebuildTree();
  pic->SetCurrentLayer(layer);
  Pic* shown = pic.release();
  pictures.push_back(shown);
  if (app_impl) shown->AddListener(app_impl.get());
  show_picture(shown);
  return shown;
}

bool c_app0::save_file(Pic* pic, const AnsiString& path) {
  save_error.clear();
  if (!pic) return false;
  c_pic_set_cmd command(pic, pic->current_command ? 0 : save_command);
  pic->FinishPaint();
  const AnsiString ext = lower_ext(path);
  try {
    if (ext == ".psd") {
      if (!write_through_temp(pic, path, save_error, [](Pic* p, c_write_stream& out) { return save_psd(p, out); }))
        return false;
      add_recent_file(full_path_name(path));
      pic->MarkSaved();
      return true;
    }
    if (ext == ".apd") {
      if (!write_through_temp(pic, path, save_error, [](Pic* p, c_write_stream& out) { return save_apd(p, out); }))
        return false;
      add_recent_file(full_path_name(path));
      // The picture is saved only when the file holds all of it; otherwise closing still asks.
      if (apd_keeps_everything(*pic)) pic->MarkSaved();
      return true;
    }
    if (ext == ".bmp" || ext == ".jpg" || ext == ".png") {
      // Said here in as many words; the image writer would wrap the same refusal in its own.
      save_error = unwritable_reason(path);
      if (!save_error.empty()) return false;
      save_error = write_flattened_image(path, pic);
      return save_error.empty();
    }
    save_error = tr("its extension is not one this program saves (.psd, .apd, .bmp, .jpg, .png)",
                    "拡張子がこのプログラムの保存する種類（.psd、.apd、.bmp、.jpg、.png）ではありません");
  } catch (...) {
    save_error = failure_text(std::current_exception(), ext, false);
    OutputDebugStringA(("save failed: " + path + ": " + save_error).c_str());
  }
  return false;
}

void open_failed_message(const AnsiString& path, const AnsiString& reason) {
  app_message_box(described_failure(false, path, reason), MB_OK | MB_ICONERROR);
}

void save_failed_message(const AnsiString& path, const AnsiString& reason) {
  app_message_box(described_failure(true, path, reason), MB_OK | MB_ICONERROR);
}

}  // namespace paint
