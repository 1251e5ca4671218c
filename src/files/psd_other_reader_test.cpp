// A file we write opens in another PSD reader (python3-psd-tools, a test-only dependency) with the
// same names, bounds, visibility, opacity, blend modes, groups, masks and pixels. The test skips
// when that reader is not installed.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/psd_sample_picture.h"
#include "files/psd_saver.h"
#include "files/psd_test_support.h"
#include "test_support.h"

namespace {

constexpr const char* python = "/usr/bin/python3";

// Prints one line per layer (each clipped layer once) and writes each pixel layer's RGBA over its
// bounds, and each mask's bytes over the mask's bounds, to files in the output folder.
constexpr const char* script = R"(
import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
out = sys.argv[2]
seen = set()
lines = []
for layer in psd.descendants():
    if id(layer) in seen:
        continue
    seen.add(id(layer))
    n = len(seen) - 1
    parent = layer.parent.name if layer.parent is not psd else '-'
    mode = layer.blend_mode.name if layer.blend_mode is not None else 'None'
    line = '%s|%s|%s|%d|%d|%s|%d|%s' % (layer.name, layer.kind, ','.join(map(str, layer.bbox)) if layer.kind == 'pixel' else '',
        layer.visible, layer.opacity, mode, layer.clipping_layer, parent)
    if layer.kind == 'pixel':
        open('%s/%d.rgba' % (out, n), 'wb').write(layer.topil().convert('RGBA').tobytes())
    if layer.mask is not None:
        line += '|mask %s %d %d' % (','.join(map(str, layer.mask.bbox)), layer.mask.background_color, layer.mask.disabled)
        open('%s/%d.mask' % (out, n), 'wb').write(layer.mask.topil().tobytes())
    lines.append(line)
open(out + '/layers.txt', 'w', encoding='utf-8').write('\n'.join(lines) + '\n')
)";

bool other_reader_installed() {
  return std::system((std::string(python) + " -c 'import psd_tools' >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(OtherReader, OpensWhatWeWriteWithTheSameLayers) {
  if (!other_reader_installed()) GTEST_SKIP() << "python3-psd-tools is not installed";
  pictest::pools p;
  qvtest::scratch_dir dir;
  auto pic = psdtest::sample_picture(&p.mgr);
  ASSERT_TRUE(paint::save_psd_file(pic.get(), dir.file("sample.psd")));
  qvtest::write_file(dir.file("dump.py"), script);
  const std::string command = std::string(python) + " " + std::string(dir.file("dump.py")) + " " +
                              std::string(dir.file("sample.psd")) + " " + std::string(dir.path());
  ASSERT_EQ(std::system(command.c_str()), 0);

  // Top first, as the other reader lists them; folder end markers are not layers there. The
  // picture is 200 x 150: rectangles of whole tiles end at the canvas.
  EXPECT_EQ(lines_of(qvtest::read_file(dir.file("layers.txt"))),
            (std::vector<std::string>{
                "背景|pixel|0,0,200,150|1|255|NORMAL|0|-",
                "線画|pixel|0,64,192,128|1|255|NORMAL|0|-",
                "マスク付き|pixel|0,0,192,150|1|200|MULTIPLY|0|-|mask 0,0,192,128 255 0",
                "フォルダー|group||1|255|PASS_THROUGH|0|-",
                "下地|pixel|64,0,128,64|1|255|NORMAL|0|フォルダー",
                "クリップ|pixel|0,0,192,64|0|128|NORMAL|1|フォルダー",
                "閉じたフォルダー|group||1|77|NORMAL|0|-",
                "閉じた中|pixel|128,64,200,150|1|255|NORMAL|0|閉じたフォルダー",
                "スクリーン|pixel|0,128,64,150|1|255|SCREEN|0|-",
            }));

  // The pixels of each layer over its bounds, red, green, blue, alpha.
  struct {
    int file, layer;  // the other reader's number, our index
    int left, top, right, bottom;
  } layers[] = {{0, 0, 0, 0, 200, 150},    {1, 1, 0, 64, 192, 128},    {2, 2, 0, 0, 192, 150},
                {4, 4, 64, 0, 128, 64},    {5, 5, 0, 0, 192, 64},      {7, 8, 128, 64, 200, 150},
                {8, 10, 0, 128, 64, 150}};
  for (const auto& l : layers) {
    const std::string theirs = qvtest::read_file(dir.file(std::to_string(l.file) + ".rgba"));
    std::string ours;
    for (int y = l.top; y < l.bottom; ++y)
      for (int x = l.left; x < l.right; ++x) {
        paint::c_tile_r view(pic->GetLayer(l.layer)->GetImageTile(x / 64, y / 64));
        const unsigned char* px = view.data() ? view.data() + ((y % 64) * 64 + x % 64) * 4 : nullptr;
        for (int k : {2, 1, 0, 3}) ours += static_cast<char>(px ? px[k] : 0);
      }
    EXPECT_TRUE(theirs == ours) << pic->GetLayer(l.layer)->name;
  }
  std::string mask;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 192; ++x) mask += static_cast<char>(psdtest::mask_at(pic->GetLayer(2), x, y));
  EXPECT_TRUE(qvtest::read_file(dir.file("2.mask")) == mask);
}
