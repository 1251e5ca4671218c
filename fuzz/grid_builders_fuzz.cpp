// The custom grid's ratio texts are typed by the user, and the four clicks of a grid can land
// anywhere on a canvas. The input is the two texts (split at its first newline); its first bytes
// also give the division counts and the four clicks. Every build must end with a grid or one of
// the two refusals: the conversion error of a token that is not a number, or "error" for a line
// beyond the range an overlay path holds. A grid keeps its borders, adds at most one line per
// parameter, and shows each line once.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "document/path.h"
#include "vector/grid.h"

using namespace paint;

namespace {

bool converts(const AnsiString& text) {
  try {
    grid_ratio_params(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

size_t params_of(const GridDivisions& d, bool group0) {
  if (d.custom) return grid_ratio_params(group0 ? d.text0 : d.text1).size();
  const int n = group0 ? d.count0 : d.count1;
  return n < 1 ? 0 : static_cast<size_t>(n - 1);
}

void check(const Grid& g, const GridDivisions& d) {
  if (g.groups.size() != 2) __builtin_trap();
  size_t total = 0;
  for (int i = 0; i < 2; ++i) {
    const size_t n = g.groups[static_cast<unsigned>(i)]->lines.size();
    if (n < 2 || n > 2 + params_of(d, i == 0)) __builtin_trap();
    total += n;
    for (const c_grid_line* line : g.groups[static_cast<unsigned>(i)]->lines) {
      const auto* s = static_cast<const c_grid_sline*>(line);
      if (!std::isfinite(s->a.x) || !std::isfinite(s->a.y) || !std::isfinite(s->b.x) || !std::isfinite(s->b.y))
        __builtin_trap();
    }
  }
  if (static_cast<size_t>(g.display->sub_paths.size()) != total) __builtin_trap();
}

void build(bool two_point, const Pos2d (&p)[4], const GridDivisions& d, bool texts_convert) {
  try {
    const auto g = two_point ? build_two_point_grid(p[0], p[1], p[2], p[3], d)
                             : build_one_point_grid(p[0], p[1], p[2], p[3], d);
    check(*g, d);
  } catch (const EConvertError&) {
    if (!d.custom || texts_convert) __builtin_trap();
  } catch (const char*) {
    // A line out of the overlay's range: only far-flung vanishing geometry makes one.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t cut = in.find('\n');
  GridDivisions custom;
  custom.custom = true;
  custom.text0 = AnsiString(in.substr(0, cut));
  custom.text1 = cut == std::string_view::npos ? AnsiString() : AnsiString(in.substr(cut + 1));
  const bool texts_convert = converts(custom.text0) && converts(custom.text1);

  GridDivisions even;
  even.count0 = size > 0 ? 1 + data[0] % 100 : 4;
  even.count1 = size > 1 ? 1 + data[1] % 100 : 4;

  Pos2d clicks[4];
  if (size >= 16) {
    for (int i = 0; i < 4; ++i) {
      int16_t xy[2];
      std::memcpy(xy, data + 4 * i, sizeof xy);
      clicks[i] = {static_cast<double>(xy[0]), static_cast<double>(xy[1])};
    }
  }
  const Pos2d quads[][4] = {
      {{50, 0}, {0, 100}, {100, 100}, {50, 50}},
      {{0, 0}, {50, 0}, {100.0 / 3, 100.0 / 3}, {0, 50}},
      {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}},
      {clicks[0], clicks[1], clicks[2], clicks[3]},
  };
  for (const auto& q : quads) {
    for (bool two_point : {false, true}) {
      build(two_point, q, custom, texts_convert);
      build(two_point, q, even, true);
    }
  }
  return 0;
}
