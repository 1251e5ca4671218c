/*
 * Drives the swap store through its life cycle against a scratch folder: records are registered,
 * idle passes move their tile blocks to files, and restore brings them back. The fixture hooks in
 * the configuration, memory load, clock and current store, so each test decides when swapping
 * starts and how much time a pass uses up. Most tests build a grid by hand and read the outcome
 * from the entry's state, the files on disk and the tiles still holding data. The last tests go
 * through a picture's undo and redo stacks, where registration and restoring happen through the
 * hooks held by the link member.
 */
#include "document/undo/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/tiles/tile_pack.h"
#include "document/paint/filter.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/undo/record_test_fixtures.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_paint.h"
#include "document/undo/undo_data.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/memory_status.h"
#include "platform/clock.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"

using namespace paint;
using namespace tiletest;

namespace {

// Stands in for the records whose tiles get swapped: one grid of either element size.
template <class Grid>
struct grid_record : UndoData {
  template <class Mgr>
  grid_record(Mgr* mgr, int cols, int rows) : grid(mgr, cols, rows) {
    // Tests hand the grid to RegisterTiles, which never looks at kind. Register would not do here:
    // it casts to the real paint and selection records, and this type is neither.
    kind = 5;
  }
  Grid grid;
};
using paint_record = grid_record<Tiles>;
using select_record = grid_record<ScTiles>;

// Everything a swap must preserve about one slot. The form fields are compared apart from the
// block because they stay in memory while the block is on disk.
struct tile_state {
  int col, row, size;
  unsigned char mode, kind;
  uint32_t kind_color;
  // Empty when the slot holds no data, so a swapped-out tile differs from its earlier state here.
  bytes block;
  bool operator==(const tile_state&) const = default;
};

// Copies the block bytes instead of keeping pointers: swapping out frees the blocks, and the
// restored ones may lie elsewhere.
template <class Grid>
std::vector<tile_state> snapshot(const Grid& g) {
  std::vector<tile_state> out;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      const auto* t = g.get(c, r);
      out.push_back({c, r, t->size, t->mode, t->kind, t->kind_color(),
                     t->data ? bytes(t->data, t->data + t->size) : bytes()});
    }
  return out;
}

// Member order matters. The hooks for configuration, load and clock exist before the store that
// reads through them, and the link and the store hook are torn down before the store. Records
// local to a test body die earlier still, so they can unregister themselves.
class SwapStore : public ::testing::Test {
 protected:
  SwapStore() {
    // Runs after store_ is built, so the store's own start-up cleanup has not made the private
    // folder under dir_. Tests that create that folder themselves rely on this. An entry takes its
    // file name at registration, so entries made from here on use dir_.
    config_set_string(&config_, "temp_dir", dir_.path());
  }

  // One idle pass with a generous budget.
  bool idle(int budget = 1000) {
    // Idle only ever clears this flag, when a file is left half written. A true result therefore
    // also covers passes that wrote nothing: load too low, swapping turned off, or a failed write.
    bool done = true;
    store_.Idle(budget, done);
    return done;
  }
  std::vector<AnsiString> swap_files() const {
    std::vector<AnsiString> out;
    for (const dir_entry& e : find_files(private_dir() + "/qv*.tmp")) out.push_back(private_dir() + "/" + e.name);
    return out;
  }
  void set_load(uint32_t load) { load_ = load; }
  AnsiString private_dir() const { return dir_.path() + "/qv-" + std::to_string(::geteuid()); }
  // A record whose swap file cannot be written keeps its data in memory after an idle pass.
  void expect_write_to_fail_keeping_the_data() {
    paint_record rec(&mgr_, 3, 3);
    fill_paint_grid(rec.grid, mgr_);
    store_.RegisterTiles(&rec, &rec.grid);
    EXPECT_TRUE(idle());
    EXPECT_EQ(rec.swap_copy->state, 0);
    // Idle returns after the first failure instead of trying again, so one pass adds exactly one.
    EXPECT_EQ(rec.swap_copy->write_failures, 1);
    EXPECT_EQ(tiles_with_data(rec.grid), 4);
  }

