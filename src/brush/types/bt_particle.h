#pragma once
// The particle brushes: each dab becomes several small dabs, one per particle, and every particle
// carries its own colour, so each picks up and mixes paint by itself like the bristle of a brush.
// While a particle is drawn it is current and its colour is the colour the kernels paint with and
// the dab colour update moves. Particles are made on demand and kept for the life of the type:
// their colours (and for p2 and p3 their positions) carry over from stroke to stroke.
//
// p1: six bristles across the stroke, one radius apart (the centre twice). p1b: three bristles,
// the middle one with a slightly darker refill. p2: up to twenty specks thrown outward from the
// pen. p3: twenty bristles that fan out across the stroke but stop at marked pixels (tag byte
// above 50).

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/types/brush_type.h"

namespace paint {

struct c_particle {
  double offset = 0;      // across the stroke in radii; p2: the x velocity
  double velocity_y = 0;  // p2
  double target_x = 0, target_y = 0;  // p3
  double x = 0, y = 0;
  double radius = 0;
  uint8_t reset = 0;  // p3: jump to the pen at the next dab
  // Blue, green, red, and the fourth word the wet-mixing kernels read and write.
  uint16_t colour[4] = {0, 0, 0, 65025};
  int index = 0;  // p1b: 0 for the centre bristle
};

class c_bt_particle : public c_brush_type {
 public:
  c_bt_particle() { type_id = 10; }

  // Three particles side by side at three brush sizes' steps (no registered type draws this way).
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  void setup() override;
  uint16_t* get_color_words() override;

  std::vector<std::unique_ptr<c_particle>> particles;
  c_particle* current = nullptr;

 protected:
  // The initial colour: the dab colour, weighed by "supplement s" against the colour the stroke
  // carries.
  void fill_colour(c_particle& p, dab_colour colour) const;
  // A new particle at the end of the list with the initial colour.
  c_particle& add_particle(double offset, double r, dab_colour colour);
  // Where a particle of the offset stands beside (x, y): across the travelling direction.
  void place_across(c_particle& p, double x, double y, double r) const;
  // Draws one particle's dab with its colour current.
  void draw(c_paper* paper, c_particle& p, dab_colour colour);
};

class c_bt_p1 : public c_bt_particle {
 public:
  c_bt_p1() { type_id = 10; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
};

class c_bt_p1b : public c_bt_particle {
 public:
  c_bt_p1b() { type_id = 100; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
};

class c_bt_p2 : public c_bt_particle {
 public:
  c_bt_p2() { type_id = 11; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;

 private:
  void start(c_particle& p, double x, double y, double r, dab_colour colour);
};

class c_bt_p3 : public c_bt_particle {
 public:
  c_bt_p3() { type_id = 12; }
  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  void setup() override;

 private:
  // Steps toward the target a quarter pixel at a time, stopping before a marked pixel.
  void walk(const c_paper* paper, c_particle& p, double r) const;
};

}  // namespace paint
