/*
 * Checks cx_image from outside: exact and lossy round trips, decoding of many file variants,
 * refused data, messages and resampling. PNG fixtures come straight from libpng, JPEG ones from a
 * reference encoder and BMP ones are put together byte by byte, so the decoders also face files
 * that cx_image did not write. Expected pictures are functions of x and y with y counted from the
 * top, and the same function often both paints and checks. Two tests switch the global interface
 * language and put it back at their end, which is why they use EXPECT and not ASSERT in between.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <png.h>
#include <zlib.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/codec_reference.h"
#include "foundation/cx_image.h"
#include "foundation/language.h"
#include "platform/bitmap_info.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"

using paint::cx_image;

namespace {

// Whole ints, so that a difference between two channels can go negative. The order is red first,
// while pixels in memory are blue first; make_jpeg also uses the four as C, M, Y and K.
struct rgba {
  int r, g, b, a;
};
using pixel_fn = std::function<rgba(int x, int y)>;

// Alpha is written only where the image has a plane, so create_alpha must come before this call
// for the function's alpha to count.
void paint_image(cx_image& img, const pixel_fn& f) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const rgba c = f(x, y);
      unsigned char* p = img.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(c.b);
      p[1] = static_cast<unsigned char>(c.g);
      p[2] = static_cast<unsigned char>(c.r);
      if (unsigned char* a = img.alpha_address(x, y)) *a = static_cast<unsigned char>(c.a);
    }
}

// Compares every pixel; the alpha too when expect_alpha.
void expect_pixels(const cx_image& img, int w, int h, const pixel_fn& f, bool expect_alpha, const std::string& what) {
  // The size is settled first because pixel_address does not check its arguments. An ASSERT here
  // leaves this helper only; the calling test goes on.
  ASSERT_EQ(img.width, w) << what;
  ASSERT_EQ(img.height, h) << what;
  ASSERT_EQ(img.has_alpha(), expect_alpha) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const rgba c = f(x, y);
      const unsigned char* p = img.pixel_address(x, y);
      ASSERT_EQ(p[2], c.r) << what << " red at " << x << "," << y;
      ASSERT_EQ(p[1], c.g) << what << " green at " << x << "," << y;
      ASSERT_EQ(p[0], c.b) << what << " blue at " << x << "," << y;
      if (expect_alpha) {
        ASSERT_EQ(*img.alpha_address(x, y), c.a) << what << " alpha at " << x << "," << y;
      }
    }
}

// Neighbours differ in several channels, so a flipped, shifted or colour-swapped picture shows up.
// Pixel (1, 2) is red 37, green 106, blue 13, alpha 87.
rgba pattern(int x, int y) { return {x * 37 % 256, y * 53 % 256, (x * y + 11) % 256, (x + y) * 29 % 256}; }

// PNG writer for fixtures of every colour type, straight on libpng.
void append_png(png_structp png, png_bytep data, size_t n) {
  // The pointer is the output string that make_png registered with png_set_write_fn.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// A string needs no flushing, but libpng falls back on its own function, made for a FILE, when it
// is given none.
void flush_png(png_structp) {}

// Kept apart from make_png because of setjmp: an error in libpng jumps back here and returns
// false. This function holds plain pointers and numbers only, so the jump skips no destructor of
// its own; the strings and vectors live in the caller.
bool write_png_rows(png_structp png, png_infop info, int w, int h, int type, int depth, bool interlace,
                    png_bytepp rows, png_colorp palette, int colors, png_bytep trans, int trans_n) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w, h, depth, type, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes the chunks that
  // precede the image data.
  if (palette) png_set_PLTE(png, info, palette, colors);
  if (trans) png_set_tRNS(png, info, trans, trans_n, nullptr);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Each row must already hold the packed bytes for its width, type and depth, since libpng gets
// bare pointers without lengths. Nine pixels of 1 bit, for example, need two bytes.
std::string make_png(int w, int h, int type, int depth, bool interlace, std::vector<std::string> rows,
                     std::vector<png_color> palette = {}, std::vector<png_byte> trans = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_png, flush_png);
  std::vector<png_bytep> ptrs;
  // These pointers lead into the strings of rows, so rows must not change until the file is
  // written.
  for (auto& r : rows) ptrs.push_back(reinterpret_cast<png_bytep>(r.data()));
  const bool ok = write_png_rows(png, info, w, h, type, depth, interlace, ptrs.data(),
                                 palette.empty() ? nullptr : palette.data(), static_cast<int>(palette.size()),
                                 trans.empty() ? nullptr : trans.data(), static_cast<int>(trans.size()));
  // Reached after success and failure alike, because write_png_rows turns an error into a plain
  // result.
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(ok);
  return out;
}

// PNG numbers have the high byte first: 30001 becomes 00 00 75 31. The BMP helpers put16 and put32
// below go the other way.
void put_be32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (24 - 8 * i));
}

// The length field leaves out the four letters of the type, but the checksum covers them. An IHDR
// chunk passes 17 bytes here and states a length of 13.
std::string png_chunk(const std::string& type_and_data) {
  std::string s;
  put_be32(s, static_cast<uint32_t>(type_and_data.size() - 4));
  s += type_and_data;
  put_be32(s, crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type_and_data.data()),
                    static_cast<uInt>(type_and_data.size())));
  return s;
}

// A PNG header of any size followed by a scrap of image data: enough to reach the size check.
std::string png_header_only(uint32_t w, uint32_t h) {
  std::string ihdr = "IHDR";
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  ihdr += std::string("\x08\x02\0\0\0", 5);  // 8-bit RGB
  // The two data bytes are just the start of a zlib stream, and no end chunk follows. The file is
  // useful only for refusals, whatever size it claims.
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk(ihdr) + png_chunk("IDAT\x78\x9c");
}

// components: 1 gray, 3 colour, 4 CMYK (written with the Adobe marker, inverted as Photoshop does:
// the pixel function's r, g, b, a are stored as C, M, Y, K).
std::string make_jpeg(int w, int h, bool gray, bool progressive, const pixel_fn& f, int components = 0) {
  // Left at 0, the count follows gray; the CMYK test passes 4 itself.
  if (!components) components = gray ? 1 : 3;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * components * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const rgba p = f(x, y);
      // A gray picture takes its one value from green, so pixel functions for it should give all
      // three colours the same value.
      const int values[4] = {components == 1 ? p.g : p.r, p.g, p.b, p.a};
      for (int c = 0; c < components; ++c)
        pixels[(static_cast<size_t>(y) * w + x) * components + c] = static_cast<unsigned char>(values[c]);
    }
  const J_COLOR_SPACE space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  return qvref::libjpeg_encode(pixels.data(), w, h, space, 95, progressive);
}

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A BMP file: header_size 12 (core), 40 or more; palette entries 0x00RRGGBB; masks red, green,
// blue (written after a 40-byte header, inside a longer one).
std::string make_bmp(uint32_t header_size, int32_t w, int32_t h, int bits, uint32_t compression,
                     const std::string& pixels, std::vector<uint32_t> palette = {}, std::vector<uint32_t> masks = {}) {
  // The pieces must come in this order: header, masks, palette, pixels. The pixel offset written
  // at the end is computed from the size of everything before the pixels.
  std::string info;
  put32(info, header_size);
  if (header_size == 12) {
    // The core header stores its sizes in 16 bits and has no compression or colour count, so those
    // arguments have no effect here.
    put16(info, w), put16(info, h), put16(info, 1), put16(info, bits);
  } else {
    // A negative height marks rows stored top-down and goes out in two's complement: -2 becomes FE
    // FF FF FF.
    put32(info, w), put32(info, h), put16(info, 1), put16(info, bits), put32(info, compression);
    put32(info, static_cast<uint32_t>(pixels.size())), put32(info, 2835), put32(info, 2835);
    put32(info, static_cast<uint32_t>(palette.size())), put32(info, 0);
    if (header_size == 40) {
      for (uint32_t m : masks) put32(info, m);
    } else {
      // In a longer header the masks take the same place, right after the first 40 bytes, but
      // count as part of it. For 108 bytes that makes 40 + 12, and zeros fill the remaining 56.
      for (uint32_t m : masks) put32(info, m);
      info.resize(header_size, '\0');
    }
  }
  for (uint32_t c : palette) {
    info += static_cast<char>(c & 0xFF), info += static_cast<char>((c >> 8) & 0xFF), info += static_cast<char>((c >> 16) & 0xFF);
    // Palette entries take four bytes, except after a core header, where they take three.
    if (header_size != 12) info += '\0';
  }
  // The file header is 14 bytes. For 2 x 2 pixels of 24 bits the offset is 14 + 40 = 54 and the
  // whole file 70 bytes.
  std::string file = "BM";
  put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
  put32(file, 0);
  put32(file, static_cast<uint32_t>(14 + info.size()));
  return file + info + pixels;
}

// Builds strings that may contain zero bytes, with values above 127 written as plain numbers.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

bool decodes(cx_image& img, const std::string& data, int type) { return img.decode(data.data(), data.size(), type); }

}  // namespace

// Covers mixed case, a dot in a folder name, an extension that is not supported and a name without
// one.
TEST(CxImage, FileTypeByLowerCasedExtension) {
  struct type_case {
    const char* path;
    int type;
  } cases[] = {{"a.jpg", paint::image_type_jpeg}, {"b.JPEG", paint::image_type_jpeg}, {"dir.x/c.PNG", paint::image_type_png},
               {"d.Bmp", paint::image_type_bmp},  {"e.gif", paint::image_type_none},   {"noext", paint::image_type_none}};
  for (const auto& c : cases) EXPECT_EQ(paint::image_type_of(c.path), c.type) << c.path;
}

TEST(CxImage, LosslessRoundTripsAreExact) {
  qvtest::scratch_dir dir;
  for (bool with_alpha : {false, true}) {
    cx_image img(37, 23, 24);  // odd width: padded rows
    ASSERT_TRUE(img.is_valid());
    // 37 pixels take 111 bytes, padded to 112. The padding byte would expose code that treats the
    // rows as one unbroken run.
    EXPECT_EQ(img.row_bytes, 112);
    if (with_alpha) {
      // Must precede the painting, or the pattern's alpha would have nowhere to go.
      ASSERT_TRUE(img.create_alpha());
    }
    paint_image(img, pattern);
    for (const char* name : {"round.png", "ROUND2.PNG", "round.bmp", "Round3.BMP"}) {
      const AnsiString path = dir.file(name);
      ASSERT_TRUE(img.save(path)) << name << ": " << img.last_error();
      cx_image back;
      ASSERT_TRUE(back.load(path)) << name << ": " << back.last_error();
      const bool png = paint::image_type_of(path) == paint::image_type_png;
      // A BMP comes back without alpha even when the picture had it; the colours must still match
      // exactly.
      expect_pixels(back, 37, 23, pattern, with_alpha && png, name);
      // Saving what was read gives the same file again.
      const AnsiString again = dir.file(std::string("again_") + name);
      // Holds for the BMP of a picture with alpha too: its plane is not in the file, so the copy
      // read back without one produces the same bytes.
      ASSERT_TRUE(back.save(again));
      EXPECT_EQ(qvtest::read_file(path), qvtest::read_file(again)) << name;
    }
  }
}

TEST(CxImage, JpegRoundTripWithinTolerance) {
  qvtest::scratch_dir dir;
  const int w = 64, h = 48;
  // The values stay inside 0 to 255 without wrapping: red reaches 252, green 235, and blue runs
  // from 81 to 191. A wrap would make a hard edge, which JPEG blurs far more than the tolerance
  // allows.
  const pixel_fn smooth = [](int x, int y) { return rgba{x * 4, y * 5, 128 + (x - y), 255}; };
  cx_image img(w, h, 24);
  paint_image(img, smooth);
  ASSERT_TRUE(img.save(dir.file("photo.JPG")));
  cx_image back;
  ASSERT_TRUE(back.load(dir.file("photo.JPG")));
  ASSERT_EQ(back.width, w);
  ASSERT_EQ(back.height, h);
  EXPECT_FALSE(back.has_alpha());
  // Quality 90 with halved colour resolution: a smooth picture stays within a few levels.
  long long sum = 0;
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const rgba c = smooth(x, y);
      const unsigned char* p = back.pixel_address(x, y);
      for (int d : {p[2] - c.r, p[1] - c.g, p[0] - c.b}) {
        sum += std::abs(d);
        worst = std::max(worst, std::abs(d));
      }
    }
  // The worst channel and the average are limited separately: the first catches a local fault such
  // as a bad block, the second a slight shift of the whole picture. The average runs over 64 * 48
  // * 3 = 9216 values.
  EXPECT_LE(worst, 8);
  EXPECT_LE(static_cast<double>(sum) / (w * h * 3), 1.5);
}

TEST(CxImage, UnknownExtensionSavesNothingAndSaysSo) {
  qvtest::scratch_dir dir;
  cx_image img(4, 4, 24);
  // The extension is looked at before anything is encoded or opened, which is why no file may
  // appear.
  EXPECT_FALSE(img.save(dir.file("picture.gif")));
  EXPECT_FALSE(file_exists(dir.file("picture.gif")));
  EXPECT_NE(img.last_error().find(".gif"), std::string::npos) << img.last_error();
  qvtest::write_file(dir.file("x.tif"), "II*\0");
  // The image held 4 x 4 pixels until now. A refused load must drop them, as the zero width below
  // confirms.
  EXPECT_FALSE(img.load(dir.file("x.tif")));
  EXPECT_FALSE(img.is_valid());
  EXPECT_EQ(img.width, 0);
  EXPECT_NE(img.last_error().find(".tif"), std::string::npos);
}

TEST(CxImage, FailedWriteLeavesTheOldFile) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.png");
  qvtest::write_file(path, "old");
  cx_image img(8, 8, 24);
  // Makes writes fail for as long as full exists, which is to the end of the test, so both saves
  // below meet the same fault.
  hook_scope full(file_write_fault, [](const AnsiString&, long long, long long) { return true; });
  EXPECT_FALSE(img.save(path));
  EXPECT_EQ(qvtest::read_file(path), "old");
  // The temporary file that the stream writes beside the target must be gone after a failure.
  EXPECT_FALSE(file_exists(path + ".qvtmp"));
  // Two sentences joined: save's own, naming the image file, and the stream's reason, which names
  // the path again.
  EXPECT_EQ(img.last_error(), "Cannot write the image file \"" + path + "\". Cannot write \"" + path +
                                  "\": the disk is full.");
  // Zero selects Japanese. The old value is kept and restored on the last line, so that later
  // tests see the language they expect.
  const unsigned char language = g_language_english;
  g_language_english = 0;
  EXPECT_FALSE(img.save(path));
  EXPECT_EQ(img.last_error(), "画像ファイル \"" + path + "\" を書き込めません。 \"" + path +
                                  "\" に書き込めません: ディスクがいっぱいです。");
  g_language_english = language;
}

// An image is saved as documents are: the old version is replaced only by a complete new one,
// which keeps the access rights the user gave the old one.
TEST(CxImage, SavingKeepsThePermissionsOfTheOldFile) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("shared.png");
  qvtest::write_file(path, "old");
  // A new file under the common umask of 022 gets 0644, so finding 0640 afterwards shows that the
  // rights were carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  cx_image img(8, 8, 24);
  ASSERT_TRUE(img.save(path)) << img.last_error();
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask removes the file type, which st_mode holds in the same number.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Loading proves that the contents were really replaced: the old text was no PNG.
  cx_image back;
  EXPECT_TRUE(back.load(path)) << back.last_error();
  EXPECT_EQ(back.width, 8);
}

TEST(CxImage, PngColourTypes) {
  const int w = 5, h = 3;
  const png_color palette[4] = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {1, 2, 3}};
  // Shorter than the palette on purpose: colour 0 is opaque, colour 1 clear, and colours 2 and 3,
  // which have no entry, must come out opaque.
  const png_byte trans[2] = {255, 0};
  // For most types the rows below are built from the expected function itself. One-bit gray and
  // palette rows are written on their own, and their functions repeat the same rule.
  struct png_case {
    const char* name;
    int type, depth;
    bool interlace, alpha;
    pixel_fn expected;
  } cases[] = {
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, pattern},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false, pattern},
      {"rgba8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true, true, pattern},
      {"rgb8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, pattern},
      {"gray8", PNG_COLOR_TYPE_GRAY, 8, false, false, [](int x, int y) { int g = pattern(x, y).g; return rgba{g, g, g, 255}; }},
      {"gray1", PNG_COLOR_TYPE_GRAY, 1, false, false, [](int x, int y) { int g = (x + y) % 2 * 255; return rgba{g, g, g, 255}; }},
      {"gray+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true, [](int x, int y) { rgba p = pattern(x, y); return rgba{p.g, p.g, p.g, p.a}; }},
      {"palette+tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true, [&](int x, int y) {
         int i = (x + y) % 4;
         return rgba{palette[i].red, palette[i].green, palette[i].blue, i < 2 ? trans[i] : 255};
       }},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
      std::string r;
      for (int x = 0; x < w; ++x) {
        const rgba p = c.expected(x, y);
        switch (c.type) {
          case PNG_COLOR_TYPE_RGB: case PNG_COLOR_TYPE_RGBA:
            for (int i = 0; i < (c.type == PNG_COLOR_TYPE_RGB ? 3 : 4); ++i) {
              const int v = i == 0 ? p.r : i == 1 ? p.g : i == 2 ? p.b : p.a;
              r += static_cast<char>(v);
              // Both bytes are equal, so the sample comes back as v whether the decoder drops the
              // low byte or scales the value down.
              if (c.depth == 16) r += static_cast<char>(v);  // v x 257, big-endian
            }
            break;
          case PNG_COLOR_TYPE_GRAY:
            // Five 1-bit pixels fit in one byte, so a row gets its byte at x = 0 only. In row 1
            // that is 0xA8, the bits 10101 and three of padding.
            if (c.depth == 8) r += static_cast<char>(p.g);
            else if (x == 0) r += static_cast<char>(y % 2 ? 0xA8 : 0x50);  // bits 1,0,1,0,1 / 0,1,0,1,0
            break;
          case PNG_COLOR_TYPE_GRAY_ALPHA: r += static_cast<char>(p.g), r += static_cast<char>(p.a); break;
          case PNG_COLOR_TYPE_PALETTE: r += static_cast<char>((x + y) % 4); break;
        }
      }
      rows.push_back(r);
    }
    std::vector<png_color> pal;
    std::vector<png_byte> tr;
    // The other types leave both vectors empty, which make_png passes to libpng as no palette and
    // no transparency.
    if (c.type == PNG_COLOR_TYPE_PALETTE) pal.assign(palette, palette + 4), tr.assign(trans, trans + 2);
    const std::string file = make_png(w, h, c.type, c.depth, c.interlace, rows, pal, tr);
    cx_image img;
    ASSERT_TRUE(decodes(img, file, paint::image_type_png)) << c.name << ": " << img.last_error();
    expect_pixels(img, w, h, c.expected, c.alpha, c.name);
  }
}

TEST(CxImage, JpegVariants) {
  // One flat colour keeps the loss of JPEG small, so a tolerance of 3 can tell a wrong channel
  // order or colour conversion from rounding.
  const pixel_fn flat = [](int, int) { return rgba{90, 150, 210, 255}; };
  const pixel_fn gray = [](int x, int) { return rgba{x * 8, x * 8, x * 8, 255}; };
  for (bool progressive : {false, true}) {
    cx_image img;
    ASSERT_TRUE(decodes(img, make_jpeg(24, 17, false, progressive, flat), paint::image_type_jpeg)) << img.last_error();
    ASSERT_EQ(img.width, 24);
    ASSERT_EQ(img.height, 17);
    // The last pixel of the last line. 17 lines are two blocks of 8 and one more, so it lies in a
    // block that the picture fills only in part.
    const unsigned char* p = img.pixel_address(23, 16);
    EXPECT_NEAR(p[2], 90, 3);
    EXPECT_NEAR(p[1], 150, 3);
    EXPECT_NEAR(p[0], 210, 3);
  }
  // Inverted CMYK: C 255 and Y 255 mean no cyan and no yellow ink, M 0 full magenta, K 255 no black.
  cx_image magenta;
  // Magenta is what has to come out: red and blue near 255, green near 0. Reading the values as
  // not inverted would give something quite different.
  const pixel_fn cmyk = [](int, int) { return rgba{255, 0, 255, 255}; };
  ASSERT_TRUE(decodes(magenta, make_jpeg(8, 8, false, false, cmyk, 4), paint::image_type_jpeg)) << magenta.last_error();
  EXPECT_NEAR(magenta.pixel_address(3, 3)[2], 255, 3);
  EXPECT_NEAR(magenta.pixel_address(3, 3)[1], 0, 3);
  EXPECT_NEAR(magenta.pixel_address(3, 3)[0], 255, 3);
  cx_image img;
  ASSERT_TRUE(decodes(img, make_jpeg(30, 2, true, false, gray), paint::image_type_jpeg));
  // The left edge, the middle and the right edge, where the ramp reaches 29 * 8 = 232. The three
  // channels must be equal exactly, while the level itself may be off by 4.
  for (int x : {0, 15, 29}) {
    const unsigned char* p = img.pixel_address(x, 1);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_NEAR(p[0], x * 8, 4);
  }
}

TEST(CxImage, BmpVariants) {
  // All expected colours are opaque, but the loop below compares only the three colour channels.
  const auto px = [](int r, int g, int b) { return rgba{r, g, b, 255}; };
  // Each case aims at one rule of the format. The same pixel bytes stored bottom-up and top-down
  // must swap the lines. Index 7 in a palette of two gives black. The 16-bit bytes 1F 7C are
  // 0x7C1F, so red and blue are full and green is 0. With the three masks, 00 40 80 FF reads as
  // 0xFF804000, giving red FF, green 80 and blue 40.
  struct bmp_case {
    const char* name;
    std::string file;
    int w, h;
    // Only telling positions are listed. In the 1-bit case 0x81 sets pixels 0 and 7, and pixel 8
    // comes from the top bit of the next byte.
    std::vector<std::pair<std::pair<int, int>, rgba>> expected;  // (x, y) from the top
  } cases[] = {
      {"24-bit bottom-up", make_bmp(40, 2, 2, 24, BI_RGB, bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})), 2, 2,
       {{{0, 1}, px(3, 2, 1)}, {{1, 1}, px(6, 5, 4)}, {{0, 0}, px(9, 8, 7)}}},
      {"24-bit top-down", make_bmp(40, 2, -2, 24, BI_RGB, bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})), 2, 2,
       {{{0, 0}, px(3, 2, 1)}, {{1, 1}, px(12, 11, 10)}}},
      {"8-bit palette, index past it", make_bmp(40, 3, 1, 8, BI_RGB, bytes({0, 1, 7, 0}), {0x102030, 0xFF0080}), 3, 1,
       {{{0, 0}, px(0x10, 0x20, 0x30)}, {{1, 0}, px(0xFF, 0, 0x80)}, {{2, 0}, px(0, 0, 0)}}},
      {"4-bit", make_bmp(40, 3, 1, 4, BI_RGB, bytes({0x12, 0x00, 0, 0}), {0, 0xAABBCC, 0x010203}), 3, 1,
       {{{0, 0}, px(0xAA, 0xBB, 0xCC)}, {{1, 0}, px(1, 2, 3)}, {{2, 0}, px(0, 0, 0)}}},
      {"1-bit over a byte edge", make_bmp(40, 9, 1, 1, BI_RGB, bytes({0x81, 0x80, 0, 0}), {0x000000, 0xFFFFFF}), 9, 1,
       {{{0, 0}, px(255, 255, 255)}, {{1, 0}, px(0, 0, 0)}, {{7, 0}, px(255, 255, 255)}, {{8, 0}, px(255, 255, 255)}}},
      {"16-bit 555", make_bmp(40, 1, 1, 16, BI_RGB, bytes({0x1F, 0x7C, 0, 0})), 1, 1, {{{0, 0}, px(255, 0, 255)}}},
      {"32-bit masks after the header", make_bmp(40, 1, 1, 32, BI_BITFIELDS, bytes({0, 0x40, 0x80, 0xFF}), {}, {0xFF000000, 0xFF0000, 0xFF00}),
       1, 1, {{{0, 0}, px(0xFF, 0x80, 0x40)}}},
      {"16-bit 565 in a v4 header", make_bmp(108, 1, 1, 16, BI_BITFIELDS, bytes({0xE0, 0x07, 0, 0}), {}, {0xF800, 0x07E0, 0x001F}), 1, 1,
       {{{0, 0}, px(0, 255, 0)}}},
      {"core header", make_bmp(12, 2, 1, 8, BI_RGB, bytes({1, 0, 0, 0}), {0x000000, 0x112233}), 2, 1,
       {{{0, 0}, px(0x11, 0x22, 0x33)}, {{1, 0}, px(0, 0, 0)}}},
      {"32-bit plain", make_bmp(40, 1, 1, 32, BI_RGB, bytes({5, 6, 7, 0})), 1, 1, {{{0, 0}, px(7, 6, 5)}}},
  };
  for (const auto& c : cases) {
    cx_image img;
    ASSERT_TRUE(decodes(img, c.file, paint::image_type_bmp)) << c.name << ": " << img.last_error();
    ASSERT_EQ(img.width, c.w) << c.name;
    ASSERT_EQ(img.height, c.h) << c.name;
    for (const auto& [at, colour] : c.expected) {
      // Memory order is blue, green, red, hence the indices 2, 1, 0 against the colour's r, g, b.
      const unsigned char* p = img.pixel_address(at.first, at.second);
      EXPECT_EQ(p[2], colour.r) << c.name << " at " << at.first << "," << at.second;
      EXPECT_EQ(p[1], colour.g) << c.name << " at " << at.first << "," << at.second;
      EXPECT_EQ(p[0], colour.b) << c.name << " at " << at.first << "," << at.second;
    }
  }
}

TEST(CxImage, RefusedDataLeavesAnEmptyImageWithAReason) {
  // Never painted: the test needs just its valid encoded files, from which broken ones are cut.
  cx_image good(3, 3, 24);
  std::string png;
  ASSERT_TRUE(good.encode(paint::image_type_png, png));
  std::string jpeg = make_jpeg(40, 40, false, false, pattern);
  std::string progressive = make_jpeg(40, 40, false, true, pattern);
  // A row of three pixels is 9 bytes padded to 12. Cutting five bytes off the end therefore
  // removes the padding and two bytes of real pixels, so the file is short whether or not the last
  // padding counts.
  std::string bmp;
  ASSERT_TRUE(good.encode(paint::image_type_bmp, bmp));
  // The sizes probe both limits on their own. 30001 x 1 breaks the side limit with few bytes,
  // while 20000 x 20000 keeps both sides legal but needs 1.2 billion bytes, above 1 GiB. The most
  // negative height has no positive counterpart in an int, so negating it would overflow.
  struct bad_case {
    const char* name;
    std::string data;
    int type;
    const char* reason;  // a part of the message, or "" for any
  } cases[] = {
      {"empty png", "", paint::image_type_png, ""},
      {"empty jpeg", "", paint::image_type_jpeg, ""},
      {"empty bmp", "", paint::image_type_bmp, ""},
      {"text as png", "hello, world", paint::image_type_png, ""},
      {"png as jpeg", png, paint::image_type_jpeg, ""},
      {"truncated png", png.substr(0, png.size() - 20), paint::image_type_png, ""},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2), paint::image_type_jpeg, ""},
      {"truncated progressive jpeg", progressive.substr(0, progressive.size() * 2 / 3), paint::image_type_jpeg, ""},
      {"truncated bmp", bmp.substr(0, bmp.size() - 1 - 4), paint::image_type_bmp, "early"},
      {"png of zero width", png_header_only(0, 5), paint::image_type_png, ""},
      {"png past 30000 a side", png_header_only(30001, 1), paint::image_type_png, "too large"},
      {"png past 1 GiB", png_header_only(20000, 20000), paint::image_type_png, "too large"},
      {"bmp past 30000 a side", make_bmp(40, 30001, 1, 24, BI_RGB, ""), paint::image_type_bmp, "too large"},
      {"bmp past 1 GiB", make_bmp(40, 20000, -20000, 24, BI_RGB, ""), paint::image_type_bmp, "too large"},
      {"bmp with most negative height", make_bmp(40, 1, INT_MIN, 24, BI_RGB, ""), paint::image_type_bmp, "too large"},
      {"bmp of zero width", make_bmp(40, 0, 4, 24, BI_RGB, ""), paint::image_type_bmp, "no pixels"},
      {"bmp pixels missing", make_bmp(40, 100, 100, 24, BI_RGB, std::string(10, 'x')), paint::image_type_bmp, "early"},
      {"bmp header past the file", std::string("BM", 2) + std::string(12, '\0') + bytes({0xF0, 0xFF, 0xFF, 0xFF}) + std::string(40, '\1'),
       paint::image_type_bmp, "header"},
      {"bmp run-length", make_bmp(40, 2, 2, 8, BI_RLE8, bytes({0, 1})), paint::image_type_bmp, "compressed"},
      {"bmp of 7 bits", make_bmp(40, 2, 2, 7, BI_RGB, std::string(8, 'x')), paint::image_type_bmp, "bits"},
      {"unknown type", png, 2, ""},
  };
  // Starts before the loop and ends with the last check, so one comparison covers the output of
  // every decode in this test.
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    cx_image img(2, 2, 24);  // a previous picture is dropped
    EXPECT_FALSE(decodes(img, c.data, c.type)) << c.name;
    EXPECT_FALSE(img.is_valid()) << c.name;
    EXPECT_EQ(img.width, 0) << c.name;
    EXPECT_EQ(img.height, 0) << c.name;
    EXPECT_FALSE(img.last_error().empty()) << c.name;
    // An empty reason is found at position 0 of whatever text there is, so for those cases this
    // line always passes and the check before it does the work.
    EXPECT_NE(img.last_error().find(c.reason), std::string::npos) << c.name << ": " << img.last_error();
  }
  // Damage inside the compressed data: the libraries warn, and must not do it on the terminal.
  std::string scratched = jpeg;
  for (size_t i = scratched.size() / 2; i < scratched.size() / 2 + 40; ++i) scratched[i] = static_cast<char>(0xFF);
  std::string bad_crc = png;
  bad_crc[bad_crc.size() - 30] ^= 0x55;
  cx_image img;
  // The results are ignored on purpose: a decoder may refuse such data or show what it can. What
  // matters is that nothing was printed.
  decodes(img, scratched, paint::image_type_jpeg);
  decodes(img, bad_crc, paint::image_type_png);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A PNG written by another encoder (scripts/make_test_images.py): red 4x, green 4y, blue 100,
// alpha 5x left of column 48 and 255 from there on, with rows filtered two ways.
TEST(CxImage, PngWithAlphaFromAnotherEncoder) {
  cx_image img;
  ASSERT_TRUE(img.load(qvtest::test_data("images/alpha_gradient.png"))) << img.last_error();
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.height, 64);
  ASSERT_TRUE(img.has_alpha());
  // The points at columns 47 and 48 sit on both sides of the change in alpha, 5 * 47 = 235 against
  // 255. The corners and (1, 62) would show a flipped picture, since green grows downwards.
  struct probe {
    int x, y, r, g, b, a;
  } probes[] = {{0, 0, 0, 0, 100, 0}, {10, 7, 40, 28, 100, 50}, {47, 1, 188, 4, 100, 235},
                {48, 1, 192, 4, 100, 255}, {63, 63, 252, 252, 100, 255}, {1, 62, 4, 248, 100, 5}};
  for (const probe& p : probes) {
    const unsigned char* px = img.pixel_address(p.x, p.y);  // blue, green, red
    EXPECT_EQ(px[2], p.r) << p.x << "," << p.y;
    EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
    EXPECT_EQ(px[0], p.b) << p.x << "," << p.y;
    EXPECT_EQ(*img.alpha_address(p.x, p.y), p.a) << p.x << "," << p.y;
  }
}

TEST(CxImage, Resamplers) {
  cx_image flat(40, 30, 24);
  ASSERT_TRUE(flat.create_alpha());
  // Whatever the weights, averaging equal values must return the value, so the results are
  // compared exactly, alpha included. The sizes cover shrinking, a single pixel and enlarging.
  paint_image(flat, [](int, int) { return rgba{10, 100, 250, 77}; });
  for (auto [w, h] : {std::pair{7, 5}, std::pair{1, 1}, std::pair{90, 61}}) {
    cx_image a, b;
    ASSERT_TRUE(flat.resample_to(w, h, &a));
    ASSERT_TRUE(flat.resample2_to(w, h, &b));
    const pixel_fn same = [](int, int) { return rgba{10, 100, 250, 77}; };
    expect_pixels(a, w, h, same, true, "linear");
    expect_pixels(b, w, h, same, true, "cubic");
  }
  // Shrinking a fine checkerboard averages it instead of picking one of its colours.
  cx_image board(64, 64, 24);
  // Black and white alternate on every pixel. Averaging eight by eight of them gives about 128,
  // whereas picking one would give 0 or 255.
  paint_image(board, [](int x, int y) { int v = (x + y) % 2 ? 255 : 0; return rgba{v, v, v, 255}; });
  cx_image small;
  ASSERT_TRUE(board.resample_to(8, 8, &small));
  // A source without an alpha plane must not gain one.
  EXPECT_FALSE(small.has_alpha());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(small.pixel_address(x, y)[1], 128, 10) << x << "," << y;
  // A picture's top stays on top.
  cx_image half(4, 4, 24);
  // White on the upper two lines and black on the lower two, so swapped lines would fail both
  // checks. The limits 200 and 55 leave room for the cubic filter to mix a little at the border.
  paint_image(half, [](int, int y) { int v = y < 2 ? 255 : 0; return rgba{v, v, v, 255}; });
  cx_image two;
  ASSERT_TRUE(half.resample2_to(1, 2, &two));
  EXPECT_GT(two.pixel_address(0, 0)[0], 200);
  EXPECT_LT(two.pixel_address(0, 1)[0], 55);
  // No size, no source: an empty result.
  cx_image none;
  // A refused resample also empties the destination, which the caller can see through is_valid.
  EXPECT_FALSE(flat.resample_to(0, 5, &none));
  EXPECT_FALSE(none.is_valid());
  // The second way to fail is a source without pixels, here a temporary image that was never
  // filled.
  EXPECT_FALSE(cx_image().resample_to(5, 5, &none));
  EXPECT_FALSE(none.is_valid());
}

namespace {
// Declared ahead of its definition further down because WriteFuzzSeeds needs it first. Unnamed
// namespaces in one source file are the same namespace, so both refer to one function.
std::string jpeg_claiming(int w, int h);
}  // namespace

// Writes the seed files of the image fuzz target when QV_IMAGE_SEED_DIR names a folder
// (scripts/make_image_seeds.sh); otherwise there is nothing to do.
TEST(CxImage, WriteFuzzSeeds) {
  const char* folder = std::getenv("QV_IMAGE_SEED_DIR");
  if (!folder) GTEST_SKIP() << "QV_IMAGE_SEED_DIR is not set";
  // Twelve bytes are one row of four RGB pixels.
  const std::string rgb_row(12, '\x40');
  // The extension of each name matters: the loop below picks the decoder from it.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"rgb.png", make_png(4, 2, PNG_COLOR_TYPE_RGB, 8, false, {rgb_row, rgb_row})},
      {"rgba_interlaced.png", make_png(3, 3, PNG_COLOR_TYPE_RGBA, 8, true, {std::string(12, '\x7f'), std::string(12, '\x10'), std::string(12, '\xff')})},
      {"palette_trns.png", make_png(2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {bytes({0, 1}), bytes({1, 0})}, {{1, 2, 3}, {200, 100, 50}}, {0})},
      {"gray1.png", make_png(9, 1, PNG_COLOR_TYPE_GRAY, 1, false, {bytes({0xA5, 0x80})})},
      {"rgb16.png", make_png(1, 1, PNG_COLOR_TYPE_RGB, 16, false, {std::string(6, '\x33')})},
      {"baseline.jpg", make_jpeg(16, 9, false, false, pattern)},
      {"progressive.jpg", make_jpeg(9, 16, false, true, pattern)},
      {"gray.jpg", make_jpeg(8, 8, true, false, pattern)},
      {"rgb24.bmp", make_bmp(40, 2, 2, 24, BI_RGB, bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}))},
      {"topdown.bmp", make_bmp(40, 1, -2, 24, BI_RGB, bytes({1, 2, 3, 0, 4, 5, 6, 0}))},
      {"palette4.bmp", make_bmp(40, 3, 1, 4, BI_RGB, bytes({0x12, 0x00, 0, 0}), {0, 0xAABBCC, 0x010203})},
      {"mono.bmp", make_bmp(40, 9, 1, 1, BI_RGB, bytes({0x81, 0x80, 0, 0}), {0x000000, 0xFFFFFF})},
      {"bitfields32.bmp", make_bmp(40, 1, 1, 32, BI_BITFIELDS, bytes({0, 0x40, 0x80, 0xFF}), {}, {0xFF000000, 0xFF0000, 0xFF00})},
      {"v4_565.bmp", make_bmp(108, 1, 1, 16, BI_BITFIELDS, bytes({0xE0, 0x07, 0, 0}), {}, {0xF800, 0x07E0, 0x001F})},
      {"core.bmp", make_bmp(12, 2, 1, 8, BI_RGB, bytes({1, 0, 0, 0}), {0x000000, 0x112233})},
  };
  for (const auto& [name, data] : seeds) {
    cx_image check;
    // A seed that its decoder refuses would test little beyond the first check, so each one is
    // decoded before it is written. A failure is reported but does not stop the writing.
    EXPECT_TRUE(decodes(check, data, paint::image_type_of(name))) << name;
    qvtest::write_file(AnsiString(folder) + "/" + name, data);
  }
  // Files the decoders refuse, each reaching a check of its own.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"cut_off_claims_2000.jpg", jpeg_claiming(2000, 2000)},
      {"cut_off_claims_64.jpg", jpeg_claiming(64, 64)},
  };
  for (const auto& [name, data] : refused) {
    cx_image check;
    // These must fail. If one were accepted, it would no longer reach the check it was made for.
    EXPECT_FALSE(decodes(check, data, paint::image_type_of(name))) << name;
    qvtest::write_file(AnsiString(folder) + "/" + name, data);
  }
}

namespace {

// A JPEG whose frame header claims w x h pixels but whose compressed data stops after a few bytes
// and an end marker: what a cut-off download or a hostile file looks like.
std::string jpeg_claiming(int w, int h) {
  std::string jpeg = make_jpeg(16, 16, false, false, pattern);
  // FF C0 opens the frame header of a baseline JPEG, which is why make_jpeg is called without
  // progressive; that kind uses another marker. FF DA opens the scan.
  const size_t sof = jpeg.find("\xFF\xC0");
  const size_t sos = jpeg.find("\xFF\xDA");
  // An empty string reports that a marker was not found; the truncation test asserts against it
  // before decoding.
  if (sof == std::string::npos || sos == std::string::npos) return std::string();
  // After the marker come two bytes of length and one of precision, so the height is at 5 and the
  // width at 7, high byte first. A height of 30000 is stored as 75 30.
  jpeg[sof + 5] = static_cast<char>(h >> 8), jpeg[sof + 6] = static_cast<char>(h & 0xFF);
  jpeg[sof + 7] = static_cast<char>(w >> 8), jpeg[sof + 8] = static_cast<char>(w & 0xFF);
  // The scan header's length counts its own two bytes but not the marker, hence the extra 2. The
  // sum is where the compressed data begins.
  const size_t header = sos + 2 + ((static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]));
  // Sixteen bytes of data are kept, then the end marker, so the file ends properly although its
  // picture does not.
  return jpeg.substr(0, header + 16) + "\xFF\xD9";
}

}  // namespace

TEST(CxImage, TruncatedJpegIsRefusedWhateverSizeItClaims) {
  // The largest size needs 8000 * 30000 * 3 = 720 million bytes, under the 1 GiB limit, and no
  // side is over 30000. The size check therefore lets it through, and the refusal has to come from
  // the missing data.
  for (auto [w, h] : {std::pair{64, 64}, std::pair{2000, 2000}, std::pair{8000, 30000}}) {
    const std::string data = jpeg_claiming(w, h);
    ASSERT_FALSE(data.empty());
    // Shows how little data stands behind the claim: under 1000 bytes for up to 240 million
    // pixels.
    ASSERT_LT(data.size(), 1000u);
    cx_image img;
    EXPECT_FALSE(decodes(img, data, paint::image_type_jpeg)) << w << " x " << h;
    EXPECT_FALSE(img.is_valid());
    // The word tells this refusal from the one about size, which would say that the picture is too
    // large.
    EXPECT_NE(img.last_error().find("damaged"), std::string::npos) << img.last_error();
  }
}

// The readers' reasons are pairs like every other text: in Japanese the whole message is Japanese.
TEST(CxImage, ReaderMessagesFollowTheInterfaceLanguage) {
  cx_image good(3, 3, 24);
  // Encoded before the language changes. The files are the same in both, and a failed ASSERT here
  // cannot leave Japanese switched on.
  std::string png, bmp;
  ASSERT_TRUE(good.encode(paint::image_type_png, png));
  ASSERT_TRUE(good.encode(paint::image_type_bmp, bmp));
  const std::string damaged = "画像ファイルが壊れているか、形式が違います";
  const struct {
    const char* name;
    std::string data;
    int type;
    // Compared as a whole, unlike the parts in the refusal test, so an English remnant anywhere in
    // the text fails.
    std::string message;
  } cases[] = {
      {"empty bmp", "", paint::image_type_bmp, damaged + " (BMP のヘッダーがありません)"},
      {"truncated bmp", bmp.substr(0, bmp.size() - 1 - 4), paint::image_type_bmp,
       damaged + " (ピクセルデータが途中で終わっています)"},
      {"truncated png", png.substr(0, png.size() - 20), paint::image_type_png,
       damaged + " (ファイルが途中で終わっています)"},
      {"cut-off jpeg", jpeg_claiming(2000, 2000), paint::image_type_jpeg,
       damaged + " (データが画像の途中で終わっています)"},
  };
  // Saved and restored by hand, so nothing between here and the last line may leave the test
  // early.
  const unsigned char language = g_language_english;
  g_language_english = 0;
  for (const auto& c : cases) {
    cx_image img;
    EXPECT_FALSE(decodes(img, c.data, c.type)) << c.name;
    EXPECT_EQ(img.last_error(), c.message) << c.name;
  }
  g_language_english = language;
}
