// The paint a brush carries from dab to dab: the texture's gradient colour, the pick-up from
// another layer and from the canvas, the refill, the colour ring of the "rough2" mix, the random
// HSV jitter, and the line eraser's choice of the stroke it erases.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/settings/brush.h"
#include "brush/types/brush_random.h"
#include "brush/types/brush_type.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace paint {

namespace {

constexpr int mix_rough = 1;
constexpr int mix_ring = 3;
constexpr int mix_ring_unlisted = 4;
constexpr int texture_effect_gradient = 2;
// The fourth word of the ring's refill end: half of full alpha.
constexpr int ring_refill_fourth = 32512;

// A share of 256 as a script or a file may have stored it.
int share(const c_brush& b, int id) { return std::clamp(b.slots[id].w0, 0, 256); }

// a toward b by k of 256.
uint16_t toward(uint16_t a, int b, int k) { return static_cast<uint16_t>((b * k + a * (256 - k)) / 256); }

const paper_pixel* pixel_at(const c_paper* paper, int x, int y) {
  if (!paper || !paper->buffer) return nullptr;
  const be_bitmap& buf = *paper->buffer;
  if (x < 0 || y < 0 || x >= buf.width || y >= buf.height) return nullptr;
  return &buf.row(y)[x];
}

// The layer whose colour "mix layer" picks up: the reference layer, else the one below the
// current layer.
Layer* pick_up_layer(Pic* pic) {
  if (!pic) return nullptr;
  if (Layer* reference = pic->GetReferenceLayer()) return reference;
  const int index = pic->IndexOfLayer(pic->GetCurrentLayer());
  return index >= 1 ? pic->GetLayer(index - 1) : nullptr;
}

void jitter_hsv(uint16_t* words, int jh, int js, int jv) {
  const uint32_t rgb = static_cast<uint32_t>(words[2] >> 8) | static_cast<uint32_t>(words[1] >> 8) << 8 |
                       static_cast<uint32_t>(words[0] >> 8) << 16;
  const Hsv hsv = rgb_to_hsv(rgb);
  auto draw = [] { return g_brush_random.rand15() / 32767.0; };
  int hue = static_cast<int>(draw() * jh + hsv.h - jh / 2);
  if (hue < 0)
    hue += 360;
  else if (hue >= 360)
    hue -= 360;
  const int s = std::clamp(static_cast<int>(draw() * js + hsv.s - js / 2), 0, 255);
  const int v = std::clamp(static_cast<int>(draw() * jv + hsv.v - jv / 2), 0, 255);
  const Rgb out = hsv_to_rgb_360(Hsv{hue, static_cast<unsigned char>(s), static_cast<unsigned char>(v)});
  words[0] = static_cast<uint16_t>(out.b * 256);
  words[1] = static_cast<uint16_t>(out.g * 256);
  words[2] = static_cast<uint16_t>(out.r * 256);
}

}  // namespace

int c_brush_type::supplement_amount() const {
  if (!brush) return 0;
  const int value = share(*brush, bp_supplement);
  if (brush->slots[bp_prs_supplement].w1 == 0 || !engine) return value;
  return value * engine->prs_tables().value(bp_curve_supplement, pressure) / 4096;
}

int c_brush_type::tag_at(const c_paper* paper, int x, int y) const {
  if (g_stroke_tags.line_eraser_target != -1) return -1;
  const paper_pixel* p = pixel_at(paper, x, y);
  if (!p || p->a == 0) return -1;
  return p->tag;
}

void c_brush_type::sum_alpha_at(const c_paper* paper, int x, int y, int64_t& sum, int& count) {
  if (const paper_pixel* p = pixel_at(paper, x, y)) {
    sum += p->a;
    ++count;
  }
}

