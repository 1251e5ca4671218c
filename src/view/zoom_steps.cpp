/*
 * Loads the zoom presets as text lines and searches them by linear scan, parsing lines again on
 * each search. The overloads without a list pass on whatever get_zoom_steps returns, which is null
 * by default.
 */
#include "view/zoom_steps.h"

#include <optional>
#include <string>

#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "view/view_numbers.h"

namespace paint {

hook<const TStringList*()> get_zoom_steps([]() -> const TStringList* { return nullptr; });

namespace {

const char* const default_steps[] = {"0.125", "0.25", "0.3333", "0.5", "1", "2", "4", "8"};

// The value of a usable line: a finite number above 0.
bool step_value(const AnsiString& line, double& value) {
  try {
    value = line.ToDouble();
  } catch (const EConvertError&) {
    return false;
  }
  // This also rejects NaN, since every comparison with NaN is false.
  return value > 0;
}

// Steps inside the same unit count as equal: 1.00004 and 1 both give 10000.
int64_t in_units(double z) { return trunc_to_int64(z * 10000); }

}  // namespace

std::unique_ptr<TStringList> load_zoom_steps() {
  auto steps = std::make_unique<TStringList>();
  // An empty file still counts as read and gives an empty list, not the built-in steps.
  if (const std::optional<std::string> text = read_start_file(
          get_exe_dir() + "/config/scale.txt", "the zoom steps are the built-in ones and the file is left as it is")) {
    steps->SetText(*text);
    return steps;
  }
  for (const char* line : default_steps) steps->Add(line);
  return steps;
}

double next_larger_zoom_step(const TStringList* steps, double z) {
  if (!steps) return z;
  const int64_t key = in_units(z);
  double v = 0;
  // v is read only after step_value succeeds. For z = 0.7 the key is 7000, so 0.5 (5000) is passed
  // over and 1 (10000) is returned.
  for (const AnsiString& line : steps->lines())
    if (step_value(line, v) && in_units(v) > key) return v;
  return z;
}

double next_smaller_zoom_step(const TStringList* steps, double z) {
  if (!steps) return z;
  const int64_t key = in_units(z);
  double v = 0;
  for (int i = steps->Count() - 1; i >= 0; --i)
    if (step_value((*steps)[i], v) && in_units(v) < key) return v;
  return z;
}

// Takes the last usable line, not the maximum, so the result relies on ascending order.
double largest_zoom_step(const TStringList* steps) {
  double v = 0;
  if (steps)
    for (int i = steps->Count() - 1; i >= 0; --i)
      if (step_value((*steps)[i], v)) return v;
  return 8;
}

double smallest_zoom_step(const TStringList* steps) {
  double v = 0;
  if (steps)
    for (const AnsiString& line : steps->lines())
      if (step_value(line, v)) return v;
  return 0.0625;
}

double next_larger_zoom_step(double z) { return next_larger_zoom_step(get_zoom_steps(), z); }
double next_smaller_zoom_step(double z) { return next_smaller_zoom_step(get_zoom_steps(), z); }
double largest_zoom_step() { return largest_zoom_step(get_zoom_steps()); }
double smallest_zoom_step() { return smallest_zoom_step(get_zoom_steps()); }

}  // namespace paint
