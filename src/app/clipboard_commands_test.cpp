// The clipboard commands: what a copy puts on the clipboard, byte for byte; a paste of the
// program's own copy and of other programs' DIBs, damaged ones included; the clipboard's size;
// the canvas-size command's outcomes.

#include "app/clipboard_commands.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/command_services.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "document/tiles/tile_view.h"
#include "foundation/bitmap.h"
#include "panels/canvas_size_form.h"
#include "panels/dialog_forms.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "view/doc_view.h"

namespace paint {
namespace {

// Appends the value low byte first, the order of DIB header fields, whatever the byte order of the
// machine.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
}

// Builds a 40-byte BITMAPINFOHEADER by hand, so the expected bytes do not depend on the code under
// test. A negative h makes a top-down DIB; the fields after the compression stay 0.
std::string dib_header(int w, int h, int bits, uint32_t compression = 0) {
  std::string s;
  put32(s, 40);
  put32(s, static_cast<uint32_t>(w));
  put32(s, static_cast<uint32_t>(h));
  // The length is given because the zero byte would otherwise end the string early.
  s += std::string("\x01\x00", 2);
  s += static_cast<char>(bits);
  s += '\0';
  put32(s, compression);
  s.resize(40, '\0');
  return s;
}

// Reads one pixel through its 64 x 64 tile: (70, 3) is in tile (1, 0) at byte 4 * (3 * 64 + 6) =
// 792. A tile without data reads as four zeros.
std::array<int, 4> pixel(Layer* l, int x, int y) {
  unsigned char p[4] = {0, 0, 0, 0};
  c_tile_r view(l->GetImageTile(x / 64, y / 64));
  if (view.data()) std::memcpy(p, view.data() + 4 * ((y % 64) * 64 + x % 64), 4);
  return {p[0], p[1], p[2], p[3]};  // blue, green, red, alpha
}

// Writes straight into the layer's tile, with no undo step. A tile allocated here is cleared
// first, so its other pixels are transparent and do not widen the copied bounds.
void set_pixel(Layer* l, int x, int y, std::array<int, 4> bgra) {
  tile4* t = l->GetImageTile(x / 64, y / 64);
  if (!t->data) {
    l->pic->tile_mgr->alloc(t);
    std::memset(t->data, 0, tile4::full_size);
  }
  unsigned char* p = t->data + 4 * ((y % 64) * 64 + x % 64);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(bgra[static_cast<size_t>(i)]);
}

// An application with one 100 x 80 picture and no document view, a host form that stands as the
// clipboard's owner, and message boxes collected as text. The members' order counts: the view hook
// is in place before the constructor body makes the picture, and the pools outlive the
// application.
class ClipboardCommands : public ::testing::Test {
 protected:
  ClipboardCommands() {
    host = create_object<TForm>(nullptr);
    other = create_object<TForm>(nullptr);
    pic = app.new_picture(100, 80, 72, "");
    layer = pic->GetCurrentLayer();
  }
  ~ClipboardCommands() override {
    // Closed before the forms are freed, in case a test ended with the clipboard still open.
    CloseClipboard();
    host->Free();
    other->Free();
  }
  // Marks the rectangle in the mask by hand, so has_selection must be set as well. It adds to what
  // is already selected; a test that wants only the new rectangle calls Deselect first. The
  // rectangle must lie inside the picture.
  void select(int x, int y, int w, int h) {
    auto& mask = *pic->work->selection;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) mask.row(j)[i] = 255;
    pic->has_selection = 1;
  }
  // The block's bytes as a string; the two words returned on failure show up in a failed
  // comparison and tell which step went wrong.
  std::string clipboard_dib() {
    if (!OpenClipboard(nullptr)) return "not open";
    HGLOBAL b = GetClipboardData(CF_DIB);
    std::string s = b ? std::string(static_cast<const char*>(GlobalLock(b)), GlobalSize(b)) : "none";
    if (b) GlobalUnlock(b);
    CloseClipboard();
    return s;
  }
  // Another program's DIB, the exact bytes.
  void foreign_dib(const std::string& bytes) {
    // Set through Qt rather than the clipboard commands, so the host form is not the owner and a
    // paste has to read the DIB. The Qt clipboard takes ownership of the data object.
    auto* data = new QMimeData;
    data->setData("application/x-quorvalin-dib", QByteArray::fromStdString(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
  }

  tile_pools_scope pools;
  c_paint_app app;
  hook_scope<decltype(new_document_view)> no_views{new_document_view, [](Pic*) -> c_view* { return nullptr; }};
  TForm* host;
  TForm* other;
  // The lambda reads the member at each call, so it may be installed before the constructor body
  // creates the form.
  hook_scope<decltype(clipboard_host_window)> host_scope{clipboard_host_window, [this]() -> HWND { return host; }};
  std::vector<std::string> messages;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               messages.push_back(text);
                                               return IDOK;
                                             }};
  Pic* pic;
  Layer* layer;
};

