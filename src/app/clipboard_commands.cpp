// The clipboard commands and the canvas size of c_app1.

#include "app/clipboard_commands.h"

#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "app/clipboard_dib.h"
#include "app/startup.h"
#include "commands/command_services.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/tile_dib.h"
#include "foundation/dib.h"
#include "foundation/packed_dib.h"
#include "panels/canvas_size_form.h"
#include "panels/dialog_forms.h"
#include "platform/bitmap_info.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/gui/global_memory.h"

namespace paint {

hook<HWND()> clipboard_host_window{[]() -> HWND { return get_main_form(); }};

namespace {

// Values of the header's biCompression field: 0 is plain pixels, 3 is plain pixels with channel
// masks.
constexpr uint32_t bi_rgb = 0;
constexpr uint32_t bi_bitfields = 3;

}  // namespace

// The returned block is movable and unlocked, the state SetClipboardData needs, and it belongs to
// the caller until the clipboard accepts it.
HGLOBAL clip_dib_block(const ClipObject* clip, int bits) {
  if (!clip) return nullptr;
  const Tiles& grid = *clip->grid;
  const int left = grid.content_left();
  // A negative left bound means the grid has no visible pixel, so the other three bounds are read
  // only after this test.
  if (left < 0) return nullptr;
  const int right = grid.content_right(), top = grid.content_top(), bottom = grid.content_bottom();
  const int w = right - left + 1, h = bottom - top + 1;
  // DIB rows fill whole 4-byte units. At 24 bits a width of 3 takes 9 bytes and gives (9 + 3) / 4
  // * 4 = 12. 32-bit rows need no rounding.
  const size_t row = bits == 24 ? static_cast<size_t>((3 * w + 3) / 4) * 4 : 4 * static_cast<size_t>(w);
  const size_t bytes = sizeof(BITMAPINFOHEADER) + row * static_cast<size_t>(h);
  // Every byte is written below, the rows' padding included: the block need not be cleared, and
  // a block of the last copy's size is taken again as it is.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(bits);
  header.biCompression = bi_rgb;
  std::memcpy(p, &header, sizeof header);
  // The DIB objects are attached to the block itself, so the pixels are drawn straight into the
  // memory that goes to the clipboard.
  auto* info = reinterpret_cast<BITMAPINFOHEADER*>(p);
  if (bits == 24) {
    c_dib24_base dib;
    dib.attach(info, p + sizeof header);
    tiles_to_dib24_on_white(dib, 0, 0, w, h, grid, left, top);
    // GlobalAlloc without zeroing leaves old bytes in the padding, so they are cleared here. A
    // width of 3 has 3 such bytes per row, a width of 4 has none.
    if (row > 3 * static_cast<size_t>(w))
      for (int y = 0; y < h; ++y) std::memset(p + sizeof header + row * y + 3 * static_cast<size_t>(w), 0, row - 3 * w);
  } else {
    c_dib32b_base dib;
    dib.attach(info, p + sizeof header);
    tiles_to_dib32(dib, 0, 0, w, h, grid, left, top);
  }
  GlobalUnlock(block);
  return block;
}

namespace {

// The clip object's visible pixels as a DIB block put on the open clipboard.
bool render_clip(const ClipObject* clip, int bits) {
  HGLOBAL block = clip_dib_block(clip, bits);
  // Once SetClipboardData succeeds the system owns the block, and it must not be freed or written
  // here.
  return block && SetClipboardData(CF_DIB, block) != nullptr;
}

// The picture's selected pixels (cut: taken out of the layer) as the application's new clip
// object and on the clipboard.
void copy_selection(c_app1& app, Pic* pic, bool cut, int bits) {
  if (!pic) return;
  // The old clip object goes first, so a clipboard that cannot be opened leaves no earlier copy
  // behind for a later paste.
  app.clip_object.reset();
  c_clipboard clipboard;
  if (!clipboard.open(clipboard_host_window())) return;
  // Emptying also makes the host window the clipboard's owner, which paste_clipboard checks to
  // recognise the program's own copy. From here on a missing layer or an empty selection leaves
  // the clipboard empty.
  EmptyClipboard();
  if (!pic->GetCurrentLayer()) return;
  // The clip object keeps the alpha whatever the bit count; bits only decides what is published
  // for other programs.
  app.clip_object.reset(cut ? pic->CutSelection() : pic->CopySelection());
  if (bits == 24)
    app.render_clip_dib24();
  else
    app.render_clip_dib32();
}

// The clipboard's DIB bytes, held while the clipboard is open and the block locked.
class locked_dib {
 public:
  // Locks the block and checks its header against the block's real size. If the check fails the
  // data pointer becomes null, but the block stays locked until the destructor runs.
  explicit locked_dib(HGLOBAL block) : block_(block) {
    if (!block_) return;
    data_ = static_cast<const unsigned char*>(GlobalLock(block_));
    if (data_ && !check_packed_dib(data_, GlobalSize(block_), layout_, error_)) data_ = nullptr;
  }
  ~locked_dib() {
    if (block_) GlobalUnlock(block_);
  }
  locked_dib(const locked_dib&) = delete;
  locked_dib& operator=(const locked_dib&) = delete;

