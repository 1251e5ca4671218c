#pragma once
// The undo swap store: while the machine's memory load is high, idle passes write the tile data
// of registered undo records to temporary files (largest first) and free it; before a record is
// applied its data is read back. The application creates one store for the whole run.
//
// Ownership: the store owns every entry, on the pending list (data in memory) or the done list
// (swapped out); a record's swap_copy points at its entry. An entry lives until its record is
// deleted, or until the store dies, and takes its file with it. At most one entry is being
// written (current) through the one open stream. A write that fails deletes the partial file and
// leaves the entry pending with its data; after a few failures the store stops trying it.
// Main thread only.

#include <memory>

#include "document/undo/temp_file.h"
#include "document/tiles/tile_mgr.h"
#include "document/undo/undo_swap.h"
#include "foundation/ptrvector.h"
#include "platform/hook.h"

class TFileStream;

namespace paint {

class UndoData;

class c_temp_files {
 public:
  c_temp_files(TileMgr* tiles, ScTileMgr* sc_tiles);
  ~c_temp_files();
  c_temp_files(const c_temp_files&) = delete;
  c_temp_files& operator=(const c_temp_files&) = delete;

  // Gives a record of a swappable kind its swap copy, pending; other records are ignored.
  void Register(UndoData* record);
  // The same for a record whose image copies (4-byte grid) or selection copies (1-byte grid)
  // are known; a record that already has a swap copy is left alone.
  void RegisterTiles(UndoData* record, Tiles* image_copies);
  void RegisterTiles(UndoData* record, ScTiles* selection_copies);
  // True when the record's data is in memory, or has been read back; false when its file is
  // gone, damaged or unreadable (the record then stays as it was, its data not present).
  bool Restore(UndoData* record);
  // Drops the record's swap copy and its file.
  void Unregister(UndoData* record);
  // One idle pass: writes while the load is at the threshold or above and budget remains.
  void Idle(int& budget, bool& done);

  c_temp_file* current = nullptr;
  std::unique_ptr<TFileStream> stream;
  ptrvector<c_temp_file> done_list;  // owned
  ptrvector<c_temp_file> pending;    // owned
  uint8_t enabled = 1;
  TileMgr* tile_mgr;
  ScTileMgr* sc_tile_mgr;

 private:
  void Add(UndoData* record, c_undo_temp_file* entry);
  c_temp_file* PickLargest() const;
  // Closes the stream, deletes the partial file and puts the entry back to state 0.
  void AbandonWrite(c_temp_file* entry);
  void FinishWrite();
};

// Removes the swap files in the swap folder whose process has ended (a run that crashed); the
// store does it when it is created.
void remove_stale_swap_files();

// Memory load (percent) at which swapping starts.
constexpr uint32_t swap_memory_load = 80;
// Failed writes after which an entry is kept in memory for good.
constexpr int swap_write_attempts = 3;

// Turns the whole mechanism on or off; on, and left so by the program.
extern bool swap_switch;

// The application's store; null while there is none.
extern hook<c_temp_files*()> get_temp_files;

// Entry points for the picture and the records; each does nothing without a store.
void swap_register(UndoData* record);
// False for a null record; true without a store (nothing can have been swapped out).
bool swap_restore(UndoData* record);
void swap_unregister(UndoData* record);

// Routes the undo stacks' swap hooks to the entry points above for its lifetime; the application
// holds one from start-up to shutdown, beside the store it serves through get_temp_files.
class swap_store_link {
 public:
  swap_store_link();

 private:
  hook_scope<decltype(undo_swap_register)> register_;
  hook_scope<decltype(undo_swap_unregister)> unregister_;
  hook_scope<decltype(undo_swap_restore)> restore_;
};

}  // namespace paint