TEST_F(ClipboardCommands, CopyWritesTheSelectedPixelsAsA24Or32BitDib) {
  set_pixel(layer, 5, 6, {0, 0, 255, 128});  // red, alpha 128
  select(5, 6, 1, 1);
  app.copy_to_clipboard(pic);
  EXPECT_EQ(GetClipboardOwner(), host);
  // Over white: blue and green (255 x 127) / 255 = 127, red 255; the row padded to 4 bytes.
  EXPECT_EQ(clipboard_dib(), dib_header(1, 1, 24) + std::string("\x7F\x7F\xFF\x00", 4));
  // 40 bytes of header and one padded row of 4.
  EXPECT_EQ(clipboard_dib().size(), 44u);
  app.copy_to_clipboard_alpha(pic);
  // With 32 bits the colour is stored as it is in the layer, not blended or scaled by alpha: red
  // stays 255 beside alpha 128.
  EXPECT_EQ(clipboard_dib(), dib_header(1, 1, 32) + std::string("\x00\x00\xFF\x80", 4));
  EXPECT_EQ(clipboard_dib_size(), (std::pair<int, int>{1, 1}));

  // Bounds of the visible pixels only; 24-bit rows bottom-up, transparent ones white.
  set_pixel(layer, 7, 7, {1, 2, 3, 255});
  // The selection covers x 5 to 8 and y 6 to 8, but the visible pixels only span x 5 to 7 and y 6
  // to 7. The DIB is therefore 3 x 2, with rows of 9 bytes padded to 12.
  select(5, 6, 4, 3);
  app.copy_to_clipboard(pic);
  EXPECT_EQ(clipboard_dib(), dib_header(3, 2, 24) +
                                 std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x01\x02\x03\x00\x00\x00"  // y 7
                                             "\x7F\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00",  // y 6
                                             24));
}

TEST_F(ClipboardCommands, NothingVisibleOrNothingSelectedPutsNothing) {
  app.copy_to_clipboard(pic);  // put something first
  set_pixel(layer, 1, 1, {9, 9, 9, 255});
  select(1, 1, 1, 1);
  app.copy_to_clipboard(pic);
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  // Without this the pixel at (1, 1) would still be selected and copied again.
  pic->Deselect();
  select(50, 50, 3, 3);
  app.copy_to_clipboard(pic);
  // The earlier DIB is gone too: the copy empties the clipboard before it finds that there is
  // nothing to put there.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(clipboard_dib_size(), (std::pair<int, int>{0, 0}));
  pic->Deselect();
  app.copy_to_clipboard(pic);
  // With nothing selected there is not even a clip object, whereas an empty area of the layer was
  // selected before.
  EXPECT_FALSE(app.clip_object);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  app.copy_to_clipboard(nullptr);  // nothing without a picture
}

TEST_F(ClipboardCommands, OwnCopyPastesExactPixelsAndCutTakesThemAway) {
  set_pixel(layer, 10, 10, {10, 20, 30, 77});
  set_pixel(layer, 11, 10, {40, 50, 60, 255});
  select(10, 10, 2, 1);
  app.copy_to_clipboard(pic);
  // Alpha 77 survives although the published DIB has 24 bits and keep_alpha is false, which shows
  // that the pixels came from the clip object.
  Layer* pasted = app.paste_clipboard(pic, false);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(pic->GetCurrentLayer(), pasted);
  EXPECT_EQ(pixel(pasted, 10, 10), (std::array<int, 4>{10, 20, 30, 77}));
  EXPECT_EQ(pixel(pasted, 11, 10), (std::array<int, 4>{40, 50, 60, 255}));

  // The paste made its own layer current, so the original must be chosen again for the cut to work
  // on it.
  pic->SetCurrentLayer(layer);
  app.cut_to_clipboard(pic);
  EXPECT_EQ(pixel(layer, 10, 10)[3], 0);
  EXPECT_EQ(pixel(layer, 11, 10)[3], 0);
  // Over white the first pixel gains 255 - 77 = 178: blue is 10 * 77 / 255 + 178 = 181, or B5, and
  // green and red become 184 and 187. The opaque pixel is unchanged, and 6 bytes are padded to 8.
  EXPECT_EQ(clipboard_dib(), dib_header(2, 1, 24) + std::string("\xB5\xB8\xBB\x28\x32\x3C", 6) + std::string(2, '\0'));
}