  qvtest::scratch_dir dir_;
  c_config_file config_{700};
  hook_scope<decltype(main_config_hook)> config_scope_{main_config_hook, [this] { return &config_; }};
  // Above the threshold of 80, so swapping is on unless a test lowers it.
  uint32_t load_ = 95;
  hook_scope<decltype(memory_status_hook)> load_scope_{memory_status_hook, [this] {
                                                         c_memory_status s;
                                                         s.load = load_;
                                                         return s;
                                                       }};
  // Time stands still by default. Writing then costs no budget, and one pass drains the whole
  // pending list; tests about partial writes install a ticking clock over this one.
  uint32_t now_ = 1000;
  hook_scope<decltype(clock_hook)> clock_scope_{clock_hook, [this] { return now_; }};
  TileMgr mgr_;
  ScTileMgr sc_mgr_;
  c_temp_files store_{&mgr_, &sc_mgr_};
  hook_scope<decltype(get_temp_files)> store_scope_{get_temp_files, [this] { return &store_; }};
  swap_store_link link_;
};

}  // namespace

TEST_F(SwapStore, NothingIsWrittenBelowTheMemoryThreshold) {
  paint_record rec(&mgr_, 3, 3);
  fill_paint_grid(rec.grid, mgr_);
  store_.RegisterTiles(&rec, &rec.grid);
  // One below the threshold: the last value at which Idle must leave everything alone.
  set_load(79);
  EXPECT_TRUE(idle());
  EXPECT_TRUE(swap_files().empty());
  EXPECT_EQ(rec.swap_copy->state, 0);
  EXPECT_EQ(tiles_with_data(rec.grid), 4);
}

TEST_F(SwapStore, SwapsOutAtTheThresholdAndReadsBackBitExactly) {
  paint_record paint(&mgr_, 3, 3);
  fill_paint_grid(paint.grid, mgr_);
  select_record select(&sc_mgr_, 2, 2);
  fill_select_grid(select.grid, sc_mgr_);
  store_.RegisterTiles(&paint, &paint.grid);
  store_.RegisterTiles(&select, &select.grid);
  // The estimate counts tiles at their raw size: four image tiles give 65536 bytes, two selection
  // tiles 8192.
  EXPECT_EQ(paint.swap_copy->estimated_size, 4 * 16384);
  EXPECT_EQ(select.swap_copy->estimated_size, 2 * 4096);
  // Tiles are packed before they are written; that form is what must come back.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) pack_tile(paint.grid.get(c, r));
  const auto paint_before = snapshot(paint.grid);
  const auto select_before = snapshot(select.grid);
  // One tile of each outcome of packing, so both forms make the round trip.
  EXPECT_EQ(paint.grid.get(0, 0)->mode, tile_mode_packed);
  EXPECT_EQ(paint.grid.get(2, 0)->mode, tile_mode_refused);

  // The comparison in Idle is load < 80, so 80 itself already swaps.
  set_load(80);
  EXPECT_TRUE(idle());
  EXPECT_EQ(swap_files().size(), 2u);
  EXPECT_EQ(store_.done_list.size(), 2);
  EXPECT_TRUE(store_.pending.empty());
  EXPECT_EQ(tiles_with_data(paint.grid), 0);
  EXPECT_EQ(tiles_with_data(select.grid), 0);
  // Forms stay in memory while the blocks are out.
  EXPECT_EQ(paint.grid.get(1, 1)->kind_color(), tile_kind_bits | 0x30201000u);
  EXPECT_EQ(paint.grid.get(0, 0)->mode, tile_mode_packed);
  // The 1-byte grid's file: the count, then each tile's column, row, size and block.
  EXPECT_EQ(file_size(select.swap_copy->file_name), 4 + (12 + 4096) + (12 + 512));

  // Goes through the free function, and so through the store hook, as the undo code does.
  ASSERT_TRUE(swap_restore(&paint));
  ASSERT_TRUE(swap_restore(&select));
  EXPECT_EQ(snapshot(paint.grid), paint_before);
  EXPECT_EQ(snapshot(select.grid), select_before);
  bytes art(16384);
  // Equal blocks only prove that the bytes came back; unpacking also proves that they still decode
  // to the original picture.
  unpack_tile_to(paint.grid.get(0, 0), art.data());
  EXPECT_EQ(art, line_art_pixels());
  // In memory again: the files are gone and the entries may be swapped out anew.
  EXPECT_TRUE(swap_files().empty());
  EXPECT_EQ(paint.swap_copy->state, 0);
  // Restoring moves each entry from the done list back to pending, which is what lets the next
  // pass write it again.
  EXPECT_EQ(store_.pending.size(), 2);
  EXPECT_TRUE(idle());
  EXPECT_EQ(tiles_with_data(paint.grid), 0);
  ASSERT_TRUE(swap_restore(&paint));
  EXPECT_EQ(snapshot(paint.grid), paint_before);
}