void c_brush_type::find_line_eraser_target(const c_paper* paper, double x, double y) const {
  if (!dab_near_enough(x, y)) return;
  // The centre, then a cross and the diagonals at the view's zoom (one screen pixel away), then a
  // ring one picture pixel away.
  const double d = std::max(1.0, get_paint_view_state(pic()).zoom);
  const double near[9][2] = {{0, 0}, {-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {-d, d}, {d, -d}, {d, d}};
  auto take = [&](double px, double py) {
    const int tag = tag_at(paper, static_cast<int>(px), static_cast<int>(py));
    if (tag < 0) return false;
    g_stroke_tags.line_eraser_target = tag;
    return true;
  };
  for (const auto& o : near)
    if (take(x + o[0], y + o[1])) return;
  for (int i = 0; i < 12; ++i) {
    const double a = i * 30 * std::numbers::pi / 180;
    if (take(x + std::cos(a), y + std::sin(a))) return;
  }
}

void c_brush_type::update_dab_color(c_paper* paper, int col, int row, dab_colour refill) {
  uint16_t* words = get_color_words();
  if (!brush || !words) return;
  const c_brush& b = *brush;

  if (b.slots[bp_texture_effect].w1 == texture_effect_gradient)
    if (const c_bitmap<unsigned char>* plane = b.get_texture_plane()) {
      const int w = static_cast<int>(plane->width), h = plane->height;
      const int cx = w > 0 ? col % w : -1, cy = h > 0 ? row % h : -1;
      if (cx >= 0 && cy >= 0) {
        const int v = share(b, bp_texture_strength) * (255 - plane->at(cx, cy)) / 256;
        const uint16_t* entry = BrushEngine::colors()->gradient() + (255 - v) * 3;
        refill = Rgb16{entry[0], entry[1], entry[2]};
      }
    }

  if (const int l = share(b, bp_mix_layer); l >= 1)
    if (Layer* source = pick_up_layer(pic())) {
      unsigned char rgba[4];
      layer_pixel_at(source, col, row, rgba);
      const int k = (rgba[3] * l * 257 + 255) / 65536;
      const int channel[3] = {rgba[2], rgba[1], rgba[0]};
      for (int i = 0; i < 3; ++i) words[i] = static_cast<uint16_t>((k * 256 * channel[i] + (255 - k) * words[i]) / 256);
    }

  if (const paper_pixel* p = pixel_at(paper, col, row)) {
    const int m = share(b, first_pickup ? bp_mix_s : bp_mix);
    first_pickup = 0;
    const bool rough = b.mix_mode == mix_rough, ring_mix = b.mix_mode == mix_ring || b.mix_mode == mix_ring_unlisted;
    if (rough || ring_mix) {
      // The pixel under the dab is read only when some of it is picked up: moving toward it by
      // nothing leaves every word as it is. The last dab has nearly always just written that
      // pixel, and a read issued for nothing would wait for those stores.
      int q = 0, canvas[4] = {0, 0, 0, 0};
      if (m > 0) {
        q = p->a * m / 65536;
        canvas[0] = p->b;
        canvas[1] = p->g;
        canvas[2] = p->r;
        canvas[3] = p->a;
      }
      const int e = supplement_amount();
      const int fill[3] = {refill.b, refill.g, refill.r};
      if (rough) {
        for (int i = 0; i < 3; ++i) {
          const uint16_t refilled = toward(words[i], fill[i], e);
          words[i] = q > 0 ? toward(refilled, canvas[i], q) : refilled;
        }
      } else {
        uint16_t(&ring)[8][4] = colour_ring;
        for (int i = 0; i < 3; ++i) ring[7][i] = toward(ring[7][i], fill[i], e);
        ring[7][3] = toward(ring[7][3], ring_refill_fourth, e);
        for (int s = 6; s >= 0; --s)
          for (int i = 0; i < 4; ++i) ring[s][i] = toward(ring[s][i], ring[s + 1][i], e);
        for (int i = 0; i < 3; ++i) words[i] = ring[0][i];
        for (int i = 0; i < 4; ++i) ring[0][i] = toward(ring[0][i], canvas[i], q);
        for (int s = 1; s < 8; ++s)
          for (int i = 0; i < 4; ++i) ring[s][i] = toward(ring[s][i], ring[s - 1][i], q);
      }
    }
  }

  const int jh = share(b, bp_jitter_h), js = share(b, bp_jitter_s), jv = share(b, bp_jitter_v);
  if (jh >= 1 || js >= 1 || jv >= 1) jitter_hsv(words, jh, js, jv);
}

}  // namespace paint
