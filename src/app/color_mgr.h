#pragma once
// The drawing and background colours. Two slots hold RGB and HSV side by side; the active slot is
// the drawing colour and the other the background. Invariants: the link offsets always mean
// active minus inactive (swapping negates them), and after every setter the ramp runs from the
// background (entry 0) towards the drawing colour (entry 255) and the transparent colour is off.
// Listeners are told synchronously, in registration order, and are not owned. Colours come from
// the main settings file at construction and go back to it at destruction; while a manager
// exists, get_color_mgr returns it.

#include <cstdint>
#include <vector>

#include "document/pic_listener.h"
#include "foundation/color_helpers.h"
#include "foundation/ptrvector.h"
#include "platform/gui/draw/graphics.h"

class THSVControl;

namespace paint {

// The colours the colour panel remembers; owned by the manager.
class c_color_list {
 public:
  std::vector<Rgb> entries;
};

class ColorMgr {
 public:
  ColorMgr();
  virtual ~ColorMgr();
  ColorMgr(const ColorMgr&) = delete;
  ColorMgr& operator=(const ColorMgr&) = delete;

  // The active slot; the link moves the other one first.
  void SetColor(uint32_t rgb);
  void SetHsv(Hsv hsv);
  // Both forms at once, no link step; a grey keeps the slot's hue.
  void SetColorHsv(uint32_t rgb, Hsv hsv);
  // The inactive slot.
  void SetOtherColor(uint32_t rgb);
  void SetOtherHsv(Hsv hsv);
  void SetOtherColorHsv(uint32_t rgb, Hsv hsv);

  uint32_t GetColor() const { return packed(active()); }
  Hsv GetHsv() const { return active().hsv; }
  RgbHsv GetColorHsv() const { return active(); }
  uint32_t GetOtherColor() const { return packed(other()); }
  Hsv GetOtherHsv() const { return other().hsv; }
  // Slot 0 or 1; black for any other index.
  uint32_t GetSlotColor(int index) const;

  // An index outside 0..1 changes nothing.
  void SetActiveSlot(int index);
  void SwapColors() { SetActiveSlot((active_index + 1) % 2); }
  void ResetColors();
  void SetTransparent(bool flag);
  void SetLinked(bool flag);

  void AddListener(ColorListener* listener) { listeners.push_back(listener); }
  void RemoveListener(ColorListener* listener) { listeners.remove(listener); }

  // The inactive slot's HSV that the link derives from the active HSV.
  Hsv ApplyLinkOffsets(const Hsv& hsv) const;
  void RebuildGradient(int slot);

  ptrvector<ColorListener> listeners;
  RgbHsv slots[2];
  int active_index = 0;
  int slot_count = 2;
  bool transparent = false;
  bool linked = false;
  bool hue_link = true;
  bool saturation_link = true;
  bool value_link = true;
  int hue_offset = 0;
  int saturation_offset = 0;
  int value_offset = 0;
  // 257 entries of red, green, blue words (byte x 256); the last entry stays 0.
  uint16_t ramp[257 * 3] = {};
  c_color_list color_list;
  ptrvector<THSVControl> picker_hosts;

 private:
  RgbHsv& active() { return slots[active_index]; }
  const RgbHsv& active() const { return slots[active_index]; }
  RgbHsv& other() { return slots[1 - active_index]; }
  const RgbHsv& other() const { return slots[1 - active_index]; }
  static uint32_t packed(const RgbHsv& c);
  void link_other();

  ColorMgr* previous_;
};

// The colour manager while one exists, else null.
ColorMgr* get_color_mgr();

// Over the one colour manager; nothing, or black, without one. Packed RGB: red in the low byte.
void set_draw_color(uint32_t rgb);
// The background takes the colour with its HSV; a grey keeps the background's hue.
void set_back_color(uint32_t rgb);
uint32_t get_draw_color();
uint32_t get_back_color();

// The red, green and blue of a platform colour, system colours resolved.
Rgb rgb_of_tcolor(TColor color);
// (77 R + 150 G + 29 B) >> 8.
int rgb_to_gray(uint32_t rgb);

// The button face the page tabs and the hue ring paint behind themselves: (200, 200, 200) until a
// colour manager resolved the platform's colour.
extern int g_btn_face_r;
extern int g_btn_face_g;
extern int g_btn_face_b;

}  // namespace paint
