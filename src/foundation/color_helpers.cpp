#include "foundation/color_helpers.h"

Rgb hsv_to_rgb_360(const Hsv& hsv) {
  int h = hsv.h % 360;
  if (h < 0) h += 360;
  int s = hsv.s;
  int v = hsv.v;
  auto c = [](int x) { return static_cast<unsigned char>(x); };
  if (s == 0) return Rgb(c(v), c(v), c(v));
  int f = (6 * h) % 360;
  int p = (255 - s) * v / 255;
  int q = ((65280 - s * f * 256 / 360) * v / 255) / 256;
  int t = ((65280 - s * (360 - f) * 256 / 360) * v / 255) / 256;
  switch (h / 60) {
    case 0: return Rgb(c(v), c(t), c(p));
    case 1: return Rgb(c(q), c(v), c(p));
    case 2: return Rgb(c(p), c(v), c(t));
    case 3: return Rgb(c(p), c(q), c(v));
    case 4: return Rgb(c(t), c(p), c(v));
    default: return Rgb(c(v), c(p), c(q));
  }
}

Hsv rgb_to_hsv(uint32_t color) {
  int r = color & 0xFF;
  int g = (color >> 8) & 0xFF;
  int b = (color >> 16) & 0xFF;
  int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  int d = max - min;
  Hsv out;
  out.v = static_cast<unsigned char>(max);
  out.s = static_cast<unsigned char>(d > 0 ? d * 255 / max : 0);
  if (out.s == 0) return out;
  int h;
  if (max == g)
    h = (b - r) * 60 / d + 120;
  else if (max == b)
    h = (r - g) * 60 / d + 240;
  else
    h = (g - b) * 60 / d + (g < b ? 360 : 0);
  out.h = h == 360 ? 0 : h;
  return out;
}

void hsv_to_rgb(unsigned char* out, int hue, int saturation, int value) {
  const int s = saturation, v = value;
  if (hue < 0 || hue >= 360) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  if (s == 0) {
    out[0] = out[1] = out[2] = static_cast<unsigned char>(v);
    return;
  }
  const int d = ((hue * 1092 + 128) >> 8) & 255;  // position inside the 60-degree sector
  const int p = (255 - s) * v >> 8;
  const int q = v * (255 - (s * (255 - d) >> 8)) >> 8;
  const int t = (255 - s * d / 256) * v >> 8;
  int r, g, b;
  switch (hue / 60) {
    case 0: r = v, g = q, b = p; break;
    case 1: r = t, g = v, b = p; break;
    case 2: r = p, g = v, b = q; break;
    case 3: r = p, g = t, b = v; break;
    case 4: r = q, g = p, b = v; break;
    default: r = v, g = p, b = t; break;
  }
  out[0] = static_cast<unsigned char>(r);
  out[1] = static_cast<unsigned char>(g);
  out[2] = static_cast<unsigned char>(b);
}

Rgb16 color_to_rgb16(uint32_t color) {
  Rgb16 out;
  out.r = static_cast<uint16_t>((color & 0xFF) << 8);
  out.g = static_cast<uint16_t>(((color >> 8) & 0xFF) << 8);
  out.b = static_cast<uint16_t>(((color >> 16) & 0xFF) << 8);
  return out;
}
