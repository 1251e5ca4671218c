/*
 * Sliders and boxes that edit and show the colour manager's two slots. A slider change reaches
 * SliderChanged, which takes the manager's active colour, replaces one component and sends it
 * back; the manager's notice then returns through the listener and sets the sliders. SetValue does
 * not notify, so this path does not loop. Listeners hold a plain pointer to their control and must
 * be removed before it dies.
 */
#include "widgets/color_sliders.h"

#include <cmath>

#include "app/color_mgr.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/graphics.h"

namespace {

constexpr int slider_left = 5;
// The sliders are 26 apart and 24 high, leaving gaps of 2; the last ends at 77, inside the
// control's height of 85.
constexpr int slider_tops[3] = {1, 27, 53};
constexpr int slider_height = 24;

void set_byte_range(TQVSlider* s) {
  s->min = 0;
  s->max = 255;
  s->display_max = 255;
  s->display_factor = 1;
  s->steps = 0;
}

// Leaves 5 pixels at both sides: a client width of 270 gives sliders 260 wide.
void place_sliders(TQVSlider* const (&sliders)[3], int client_width) {
  for (int i = 0; i < 3; ++i)
    sliders[i]->SetBounds(slider_left, slider_tops[i], client_width - 10, slider_height);
}

// Drops the fraction and clamps before the cast, since converting an out-of-range double to a byte
// is undefined: 127.5 gives 127, -3 gives 0 and 300 gives 255.
unsigned char byte_of(double v) {
  const double t = std::trunc(v);
  return static_cast<unsigned char>(t < 0 ? 0 : t > 255 ? 255 : t);
}

}  // namespace

// --- RGB ----------------------------------------------------------------------------------------

TRGBSlider::TRGBSlider(TComponent* owner) : TQVSlider(owner) { set_byte_range(this); }

TRGBControl::TRGBControl(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(85);
  paint::ColorMgr* mgr = paint::get_color_mgr();
  const uint32_t c = mgr ? mgr->GetColor() : 0;
  const char* captions[3] = {"R", "G", "B"};
  TRGBSlider** sliders[3] = {&red, &green, &blue};
  for (int i = 0; i < 3; ++i) {
    auto* s = new TRGBSlider(this);
    s->caption = captions[i];
    // Byte i of the packed colour belongs to slider i, red being the lowest.
    s->SetValue((c >> (8 * i)) & 0xFF);
    s->on_change = [this](TObject* sender) { SliderChanged(sender); };
    s->SetParent(this);
    *sliders[i] = s;
  }
  // The owner must be set before registering, because a notice uses it without a check.
  listener.owner = this;
  if (mgr) mgr->AddListener(&listener);
  Resized();
}

TRGBControl::~TRGBControl() {
  // The listener is a member of this control, so the manager would be left with a dangling pointer
  // if it stayed registered.
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->RemoveListener(&listener);
}

void TRGBControl::ShowColor(uint32_t rgb) {
  red->SetValue(rgb & 0xFF);
  green->SetValue((rgb >> 8) & 0xFF);
  blue->SetValue((rgb >> 16) & 0xFF);
}

void TRGBControl::SliderChanged(TObject* slider) {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  if (!mgr) return;
  // The other two channels come from the manager, not from the sliders, which may be showing the
  // inactive slot. With 10, 20, 30 active, moving red to 100 sends 100, 20, 30.
  const uint32_t c = mgr->GetColor();
  uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (slider == red) r = byte_of(red->value);
  else if (slider == green) g = byte_of(green->value);
  else if (slider == blue) b = byte_of(blue->value);
  else return;
  mgr->SetColor(r + 256 * g + 65536 * b);
}

void TRGBControl::Resized() {
  // Blue is the last slider to be assigned, so once it is set all three exist; the constructor
  // calls Resized again at its end.
  if (!blue) return;  // sized while the constructor runs
  TQVSlider* const sliders[3] = {red, green, blue};
  place_sliders(sliders, ClientWidth());
}

// The slot is ignored on purpose: a notice for either slot moves the sliders.
void TRGBControl::c_rgb_color_ui::OnColorChanged(RgbHsv color, int) {
  owner->ShowColor(color.rgb.r + 256u * color.rgb.g + 65536u * color.rgb.b);
}

// --- HSV sliders --------------------------------------------------------------------------------

THSVSliders::THSVSliders(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(85);
  const char* captions[3] = {"H", "S", "V"};
  TQVSlider** sliders[3] = {&hue, &saturation, &value};
  for (int i = 0; i < 3; ++i) {
    auto* s = new TQVSlider(this);
    s->caption = captions[i];
    s->min = 0;
    // Hue is shown as it is stored, while a stored 255 of saturation or value is shown as 100.
    s->max = i == 0 ? 359 : 255;
    s->display_max = i == 0 ? 359 : 100;
    s->display_factor = 1;
    s->on_change = [this](TObject* sender) { SliderChanged(sender); };
    s->SetParent(this);
    *sliders[i] = s;
  }
  paint::ColorMgr* mgr = paint::get_color_mgr();
  ShowHsv(mgr ? mgr->GetHsv() : Hsv{});
  listener.owner = this;
  if (mgr) mgr->AddListener(&listener);
  Resized();
}

THSVSliders::~THSVSliders() {
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->RemoveListener(&listener);
}