TEST_F(SwapStore, FileNamesCarryTheProcessAndASerialInTheTempFolder) {
  paint_record a(&mgr_, 1, 1), b(&mgr_, 1, 1);
  store_.RegisterTiles(&a, &a.grid);
  store_.RegisterTiles(&b, &b.grid);
  const AnsiString prefix = private_dir() + "/qv" + std::to_string(::getpid()) + "_";
  EXPECT_EQ(a.swap_copy->file_name, prefix + std::to_string(a.swap_copy->serial) + ".tmp");
  // Serials are counted for the whole process, so only their distance can be tested, not their
  // values.
  EXPECT_EQ(b.swap_copy->serial, a.swap_copy->serial + 1);
  EXPECT_EQ(next_temp_file_serial(), b.swap_copy->serial + 1);

  // An empty setting falls back to the system's folder. The change reaches the next entry because
  // nothing here calls read_temp_dir_setting, which would hold the value for the whole run.
  config_set_string(&config_, "temp_dir", "");
  paint_record c(&mgr_, 1, 1);
  store_.RegisterTiles(&c, &c.grid);
  EXPECT_EQ(extract_file_dir(c.swap_copy->file_name), system_temp_dir() + "/qv-" + std::to_string(::geteuid()));
}

// Swap files hold picture data in a shared temporary folder: they go into a folder of the user's
// own that nobody else may enter, and a file is always created anew, never opened: a file or a
// link someone placed under its name is not written into.
TEST_F(SwapStore, FilesGoIntoAPrivateFolderAndAreNeverOpenedThroughALink) {
  paint_record rec(&mgr_, 3, 3);
  fill_paint_grid(rec.grid, mgr_);
  store_.RegisterTiles(&rec, &rec.grid);
  // The name is settled at registration, before any file exists, which lets the test put a link in
  // its place first.
  const AnsiString name = rec.swap_copy->file_name;
  EXPECT_EQ(extract_file_dir(name), private_dir());
  const AnsiString victim = dir_.file("victim.txt");
  qvtest::write_file(victim, "keep");
  ASSERT_EQ(::mkdir(private_dir().c_str(), 0755), 0);  // a folder left open to others is closed
  ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
  EXPECT_TRUE(idle());
  // Idle deletes whatever has the name, here the link and not its target, and then insists on
  // creating a new file.
  EXPECT_EQ(rec.swap_copy->state, 3);
  EXPECT_EQ(qvtest::read_file(victim), "keep");
  struct stat st{};
  // lstat looks at the name itself; stat would follow a surviving link and report the regular file
  // behind it.
  ASSERT_EQ(::lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(private_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(swap_restore(&rec));
  EXPECT_EQ(tiles_with_data(rec.grid), 4);
}

// A link (or a file) in the place of the private folder is never used: swapping fails and the data
// stays in memory.
TEST_F(SwapStore, SomethingElseInThePlaceOfThePrivateFolderIsNotUsed) {
  const AnsiString elsewhere = dir_.file("elsewhere");
  // The target is a folder of this user with the right mode, so the link itself is the only ground
  // for refusing it.
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  for (bool link : {true, false}) {
    SCOPED_TRACE(link);
    if (link)
      ASSERT_EQ(::symlink(elsewhere.c_str(), private_dir().c_str()), 0);
    else
      qvtest::write_file(private_dir(), "not a folder");
    expect_write_to_fail_keeping_the_data();
    EXPECT_TRUE(find_files(elsewhere + "/*").empty());
    ::unlink(private_dir().c_str());
  }
}

// A run that crashed leaves its swap files behind: a new store removes those whose process is
// gone, and keeps those of running processes and anything not named like a swap file.
TEST_F(SwapStore, ANewStoreRemovesTheSwapFilesOfEndedRuns) {
  ASSERT_EQ(::mkdir(private_dir().c_str(), 0700), 0);
  // A process that has ended: a child that exits at once, waited for.
  const pid_t ended = ::fork();
  // _exit skips destructors and exit handlers; a normal exit would run the test program's clean-up
  // a second time in the child.
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  int status = 0;
  // The wait is needed: until it is reaped, an ended child still has a process entry, kill(pid, 0)
  // succeeds, and its file would be kept.
  ASSERT_EQ(::waitpid(ended, &status, 0), ended);
  const AnsiString stale = private_dir() + "/qv" + std::to_string(ended) + "_7.tmp";
  // The parent is alive and is not this process, so this name passes the own-process check and is
  // kept by the kill probe.
  const AnsiString running = private_dir() + "/qv" + std::to_string(::getppid()) + "_7.tmp";
  // Kept by the comparison with getpid, whatever the serial, since another store in this process
  // may still use it.
  const AnsiString mine = private_dir() + "/qv" + std::to_string(::getpid()) + "_999999.tmp";
  // Carries an ended process's number, so only the ending of the name protects it.
  const AnsiString other = private_dir() + "/qv" + std::to_string(ended) + "_7.tmp.keep";
  for (const AnsiString& f : {stale, running, mine, other}) qvtest::write_file(f, "x");
  { c_temp_files fresh(&mgr_, &sc_mgr_); }
  EXPECT_FALSE(file_exists(stale));
  EXPECT_TRUE(file_exists(running));
  EXPECT_TRUE(file_exists(mine));
  EXPECT_TRUE(file_exists(other));
}

TEST_F(SwapStore, ARecordWithoutTilesWritesOnlyItsCount) {
  paint_record rec(&mgr_, 2, 2);
  store_.RegisterTiles(&rec, &rec.grid);
  const AnsiString name = rec.swap_copy->file_name;
  // PickLargest takes its first candidate whatever the size, so an entry with nothing to save is
  // still written and completed.
  EXPECT_TRUE(idle());
  EXPECT_EQ(qvtest::read_file(name), std::string(4, '\0'));
  struct stat st{};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // picture data in a shared folder: private to this user
  EXPECT_TRUE(swap_restore(&rec));
}

TEST_F(SwapStore, LargestEntryGoesFirstAndRowsAreNeverSplit) {
  paint_record small(&mgr_, 2, 1), large(&mgr_, 2, 3), equal(&mgr_, 2, 3);
  // Noise does not pack, so each tile takes its full 16384 bytes and the file sizes below can be
  // worked out.
  set_raw(*small.grid.get(0, 0), mgr_, noise_pixels(1));
  for (paint_record* r : {&large, &equal})
    for (int row = 0; row < 3; ++row) set_raw(*r->grid.get(1, row), mgr_, noise_pixels(row + 2));
  // The small record is registered first, which shows that size and not order decides; order only
  // settles the tie between the other two.
  for (paint_record* r : {&small, &large, &equal}) store_.RegisterTiles(r, &r->grid);

  // Every clock reading is 10 ms later: each row costs 10 ms.
  hook_scope<decltype(clock_hook)> ticking(clock_hook, [this] { return now_ += 10; });
  // Less than the cost of one row. The row is still finished, which takes the budget below zero
  // and ends the pass.
  int budget = 5;
  bool done = true;
  store_.Idle(budget, done);
  EXPECT_FALSE(done);
  EXPECT_LT(budget, 0);
  EXPECT_EQ(store_.current, large.swap_copy);  // the earlier of the two largest
  EXPECT_EQ(large.swap_copy->state, 1);
  EXPECT_EQ(file_size(large.swap_copy->file_name), 4 + 12 + 16384);  // exactly one row
  // The row already on disk keeps its blocks too; they are freed only once the whole file is
  // complete.
  EXPECT_EQ(tiles_with_data(large.grid), 3);

  budget = 5;
  done = true;
  store_.Idle(budget, done);
  EXPECT_FALSE(done);
  EXPECT_EQ(file_size(large.swap_copy->file_name), 4 + 2 * (12 + 16384));
  // Enough for the five rows left, one of the large record, three of its equal and one of the
  // small, and for closing three files.
  budget = 1000;
  done = true;
  store_.Idle(budget, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(large.swap_copy->state, 3);
  EXPECT_EQ(equal.swap_copy->state, 3);
  EXPECT_EQ(small.swap_copy->state, 3);
  EXPECT_EQ(store_.done_list[0], large.swap_copy);
  EXPECT_EQ(store_.done_list[1], equal.swap_copy);
}

TEST_F(SwapStore, ADamagedFileFailsRestoreAndLeavesTheRecordAlone) {
  // Each kind is aimed at a different check: the file's presence, running out of bytes, bytes
  // after the end, the content, and a tile's size field.
  enum class damage { deleted, truncated, extended, flipped_byte, wrong_size_field };
  for (damage d : {damage::deleted, damage::truncated, damage::extended, damage::flipped_byte,
                   damage::wrong_size_field}) {
    SCOPED_TRACE(static_cast<int>(d));
    paint_record rec(&mgr_, 3, 3);
    fill_paint_grid(rec.grid, mgr_);
    store_.RegisterTiles(&rec, &rec.grid);
    ASSERT_TRUE(idle());
    const AnsiString name = rec.swap_copy->file_name;
    const std::string good = qvtest::read_file(name);
    // Taken while swapped out, so it holds the slots' forms with empty blocks; a failed restore
    // must leave exactly this.
    const auto swapped = snapshot(rec.grid);
    std::string bad = good;
    switch (d) {
      case damage::deleted: delete_file(name); break;
      case damage::truncated: bad.resize(bad.size() - 100); break;
      case damage::extended: bad += "x"; break;
      case damage::flipped_byte: bad[bad.size() / 2] ^= 0x40; break;
      // The count takes bytes 0 to 3, the first tile's column 4 to 7 and its row 8 to 11, so byte
      // 12 starts its size.
      case damage::wrong_size_field: bad[12] ^= 1; break;
    }
    // Skipped for the deleted case, as writing would create the file again.
    if (d != damage::deleted) qvtest::write_file(name, bad);
    EXPECT_FALSE(swap_restore(&rec));
    EXPECT_EQ(snapshot(rec.grid), swapped);  // no block given to any tile
    // Still swapped out after the failure, so a later restore reads the file again.
    EXPECT_EQ(rec.swap_copy->state, 3);

    // Put right again, the same record comes back.
    qvtest::write_file(name, good);
    EXPECT_TRUE(swap_restore(&rec));
    EXPECT_EQ(tiles_with_data(rec.grid), 4);
  }
}

TEST_F(SwapStore, AFailedWriteLosesNothing) {
  paint_record rec(&mgr_, 3, 3);
  fill_paint_grid(rec.grid, mgr_);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) pack_tile(rec.grid.get(c, r));
  // The tiles are packed beforehand because writing packs them; otherwise the failed write would
  // change their form and the snapshots would differ.
  const auto before = snapshot(rec.grid);
  store_.RegisterTiles(&rec, &rec.grid);

  {  // The disk fills up once the first tile is out.
    hook_scope<decltype(file_write_fault)> full(file_write_fault,
                                                 [](const AnsiString&, long long pos, long long) { return pos > 100; });
    // One attempt beyond the limit: the first three fail and count up, while the fourth finds no
    // eligible entry, so the count stays at 3.
    for (int attempt = 1; attempt <= swap_write_attempts + 1; ++attempt) {
      EXPECT_TRUE(idle());
      EXPECT_EQ(snapshot(rec.grid), before);
      EXPECT_TRUE(swap_files().empty());
      EXPECT_EQ(rec.swap_copy->state, 0);
      EXPECT_EQ(rec.swap_copy->write_failures, std::min(attempt, swap_write_attempts));
      EXPECT_EQ(store_.current, nullptr);
    }
  }
  // Given up on: it stays in memory, also once the disk has room again.
  EXPECT_TRUE(idle());
  EXPECT_EQ(rec.swap_copy->state, 0);
  // At state 0 restoring reads no file and simply reports that the data is present.
  EXPECT_TRUE(swap_restore(&rec));
  EXPECT_EQ(snapshot(rec.grid), before);
}

TEST_F(SwapStore, AFailedWriteIsRetriedOnALaterPass) {
  paint_record rec(&mgr_, 3, 3);
  fill_paint_grid(rec.grid, mgr_);
  store_.RegisterTiles(&rec, &rec.grid);
  {
    hook_scope<decltype(file_write_fault)> full(file_write_fault,
                                                 [](const AnsiString&, long long, long long) { return true; });
    EXPECT_TRUE(idle());
  }
  // One failure is below the limit of three, so the entry remains eligible once the fault hook is
  // gone.
  EXPECT_EQ(rec.swap_copy->write_failures, 1);
  EXPECT_TRUE(idle());
  EXPECT_EQ(rec.swap_copy->state, 3);
  EXPECT_TRUE(swap_restore(&rec));
  EXPECT_EQ(tiles_with_data(rec.grid), 4);
}

TEST_F(SwapStore, AnUnwritableFolderKeepsTheData) {
  // The parent folder does not exist either, so the swap folder cannot be made. That error is
  // raised inside Idle's try block and counts as a failed write.
  config_set_string(&config_, "temp_dir", dir_.file("missing/folder"));
  expect_write_to_fail_keeping_the_data();
}

TEST_F(SwapStore, DroppingOrRestoringARecordMidWriteDeletesThePartialFile) {
  hook_scope<decltype(clock_hook)> ticking(clock_hook, [this] { return now_ += 5; });
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop);
    auto rec = std::make_unique<paint_record>(&mgr_, 3, 3);
    fill_paint_grid(rec->grid, mgr_);
    store_.RegisterTiles(rec.get(), &rec->grid);
    // One row costs more than this, and further rows remain, so the pass stops with the file open
    // and the entry at state 1.
    int budget = 1;
    bool done = true;
    store_.Idle(budget, done);
    ASSERT_EQ(rec->swap_copy->state, 1);
    ASSERT_EQ(swap_files().size(), 1u);
    if (drop) {
      rec.reset();  // the record's destructor unregisters it
      EXPECT_TRUE(store_.pending.empty());
    } else {
      // The blocks never left memory, so restoring only abandons the write; nothing is read from
      // the partial file.
      EXPECT_TRUE(swap_restore(rec.get()));
      EXPECT_EQ(rec->swap_copy->state, 0);
      EXPECT_EQ(tiles_with_data(rec->grid), 4);
    }
    EXPECT_EQ(store_.current, nullptr);
    EXPECT_EQ(store_.stream, nullptr);
    EXPECT_TRUE(swap_files().empty());
  }
}

