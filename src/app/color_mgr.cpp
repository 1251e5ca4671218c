#include "app/color_mgr.h"

#include <algorithm>

#include "foundation/app_services.h"
#include "foundation/config_file.h"

namespace paint {

namespace {

ColorMgr* g_color_mgr = nullptr;

const char* const hsv_keys[2][3] = {{"color[0].h", "color[0].s", "color[0].v"},
                                    {"color[1].h", "color[1].s", "color[1].v"}};
const char* const rgb_keys[2][3] = {{"color[0].r", "color[0].g", "color[0].b"},
                                    {"color[1].r", "color[1].g", "color[1].b"}};

RgbHsv from_hsv(const Hsv& hsv) {
  RgbHsv c;
  c.hsv = hsv;
  c.rgb = hsv_to_rgb_360(hsv);
  return c;
}

Rgb unpack(uint32_t rgb) { return Rgb(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

// The slot takes both forms; a grey has no hue of its own, so the slot's hue stays.
void set_both(RgbHsv& slot, uint32_t rgb, Hsv hsv) {
  const Rgb c = unpack(rgb);
  if (c.r == c.g && c.g == c.b) hsv.h = slot.hsv.h;
  slot.rgb = c;
  slot.hsv = hsv;
}

// The slot's RGB as stored beside its HSV, when all three are there and in range.
bool stored_rgb(const c_config_file* cfg, int slot, Rgb& rgb) {
  unsigned char c[3];
  for (int k = 0; k < 3; ++k) {
    const int v = config_read_int(cfg, rgb_keys[slot][k], -1);
    if (v < 0 || v > 255) return false;
    c[k] = static_cast<unsigned char>(v);
  }
  rgb = Rgb(c[0], c[1], c[2]);
  return true;
}

// Whether the RGB is a colour of that HSV: the same saturation and value, and the same hue unless
// it is a grey (whose slot keeps a hue of its own).
bool agrees(const Rgb& rgb, const Hsv& hsv) {
  const Hsv of_rgb = rgb_to_hsv(rgb.r + 256u * rgb.g + 65536u * rgb.b);
  return of_rgb.s == hsv.s && of_rgb.v == hsv.v && (hsv.s == 0 || of_rgb.h == hsv.h);
}

}  // namespace

int g_btn_face_r = 200;
int g_btn_face_g = 200;
int g_btn_face_b = 200;

ColorMgr::ColorMgr() : previous_(g_color_mgr) {
  const c_config_file* cfg = get_main_config();
  const Hsv defaults[2] = {Hsv{0, 0, 0}, Hsv{0, 0, 255}};
  for (int i = 0; i < 2; ++i) {
    // The settings file is the user's to edit: a value out of range is held to the nearest one
    // the slot can hold rather than wrapped round (saturation 300 is full, not 44).
    Hsv hsv;
    hsv.h = std::clamp(config_read_int(cfg, hsv_keys[i][0], defaults[i].h), 0, 359);
    hsv.s = static_cast<unsigned char>(std::clamp(config_read_int(cfg, hsv_keys[i][1], defaults[i].s), 0, 255));
    hsv.v = static_cast<unsigned char>(std::clamp(config_read_int(cfg, hsv_keys[i][2], defaults[i].v), 0, 255));
    slots[i] = from_hsv(hsv);
    // The HSV alone does not tell every colour apart ((255, 97, 0) would come back as (255, 93, 0)),
    // so the RGB is kept beside it. A hand edit of the HSV leaves an RGB that no longer agrees
    // with it, and the HSV wins then.
    if (Rgb rgb; stored_rgb(cfg, i, rgb) && agrees(rgb, hsv)) slots[i].rgb = rgb;
  }
  active_index = std::clamp(config_read_int(cfg, "color_index", 0), 0, 1);
  const Rgb face = rgb_of_tcolor(clBtnFace);
  g_btn_face_r = face.r;
  g_btn_face_g = face.g;
  g_btn_face_b = face.b;
  RebuildGradient(1);
  g_color_mgr = this;
}

ColorMgr::~ColorMgr() {
  if (c_config_file* cfg = get_main_config()) {
    for (int i = 0; i < 2; ++i) {
      cfg->set_int(hsv_keys[i][0], slots[i].hsv.h);
      cfg->set_int(hsv_keys[i][1], slots[i].hsv.s);
      cfg->set_int(hsv_keys[i][2], slots[i].hsv.v);
      cfg->set_int(rgb_keys[i][0], slots[i].rgb.r);
      cfg->set_int(rgb_keys[i][1], slots[i].rgb.g);
      cfg->set_int(rgb_keys[i][2], slots[i].rgb.b);
    }
    cfg->set_int("color_index", active_index);
  }
  if (g_color_mgr == this) g_color_mgr = previous_;
}

uint32_t ColorMgr::packed(const RgbHsv& c) {
  return static_cast<uint32_t>(c.rgb.r) | static_cast<uint32_t>(c.rgb.g) << 8 |
         static_cast<uint32_t>(c.rgb.b) << 16;
}

uint32_t ColorMgr::GetSlotColor(int index) const { return index == 0 || index == 1 ? packed(slots[index]) : 0; }

void ColorMgr::link_other() {
  if (linked) SetOtherHsv(ApplyLinkOffsets(active().hsv));
}

void ColorMgr::SetColor(uint32_t rgb) {
  active().rgb = unpack(rgb);
  active().hsv = rgb_to_hsv(rgb);
  link_other();
  RebuildGradient(active_index);
}

void ColorMgr::SetHsv(Hsv hsv) {
  active() = from_hsv(hsv);
  link_other();
  RebuildGradient(active_index);
}

void ColorMgr::SetColorHsv(uint32_t rgb, Hsv hsv) {
  set_both(active(), rgb, hsv);
  RebuildGradient(active_index);
}

void ColorMgr::SetOtherColor(uint32_t rgb) {
  other().rgb = unpack(rgb);
  other().hsv = rgb_to_hsv(rgb);
  RebuildGradient(1 - active_index);
}

void ColorMgr::SetOtherHsv(Hsv hsv) {
  other() = from_hsv(hsv);
  RebuildGradient(1 - active_index);
}

void ColorMgr::SetOtherColorHsv(uint32_t rgb, Hsv hsv) {
  set_both(other(), rgb, hsv);
  RebuildGradient(1 - active_index);
}

Hsv ColorMgr::ApplyLinkOffsets(const Hsv& hsv) const {
  Hsv out = other().hsv;
  if (hue_link) {
    int h = hsv.h - hue_offset;
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
    out.h = h;
  }
  if (saturation_link) out.s = static_cast<unsigned char>(std::clamp(hsv.s - saturation_offset, 0, 255));
  if (value_link) out.v = static_cast<unsigned char>(std::clamp(hsv.v - value_offset, 0, 255));
  return out;
}

void ColorMgr::RebuildGradient(int slot) {
  const RgbHsv& a = active();
  const RgbHsv& b = other();
  const unsigned char fa[3] = {a.rgb.r, a.rgb.g, a.rgb.b};
  const unsigned char fb[3] = {b.rgb.r, b.rgb.g, b.rgb.b};
  for (int i = 0; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch)
      ramp[i * 3 + ch] = static_cast<uint16_t>((fb[ch] * 256 * (256 - i) + fa[ch] * 256 * i) >> 8);
  const RgbHsv told = slots[slot];
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->OnColorChanged(told, slot);
  SetTransparent(false);
}

void ColorMgr::SetActiveSlot(int index) {
  // Negating first would leave the offsets turned round for a slot that never became active.
  if (index < 0 || index > 1) return;
  if (index != active_index) {
    hue_offset = -hue_offset;
    saturation_offset = -saturation_offset;
    value_offset = -value_offset;
  }
  active_index = index;
  const RgbHsv now = slots[index];
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->OnActiveChanged(now, index);
}

void ColorMgr::ResetColors() {
  SetActiveSlot(1);
  SetColor(0xffffff);
  SetActiveSlot(0);
  SetColor(0x000000);
}

void ColorMgr::SetTransparent(bool flag) {
  if (flag == transparent) return;
  transparent = flag;
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->OnTransparentChanged();
}

void ColorMgr::SetLinked(bool flag) {
  linked = flag;
  hue_offset = active().hsv.h - other().hsv.h;
  saturation_offset = active().hsv.s - other().hsv.s;
  value_offset = active().hsv.v - other().hsv.v;
}

ColorMgr* get_color_mgr() { return g_color_mgr; }

void set_draw_color(uint32_t rgb) {
  if (g_color_mgr) g_color_mgr->SetColor(rgb);
}

void set_back_color(uint32_t rgb) {
  if (g_color_mgr) g_color_mgr->SetOtherColorHsv(rgb, rgb_to_hsv(rgb));
}

uint32_t get_draw_color() { return g_color_mgr ? g_color_mgr->GetColor() : 0; }
uint32_t get_back_color() { return g_color_mgr ? g_color_mgr->GetOtherColor() : 0; }

Rgb rgb_of_tcolor(TColor color) { return unpack(static_cast<uint32_t>(ColorToRGB(color))); }

int rgb_to_gray(uint32_t rgb) {
  return static_cast<int>((77 * (rgb & 255) + 150 * ((rgb >> 8) & 255) + 29 * ((rgb >> 16) & 255)) >> 8);
}

}  // namespace paint
