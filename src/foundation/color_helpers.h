#pragma once
// Integer colour conversions of the colour controls. A colour value holds red in the low byte,
// then green, then blue.

#include <cstdint>

struct Rgb {
  Rgb() = default;
  Rgb(unsigned char red, unsigned char green, unsigned char blue) : r(red), g(green), b(blue) {}
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
};

struct Hsv {
  int h = 0;            // degrees 0..359
  unsigned char s = 0;  // 0..255
  unsigned char v = 0;  // 0..255
};

struct RgbHsv {
  Rgb rgb;
  Hsv hsv;
};

// Channels in 16 bits: the byte times 256.
struct Rgb16 {
  uint16_t r = 0;
  uint16_t g = 0;
  uint16_t b = 0;
};

// Hues outside 0..359 are taken modulo 360.
Rgb hsv_to_rgb_360(const Hsv& hsv);
Hsv rgb_to_hsv(uint32_t color);
// The application's integer conversion the HSV filter applies per pixel: writes red, green, blue
// to out. Hues outside 0..359 give black.
void hsv_to_rgb(unsigned char* out, int hue, int saturation, int value);
Rgb16 color_to_rgb16(uint32_t color);