TEST_F(SwapStore, DeletingRecordsAndTheStoreRemovesTheirFiles) {
  auto rec = std::make_unique<paint_record>(&mgr_, 3, 3);
  fill_paint_grid(rec->grid, mgr_);
  store_.RegisterTiles(rec.get(), &rec->grid);
  EXPECT_TRUE(idle());
  EXPECT_EQ(swap_files().size(), 1u);
  rec.reset();
  EXPECT_TRUE(swap_files().empty());
  EXPECT_TRUE(store_.done_list.empty());

  paint_record kept(&mgr_, 1, 1);
  set_raw(*kept.grid.get(0, 0), mgr_, noise_pixels());
  {
    // A second store that the hook does not know about, so the record belongs to it alone.
    c_temp_files other(&mgr_, &sc_mgr_);
    other.RegisterTiles(&kept, &kept.grid);
    bool done = true;
    int budget = 100;
    other.Idle(budget, done);
    EXPECT_EQ(swap_files().size(), 1u);
  }
  EXPECT_TRUE(swap_files().empty());
  // The dying store clears the pointer. Without that, the record's own destructor would pass a
  // deleted entry to the fixture's store.
  EXPECT_EQ(kept.swap_copy, nullptr);
}

TEST_F(SwapStore, EntryPointsWithoutAStore) {
  hook_scope<decltype(get_temp_files)> none(get_temp_files, [] { return nullptr; });
  paint_record rec(&mgr_, 1, 1);
  swap_register(&rec);
  swap_register(nullptr);
  EXPECT_EQ(rec.swap_copy, nullptr);
  // With no store, the answer depends only on whether the record has a swap copy, and this one has
  // none.
  EXPECT_TRUE(swap_restore(&rec));
  EXPECT_FALSE(swap_restore(nullptr));
  swap_unregister(&rec);
}