void THSVSliders::ShowHsv(const Hsv& hsv) {
  hue->SetValue(hsv.h);
  saturation->SetValue(hsv.s);
  value->SetValue(hsv.v);
}

void THSVSliders::SliderChanged(TObject* slider) {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  if (!mgr) return;
  // Starting from the manager's full HSV keeps the two parts that did not change. Hue is truncated
  // without the byte clamp because it runs to 359.
  Hsv hsv = mgr->GetHsv();
  if (slider == hue) hsv.h = static_cast<int>(std::trunc(hue->value));
  else if (slider == saturation) hsv.s = byte_of(saturation->value);
  else if (slider == value) hsv.v = byte_of(value->value);
  else return;
  mgr->SetHsv(hsv);
}

void THSVSliders::Resized() {
  if (!value) return;
  TQVSlider* const sliders[3] = {hue, saturation, value};
  place_sliders(sliders, ClientWidth());
}

void THSVSliders::c_hsv_color_ui::OnColorChanged(RgbHsv color, int) { owner->ShowHsv(color.hsv); }

// --- colour boxes -------------------------------------------------------------------------------

TFBColorControl::TColorControl::TColorControl(TComponent* owner, int slot_index)
    : sgui::TGraphicControl2(owner), slot(slot_index) {}

void TFBColorControl::TColorControl::LeftDown(int, int, WPARAM) {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  if (!mgr) return;
  // The slot is switched first, so the transparent command already runs with the pressed box's
  // slot active.
  mgr->SetActiveSlot(slot);
  if (mgr->transparent) paint::exec_command(paint::cmd_colour_transparent);
}

void TFBColorControl::TColorControl::Draw() {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  // Without a manager the box is painted black.
  c->Brush->SetColor(static_cast<TColor>(mgr ? mgr->GetSlotColor(slot) : 0));
  c->FillRect(TRect(0, 0, Width(), Height()));
}

TFBColorControl::TTpColorControl::TTpColorControl(TComponent* owner) : sgui::TGraphicControl2(owner) {}

void TFBColorControl::TTpColorControl::LeftDown(int, int, WPARAM) {
  paint::exec_command(paint::cmd_colour_transparent);
}

void TFBColorControl::TTpColorControl::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clGray);
  c->FillRect(TRect(0, 0, w, h));
  c->Brush->SetColor(clWhite);
  // White goes on two opposite quarters of the grey square to make a checker; at 12 by 12 the
  // quarters are 6 by 6. The red frame further down marks the transparent mode as on.
  c->FillRect(TRect(0, 0, w / 2, h / 2));
  c->FillRect(TRect(w / 2, h / 2, w, h));
  paint::ColorMgr* mgr = paint::get_color_mgr();
  if (mgr && mgr->transparent) {
    c->Brush->SetColor(clRed);
    c->FrameRect(TRect(0, 0, w, h));
  }
}

TFBColorControl::TFBColorControl(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  SetBounds(0, 0, 40, 40);
  for (int i = 0; i < 2; ++i) {
    boxes[i] = new TColorControl(this, i);
    // Boxes at 4 and 18, both 20 wide, overlap by 6 pixels, so their stacking order is visible.
    // They get their parent later, in stack_boxes.
    boxes[i]->SetBounds(4 + 14 * i, 4 + 14 * i, 20, 20);
  }
  transparent_box = new TTpColorControl(this);
  transparent_box->SetBounds(0, 26, 12, 12);
  transparent_box->SetParent(this);
  stack_boxes();
  listener.owner = this;
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->AddListener(&listener);
}

TFBColorControl::~TFBColorControl() {
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->RemoveListener(&listener);
}

void TFBColorControl::stack_boxes() {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  const int active = mgr ? mgr->active_index : 0;
  // Both boxes are detached first so that re-parenting appends them in a known order, the active
  // one last and so on top. This relies on the active index being 0 or 1.
  boxes[1 - active]->SetParent(nullptr);
  boxes[active]->SetParent(nullptr);
  boxes[1 - active]->SetParent(this);
  boxes[active]->SetParent(this);
}

void TFBColorControl::SetSize(int n) {
  SetBounds(Left(), Top(), n, n);
  stack_boxes();
  // For n = 40, b is 22 and t is 16: the boxes span 0..22 and 18..40 and overlap by 4, and the
  // transparent box starts at y 24.
  const int b = n / 2 + 2, t = n / 2 - 4;
  boxes[0]->SetBounds(0, 0, b, b);
  boxes[1]->SetBounds(n - b, n - b, b, b);
  transparent_box->SetBounds(0, n - t, t, t);
}

void TFBColorControl::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
}

void TFBColorControl::c_fb_color_ui::OnColorChanged(RgbHsv, int slot) {
  // The slot is used as an index into two boxes, so other values are ignored.
  if (slot >= 0 && slot < 2) owner->boxes[slot]->Invalidate();
}

void TFBColorControl::c_fb_color_ui::OnActiveChanged(RgbHsv, int slot) {
  // Raising the newly active box is enough to give the same order as stack_boxes, without
  // detaching either box.
  if (slot >= 0 && slot < 2) owner->boxes[slot]->BringToFront();
}

void TFBColorControl::c_fb_color_ui::OnTransparentChanged() { owner->transparent_box->RepaintNow(); }
