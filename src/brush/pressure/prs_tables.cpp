#include "brush/pressure/prs_tables.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/settings/brush.h"
#include "foundation/spline.h"

namespace paint {

namespace {

// The default curve texts: the straight line for size, opacity and supplement, zero for the
// background supplement and the erase amount.
const char* default_curve(int param_id) { return param_id >= 204 ? "0 0 4096 0" : ""; }

void sample(uint16_t* table, c_spline& spline) {
  for (int i = 0; i <= prs_max; ++i) {
    double v = spline.eval(i * 0.000244140625);
    if (!(v <= 1.0)) v = std::isnan(v) ? 0.0 : 1.0;
    if (v < 0.0) v = 0.0;
    table[i] = static_cast<uint16_t>(v * 4096);
  }
}

}  // namespace

c_prs_table_cache::c_prs_table_cache() : text(".") {}

uint16_t* c_prs_table_cache::zeroed() {
  if (!written) std::fill(std::begin(table), std::end(table), uint16_t{0});
  written = true;
  return table;
}

c_prs_table_cache_list::c_prs_table_cache_list() {
  for (int i = 0; i < entry_count; ++i) entries.push_back(new c_prs_table_cache);
}

c_prs_table_cache_list::~c_prs_table_cache_list() {
  for (c_prs_table_cache* e : entries) delete e;
}

c_prs_table_cache* c_prs_table_cache_list::find(const AnsiString& text) {
  for (int i = entries.size() - 1; i >= 0; --i) {
    c_prs_table_cache* e = entries[static_cast<size_t>(i)];
    if (e->text != text) continue;
    entries.erase(static_cast<unsigned>(i));
    entries.push_back(e);
    return e;
  }
  return nullptr;
}

c_prs_table_cache* c_prs_table_cache_list::reuse_oldest() {
  c_prs_table_cache* e = entries.front();
  entries.erase(0);
  entries.push_back(e);
  return e;
}

int prs_index(double pressure) {
  if (!(pressure > 0)) return 0;  // NaN too
  if (pressure >= prs_max) return prs_max;
  return static_cast<int>(pressure);
}

void build_prs_table(uint16_t* table, const AnsiString& text, const AnsiString& fallback_text,
                     c_prs_table_cache_list& cache) {
  if (c_prs_table_cache* hit = cache.find(text)) {
    const uint16_t* values = hit->zeroed();
    std::copy(values, values + prs_table_size, table);
    return;
  }
  c_prs_table_cache* entry = cache.reuse_oldest();
  entry->text = text;
  std::unique_ptr<c_spline> spline;
  try {
    spline.reset(spline_from_text(text));
  } catch (const EConvertError&) {
    spline.reset(spline_from_text(fallback_text));
  }
  sample(entry->table, *spline);
  entry->written = true;
  std::copy(std::begin(entry->table), std::end(entry->table), table);
}

c_prs_tables::c_prs_tables() { ResetPrsTables(); }

void c_prs_tables::ResetPrsTables() {
  for (int k = 0; k < 5; ++k) {
    for (int i = 0; i <= prs_max; ++i) tables_[k][i] = static_cast<uint16_t>(k < 3 ? i : 0);
    // Each text names the curve its table holds: an empty text is the straight line, so the zero
    // tables carry the zero curve's text, and a brush whose curve is the straight line still gets
    // its table built.
    texts_[k] = default_curve(201 + k);
  }
}

void c_prs_tables::UpdatePrsTables(const c_brush* stroke_brush) {
  if (!stroke_brush) return;
  for (int k = 0; k < 5; ++k) {
    const int id = 201 + k;
    const AnsiString text = stroke_brush->get_text_param(id);
    if (text == texts_[k]) continue;
    build_prs_table(tables_[k], text, default_curve(id), caches_[k]);
    texts_[k] = text;
  }
}

double prs_radius(double r, int p, double min_percent, bool aa) {
  const double d = min_percent * 0.01;
  double radius = std::min(r, r * d + r * (1 - d) * p / 4096);
  if (!aa && radius < 0.5) radius = 0.5;
  return radius;
}

}  // namespace paint