TEST_F(SwapStore, TheSwitchAndTheEnabledFlagStopSwapping) {
  paint_record rec(&mgr_, 3, 3);
  fill_paint_grid(rec.grid, mgr_);
  store_.RegisterTiles(&rec, &rec.grid);
  store_.enabled = 0;
  EXPECT_TRUE(idle());
  EXPECT_EQ(rec.swap_copy->state, 0);
  store_.enabled = 1;
  swap_switch = false;
  EXPECT_TRUE(idle());
  // The switch is global, unlike the store's enabled flag, so it must be set back or the tests
  // that follow would swap nothing.
  swap_switch = true;
  EXPECT_EQ(rec.swap_copy->state, 0);
}

// Seeds of the swap-file fuzz target: the files of both grids, one cut short and a bare count.
TEST(SwapFileSeeds, Write) {
  const char* folder = std::getenv("QV_SWAP_SEED_DIR");
  if (!folder) GTEST_SKIP() << "QV_SWAP_SEED_DIR is not set";
  TileMgr mgr;
  ScTileMgr sc_mgr;
  Tiles paint(&mgr, 3, 3);
  fill_paint_grid(paint, mgr);
  ScTiles select(&sc_mgr, 2, 2);
  fill_select_grid(select, sc_mgr);
  // Built without a store or a record: writing to a memory stream needs only the grid.
  c_utf_paint paint_copy(nullptr, &paint);
  c_utf_select_paint select_copy(nullptr, &select);
  TMemoryStream paint_file, select_file;
  swap_out(paint_copy, paint_file);
  swap_out(select_copy, select_file);
  // The leading byte tells the grids apart, 0 for image copies and 1 for selection copies. The
  // bare count is thus five zero bytes: that byte and a 4-byte count of 0.
  const std::pair<const char*, std::string> seeds[] = {
      {"image_copies", '\0' + paint_file.bytes()},
      {"selection_copies", '\1' + select_file.bytes()},
      {"truncated", '\0' + paint_file.bytes().substr(0, 600)},
      {"count_only", std::string(5, '\0')},
  };
  for (const auto& [name, bytes] : seeds) qvtest::write_file(AnsiString(folder) + "/" + name, bytes);
}

