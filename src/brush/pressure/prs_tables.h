#pragma once
// Pressure curves as lookup tables: each of a brush's five curve texts (parameters 201 .. 205)
// becomes a table of 4097 entries mapping a pen pressure 0 .. 4096 to 0 .. 4096, built once per
// text and kept in a small cache per curve so that switching between a few brushes only copies.

#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class c_brush;

constexpr int prs_table_size = 4097;
constexpr int prs_max = 4096;

// One cached table and the curve text it was built from; "." (which no curve text equals) until
// it is first filled. Until then the table holds zeros; they are written when the entry is first
// used (zeroed), so that the engine's hundred unused entries cost no memory at start-up.
class c_prs_table_cache {
 public:
  c_prs_table_cache();
  virtual ~c_prs_table_cache() = default;
  // The table, zeros written first when nothing has filled it yet.
  uint16_t* zeroed();
  uint16_t table[prs_table_size];
  AnsiString text;
  // Whether the table holds values (zeros or a curve's); false while it is still unwritten.
  bool written = false;
};

// The 20 most recently used tables of one curve, least recently used first. The list never grows
// or shrinks: a new text takes over the oldest entry.
class c_prs_table_cache_list {
 public:
  static constexpr int entry_count = 20;

  c_prs_table_cache_list();
  virtual ~c_prs_table_cache_list();
  c_prs_table_cache_list(const c_prs_table_cache_list&) = delete;
  c_prs_table_cache_list& operator=(const c_prs_table_cache_list&) = delete;

  // The entry for the text, made the most recently used; null when there is none.
  c_prs_table_cache* find(const AnsiString& text);
  // The least recently used entry, made the most recently used, for a new text.
  c_prs_table_cache* reuse_oldest();

  ptrvector<c_prs_table_cache> entries;
};

// A pressure as a table index: truncated toward zero and kept to 0 .. 4096; NaN counts as 0.
int prs_index(double pressure);

// Fills a table from a curve text through a cache: a hit copies the cached values; a miss builds
// the spline, samples it at i / 4096 for every index (kept to 0 .. 1, times 4096, truncated) into
// both the table and the reused cache entry. A text the spline reader refuses gives the table of
// fallback_text instead (the curve's default), cached under the refused text.
void build_prs_table(uint16_t* table, const AnsiString& text, const AnsiString& fallback_text,
                     c_prs_table_cache_list& cache);

// The brush engine's five tables, keyed by the parameter id of their curve (201 size, 202
// opacity, 203 supplement, 204 supplement with the background colour, 205 erase), with the texts
// they were built from and a cache per curve. Lookups clamp the pressure, so no pressure a tablet,
// a file or a script gives reads past a table.
class c_prs_tables {
 public:
  c_prs_tables();
  c_prs_tables(const c_prs_tables&) = delete;
  c_prs_tables& operator=(const c_prs_tables&) = delete;

  // Identity for 201 .. 203 with the empty text, zero for 204 and 205 with the text "0 0 4096 0".
  void ResetPrsTables();
  // Rebuilds every table whose curve text in the brush differs from the text it was built from;
  // nothing for a null brush.
  void UpdatePrsTables(const c_brush* stroke_brush);

  // The mapped pressure 0 .. 4096 of curve param_id (201 .. 205) at a pressure.
  int value(int param_id, double pressure) const { return table(param_id)[prs_index(pressure)]; }
  // The table of curve param_id; 201 for an id outside 201 .. 205.
  const uint16_t* table(int param_id) const { return tables_[slot(param_id)]; }
  const AnsiString& text(int param_id) const { return texts_[slot(param_id)]; }

 private:
  static int slot(int param_id) { return param_id >= 201 && param_id <= 205 ? param_id - 201 : 0; }

  uint16_t tables_[5][prs_table_size];
  AnsiString texts_[5];
  c_prs_table_cache_list caches_[5];
};

// The dab radius of a radius r at table value p with a minimum size of min_percent percent:
// min(r, r x d + r x (1 - d) x p / 4096) with d = min_percent / 100; at least 0.5 without
// antialiasing.
double prs_radius(double r, int p, double min_percent, bool aa);

}  // namespace paint