  // Checked: every row the header announces lies inside the block.
  bool readable() const {
    // Run-length and other compressed forms are turned down here, so readers only meet plain rows.
    return data_ && (layout_.compression == bi_rgb || layout_.compression == bi_bitfields);
  }
  const packed_dib_layout& layout() const { return layout_; }
  const unsigned char* data() const { return data_; }

 private:
  HGLOBAL block_;
  const unsigned char* data_ = nullptr;
  packed_dib_layout layout_;
  AnsiString error_;
};

}  // namespace

void c_app1::copy_to_clipboard(Pic* pic) { copy_selection(*this, pic, false, 24); }
void c_app1::copy_to_clipboard_alpha(Pic* pic) { copy_selection(*this, pic, false, 32); }
void c_app1::cut_to_clipboard(Pic* pic) { copy_selection(*this, pic, true, 24); }
bool c_app1::render_clip_dib24() { return render_clip(clip_object.get(), 24); }
bool c_app1::render_clip_dib32() { return render_clip(clip_object.get(), 32); }

// Pastes from the clip object while the host window still owns the clipboard, otherwise from the
// clipboard's DIB. Null means that no layer was added.
Layer* c_app1::paste_clipboard(Pic* pic, bool keep_alpha) {
  if (!pic) return nullptr;
  const HWND host = clipboard_host_window();
  // The test for a host matters: without one, a null owner would equal a null host and pass for
  // the program's own copy. On this path keep_alpha plays no part, as the clip object carries its
  // own alpha.
  if (clip_object && host && GetClipboardOwner() == host) {
    if (!pic->GetCurrentLayer()) return nullptr;
    return pic->PasteAsLayer(clip_object.get());
  }
  if (!IsClipboardFormatAvailable(CF_DIB)) return nullptr;
  c_clipboard clipboard;
  if (!clipboard.open(host)) return nullptr;
  // Declared after the clipboard object, so it is destroyed first and the block is unlocked before
  // the clipboard closes.
  const locked_dib dib(GetClipboardData(CF_DIB));
  if (!dib.readable()) return nullptr;
  Layer* current = pic->GetCurrentLayer();
  if (!current) return nullptr;
  // The pixels are made before the layer joins the picture: running out of memory adds nothing.
  const bool drawn = dib_bits_drawn(dib.layout().bits);
  // A scratch grid of the picture's own tile layout, so each tile can later go to the layer at the
  // same column and row.
  Tiles pixels(pic->tile_mgr, pic->tiles_x, pic->tiles_y);
  dib_into_tiles(dib.data(), dib.layout(), pixels, pic->width, pic->height, keep_alpha);
  // The new layer takes the index right after the current one.
  Layer* layer = Pic::AsLayer(pic->NewCLayer(pic->IndexOfLayer(current) + 1));
  if (!layer) return nullptr;
  // A readable DIB of a bit count that is not drawn, such as 16, still adds a layer, but it stays
  // empty and the current layer does not change.
  if (!drawn) return layer;
  // Tiles that received no pixels are passed over, so the layer holds no data there.
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c)
      if (pixels.get(c, r)->data) layer->GetImageTile(c, r)->exchange(*pixels.get(c, r));
  pic->InvalidateLayer(layer);
  pic->SetCurrentCLayer(layer);
  return layer;
}

void c_app1::canvas_size_dialog(Pic* pic) {
  if (!pic) return;
  c_modal_topmost topmost;
  c_canvas_size_form form;
  if (form.execute() != 1) return;
  // Four zeros end the command before ResizeCanvas, so no undo step is made. The values are added
  // to each side: left = 10 turns a width of 100 into 110, and negative values crop.
  if (!form.top && !form.bottom && !form.left && !form.right) return;
  if (!pic->ResizeCanvas(form.left, form.top, form.right, form.bottom)) ShowMessage("キャンバスサイズ変更失敗");
}

bool clipboard_has_dib() { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }

std::pair<int, int> clipboard_dib_size() {
  if (!IsClipboardFormatAvailable(CF_DIB)) return {0, 0};
  c_clipboard clipboard;
  if (!clipboard.open(clipboard_host_window())) return {0, 0};
  const locked_dib dib(GetClipboardData(CF_DIB));
  if (!dib.readable()) return {0, 0};
  const int bits = dib.layout().bits;
  // Narrower than what a paste accepts: a 16-bit DIB reports (0, 0) here although pasting it adds
  // an empty layer.
  if (bits != 8 && bits != 24 && bits != 32) return {0, 0};
  return {dib.layout().width, dib.layout().height};
}

bool app_provides_clipboard_and_transform(app_operation op) {
  switch (op) {
    case app_operation::copy_to_clipboard:
    case app_operation::copy_to_clipboard_with_alpha:
    case app_operation::cut_to_clipboard:
    case app_operation::free_transform:
    case app_operation::canvas_size_dialog:
      return true;
    default:
      return false;
  }
}

}  // namespace paint