TEST_F(ClipboardCommands, ForeignDibsPasteUprightThroughTheCheckedReader) {
  // 2 x 2, 32 bits, top-down: the first row in memory is the top.
  const std::string top_down = dib_header(2, -2, 32) + std::string("\x01\x02\x03\x40\x04\x05\x06\xFF"
                                                                   "\x07\x08\x09\x80\x0A\x0B\x0C\x00",
                                                                   16);
  foreign_dib(top_down);
  EXPECT_EQ(clipboard_dib_size(), (std::pair<int, int>{2, 2}));
  // Pasted twice to show that reading leaves the clipboard's data usable. Each round starts from
  // the same layer, since a paste changes the current one.
  for (int i = 0; i < 2; ++i) {
    pic->SetCurrentLayer(layer);
    Layer* l = app.paste_clipboard(pic, true);
    ASSERT_TRUE(l);
    EXPECT_EQ(pixel(l, 0, 0), (std::array<int, 4>{1, 2, 3, 0x40}));
    EXPECT_EQ(pixel(l, 1, 0), (std::array<int, 4>{4, 5, 6, 0xFF}));
    EXPECT_EQ(pixel(l, 0, 1), (std::array<int, 4>{7, 8, 9, 0x80}));
    // With keep_alpha a fully transparent pixel still keeps its colour values.
    EXPECT_EQ(pixel(l, 1, 1), (std::array<int, 4>{10, 11, 12, 0}));
  }
  // The clipboard's bytes stay as they were.
  EXPECT_EQ(clipboard_dib(), top_down);
  Layer* plain = app.paste_clipboard(pic, false);
  ASSERT_TRUE(plain);
  // The same pixel without keep_alpha becomes opaque.
  EXPECT_EQ(pixel(plain, 1, 1), (std::array<int, 4>{10, 11, 12, 255}));

  // 8 bits: the value as grey, the table not applied; a 256-entry table, rows padded to 4.
  std::string grey = dib_header(3, 1, 8) + std::string(1024, '\x11') + std::string("\x05\x80\xFF\x00", 4);
  // Each table byte is 11 hex, so applying the table would give 17 in place of 5 and 255. The 256
  // entries of 4 bytes make up the 1024.
  foreign_dib(grey);
  Layer* g = app.paste_clipboard(pic, false);
  ASSERT_TRUE(g);
  EXPECT_EQ(pixel(g, 0, 0), (std::array<int, 4>{5, 5, 5, 255}));
  EXPECT_EQ(pixel(g, 2, 0), (std::array<int, 4>{255, 255, 255, 255}));

  // 24 bits, bottom-up, wider than the picture: clipped.
  std::string wide = dib_header(120, 1, 24) + std::string(360, '\x07');
  // 120 pixels take 360 bytes, already a multiple of 4, so the row has no padding. The picture is
  // 100 wide, and x = 99 is the last column that can receive a pixel.
  foreign_dib(wide);
  Layer* w = app.paste_clipboard(pic, false);
  ASSERT_TRUE(w);
  EXPECT_EQ(pixel(w, 99, 0), (std::array<int, 4>{7, 7, 7, 255}));
}

