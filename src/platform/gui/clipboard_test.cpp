// The clipboard: the program's own DIB comes back byte for byte and the program knows it as its
// own; another program's picture arrives as a bottom-up 24-bit DIB; a damaged DIB is refused with
// a message; text goes both ways; the platform's open, close and ownership rules.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <string>

#include "foundation/cursor_file_test_support.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"

namespace {

HGLOBAL block_of(const std::string& bytes) {
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(b), bytes.data(), bytes.size());
  GlobalUnlock(b);
  return b;
}

std::string bytes_of(HGLOBAL b) {
  std::string s(static_cast<const char*>(GlobalLock(b)), GlobalSize(b));
  GlobalUnlock(b);
  return s;
}

std::string dib_header(int w, int h, int bits) {
  std::string s;
  curtest::put32(s, 40);
  curtest::put32(s, static_cast<uint32_t>(w));
  curtest::put32(s, static_cast<uint32_t>(h));
  curtest::put16(s, 1);
  curtest::put16(s, static_cast<uint32_t>(bits));
  s.resize(40, '\0');
  return s;
}

class Clipboard : public ::testing::Test {
 protected:
  Clipboard() { form = create_object<TForm>(nullptr); }
  ~Clipboard() override {
    CloseClipboard();
    form->Free();
  }
  TForm* form;
};

TEST_F(Clipboard, OwnCopyComesBackByteForByte) {
  // 2 x 2, 32 bits, rows bottom-up, alpha bytes that a picture of another program would lose.
  const std::string dib = dib_header(2, 2, 32) +
                          std::string("\x01\x02\x03\x00\x04\x05\x06\x80"
                                      "\x07\x08\x09\xFF\x0A\x0B\x0C\x10",
                                      16);
  {
    c_clipboard clip;
    ASSERT_TRUE(clip.open(form));
    EXPECT_FALSE(OpenClipboard(form)) << "one opener at a time";
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_DIB, block_of(dib)), nullptr);
  }
  EXPECT_EQ(GetClipboardOwner(), form);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // Other programs get a picture of it: the top-left pixel is the first of the top row in memory.
  const QImage shown = QGuiApplication::clipboard()->image();
  ASSERT_EQ(shown.size(), QSize(2, 2));
  EXPECT_EQ(shown.pixel(0, 0), qRgba(0x09, 0x08, 0x07, 0xFF));

  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL back = GetClipboardData(CF_DIB);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(bytes_of(back), dib);
  CloseClipboard();

  form->Free();
  form = create_object<TForm>(nullptr);
  EXPECT_EQ(GetClipboardOwner(), nullptr) << "the owner window has gone";
}

TEST_F(Clipboard, AnotherProgramsPictureBecomesABottomUp24BitDib) {
  {
    c_clipboard clip;
    ASSERT_TRUE(clip.open(form));
    EmptyClipboard();
  }
  ASSERT_EQ(GetClipboardOwner(), form);
  QImage picture(3, 2, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(2, 0, qRgb(0, 0, 255));
  picture.setPixel(0, 1, qRgb(1, 2, 3));
  picture.setPixel(1, 1, qRgb(4, 5, 6));
  picture.setPixel(2, 1, qRgba(255, 0, 0, 128));  // half-transparent red over white
  QGuiApplication::clipboard()->setImage(picture);
  EXPECT_EQ(GetClipboardOwner(), nullptr) << "someone else's content";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));

  ASSERT_TRUE(OpenClipboard(form));
  HGLOBAL dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const std::string expected = dib_header(3, 2, 24) +
                               std::string("\x03\x02\x01\x06\x05\x04\x7F\x7F\xFF\x00\x00\x00"  // bottom row
                                           "\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\x00\x00\x00",  // top row
                                           24);
  EXPECT_EQ(bytes_of(dib), expected);
  CloseClipboard();
}

TEST_F(Clipboard, ADamagedDibIsRefusedWithAMessage) {
  std::vector<std::string> messages;
  hook_scope<decltype(message_box_hook)> box(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  auto* data = new QMimeData;
  // 5 x 3 pixels announced, 4 bytes of rows given.
  data->setData("application/x-quorvalin-dib", QByteArray::fromStdString(dib_header(5, 3, 24) + "abcd"));
  QGuiApplication::clipboard()->setMimeData(data);
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(form));
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
  CloseClipboard();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("("), std::string::npos) << messages[0];
}

TEST_F(Clipboard, TextBothWays) {
  const std::string text = "ブラシ 12";
  ASSERT_TRUE(OpenClipboard(form));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block_of(text + '\0'));
  EXPECT_EQ(bytes_of(GetClipboardData(CF_TEXT)), text + '\0') << "what was put, while still open";
  CloseClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text.c_str()));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

  QGuiApplication::clipboard()->setText("from elsewhere");
  ASSERT_TRUE(OpenClipboard(form));
  EXPECT_EQ(bytes_of(GetClipboardData(CF_TEXT)), std::string("from elsewhere") + '\0');
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
  CloseClipboard();
}

TEST_F(Clipboard, ThePlatformsRules) {
  EXPECT_FALSE(EmptyClipboard()) << "not open";
  EXPECT_EQ(SetClipboardData(CF_DIB, block_of("x")), nullptr) << "not open: the block is freed";
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(form));
  EXPECT_EQ(SetClipboardData(2, block_of("bitmap handle")), nullptr) << "a format it does not keep";
  CloseClipboard();
}

}  // namespace
