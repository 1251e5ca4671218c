#include "document/undo/temp_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "document/undo/undo_data.h"
#include "document/undo/undo_paint.h"
#include "foundation/dprint.h"
#include "foundation/memory_status.h"
#include "platform/clock.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace paint {

namespace {

// The record of a lifted selection: a paint record whose image copies are swapped alike.
constexpr uint8_t kind_move_select = 23;

}  // namespace

bool swap_switch = true;

hook<c_temp_files*()> get_temp_files([]() -> c_temp_files* { return nullptr; });

void swap_register(UndoData* record) {
  c_temp_files* store = get_temp_files();
  if (record && store) store->Register(record);
}

bool swap_restore(UndoData* record) {
  if (!record) return false;
  c_temp_files* store = get_temp_files();
  return store ? store->Restore(record) : record->swap_copy == nullptr;
}

void swap_unregister(UndoData* record) {
  c_temp_files* store = get_temp_files();
  if (record && store) store->Unregister(record);
}

swap_store_link::swap_store_link()
    : register_(undo_swap_register, [](Pic*, UndoData* record) { swap_register(record); }),
      unregister_(undo_swap_unregister, swap_unregister),
      restore_(undo_swap_restore, swap_restore) {}

c_temp_files::c_temp_files(TileMgr* tiles, ScTileMgr* sc_tiles) : tile_mgr(tiles), sc_tile_mgr(sc_tiles) {
  remove_stale_swap_files();
}

// Swap files outlive a run that crashed: those of a process that is gone are removed. Only in the
// user's own swap folder, and only names of the form the store gives its files.
void remove_stale_swap_files() {
  try {
    ensure_swap_dir();
  } catch (const std::exception&) {
    return;
  }
  const AnsiString dir = swap_dir();
  for (const dir_entry& e : find_files(dir + "/qv*.tmp")) {
    if (e.is_dir) continue;
    long pid = 0, serial = 0;
    int used = 0;
    if (std::sscanf(e.name.c_str(), "qv%ld_%ld.tmp%n", &pid, &serial, &used) != 2 ||
        used != static_cast<int>(e.name.size()) || pid <= 0)
      continue;
    if (pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    delete_file(dir + "/" + e.name);
  }
}

c_temp_files::~c_temp_files() {
  stream.reset();
  for (auto* list : {&done_list, &pending}) {
    for (c_temp_file* e : *list) {
      if (auto* u = dynamic_cast<c_undo_temp_file*>(e); u && u->record) u->record->swap_copy = nullptr;
      delete e;
    }
    list->clear();
  }
  current = nullptr;
}

void c_temp_files::Register(UndoData* record) {
  if (!record || record->swap_copy) return;
  if (record->kind == undo_kind_paint || record->kind == kind_move_select) {
    if (auto* paint = dynamic_cast<UndoPaintData*>(record)) RegisterTiles(record, paint->image_copies.get());
  } else if (record->kind == undo_kind_select) {
    if (auto* select = dynamic_cast<UndoSelectData*>(record)) RegisterTiles(record, select->copies.get());
  }
}

void c_temp_files::RegisterTiles(UndoData* record, Tiles* image_copies) {
  if (record && !record->swap_copy) Add(record, new c_utf_paint(record, image_copies));
}

void c_temp_files::RegisterTiles(UndoData* record, ScTiles* selection_copies) {
  if (record && !record->swap_copy) Add(record, new c_utf_select_paint(record, selection_copies));
}

void c_temp_files::Add(UndoData* record, c_undo_temp_file* entry) {
  record->swap_copy = entry;
  pending.push_back(entry);
}

c_temp_file* c_temp_files::PickLargest() const {
  c_temp_file* best = nullptr;
  for (c_temp_file* e : pending)
    if (e->write_failures < swap_write_attempts && (!best || e->estimated_size > best->estimated_size)) best = e;
  return best;
}

void c_temp_files::AbandonWrite(c_temp_file* entry) {
  if (entry == current) {
    stream.reset();
    current = nullptr;
  }
  entry->RestartWrite();
}

void c_temp_files::FinishWrite() {
  stream->Sync();
  stream->Close();
  stream.reset();
  if (!current->FileComplete()) throw EWriteError("swap file \"" + current->file_name + "\" is incomplete");
}

void c_temp_files::Idle(int& budget, bool& done) {
  if (!swap_switch || !enabled) return;
  // Nothing waits to be written: the memory load (a read of the system's figures) is not needed.
  if (!current && !PickLargest()) return;
  const uint32_t load = get_memory_status().load;
  while (budget > 0) {
    if (load < swap_memory_load) return;
    if (!current) {
      current = PickLargest();
      if (!current) return;
    }
    c_temp_file* entry = current;
    try {
      if (!stream) {
        entry->RestartWrite();
        // In the user's own folder, a new file that only this user may read: nothing another user
        // made (a file, a link) is ever written into. A file of the name can only be a leftover
        // of this user's, so it goes first.
        ensure_swap_dir();
        delete_file(entry->file_name);
        stream = std::make_unique<TFileStream>(entry->file_name, fmCreateNew, 0600);
        entry->file_created = 1;
      }
      entry->state = 1;
      if (!entry->WriteChunk(*stream, budget, done)) return;
      entry->state = 2;
      const uint32_t start = timeGetTime();
      FinishWrite();
      budget -= static_cast<int>(timeGetTime() - start);
    } catch (const std::exception& e) {
      // A full disk, a vanished folder or no memory to pack: keep the data, drop the file.
      ++entry->write_failures;
      AbandonWrite(entry);
      dprint(AnsiString("swap file not written: ") + e.what());
      return;
    }
    entry->state = 3;
    entry->FreeData();
    pending.remove(entry);
    done_list.push_back(entry);
    current = nullptr;
  }
}

bool c_temp_files::Restore(UndoData* record) {
  c_temp_file* entry = record ? record->swap_copy : nullptr;
  if (!entry) return true;
  // Data still in memory: stop any write in progress, so nothing reads the tiles behind the
  // record's back while it is applied.
  if (entry->state != 3) {
    if (entry->state != 0) AbandonWrite(entry);
    return true;
  }
  if (!entry->file_created || !file_exists(entry->file_name)) return false;
  bool ok = false;
  try {
    TFileStream in(entry->file_name, fmOpenRead);
    ok = entry->ReadBack(in);
  } catch (const std::exception& e) {
    dprint(AnsiString("swap file not read: ") + e.what());
    ok = false;
  }
  if (!ok) return false;
  // In memory again: the entry may be swapped out anew later.
  entry->RestartWrite();
  done_list.remove(entry);
  pending.push_back(entry);
  return true;
}

void c_temp_files::Unregister(UndoData* record) {
  c_temp_file* entry = record ? record->swap_copy : nullptr;
  if (!entry) return;
  if (entry == current) {
    stream.reset();
    current = nullptr;
  }
  record->swap_copy = nullptr;
  done_list.remove(entry);
  pending.remove(entry);
  delete entry;
}

}  // namespace paint
