#include "vector/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/brush_engine_ref.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/base_helpers.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "vector/canvas_ui.h"
#include "vector/path_shapes.h"

namespace paint {

bool g_custom_grid = false;
AnsiString g_grid_ratio_text0 = "2 3 2";
AnsiString g_grid_ratio_text1 = "4 4 4 4";

namespace {

constexpr double display_width = 10.0;
constexpr double ruler_width = 3.0;
// A division stops once its lower end comes this close to the target.
constexpr double division_reach = 0.00001;
// Halvings that reach any target in (0, 1) to the reach above number about 17; this bound only
// guards the loop.
constexpr int max_halvings = 64;

Pos2d sub(const Pos2d& p, const Pos2d& q) { return {p.x - q.x, p.y - q.y}; }
double cross(const Pos2d& u, const Pos2d& v) { return u.x * v.y - u.y * v.x; }

// A line as a point on it and a direction.
struct ray {
  Pos2d at;
  Pos2d dir;
};

ray through(const Pos2d& p, const Pos2d& q) { return {p, sub(q, p)}; }

// Where two lines meet; false for parallel lines, a zero direction or a meeting point that is no
// finite number. Solving along the direction vectors keeps vertical lines exact.
bool meet(const ray& l1, const ray& l2, Pos2d& out) {
  const double den = cross(l1.dir, l2.dir);
  if (den == 0 || !std::isfinite(den)) return false;
  const double t = cross(sub(l2.at, l1.at), l2.dir) / den;
  const Pos2d p{l1.at.x + t * l1.dir.x, l1.at.y + t * l1.dir.y};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  out = p;
  return true;
}

// Which sides the dividing line through the diagonals' crossing runs between. It runs towards
// the direction's vanishing point, or parallel to the sides of its kind when there is none.
enum class division {
  towards,  // lands on P0-P1 and P3-P2, like P0-P3; adds to group 0
  across,   // lands on P0-P3 and P1-P2, like P0-P1; adds to group 1
};

struct divider {
  Grid* grid;
  division kind;
  bool has_vanish;  // without one the line runs parallel to the sides it lands between
  Pos2d vanish;
};

// Places one dividing line at parameter target by halving the quadrilateral through its
// diagonals' crossing, so the spacing follows the perspective. A target outside (0, 1), or a
// quadrilateral that degenerates on the way, adds nothing.
void place_division(const divider& d, double target) {
  if (!(target > 0 && target < 1)) return;
  Pos2d p[4] = {d.grid->corner0, d.grid->corner1, d.grid->corner2, d.grid->corner3};
  double t0 = 0, t1 = 1;
  for (int n = 0; n < max_halvings; ++n) {
    if (std::fabs(target - t0) < division_reach) {
      if (d.kind == division::towards)
        add_grid_line(d.grid, d.grid->groups[0], p[0], p[3]);
      else
        add_grid_line(d.grid, d.grid->groups[1], p[0], p[1]);
      return;
    }
    Pos2d x;
    if (!meet(through(p[0], p[2]), through(p[1], p[3]), x)) return;
    ray m{x, {}};
    if (d.has_vanish)
      m.dir = sub(d.vanish, x);
    else
      m.dir = d.kind == division::towards ? sub(p[3], p[0]) : sub(p[1], p[0]);
    const bool upper = std::fabs(t1 - target) <= std::fabs(t0 - target);
    const double mid = (t0 + t1) / 2;
    if (d.kind == division::towards) {
      Pos2d q, r;
      if (!meet(m, through(p[0], p[1]), q) || !meet(m, through(p[3], p[2]), r)) return;
      if (upper) {
        p[0] = q;
        p[3] = r;
      } else {
        p[1] = q;
        p[2] = r;
      }
    } else {
      Pos2d u, w;
      if (!meet(m, through(p[0], p[3]), u) || !meet(m, through(p[1], p[2]), w)) return;
      if (upper) {
        p[0] = u;
        p[1] = w;
      } else {
        p[3] = u;
        p[2] = w;
      }
    }
    (upper ? t0 : t1) = mid;
  }
}

int clamp_count(int n) { return std::clamp(n, 1, 100); }

// The parameters of one direction: the even ones, or those of its ratio text.
std::vector<double> division_params(int count, bool custom, const AnsiString& text) {
  if (custom) return grid_ratio_params(text);
  std::vector<double> out;
  const int n = clamp_count(count);
  for (int i = 1; i < n; ++i) out.push_back(static_cast<double>(i) / n);
  return out;
}

std::unique_ptr<Grid> new_grid_with_groups() {
  auto grid = std::make_unique<Grid>();
  for (int i = 0; i < 2; ++i) {
    auto group = std::make_unique<c_grid_lines>();
    grid->groups.push_back(group.get());
    group.release();
  }
  return grid;
}

}  // namespace

double c_grid_sline::distance(const Pos2d& p) const {
  const Pos2d d = sub(b, a), v = sub(p, a);
  const double len = std::hypot(d.x, d.y);
  if (len == 0) return std::hypot(v.x, v.y);
  return std::fabs(cross(d, v)) / len;
}

void c_grid_sline::apply(Pic* pic, CBrushEngine* ruler, CCanvasUI* ui) const {
  if (ruler) {
    ruler->ruler_kind = 1;
    ruler->ruler_x1 = a.x;
    ruler->ruler_y1 = a.y;
    ruler->ruler_x2 = b.x;
    ruler->ruler_y2 = b.y;
  }
  if (pic) {
    if (pic->ruler_sub_path) {
      pic->ShowSubPath(pic->ruler_sub_path, -2, 0);
      pic->RemoveRulerSubPath();
    }
    std::unique_ptr<SubPath> line(new_line_sub_path(a, b, ruler_width));
    pic->AddRulerSubPath(line.get());
    pic->ShowSubPath(pic->ruler_sub_path, 2, 1);
  }
  if (ui) {
    ui->ClearOutlinePath();
    ui->AddOutlinePath(new_line_sub_path(a, b, ruler_width));
    ui->RefreshOverlay();
  }
}

c_grid_lines::~c_grid_lines() {
  for (c_grid_line* line : lines) delete line;
  lines.resize(0);
}

Grid::Grid() : display(new_path()) {}

Grid::~Grid() {
  for (c_grid_lines* group : groups) delete group;
  groups.resize(0);
  delete_path(display);
}

GridDivisions current_grid_divisions() {
  GridDivisions d;
  d.count0 = g_grid_divisions_1;
  d.count1 = g_grid_divisions_2;
  d.custom = g_custom_grid;
  d.text0 = g_grid_ratio_text0;
  d.text1 = g_grid_ratio_text1;
  return d;
}

std::vector<double> grid_ratio_params(const AnsiString& text) {
  // A token runs to the next space; spaces and tabs after it are skipped, so a leading space
  // makes an empty first token and a tab straight after a token's characters belongs to it.
  std::vector<double> numbers;
  const std::string& s = text;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    numbers.push_back(str_to_double(AnsiString(s.substr(i, j - i))));
    i = j;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  std::vector<double> params;
  double sum = 0;
  for (double v : numbers) sum += v;
  if (!(sum > 0)) return params;
  double acc = 0;
  for (size_t k = 0; k + 1 < numbers.size(); ++k) {
    acc += numbers[k];
    params.push_back(acc / sum);
  }
  return params;
}

void add_grid_line(Grid* grid, c_grid_lines* group, const Pos2d& a, const Pos2d& b) {
  std::unique_ptr<SubPath> shown(new_line_sub_path(a, b, display_width));
  auto line = std::make_unique<c_grid_sline>(a, b);
  group->lines.push_back(line.get());
  line.release();
  grid->display->AddSubPath(shown.release());
}

std::unique_ptr<Grid> build_one_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d) {
  return build_one_point_grid(a, b, c, d, current_grid_divisions());
}