TEST_F(ClipboardCommands, OddBitCountsAddAnEmptyLayerAndDamagedOnesNothing) {
  // Two 16-bit pixels fill one 4-byte row, so the block is complete and only its bit count is
  // unusual.
  foreign_dib(dib_header(2, 1, 16) + std::string(4, '\x7F'));
  EXPECT_EQ(clipboard_dib_size(), (std::pair<int, int>{0, 0}));
  const int before = pic->GetLayerCount();
  Layer* empty = app.paste_clipboard(pic, false);
  ASSERT_TRUE(empty);
  EXPECT_EQ(pic->GetLayerCount(), before + 1);
  EXPECT_EQ(pic->IndexOfLayer(empty), pic->IndexOfLayer(layer) + 1);
  // The paste returns before it would make the new layer current.
  EXPECT_EQ(pic->GetCurrentLayer(), layer);
  EXPECT_FALSE(empty->GetImageTile(0, 0)->data);

  // The height overruns the block: refused, with the platform's message, and no layer.
  messages.clear();
  // Three rows of 15 bytes, padded to 16, need 48 bytes, and only 4 follow the header.
  foreign_dib(dib_header(5, 3, 24) + "abcd");
  EXPECT_EQ(app.paste_clipboard(pic, false), nullptr);
  EXPECT_EQ(pic->GetLayerCount(), before + 1);
  EXPECT_EQ(messages.size(), 1u);
  // Run-length compressed: not pasted, no size.
  foreign_dib(dib_header(4, 4, 8, 1) + std::string(1024 + 16, '\0'));
  // The bit count of 8 would be accepted, so the refusal comes from the compression.
  EXPECT_EQ(clipboard_dib_size(), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(app.paste_clipboard(pic, false), nullptr);
  EXPECT_EQ(pic->GetLayerCount(), before + 1);
  EXPECT_EQ(app.paste_clipboard(nullptr, false), nullptr);
}

TEST_F(ClipboardCommands, AnotherProgramsContentWinsOverTheClipObject) {
  set_pixel(layer, 0, 0, {1, 1, 1, 255});
  select(0, 0, 1, 1);
  app.copy_to_clipboard(pic);
  ASSERT_TRUE(app.clip_object);
  // The clip object still exists at this point; only the change of clipboard owner steers the
  // paste to the DIB.
  foreign_dib(dib_header(1, 1, 24) + std::string("\x09\x08\x07\x00", 4));
  Layer* l = app.paste_clipboard(pic, false);
  ASSERT_TRUE(l);
  EXPECT_EQ(pixel(l, 0, 0), (std::array<int, 4>{9, 8, 7, 255}));
}

TEST_F(ClipboardCommands, CanvasSize) {
  int asked = 0;
  // The dialog hook captures these values and the result by reference, so the test changes them
  // between calls.
  struct {
    int top = 0, bottom = 0, left = 0, right = 0;
  } answer;
  int result = 1;
  hook_scope dialog(dialog_answer, [&](c_gene_form& form, const char* entry) {
    // The cast to a reference throws if some other form is opened, which fails the test.
    auto& f = dynamic_cast<c_canvas_size_form&>(form);
    EXPECT_EQ(f.key, AnsiString("canvas_size_dialog"));
    EXPECT_STREQ(entry, "execute");
    ++asked;
    f.top = answer.top, f.bottom = answer.bottom, f.left = answer.left, f.right = answer.right;
    return result;
  });
  ASSERT_TRUE(app_provides_clipboard_and_transform(app_operation::canvas_size_dialog));
  // All four 0: nothing changes, nothing is shown.
  const int depth = pic->undo_stack.size();
  app.canvas_size_dialog(pic);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pic->undo_stack.size(), depth);
  // Refused: 100 - 30000 leaves the allowed widths.
  answer.left = -30000;
  app.canvas_size_dialog(pic);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "キャンバスサイズ変更失敗");
  EXPECT_EQ(pic->width, 100);
  // Cancelled: nothing.
  result = 2;
  // Accepted, this would widen the picture to 110, so a width of 100 shows that the cancelled
  // form's values are ignored.
  answer.left = 10;
  app.canvas_size_dialog(pic);
  EXPECT_EQ(pic->width, 100);
  result = 1;
  app.canvas_size_dialog(pic);
  EXPECT_EQ(pic->width, 110);
  // One undo step in total: neither the refused nor the cancelled resize left one.
  EXPECT_EQ(pic->undo_stack.size(), depth + 1);
  EXPECT_EQ(messages.size(), 1u);
}

TEST(ClipboardOperations, TheApplicationProvidesCopyCutTransformAndTheCanvasSize) {
  EXPECT_TRUE(app_provides_clipboard_and_transform(app_operation::copy_to_clipboard));
  EXPECT_TRUE(app_provides_clipboard_and_transform(app_operation::copy_to_clipboard_with_alpha));
  EXPECT_TRUE(app_provides_clipboard_and_transform(app_operation::cut_to_clipboard));
  EXPECT_TRUE(app_provides_clipboard_and_transform(app_operation::free_transform));
  EXPECT_TRUE(app_provides_clipboard_and_transform(app_operation::canvas_size_dialog));
  // An operation outside the listed cases is reported as not provided.
  EXPECT_FALSE(app_provides_clipboard_and_transform(app_operation::options_dialog));
}

}  // namespace
}  // namespace paint
