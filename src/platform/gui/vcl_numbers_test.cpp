// The dialogs' strict number conversions and the default font.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/gui/qt_bridge.h"
#include "platform/gui/vcl_numbers.h"

namespace {

TEST(Numbers, StrictConversionsRaiseTheConversionError) {
  EXPECT_EQ(StrToInt("800"), 800);
  EXPECT_EQ(StrToInt("-12"), -12);
  EXPECT_THROW(StrToInt(""), EConvertError);
  EXPECT_THROW(StrToInt("8a"), EConvertError);
  EXPECT_THROW(StrToInt("99999999999"), EConvertError) << "too long for an int";
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  EXPECT_DOUBLE_EQ(StrToFloat("72.5"), 72.5);
  EXPECT_THROW(StrToFloat("7,5"), EConvertError) << "the C locale's point only";
}

TEST(Numbers, FloatToStrUsesFifteenSignificantDigits) {
  EXPECT_EQ(FloatToStr(72), "72");
  EXPECT_EQ(FloatToStr(0.5), "0.5");
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
  EXPECT_EQ(FloatToStr(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(IntToStr(-5), "-5");
}

TEST(Fonts, TheDefaultFontHasJapaneseGlyphsAtAPixelSize) {
  const QFont f = qt_font(TFont());
  EXPECT_EQ(f.pixelSize(), 12);
  EXPECT_TRUE(QFontInfo(f).family().contains("CJK")) << QFontInfo(f).family().toStdString();
  const QFontMetrics m(f);
  EXPECT_TRUE(m.inFontUcs4(U'あ'));
  EXPECT_TRUE(m.inFontUcs4(U'筆'));
}

TEST(Fonts, TheWindowsVersionsFontNamesBecomeTheDefaultFamily) {
  TFont f;
  f.SetName("ＭＳ Ｐゴシック");
  f.SetSize(9);
  const QFont q = qt_font(f);
  EXPECT_EQ(q.families().value(0), QString::fromStdString(default_ui_font_name()));
  EXPECT_EQ(q.pixelSize(), 12);
}

}  // namespace
