#include "document/undo/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstring>
#include <memory>

#include "document/tiles/tile_pack.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/clock.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/language.h"

namespace paint {

namespace {

std::atomic<int32_t> serial_counter{0};

constexpr uint64_t hash_seed = 0xcbf29ce484222325ull;

// A running checksum of the file's fields, fed the same calls on writing and on reading.
uint64_t hash_bytes(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  h = (h ^ n) * 0x100000001b3ull;
  for (; n >= 8; b += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, b, 8);
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  }
  for (; n; ++b, --n) h = (h ^ *b) * 0x100000001b3ull;
  return h;
}

struct block_free {
  void operator()(unsigned char* p) const { task_mem_free(p); }
};
using block_ptr = std::unique_ptr<unsigned char, block_free>;

}  // namespace

int32_t next_temp_file_serial() { return serial_counter.load(); }

namespace {

bool g_temp_dir_read = false;
AnsiString g_temp_dir_setting;

}  // namespace

void read_temp_dir_setting() {
  g_temp_dir_setting = config_get_string(get_main_config(), "temp_dir", AnsiString());
  g_temp_dir_read = true;
}

AnsiString get_temp_dir() {
  AnsiString dir = g_temp_dir_read ? g_temp_dir_setting : config_get_string(get_main_config(), "temp_dir", AnsiString());
  if (dir.empty()) return system_temp_dir();
  dir = to_native_path(dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

AnsiString swap_dir() { return get_temp_dir() + "/qv-" + std::to_string(::geteuid()); }

void ensure_swap_dir() {
  const AnsiString dir = swap_dir();
  auto refuse = [&dir](int error) {
    throw EFOpenError(AnsiString(tr("Cannot use the folder \"", "フォルダ \"")) + dir +
                      tr("\" for undo data: ", "\" を取り消しデータに使えません: ") + file_error_reason(error) + tr(".", "。"));
  };
  if (::mkdir(dir.c_str(), 0700) == 0) return;
  if (errno != EEXIST) refuse(errno);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) refuse(errno);
  if (S_ISLNK(st.st_mode)) refuse(ELOOP);
  if (!S_ISDIR(st.st_mode)) refuse(EEXIST);
  if (st.st_uid != ::geteuid()) refuse(EACCES);
  if ((st.st_mode & 077) && ::chmod(dir.c_str(), 0700) != 0) refuse(errno);
}

// The process id keeps two running copies of the program off each other's files.
c_temp_file::c_temp_file() : serial(serial_counter.fetch_add(1)), checksum_(hash_seed) {
  file_name = swap_dir() + "/qv" + std::to_string(::getpid()) + "_" + std::to_string(serial) + ".tmp";
}

c_temp_file::~c_temp_file() { RemoveFile(); }

void c_temp_file::RemoveFile() {
  if (file_created && file_exists(file_name)) delete_file(file_name);
  file_created = 0;
}

void c_temp_file::RestartWrite() {
  RemoveFile();
  state = 0;
  bytes_written_ = 0;
  checksum_ = hash_seed;
  ResetCursor();
}

bool c_temp_file::FileComplete() const {
  return file_created && file_size(file_name) == static_cast<long long>(bytes_written_);
}

void c_temp_file::put(TStream& stream, const void* p, size_t n) {
  stream.WriteBuffer(p, static_cast<long long>(n));
  bytes_written_ += n;
  checksum_ = hash_bytes(checksum_, p, n);
}

void c_temp_file::get(TStream& stream, void* p, size_t n, uint64_t& hash) {
  stream.ReadBuffer(p, static_cast<long long>(n));
  hash = hash_bytes(hash, p, n);
}

void c_tile_types::pack(tile4* t) { pack_tile(t); }

bool c_tile_types::block_fits(const tile4& slot, const unsigned char* block, int32_t n) {
  if (slot.kind == tile_kind_bits) return n == tile4::mask_size;
  if (slot.kind == tile_kind_alpha) return n == tile4::alpha_size;
  switch (slot.mode) {
    case tile_mode_raw:
    case tile_mode_refused:
      return n == tile4::full_size;
    case tile_mode_color_alpha:
      return n == 3 + tile4::pixels;
    case tile_mode_packed: {
      if (n <= 0 || n >= tile_pack_limit) return false;
      // The planes must decode to exactly the block's length.
      tile4 probe;
      probe.data = const_cast<unsigned char*>(block);
      probe.size = n;
      probe.mode = tile_mode_packed;
      alignas(16) unsigned char pixels[tile4::full_size];
      bool ok = true;
      try {
        unpack_tile_to(&probe, pixels);
      } catch (const char*) {
        ok = false;
      }
      probe.data = nullptr;
      return ok;
    }
    default:
      return false;
  }
}

bool c_select_tile_types::block_fits(const tile1& slot, const unsigned char*, int32_t n) {
  return n == (slot.kind == tile_kind_bits ? tile1::mask_size : tile1::full_size);
}

template <class Types>
t_utf_tiles<Types>::t_utf_tiles(UndoData* record, typename Types::grid_type* grid)
    : c_undo_temp_file(record), cursor(grid) {
  int32_t n = 0;
  for (int r = 0; grid && r < grid->rows(); ++r)
    for (int c = 0; c < grid->cols(); ++c) n += tile_has_data(grid->get(c, r)) ? 1 : 0;
  estimated_size = n * Types::estimate;
}

template <class Types>
void t_utf_tiles<Types>::ResetCursor() {
  cursor.col = 0;
  cursor.row = 0;
  written_.clear();
  count_ = 0;
}

template <class Types>
bool t_utf_tiles<Types>::WriteChunk(TStream& stream, int& budget, bool& done) {
  auto* grid = cursor.tiles;
  const int cols = grid ? grid->cols() : 0;
  const int rows = grid ? grid->rows() : 0;
  if (bytes_written_ == 0) {
    count_ = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) count_ += tile_has_data(grid->get(c, r)) ? 1 : 0;
    put(stream, &count_, sizeof count_);
  }
  while (cursor.row < rows) {
    uint32_t start = timeGetTime();
    for (; cursor.col < cols; ++cursor.col) {
      auto* t = grid->get(cursor.col, cursor.row);
      Types::pack(t);
      if (!tile_has_data(t)) continue;
      const int32_t head[3] = {cursor.col, cursor.row, t->size};
      put(stream, head, sizeof head);
      put(stream, t->data, static_cast<size_t>(t->size));
      written_.push_back({cursor.col, cursor.row, t->size});
    }
    cursor.col = 0;
    ++cursor.row;
    budget -= static_cast<int>(timeGetTime() - start);
    if (budget < 0 && cursor.row < rows) {
      done = false;
      return false;
    }
  }
  // The grid must not have changed under the cursor between passes.
  if (written_.size() != static_cast<size_t>(count_)) throw EWriteError("swap copy changed while being written");
  return true;
}

