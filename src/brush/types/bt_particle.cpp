/*
 * Draws one dab of the pen as a group of dabs, each with paint of its own. A render method fills
 * the particles list when it finds it empty (p2 adds one speck a dab), then positions each
 * particle and passes it to draw, which makes it current so that get_color_words hands out its
 * colour. Existing particles are not refilled here, except when a p2 speck restarts. setup belongs
 * before each stroke: it drops current and sends p3 bristles back to the pen.
 */
#include "brush/types/bt_particle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush.h"
#include "brush/types/brush_random.h"
#include "document/paint/paper.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;
constexpr size_t p2_specks = 20;
// p2 specks further than this many radii from the pen start again at the pen.
constexpr double p2_reach = 8;
// p3 bristles do not step onto a pixel whose tag byte is above this.
constexpr int p3_wall = 50;
// Dabs of one stroke lie within a few pictures of each other; a walk longer than this (from a
// position that can no longer be on any picture) jumps.
constexpr double far_walk = 1e6;

// The dab colour with its HSV value lowered by 5: the refill of p1b's middle bristle.
dab_colour darker(dab_colour c) {
  const uint32_t rgb = static_cast<uint32_t>(c.r >> 8) | static_cast<uint32_t>(c.g >> 8) << 8 |
                       static_cast<uint32_t>(c.b >> 8) << 16;
  Hsv hsv = rgb_to_hsv(rgb);
  // The subtraction runs in int, so a value below 5 stops at 0 instead of wrapping round. Grey 128
  // becomes 123 and leaves as 123 * 256 = 31488.
  hsv.v = static_cast<unsigned char>(std::max(0, hsv.v - 5));
  const Rgb out = hsv_to_rgb_360(hsv);
  return dab_colour{static_cast<uint16_t>(out.r * 256), static_cast<uint16_t>(out.g * 256),
                    static_cast<uint16_t>(out.b * 256)};
}

}  // namespace

uint16_t* c_bt_particle::get_color_words() { return current ? current->colour : c_brush_type::get_color_words(); }

void c_bt_particle::setup() {
  c_brush_type::setup();
  current = nullptr;
}

void c_bt_particle::fill_colour(c_particle& p, dab_colour colour) const {
  // What the stroke carries stands for the paint already on a bristle when the refill
  // ("supplement s") is partial.
  const int s = brush ? std::clamp(brush->slots[bp_supplement_s].w0, 0, 256) : 256;
  const uint16_t* carried = engine ? engine->stroke_color : nullptr;
  const int fill[3] = {colour.b, colour.g, colour.r};
  for (int i = 0; i < 3; ++i) {
    const int c0 = carried ? carried[i] : 0;
    // With s = 64, a fill of 32768 over a carried 8192 gives (32768 * 64 + 8192 * 192) / 256 =
    // 14336. The fourth colour word is left alone.
    p.colour[i] = static_cast<uint16_t>((fill[i] * s + c0 * (256 - s)) / 256);
  }
}

// The list holds pointers, so the returned reference and current stay valid while it grows.
c_particle& c_bt_particle::add_particle(double offset, double r, dab_colour colour) {
  auto p = std::make_unique<c_particle>();
  p->offset = offset;
  p->radius = r;
  fill_colour(*p, colour);
  particles.push_back(std::move(p));
  return *particles.back();
}

void c_bt_particle::place_across(c_particle& p, double x, double y, double r) const {
  // A travel direction of 0 gives a = pi / 2, so offset 1 at r = 16 lands at (x, y + 16).
  const double a = pi / 2 - travel_direction();
  p.x = x + std::cos(a) * p.offset * r;
  p.y = y + std::sin(a) * p.offset * r;
}

void c_bt_particle::draw(c_paper* paper, c_particle& p, dab_colour colour) {
  current = &p;
  dab_symmetric(paper, p.x, p.y, p.radius, colour);
}

void c_bt_particle::render(c_paper* paper, double x, double y, double /*r*/, dab_colour colour) {
  if (!brush) return;
  const double size = brush->size;
  if (particles.empty())
    for (int i = 0; i < 3; ++i) add_particle(0, size, colour);
  for (size_t i = 0; i < particles.size(); ++i) {
    c_particle& p = *particles[i];
    p.x = x + 3 * (size - static_cast<double>(i));
    p.y = y;
    p.radius = size;
    draw(paper, p, colour);
  }
}

