/*
 * Checks the icon store with small bitmaps written into the real icon folder. The tests load them
 * through the store and compare single pixels, entry counts and pointers. They cover the
 * recolouring of two icons, lookup by low byte, missing files, and the path from the global
 * accessor to the application's own store.
 */
#include "app/app_resource.h"

#include <gtest/gtest.h>

#include <array>

#include "app/app.h"
#include "foundation/dib_image.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {
namespace {

// A 3 x 1 icon: white, off-white (254, 255, 255) and black.
void write_icon(const AnsiString& path) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(3, 1));
  // Bytes are in blue, green, red order, so the 254 is the second pixel's red. One step off white
  // shows that the replacement needs an exact match.
  const unsigned char bgr[3][3] = {{255, 255, 255}, {255, 255, 254}, {0, 0, 0}};
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) dib.pixel_address(x, 0)[c] = bgr[x][c];
  ASSERT_TRUE(save_dib24_file(path, &dib));
}

// Red, green, blue of a pixel.
std::array<int, 3> rgb(const c_dib24* dib, int x) {
  const unsigned char* p = dib->pixel_address(x, 0);
  return {p[2], p[1], p[0]};
}

class AppResourceTest : public ::testing::Test {
 protected:
  // The icon folder may not exist yet, and writing a bitmap into it needs it.
  void SetUp() override { force_directories(dir()); }
  void TearDown() override {
    for (const char* name : {"layer_visible0.bmp", "tool_panel_visible0.bmp", "tool_panel_visible1.bmp"})
      delete_file(dir() + name);
  }
  static AnsiString dir() { return get_exe_dir() + "/icon/"; }
};

TEST_F(AppResourceTest, SideColumnIconsToneDownExactlyTheWhitePixels) {
  write_icon(dir() + "tool_panel_visible0.bmp");
  write_icon(dir() + "tool_panel_visible1.bmp");
  write_icon(dir() + "layer_visible0.bmp");
  c_app_resource res;
  res.load_icons();
  // Only three of the five icon files were written, and the missing ones take no place in the
  // store.
  ASSERT_EQ(res.entries.size(), 3);
  const c_dib24* three = res.find(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(rgb(three, 0), (std::array<int, 3>{180, 180, 180}));
  EXPECT_EQ(rgb(three, 1), (std::array<int, 3>{254, 255, 255}));
  EXPECT_EQ(rgb(three, 2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(res.find(4), 0), (std::array<int, 3>{120, 120, 150}));
  EXPECT_EQ(rgb(res.find(4), 1), (std::array<int, 3>{254, 255, 255}));
  EXPECT_EQ(rgb(res.find(0), 0), (std::array<int, 3>{255, 255, 255}));  // others keep their white
  EXPECT_EQ(res.find(1), nullptr);  // missing file: no entry
  EXPECT_EQ(res.find(260), res.find(4));  // ids compare as bytes
  EXPECT_EQ(res.find(259), res.find(3));
}

TEST_F(AppResourceTest, UnreadableFilesAddNothingAndTheAppHandsOutItsOwnStore) {
  c_app_resource res;
  res.add_file(7, dir() + "missing.bmp");
  EXPECT_EQ(res.entries.size(), 0);
  EXPECT_EQ(get_app_icon(3), nullptr);
  write_icon(dir() + "tool_panel_visible0.bmp");
  c_paint_app app;
  // Creating the application does not load the icons; the lookup stays null until load_icons runs.
  EXPECT_EQ(get_app_icon(3), nullptr);
  app.resource.load_icons();
  // The same pointer, not an equal copy: the accessor looks in the store of the living
  // application.
  EXPECT_EQ(get_app_icon(3), app.resource.find(3));
  EXPECT_NE(get_app_icon(3), nullptr);
}

}  // namespace
}  // namespace paint