template <class Types>
void t_utf_tiles<Types>::FreeData() {
  for (const written_tile& w : written_) {
    auto* t = cursor.tiles->get(w.col, w.row);
    if (!tile_has_data(t)) continue;
    tile_block_free(t->data);
    t->data = nullptr;
    t->size = 0;
  }
}

template <class Types>
bool t_utf_tiles<Types>::ReadBack(TStream& stream) {
  auto* grid = cursor.tiles;
  if (!grid || state != 3) return false;
  uint64_t hash = hash_seed;
  int32_t count = 0;
  get(stream, &count, sizeof count, hash);
  if (count != count_ || static_cast<size_t>(count) != written_.size()) return false;
  std::vector<block_ptr> blocks;
  blocks.reserve(written_.size());
  for (const written_tile& w : written_) {
    int32_t head[3];
    get(stream, head, sizeof head, hash);
    if (head[0] != w.col || head[1] != w.row || head[2] != w.size) return false;
    const auto* t = grid->get(w.col, w.row);
    if (!t || t->data || w.size <= 0) return false;
    if (stream.Size() - stream.Position() < w.size) return false;
    block_ptr block(static_cast<unsigned char*>(task_mem_alloc(static_cast<size_t>(w.size))));
    if (!block) throw qv_bad_alloc();
    get(stream, block.get(), static_cast<size_t>(w.size), hash);
    if (!Types::block_fits(*t, block.get(), w.size)) return false;
    blocks.push_back(std::move(block));
  }
  if (stream.Position() != stream.Size() || hash != checksum_) return false;
  for (size_t i = 0; i < blocks.size(); ++i) {
    auto* t = grid->get(written_[i].col, written_[i].row);
    t->data = blocks[i].release();
    t->size = written_[i].size;
  }
  return true;
}

template class t_utf_tiles<c_tile_types>;
template class t_utf_tiles<c_select_tile_types>;

}  // namespace paint