std::unique_ptr<Grid> build_one_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d,
                                           const GridDivisions& divisions) {
  // The far edge: through d, parallel to the near edge, between the sides through a. A side
  // parallel to it (a on the near edge's line) has no crossing; its end stays at d.
  const ray far{d, sub(c, b)};
  Pos2d r = d, s = d;
  meet(far, through(a, c), r);
  meet(far, through(a, b), s);

  auto grid = new_grid_with_groups();
  grid->vanish1 = a;
  grid->corner0 = b;
  grid->corner1 = c;
  grid->corner2 = r;
  grid->corner3 = s;
  add_grid_line(grid.get(), grid->groups[0], b, s);
  add_grid_line(grid.get(), grid->groups[0], c, r);
  add_grid_line(grid.get(), grid->groups[1], b, c);
  add_grid_line(grid.get(), grid->groups[1], s, r);

  const divider across{grid.get(), division::across, false, {}};
  for (double t : division_params(divisions.count1, divisions.custom, divisions.text1)) place_division(across, t);
  const divider towards{grid.get(), division::towards, true, a};
  for (double t : division_params(divisions.count0, divisions.custom, divisions.text0)) place_division(towards, t);
  return grid;
}

std::unique_ptr<Grid> build_two_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d) {
  return build_two_point_grid(a, b, c, d, current_grid_divisions());
}

