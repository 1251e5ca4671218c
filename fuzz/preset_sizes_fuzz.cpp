// The File menu's picture sizes come from a text file the user edits: any bytes give one caption
// a line, and only a caption with at least two digit runs names a size. The new-canvas dialog
// reads the same lines: each gives two sizes above 0 (its first two digit runs as written), no
// size (a run of 0), or the conversion error, nothing else. The start page makes its buttons of
// the same lines: none for a side outside 1..30000, and rows that keep within the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/preset_sizes.h"
#include "panels/preset_scan.h"
#include "panels/start_sizes.h"

namespace {

int digit_runs(const AnsiString& text) {
  int runs = 0;
  bool in_run = false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !in_run) ++runs;
    in_run = digit;
  }
  return runs;
}

// The n-th (0-based) run of digits of the text, "" when there is none.
std::string digit_run(const AnsiString& text, int n) {
  int runs = -1;
  bool in_run = false;
  std::string run;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !in_run) ++runs;
    in_run = digit;
    if (digit && runs == n) run += c;
  }
  return run;
}

// The value of a digit run when it fits an int.
bool run_value(const std::string& run, long long& value) {
  size_t first = run.find_first_not_of('0');
  const std::string digits = first == std::string::npos ? "0" : run.substr(first);
  if (run.empty() || digits.size() > 10) return false;
  value = std::stoll(digits);
  return value <= 2147483647;
}

void check_dialog_scan(const AnsiString& line) {
  const std::string w = digit_run(line, 0), h = digit_run(line, 1);
  long long wv = 0, hv = 0;
  // What the dialog must do: the conversion error for a malformed run it reads, else sizes.
  bool error = !run_value(w, wv);
  if (!error && wv > 0) error = !run_value(h, hv);
  const bool apply = !error && wv > 0 && hv > 0;
  paint::c_preset_texts size;
  try {
    size = paint::scan_preset_text(line);
  } catch (const EConvertError&) {
    if (!error) __builtin_trap();
    return;
  }
  if (error || size.apply != apply) __builtin_trap();
  if (size.width != w || size.height != h) __builtin_trap();
}

// The start page's buttons from the lines, flowed over a page of the given width.
void check_start_page(const std::vector<AnsiString>& lines, int page_width) {
  std::vector<int> widths, heights;
  for (const AnsiString& line : lines) {
    paint::start_size size;
    if (!paint::start_size_of(line, 72, size)) continue;
    if (size.width < 1 || size.width > 30000 || size.height < 1 || size.height > 30000) __builtin_trap();
    widths.push_back(paint::start_button_width(size.width));
    heights.push_back(paint::start_button_height(size.height));
    // 30000 / 40 + 10 and 30000 / 40 + 20: no button is larger.
    if (widths.back() > 760 || heights.back() > 770) __builtin_trap();
  }
  std::vector<paint::start_place> places;
  const int height = paint::flow_start_buttons(widths, heights, page_width, places);
  if (places.size() != widths.size()) __builtin_trap();
  for (size_t i = 0; i < places.size(); ++i) {
    // Only the first button of a row may pass the page's width.
    if (places[i].left != 0 && places[i].left + widths[i] > page_width) __builtin_trap();
    if (places[i].top + heights[i] > height) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t breaks = 0;
  for (size_t i = 0; i < size; ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'))) ++breaks;
  const auto lines = paint::preset_size_lines(text);
  // Every line is a caption; a final line break adds none.
  const bool open_end = size > 0 && text.back() != '\n' && text.back() != '\r';
  if (lines.size() != breaks + (open_end ? 1 : 0)) __builtin_trap();
  for (const AnsiString& line : lines) {
    if (line.find_first_of("\r\n") != AnsiString::npos) __builtin_trap();
    int width = -1, height = -1, resolution = -1;
    const bool sized = paint::preset_size_of(line, 72, width, height, resolution);
    if (sized && (digit_runs(line) < 2 || width < 0 || height < 0 || resolution < 0)) __builtin_trap();
    if (!sized && (width != -1 || height != -1 || resolution != -1)) __builtin_trap();
    check_dialog_scan(line);
  }
  check_start_page(lines, 250);
  check_start_page(lines, size > 0 ? static_cast<unsigned char>(data[0]) * 8 : 0);
  return 0;
}
