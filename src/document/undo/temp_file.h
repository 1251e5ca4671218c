#pragma once
// A swap copy: the part of one undo record's tile data that the swap store can move to a
// temporary file while memory is short, and bring back before the record is applied.
//
// Protocol: state 0 (data in memory) -> 1 (file being written, whole tile rows per idle pass)
// -> 3 (file complete and verified, tile blocks freed). The record's tiles are freed only after
// the file is closed and checked; any failure on the way deletes the file and leaves the entry at
// state 0 with its data untouched. Reading back checks every field against what was written
// (count, positions, sizes, the form each tile's kind and mode requires, the end of the file and
// a checksum of all bytes) and gives the tiles their blocks only when all of it matches, so a
// damaged file is reported and never applied. Slots keep their mode, kind and colour while
// their blocks are swapped out. The entry's file is deleted with the entry.

#include <cstdint>
#include <vector>

#include "document/tiles/tiles.h"
#include "platform/ansi_string.h"

class TStream;

namespace paint {

class UndoData;

class c_temp_file {
 public:
  c_temp_file();  // takes the next serial and its file name
  virtual ~c_temp_file();
  c_temp_file(const c_temp_file&) = delete;
  c_temp_file& operator=(const c_temp_file&) = delete;

  // Reads the file written by WriteChunk back into the tiles. False (tiles untouched) when the
  // bytes are not exactly what was written; stream errors and qv_bad_alloc propagate, also
  // leaving the tiles untouched.
  virtual bool ReadBack(TStream& stream) = 0;
  // Writes whole tile rows until the budget (milliseconds, reduced by the time taken) is spent.
  // Returns true when the file is complete; otherwise clears done. Stream errors propagate.
  virtual bool WriteChunk(TStream& stream, int& budget, bool& done) = 0;
  // Frees the blocks of the tiles that were written; mode, kind and colour stay.
  virtual void FreeData() = 0;

  // Back to state 0 with no file, so the next write starts afresh.
  void RestartWrite();
  // True when the file holds exactly the bytes written (by count) since the last restart.
  bool FileComplete() const;
  void RemoveFile();

  int32_t estimated_size = 0;
  int32_t serial;
  uint8_t state = 0;  // 0 new, 1 being written, 2 written, 3 swapped out
  AnsiString file_name;
  uint8_t file_created = 0;
  int write_failures = 0;  // failed attempts; the store gives up on the entry after a few

 protected:
  virtual void ResetCursor() = 0;
  // Writes and reads through these so the byte count and checksum follow every field.
  void put(TStream& stream, const void* p, size_t n);
  void get(TStream& stream, void* p, size_t n, uint64_t& hash);

  uint64_t bytes_written_ = 0;
  uint64_t checksum_;
};

// Process-wide serial counter of swap copies: the next number to be handed out.
int32_t next_temp_file_serial();

// The temporary folder: the "temp_dir" setting when it is not empty, else the system's. Once the
// application has read the setting at start-up (read_temp_dir_setting) that value holds for the
// rest of the run, so a folder chosen later never moves the swap files of the running process.
AnsiString get_temp_dir();
void read_temp_dir_setting();
// The folder of swap files: "qv-<user id>" in the temporary folder, which only this user may
// enter, so that no other user can read the files or put a file or link in their way.
AnsiString swap_dir();
// Makes the swap folder when it is missing; throws EFOpenError when it cannot, or when what has
// its name is not a folder of this user (a link, another user's folder), which is never used.
void ensure_swap_dir();

class c_undo_temp_file : public c_temp_file {
 public:
  explicit c_undo_temp_file(UndoData* r) : record(r) {}
  UndoData* record;
};

// How the two grid forms are written: 4-byte image copies are packed first, 1-byte selection
// copies never are.
struct c_tile_types {
  using grid_type = Tiles;
  using tile_type = tile4;
  static constexpr int32_t estimate = 16384;
  static void pack(tile_type* t);
  // Whether a block of n bytes is what the slot's kind and mode require, and decodes.
  static bool block_fits(const tile_type& slot, const unsigned char* block, int32_t n);
};

struct c_select_tile_types {
  using grid_type = ScTiles;
  using tile_type = tile1;
  static constexpr int32_t estimate = 4096;
  static void pack(tile_type*) {}
  static bool block_fits(const tile_type& slot, const unsigned char* block, int32_t n);
};

// The cursor over a record's grid: the next tile to be written.
template <class Types>
class t_tf_tiles {
 public:
  explicit t_tf_tiles(typename Types::grid_type* g) : tiles(g) {}
  virtual ~t_tf_tiles() = default;

  typename Types::grid_type* tiles;  // the record's, not owned
  int col = 0;
  int row = 0;
};

// The written form of one grid: count, then per tile holding data its column, row, byte size
// and block, rows from the top, left to right.
template <class Types>
class t_utf_tiles : public c_undo_temp_file {
 public:
  t_utf_tiles(UndoData* record, typename Types::grid_type* grid);

  bool ReadBack(TStream& stream) override;
  bool WriteChunk(TStream& stream, int& budget, bool& done) override;
  void FreeData() override;

  t_tf_tiles<Types> cursor;

 protected:
  void ResetCursor() override;

 private:
  struct written_tile {
    int32_t col, row, size;
  };
  std::vector<written_tile> written_;
  int32_t count_ = 0;
};

class c_utf_paint : public t_utf_tiles<c_tile_types> {
 public:
  using t_utf_tiles::t_utf_tiles;
};

class c_utf_select_paint : public t_utf_tiles<c_select_tile_types> {
 public:
  using t_utf_tiles::t_utf_tiles;
};

extern template class t_utf_tiles<c_tile_types>;
extern template class t_utf_tiles<c_select_tile_types>;

}  // namespace paint