// --- records on a picture's stacks ---

namespace {

// Adds the tile pools and a picture. The picture comes last and so is destroyed first, while the
// pools and the store its records unregister from still exist.
struct SwapUndo : SwapStore {
  hook_scope<decltype(get_tile_mgr)> pool_{get_tile_mgr, [this] { return &mgr_; }};
  hook_scope<decltype(get_sc_tile_mgr)> sc_pool_{get_sc_tile_mgr, [this] { return &sc_mgr_; }};
  std::unique_ptr<Pic> pic = std::make_unique<Pic>(&mgr_, 200, 130);

  std::vector<bytes> pixels(Layer* layer) const { return layer_tile_pixels(layer, pic->tiles_x, pic->tiles_y); }
};

}  // namespace

TEST_F(SwapUndo, OnlyPaintAndSelectionRecordsGetASwapCopy) {
  UndoPaintData paint(&mgr_, 2, 2);
  UndoSelectData select(&sc_mgr_, 2, 2);
  c_undo_saved saved;
  for (UndoData* r : {static_cast<UndoData*>(&paint), static_cast<UndoData*>(&select), static_cast<UndoData*>(&saved)})
    swap_register(r);
  // The class of the entry follows the record's grid, since it decides how the tiles are written
  // and checked.
  EXPECT_NE(dynamic_cast<c_utf_paint*>(paint.swap_copy), nullptr);
  EXPECT_NE(dynamic_cast<c_utf_select_paint*>(select.swap_copy), nullptr);
  EXPECT_EQ(saved.swap_copy, nullptr);
  EXPECT_EQ(store_.pending.size(), 2);
}

