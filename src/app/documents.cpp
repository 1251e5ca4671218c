// Where documents come into being and go to disk: opening by extension, new canvases and saving
// by extension. Every picture made here joins the open pictures with the application's listener
// and is shown in a new view; a failure before that leaves nothing behind.

#include <cmath>
#include <exception>
#include <memory>

#include "app/app.h"
#include "app/app_impl.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "files/apd_loader.h"
#include "files/apd_saver.h"
#include "files/psd_loader.h"
#include "files/psd_saver.h"
#include "files/qv_loader.h"
#include "files/raster/raster_file.h"
#include "foundation/base_helpers.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_save.h"
#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "platform/language.h"
#include "platform/gui/dialogs/message_box.h"

namespace paint {

namespace {

constexpr int max_canvas_side = 30000;
constexpr int save_command = 0x8203;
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

AnsiString failure_text(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* text) {
    return text;
  } catch (...) {
    return "unknown failure";
  }
}

// Writes a layered document through "<path>.qvtmp"; the target is replaced only by the commit.
template <typename Writer>
bool write_through_temp(Pic* pic, const AnsiString& path, Writer write) {
  c_write_stream_temp file(path);
  if (!write(pic, *file.stream())) return false;
  if (file.commit()) return true;
  OutputDebugStringA(file.error().c_str());
  return false;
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
  // The layered readers leave the composite to their caller.
  if (ext == ".psd" || ext == ".apd" || ext == ".qv") pic->RecomposeAll(3);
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
  return shown;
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
  if (!pic) return false;
  c_pic_set_cmd command(pic, pic->current_command ? 0 : save_command);
  pic->FinishPaint();
  const AnsiString ext = lower_ext(path);
  try {
    if (ext == ".psd") {
      if (!write_through_temp(pic, path, [](Pic* p, c_write_stream& out) { return save_psd(p, out); })) return false;
      add_recent_file(full_path_name(path));
      pic->MarkSaved();
      return true;
    }
    if (ext == ".apd") {
      if (!write_through_temp(pic, path, [](Pic* p, c_write_stream& out) { return save_apd(p, out); })) return false;
      add_recent_file(full_path_name(path));
      // The picture is saved only when the file holds all of it; otherwise closing still asks.
      if (apd_keeps_everything(*pic)) pic->MarkSaved();
      return true;
    }
    if (ext == ".bmp" || ext == ".jpg" || ext == ".png") return export_image(path, pic);
  } catch (...) {
    OutputDebugStringA(("save failed: " + path + ": " + failure_text(std::current_exception())).c_str());
  }
  return false;
}

}  // namespace paint