void c_bt_p1::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (particles.empty())
    for (int i = 0; i < 3; ++i) {
      add_particle(i, r, colour);
      add_particle(-i, r, colour);
    }
  for (const auto& p : particles) {
    place_across(*p, x, y, r);
    p->radius = r;
    draw(paper, *p, colour);
  }
}

void c_bt_p1b::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (particles.empty()) {
    add_particle(0, r, colour).index = 0;
    add_particle(1.5, r, colour).index = 1;
    add_particle(-1.5, r, colour).index = 1;
  }
  const dab_colour centre = darker(colour);
  for (const auto& p : particles) {
    place_across(*p, x, y, r);
    p->radius = r;
    draw(paper, *p, p->index == 0 ? centre : colour);
  }
}

void c_bt_p2::start(c_particle& p, double x, double y, double r, dab_colour colour) {
  p.x = x;
  p.y = y;
  p.radius = r;
  const double a = g_brush_random.rand15() / 32767.0 * 2 * pi;
  // The velocity has length r, fixed at the start: later dabs change the speck's radius but not
  // its speed.
  p.offset = std::cos(a) * r;
  p.velocity_y = std::sin(a) * r;
  fill_colour(p, colour);
}

void c_bt_p2::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  // One speck joins per dab until the list is full. It takes its first step below in the same dab,
  // so it appears one radius from the pen.
  if (particles.size() < p2_specks) start(add_particle(0, r, colour), x, y, r, colour);
  for (const auto& p : particles) {
    p->x += p->offset;
    p->y += p->velocity_y;
    p->radius = r;
    const double dx = p->x - x, dy = p->y - y;
    // The first dab restarts all specks, whose positions are left from the last stroke.
    // Afterwards, with r = 3, a speck restarts once it is over 24 pixels away.
    if (dab_count == 0 || dx * dx + dy * dy > p2_reach * p2_reach * r * r) start(*p, x, y, r, colour);
    draw(paper, *p, colour);
  }
  ++dab_count;
}

void c_bt_p3::setup() {
  c_bt_particle::setup();
  // The pen position is not known yet, so the jump waits for the next render.
  for (const auto& p : particles) p->reset = 1;
}

void c_bt_p3::walk(const c_paper* paper, c_particle& p, double r) const {
  const double dx = p.target_x - p.x, dy = p.target_y - p.y, length = std::hypot(dx, dy);
  // Written as a negation so that a NaN length jumps too.
  if (!(length < far_walk)) {
    p.x = p.target_x;
    p.y = p.target_y;
    return;
  }
  // A length of 10 gives 40 steps of 0.25; the length is cut to whole pixels first, so 2.9 gives 8
  // steps of about 0.36.
  const int n = std::max(1, 4 * static_cast<int>(length));
  const double sx = dx / n, sy = dy / n;
  const be_bitmap* buf = paper ? paper->buffer.get() : nullptr;
  for (int i = 0; i < n; ++i) {
    if (buf) {
      int px = static_cast<int>(p.x - r + 1 + sx), py = static_cast<int>(p.y - r + 1 + sy);
      if (px < 0 || py < 0 || px >= buf->width || py >= buf->height) px = py = 0;
      // Probes before moving, so the bristle keeps its last free position and tries again from
      // there at the next dab.
      if (buf->row(py)[px].tag > p3_wall) return;
    }
    p.x += sx;
    p.y += sy;
  }
  // Lands exactly on the target, without the rounding summed up over the steps.
  p.x = p.target_x;
  p.y = p.target_y;
}

void c_bt_p3::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (particles.empty())
    for (int i = 0; i < 10; ++i)
      for (double offset : {double(i), double(-i)}) {
        c_particle& p = add_particle(offset, r, colour);
        p.x = x;
        p.y = y;
        p.reset = 1;
      }
  for (const auto& p : particles) {
    // place_across overwrites x and y, so it works on a copy; the bristle's real position must
    // survive as the start of the walk.
    c_particle target = *p;
    place_across(target, x, y, r);
    p->target_x = target.x;
    p->target_y = target.y;
    if (p->reset) {
      p->x = x;
      p->y = y;
      p->reset = 0;
    } else {
      walk(paper, *p, r);
    }
    p->radius = r;
    draw(paper, *p, colour);
  }
}

}  // namespace paint
