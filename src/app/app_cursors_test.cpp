/*
 * Tests load_cursors against real files: cursor_folder copies the shipped cursors into the data
 * root, a test leaves some out or cuts them short, and the screen's slots are read after the load.
 * The folder's destructor also frees the slots, so one test's cursors do not reach the next.
 */
#include "app/app_cursors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {
namespace {

namespace fs = std::filesystem;

// The cursor files the build copies beside the test binary.
fs::path shipped_cursors() { return fs::read_symlink("/proc/self/exe").parent_path() / "cursor"; }

// The data root's cursor folder with every shipped file but the named ones; removed afterwards.
struct cursor_folder {
  // The member folder is declared last but has its initializer run before this body, so the path
  // is ready here.
  explicit cursor_folder(std::initializer_list<const char*> left_out) {
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(shipped_cursors())) {
      bool skip = false;
      for (const char* name : left_out) skip = skip || e.path().filename() == name;
      if (!skip) fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  ~cursor_folder() {
    fs::remove_all(folder);
    free_screen_cursor_slots();
  }
  fs::path folder = fs::path(get_exe_dir().c_str()) / "cursor";
};

TEST(Cursors, EverySlotTakesItsFileAndOnlyTheLassoSlotsFallBackToBuiltInCursors) {
  ASSERT_TRUE(fs::exists(shipped_cursors() / "zoom.cur"));
  cursor_folder files({"zoom.cur", "lasso_plus.cur", "move.cur"});
  // The slots start out filled, so an empty one afterwards shows that the load cleared it.
  for (int slot = 1; slot <= 19; ++slot) set_screen_cursor_slot(slot, LoadCursorA(HInstance, "lasso_minus_cursor"));
  load_cursors();
  for (int slot = 1; slot <= 19; ++slot) {
    // Slots 1 and 10 are zoom and move, which have no built-in cursor. Slot 14 loses its file too,
    // but has one.
    const bool missing = slot == 1 || slot == 10;
    EXPECT_EQ(screen_cursor_slot(slot) == nullptr, missing) << slot;
  }
  // The built-in lasso cursor stands in for the missing file.
  ASSERT_NE(screen_cursor_slot(14), nullptr);
  HCURSOR built_in = LoadCursorA(HInstance, "lasso_plus_cursor");
  ASSERT_NE(built_in, nullptr);
  EXPECT_EQ(screen_cursor_slot(14)->cursor.hotSpot(), built_in->cursor.hotSpot());
  EXPECT_EQ(screen_cursor_slot(14)->cursor.pixmap().toImage(), built_in->cursor.pixmap().toImage());
  DestroyCursor(built_in);
}

TEST(Cursors, ADamagedLassoFileFallsBackAndADamagedOtherFileLeavesTheSlotEmpty) {
  cursor_folder files({});
  const AnsiString dir = get_exe_dir() + "/cursor/";
  // Three bytes are less than the six-byte header of a cursor file, so the file exists but cannot
  // be loaded.
  std::filesystem::resize_file((dir + "lasso_minus.cur").c_str(), 3);
  std::filesystem::resize_file((dir + "hand.cur").c_str(), 3);
  load_cursors();
  EXPECT_NE(screen_cursor_slot(15), nullptr);
  EXPECT_EQ(screen_cursor_slot(3), nullptr);
  // The rotate file is whole, so a damaged neighbour does not affect its slot.
  EXPECT_NE(screen_cursor_slot(2), nullptr);
}

}  // namespace
}  // namespace paint