std::unique_ptr<Grid> build_two_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d,
                                           const GridDivisions& divisions) {
  auto grid = new_grid_with_groups();
  const bool has1 = meet(through(a, d), through(b, c), grid->vanish1);
  const bool has2 = meet(through(a, b), through(c, d), grid->vanish2);
  grid->corner0 = a;
  grid->corner1 = b;
  grid->corner2 = c;
  grid->corner3 = d;
  add_grid_line(grid.get(), grid->groups[0], a, d);
  add_grid_line(grid.get(), grid->groups[0], b, c);
  add_grid_line(grid.get(), grid->groups[1], a, b);
  add_grid_line(grid.get(), grid->groups[1], d, c);

  const divider across{grid.get(), division::across, has2, grid->vanish2};
  for (double t : division_params(divisions.count1, divisions.custom, divisions.text1)) place_division(across, t);
  const divider towards{grid.get(), division::towards, has1, grid->vanish1};
  for (double t : division_params(divisions.count0, divisions.custom, divisions.text0)) place_division(towards, t);
  return grid;
}

void grid_snap_to_nearest_line(Grid* grid, Pic* pic, CBrushEngine* ruler, CCanvasUI* ui, const Pos2d& p) {
  if (!grid || grid->active_group < 0 || grid->active_group >= static_cast<int>(grid->groups.size())) return;
  const c_grid_lines* group = grid->groups[static_cast<unsigned>(grid->active_group)];
  const c_grid_line* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (const c_grid_line* line : group->lines) {
    const double dist = line->distance(p);
    if (!best || dist < best_d) {
      best = line;
      best_d = dist;
    }
  }
  if (best) best->apply(pic, ruler, ui);
}

void set_ruler_kind(int kind) {
  g_setting_30501 = kind;
  config_set_int(get_main_config(), param_key(30501), kind);
  if (kind == 0)
    if (CBrushEngine* engine = get_brush_engine()) engine->ruler_kind = 0;
}

Pos2d focus_ray_end(const Pos2d& focus, const Pos2d& p, double width, double height) {
  auto on_canvas = [&](const Pos2d& e) { return e.x >= 0 && e.x <= width && e.y >= 0 && e.y <= height; };
  if (!on_canvas(p)) return p;
  const double dx = p.x - focus.x, dy = p.y - focus.y;
  if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return p;  // no direction
  // The steps k for which p + k (p - focus) is still on the canvas along each axis end at
  // floor(room / step); the first step off is one more.
  double k = std::numeric_limits<double>::infinity();
  if (dx > 0) k = std::min(k, std::floor((width - p.x) / dx) + 1);
  if (dx < 0) k = std::min(k, std::floor(p.x / -dx) + 1);
  if (dy > 0) k = std::min(k, std::floor((height - p.y) / dy) + 1);
  if (dy < 0) k = std::min(k, std::floor(p.y / -dy) + 1);
  auto at = [&](double steps) { return Pos2d(p.x + steps * dx, p.y + steps * dy); };
  constexpr double exact_steps = 9007199254740992.0;  // 2^53: below it every count is a double
  if (k < exact_steps) {
    // Rounding in the division may leave the count one off either way.
    if (k > 1 && !on_canvas(at(k - 1))) k -= 1;
    if (on_canvas(at(k))) k += 1;
    const Pos2d e = at(k);
    if (!on_canvas(e)) return e;
  }
  // Steps too short to count in doubles: the first point past the edge the ray leaves by.
  const double len = std::hypot(dx, dy);
  const double ux = dx / len, uy = dy / len;
  double s = std::numeric_limits<double>::infinity();
  if (ux > 0) s = std::min(s, (width - p.x) / ux);
  if (ux < 0) s = std::min(s, p.x / -ux);
  if (uy > 0) s = std::min(s, (height - p.y) / uy);
  if (uy < 0) s = std::min(s, p.y / -uy);
  Pos2d e(p.x + s * ux, p.y + s * uy);
  if (ux > 0 && e.x >= width) e.x = std::nextafter(width, std::numeric_limits<double>::infinity());
  else if (ux < 0 && e.x <= 0) e.x = -std::numeric_limits<double>::denorm_min();
  else if (uy > 0 && e.y >= height) e.y = std::nextafter(height, std::numeric_limits<double>::infinity());
  else if (uy < 0 && e.y <= 0) e.y = -std::numeric_limits<double>::denorm_min();
  return e;
}

}  // namespace paint
