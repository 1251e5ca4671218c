// Files made to exhaust the readers: a PNG chunk or a PSD header that claims gigabytes in a file of
// a few dozen bytes. Each is refused without taking the memory it claims; the bound on memory is
// generous (the claims are a thousand times larger), and nothing here is timed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "files/file_ui_hooks.h"
#include "files/psd_loader.h"
#include "files/psd_test_support.h"
#include "files/raster/png_rows.h"
#include "files/raster/raster_file.h"
#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "platform/file_stream.h"
#include "test_support.h"

namespace {

long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::stol(line.substr(n));
  return -1;
}

struct child_result {
  bool finished = false;  // ended by itself with status 0 or 1
  bool refused = false;   // the reader gave no picture
  long rise_kb = -1;      // how far the peak resident memory rose above where it stood at the start
};

// Runs the reader in a child process, so that a reader that does take the memory it is told to
// cannot take it from the tests, and the child's own peak can be read: the peak is reset to the
// present before the reader starts.
child_result run_in_child(const std::function<bool()>& refused) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = status_kb("VmRSS:");
    const bool ok = refused();
    const long rise = status_kb("VmHWM:") - before;
    if (write(fds[1], &rise, sizeof rise) != sizeof rise) _exit(3);
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  child_result result;
  long rise = -1;
  const bool got = read(fds[0], &rise, sizeof rise) == sizeof rise;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.finished = got && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  result.refused = result.finished && WEXITSTATUS(status) == 0;
  result.rise_kb = got ? rise : -1;
  return result;
}

constexpr long memory_bound_kb = 64 * 1024;

std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
  uLong crc = crc32(0, nullptr, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  return be32(static_cast<uint32_t>(data.size())) + type + data + be32(static_cast<uint32_t>(crc));
}

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// A 1 x 1 colour PNG header.
std::string ihdr() { return chunk("IHDR", be32(1) + be32(1) + std::string("\x08\x02\x00\x00\x00", 5)); }

// The header, then a chunk of the type that claims the largest length a PNG allows, and the file
// ends twelve bytes later: 53 bytes.
std::string png_with_huge_chunk(const std::string& type) {
  return png_signature + ihdr() + be32(0x7fffffff) + type + std::string(12, '\0');
}

// A 2 x 1 picture, red then blue, with the ancillary chunks other programs write around the pixels.
std::string png_with_ancillary_chunks() {
  const unsigned char rows[] = {0, 255, 0, 0, 0, 0, 255};  // filter none, red, blue
  unsigned char packed[64];
  uLongf packed_size = sizeof packed;
  compress(packed, &packed_size, rows, sizeof rows);
  std::string z("Comment\0\0", 9);
  unsigned char text[64];
  uLongf text_size = sizeof text;
  compress(text, &text_size, reinterpret_cast<const Bytef*>("made by hand"), 12);
  z.append(reinterpret_cast<const char*>(text), text_size);
  return png_signature + chunk("IHDR", be32(2) + be32(1) + std::string("\x08\x02\x00\x00\x00", 5)) +
         chunk("gAMA", be32(45455)) + chunk("tEXt", std::string("Title\0a picture", 15)) + chunk("zTXt", z) +
         chunk("prVt", std::string(300, 'x')) +
         chunk("IDAT", std::string(reinterpret_cast<const char*>(packed), packed_size)) +
         chunk("tIME", std::string("\x07\xea\x0c\x0f\x0c\x00\x00", 7)) + chunk("IEND", "");
}

const char* const huge_chunk_types[] = {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "prVt"};

struct hostile : pictest::fixture {};

}  // namespace

TEST_F(hostile, APngChunkClaimingGigabytesIsRefusedByEveryPngReaderWithoutTheMemory) {
  qvtest::scratch_dir dir;
  for (const char* type : huge_chunk_types) {
    const std::string file = png_with_huge_chunk(type);
    ASSERT_EQ(file.size(), 53u);
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    const AnsiString path = dir.file(std::string("huge_") + type + ".png");
    qvtest::write_file(path, file);
    const struct {
      const char* reader;
      std::function<bool()> refused;
    } readers[] = {
        {"whole image", [&] {
           paint::image_kit kit;
           AnsiString error;
           return !paint::decode_png(data, file.size(), kit, error) && kit.empty() && !error.empty();
         }},
        {"rows into tiles", [&] { return paint::picture_from_png_rows(data, file.size()) == nullptr; }},
        {"import", [&] {
           hook_scope<decltype(file_message)> quiet{file_message, [](const AnsiString&, const AnsiString&) {}};
           return paint::import_image(path) == nullptr;
         }},
    };
    for (const auto& r : readers) {
      const child_result run = run_in_child(r.refused);
      EXPECT_TRUE(run.finished) << type << ", " << r.reader;
      EXPECT_TRUE(run.refused) << type << ", " << r.reader;
      EXPECT_LT(run.rise_kb, memory_bound_kb) << type << ", " << r.reader;
    }
  }
}

TEST_F(hostile, APngWithTheChunksTheReadersSkipStillGivesItsPixels) {
  const std::string file = png_with_ancillary_chunks();
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  paint::image_kit kit;
  AnsiString error;
  ASSERT_TRUE(paint::decode_png(data, file.size(), kit, error)) << error;
  ASSERT_EQ(kit.width, 2);
  ASSERT_EQ(kit.height, 1);
  const unsigned char* row = kit.row(0);  // blue, green, red
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 6), std::string("\x00\x00\xff\xff\x00\x00", 6));

  auto pic = paint::picture_from_png_rows(data, file.size());
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pictest::tile_pixel(pic->GetLayer(0)->GetImageTile(0, 0), 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pictest::tile_pixel(pic->GetLayer(0)->GetImageTile(0, 0), 1, 0), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(hostile, APsdHeaderClaimingMoreThanTheFileHoldsIsRefusedBeforeThePictureIsMade) {
  // 30000 x 30000 RGB in 40 bytes: the header and fourteen bytes of sections.
  const std::string file = psdtest::header(3, 30000, 30000) + std::string(14, '\0');
  ASSERT_EQ(file.size(), 40u);
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("huge.psd");
  qvtest::write_file(path, file);
  const struct {
    const char* reader;
    std::function<paint::Pic*()> load;
  } readers[] = {
      {"stream", [&]() -> paint::Pic* {
         c_read_stream in(new TMemoryStream(file));
         return paint::load_psd(&p.mgr, in).release();
       }},
      {"file", [&]() -> paint::Pic* { return paint::load_psd_file(&p.mgr, path).release(); }},
      {"file in memory", [&]() -> paint::Pic* { return paint::load_psd_file_in_memory(&p.mgr, path).release(); }},
  };
  for (const auto& r : readers) {
    const child_result run = run_in_child([&] {
      try {
        std::unique_ptr<paint::Pic> pic(r.load());
        return false;
      } catch (const char* e) {
        return std::strcmp(e, "error") == 0;
      }
    });
    EXPECT_TRUE(run.finished) << r.reader;
    EXPECT_TRUE(run.refused) << r.reader;
    EXPECT_LT(run.rise_kb, memory_bound_kb) << r.reader;
  }
}