TEST_F(SwapUndo, UndoReadsASwappedRecordBackOrRefusesAndKeepsThePicture) {
  Layer* layer = pic->layers->new_layer(0);
  // Fills tiles (0,0), (1,1) and (2,0), each with its own noise, so a block restored to the wrong
  // slot would show.
  for (int i = 0; i < 3; ++i) set_raw(*layer->GetImageTile(i, i % 2), mgr_, noise_pixels(static_cast<unsigned>(i)));
  const auto original = pixels(layer);
  {
    Filter f(layer);
    // Inverts red, for instance 10 becomes 245, so the filtered and original pixels clearly
    // differ.
    for (int i = 0; i < 256; ++i) f.red[i] = static_cast<unsigned char>(255 - i);
    f.Commit();
  }
  UndoData* record = pic->undo_stack.back();
  ASSERT_NE(record->swap_copy, nullptr);  // registered when pushed
  const auto filtered = pixels(layer);
  EXPECT_TRUE(idle());
  ASSERT_EQ(record->swap_copy->state, 3);
  const AnsiString name = record->swap_copy->file_name;
  const std::string good = qvtest::read_file(name);

  delete_file(name);
  // The result 0 means refused: the record stays on top of the stack, so undo can be tried again
  // once its file is readable.
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_EQ(pic->undo_stack.back(), record);
  EXPECT_EQ(pixels(layer), filtered);
  qvtest::write_file(name, good.substr(0, good.size() - 10));
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_EQ(pixels(layer), filtered);

  qvtest::write_file(name, good);
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pixels(layer), original);
  EXPECT_TRUE(swap_files().empty());  // the applied record went with its file
  ASSERT_FALSE(pic->redo_stack.empty());
  EXPECT_NE(pic->redo_stack.back()->swap_copy, nullptr);  // the inverse is registered too
  // Swaps out the inverse record as well, so the redo below has to read its data back from a file.
  EXPECT_TRUE(idle());
  EXPECT_EQ(pic->Redo(), 5);
  EXPECT_EQ(pixels(layer), filtered);
}
