/*
 * Turns pointer positions and typed digits into a value inside a range, and paints that value as a
 * knob on a track or as a filled bar. Both slider families run on a mode byte: a left press sets
 * 1, typing sets 2, and a release, Enter or Esc puts it back to 0, while the key-input target of
 * the key routing is set and cleared along with it. The track sliders report through Changed, the
 * fill-bar slider through its virtual set_value. Either may end in code that frees the slider, so
 * handlers that go on to use members first check a lifetime token.
 */
#include "widgets/slider.h"

#include <charconv>
#include <cmath>
#include <new>

#include "app/key_routing.h"
#include "foundation/config.h"
#include "foundation/key_state.h"
#include "foundation/task_mem.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/vcl_numbers.h"

namespace {

constexpr int vk_shift = 0x10;
constexpr int vk_return = 0x0D;
constexpr int vk_escape = 0x1B;
constexpr double fine_ratio = 0.125;
constexpr TColor grey_ink = 0x808080;

// The typed text as a number: digits with at most one point, not empty and not a point alone.
bool typed_number(const AnsiString& text, double* out) {
  const std::string& s = text;
  if (s.empty() || s == "." || s == "-") return false;
  double v = 0;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  // from_chars stops at the first character it cannot use: 1.2.3 yields 1.2 with the end pointer
  // on the second point. Requiring the end turns such a text down as a whole, and out stays
  // unwritten.
  if (r.ec != std::errc() || r.ptr != end) return false;
  *out = v;
  return true;
}

// Appends what a typed key adds to the text: a digit or a point. False for any other key.
bool append_typed_key(AnsiString& text, int key) {
  if (key >= 0x60 && key <= 0x69) text += static_cast<char>('0' + key - 0x60);
  else if (key >= 0x30 && key <= 0x39) text += static_cast<char>('0' + key - 0x30);
  else if (key == 0x6E || key == 0xBE) text += '.';
  else return false;
  return true;
}

// A number typed in display units, in value units.
double from_display(double n, double max, double display_max) { return display_max != 0 ? max * n / display_max : n; }

double clamp_to(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// --- TQVSlider ---------------------------------------------------------------------------------

TQVSlider::TQVSlider(TComponent* owner) : sgui::TGraphicControl2(owner) {}

TQVSlider::~TQVSlider() {
  // The key routing must not hand keys to a freed slider.
  if (paint::get_key_input_slider() == this) paint::set_key_input_slider(nullptr);
}

double TQVSlider::clamp(double v) const { return clamp_to(v, min, max); }

double TQVSlider::ValueAtX(double x) {
  const int track = Width() - 10;
  if (track == 0) return max;
  // The track leaves 5 pixels free at each end. At width 110 and range 0 to 255, x 55 gives 0 + 50
  // * 255 / 100 = 127.5.
  return clamp(min + (x - 5) * (max - min) / track);
}

double TQVSlider::XOfValue(double v) {
  // A range below one whole unit pins the knob to the left end; this also keeps min == max out of
  // the division below.
  if (std::trunc(max - min) == 0) return 5;
  return (v - min) * ((Width() - 10) / (max - min)) + 5;
}

void TQVSlider::Changed() {
  if (Tag != 0)
    if (paint::c_config* config = get_config()) config->set_number(Tag, value);
  if (on_change) {
    // The handler may free this slider. The token is taken before the call so that AfterChange is
    // not run on a dead object.
    std::weak_ptr<void> alive = lifetime();
    on_change(this);
    if (alive.expired()) return;
  }
  AfterChange();
}

void TQVSlider::AfterChange() {}

void TQVSlider::SetRange(double lo, double hi) {
  min = lo;
  max = hi;
  value = clamp(value);
  Invalidate();
}

void TQVSlider::SetIntRange(int lo, int hi) {
  min = lo;
  max = hi;
  steps = 1;
  display_max = hi;
  value = clamp(value);
  Invalidate();
}

void TQVSlider::SetValue(double v) {
  v = clamp(v);
  // Cuts toward zero after clamping: with steps 10, 2.37 becomes trunc(23.7) / 10 = 2.3.
  if (steps > 0) v = std::trunc(steps * v) / steps;
  const bool changed = v != value;
  value = v;
  if (max != 0 && changed) Invalidate();
}

void TQVSlider::value_step(double x) {
  const double before = value;
  SetValue(ValueAtX(x));
  // Compares after the clamp and the cut, so pointer moves inside one step notify nobody.
  if (value != before) Changed();
}

void TQVSlider::LeftDown(int x, int, WPARAM) {
  paint::set_key_input_slider(this);
  mode = 1;
  dragging = true;
  fine = g_key_state.shift;
  drag_anchor_x = x;
  value_step(x);
}

void TQVSlider::LeftDrag(int x, int, WPARAM) {
  if (mode != 1) return;
  const bool shift = g_key_state.shift;
  // Shift pressed in mid-drag takes the current x as anchor, so the knob goes on from here at an
  // eighth of the speed: with anchor 55, pointer 95 acts as x 60.
  if (!fine && shift) {
    drag_anchor_x = x;
    fine = true;
  }
  value_step(shift ? drag_anchor_x + (x - drag_anchor_x) * fine_ratio : x);
}

void TQVSlider::LeftUp(int, int, WPARAM) {
  std::weak_ptr<void> alive = lifetime();
  if (mode == 2) {
    commit();
  } else if (mode == 1) {
    dragging = false;
    mode = 0;
    // Fires at the end of a drag even if the value did not move. Changed is bypassed, so the bound
    // setting is not written again.
    if (on_change) on_change(this);
    if (alive.expired()) return;
    AfterChange();
    if (alive.expired()) return;
  }
  paint::set_key_input_slider(nullptr);
}

void TQVSlider::RightDown(int, int, WPARAM) { begin_typing(); }

void TQVSlider::begin_typing() {
  mode = 2;
  paint::set_key_input_slider(this);
  typed_text = "";
  // Until a number is typed the preview shows the value itself.
  typed_value = value;
  dragging = false;
  Invalidate();
}

// The typing state is reset before the value is set, because Changed comes last and its handler
// may free the slider. A typed number notifies even when it equals the current value.
void TQVSlider::commit() {
  mode = 0;
  paint::set_key_input_slider(nullptr);
  double n = 0;
  const bool number = typed_number(typed_text, &n);
  typed_text = "";
  Invalidate();
  if (number) {
    SetValue(from_display(n, max, display_max));
    Changed();
  }
}

void TQVSlider::KeyInput(int key) {
  // The key that starts typing is also handled below, so the first digit is not lost. Shift is
  // left out because it selects fine dragging and would otherwise turn a drag into typing.
  if (mode != 2 && key != vk_shift) begin_typing();
  if (mode != 2) return;
  if (key == vk_return) return commit();
  if (key == vk_escape) {
    paint::set_key_input_slider(nullptr);
    typed_text = "";
    mode = 0;
    Invalidate();
    return;
  }
  append_typed_key(typed_text, key);
  double n = 0;
  if (typed_number(typed_text, &n)) {
    typed_value = from_display(n, max, display_max);
    Invalidate();
  }
}

void TQVSlider::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  const bool on = Enabled();
  // A typed preview beyond the range is drawn at its end; typed_value itself stays unclamped.
  const double q = clamp(mode == 2 ? typed_value : value);
  c->Font->SetSize(8);
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, w, h));
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(on ? clBlack : grey_ink);
  c->TextOut(5, 0, caption);
  draw_sunken_frame(c, 5, h - 6, w - 5, h - 4);
  const int x = static_cast<int>(std::trunc(XOfValue(q)));
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->Pen->SetColor(on ? clBlack : grey_ink);
  c->Rectangle(x - 3, h - 10, x + 3, h);
  draw_raised_frame(c, x - 3, h - 10, x + 3, h);
  const AnsiString text = ValueText(q);
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(on ? clBlack : grey_ink);
  c->TextOut(w - c->TextWidth(text) - 5, 0, text);
}

AnsiString TQVSlider::ValueText(double q) const {
  // Value 100 of max 255 on a display max of 100 is 39.2157; factor 10 then cuts it to 39.2. Equal
  // scales skip the conversion, and max 0 is kept out of the division.
  const double n = display_max != max && max != 0 ? q * display_max / max : q;
  const double shown = display_factor != 0 ? std::trunc(n * display_factor) / display_factor : n;
  return FloatToStr(shown) + unit_suffix;
}

// --- TQVSlider2 --------------------------------------------------------------------------------

TQVSlider2::TQVSlider2(TComponent* owner) : TQVSlider(owner) {}

TQVSlider2::~TQVSlider2() { delete[] table; }

void TQVSlider2::Resized() {
  // The old table and its count go first, so an early return or a failed allocation leaves the
  // slider consistently without a table.
  delete[] table;
  table = nullptr;
  table_count = 0;
  const int n = (Width() - 10) * 8;
  if (n <= 0) return;
  table = new (std::nothrow) double[static_cast<size_t>(n)];
  if (!table) throw paint::qv_bad_alloc();
  table_count = n;
  // The exponent runs from 0 to just under 100 at any width, so entry 0 is 0 and the curve keeps
  // its shape. A new scale_base takes effect at the next resize.
  for (int i = 0; i < n; ++i) table[i] = std::pow(scale_base, i * 100.0 / n) - 1;
  table_min = 0;
  table_max = table[n - 1];
}

double TQVSlider2::ValueAtX(double x) {
  // Without a table the knob stays where the value is.
  if (table_count == 0) return value;
  int index = static_cast<int>(std::trunc((x - 5) * 8));
  if (index < 0) index = 0;
  // The right end of the track, x = width - 5, computes index table_count, one past the last
  // entry.
  if (index > table_count - 1) index = table_count - 1;
  const double t = table[index];
  const double v = table_max != table_min ? min + (max - min) * t / (table_max - table_min) : value;
  return clamp_to(v, min, max);
}

double TQVSlider2::XOfValue(double v) {
  if (table_count == 0) return 5;
  const double b = max != min ? (v - min) * (table_max - table_min) / (max - min) : v - min;
  // Finds the first entry not below b; the search needs rising entries, so a scale_base above 1.
  // The result moves in eighths of a pixel.
  for (int i = 0; i < table_count; ++i)
    if (b <= table[i]) return i / 8.0 + 5;
  return (table_count - 1) / 8.0 + 5;
}

// --- paint::s_slider ---------------------------------------------------------------------------

namespace paint {

AnsiString s_slider_text(double x, bool one_decimal) {
  const long long whole = static_cast<long long>(std::trunc(x));
  if (!one_decimal) return AnsiString(std::to_string(whole));
  const long long tenths = static_cast<long long>(std::trunc(10 * x));
  if (tenths == whole * 10) return AnsiString(std::to_string(tenths / 10));
  const long long digit = tenths - whole * 10;
  // Integer division loses the sign between -1 and 0: -0.5 has tenths -5, and -5 / 10 is 0.
  const std::string sign = x < 0 && whole == 0 ? "-" : "";
  return AnsiString(sign + std::to_string(tenths / 10) + "." + std::to_string(digit < 0 ? -digit : digit));
}

s_slider::s_slider(TComponent* owner) : sgui::TGraphicControl2(owner), caption("ｻｲｽﾞ") {}

s_slider::~s_slider() {
  if (get_key_input_s_slider() == this) set_key_input_s_slider(nullptr);
}

// Presses, drags and committed numbers all end here, which is where a subclass can react.
void s_slider::set_value(double v) {
  value = clamp_to(v, min, max);
  Invalidate();
}

void s_slider::set_value_at(double x) {
  const int w = Width();
  if (w != 0) set_value(min + x / w * (max - min));
}

void s_slider::drag_to(int x) {
  const bool shift = g_key_state.shift;
  if (!fine && shift) {
    drag_anchor_x = x;
    fine = true;
  }
  set_value_at(shift ? drag_anchor_x + (x - drag_anchor_x) * fine_ratio : x);
}

void s_slider::LeftDown(int x, int, WPARAM) {
  set_key_input_s_slider(this);
  mode = 1;
  dragging = true;
  fine = g_key_state.shift;
  drag_anchor_x = x;
  set_value_at(x);
}

void s_slider::LeftDrag(int x, int, WPARAM) {
  if (mode == 1) drag_to(x);
}

void s_slider::LeftUp(int x, int, WPARAM) {
  std::weak_ptr<void> alive = lifetime();
  if (mode == 2) {
    commit();
  } else if (mode == 1) {
    dragging = false;
    // One last move to the release position, made with dragging already false and mode still 1, so
    // a set_value override can tell it from the moves before.
    drag_to(x);
    if (alive.expired()) return;
    mode = 0;
  }
  set_key_input_s_slider(nullptr);
}

void s_slider::RightDown(int, int, WPARAM) { begin_typing(); }

void s_slider::begin_typing() {
  mode = 2;
  set_key_input_s_slider(this);
  typed_text = "";
  typed_value = value;
  dragging = false;
  Invalidate();
}

void s_slider::commit() {
  mode = 0;
  set_key_input_s_slider(nullptr);
  double n = 0;
  const bool number = typed_number(typed_text, &n);
  typed_text = "";
  Invalidate();
  if (number) set_value(from_display(n, max, display_max));
}

void s_slider::key_down(int key) {
  if (mode != 2 && key != vk_shift) begin_typing();
  if (mode != 2) return;
  if (key == vk_return) return commit();
  if (key == vk_escape) {
    set_key_input_s_slider(nullptr);
    typed_text = "";
    mode = 0;
    Invalidate();
    return;
  }
  append_typed_key(typed_text, key);
  double n = 0;
  if (typed_number(typed_text, &n)) {
    typed_value = from_display(n, max, display_max);
    Invalidate();
  }
}

void s_slider::Draw() {
  // An empty range would make the bar width below divide by zero.
  if (max == min) return;
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  const bool on = Enabled();
  const double q = clamp_to(mode == 2 ? typed_value : value, min, max);
  const int f = static_cast<int>(std::trunc(w * (q - min) / (max - min)));
  c->Font->SetSize(8);
  c->Font->SetColor(on ? 0x232323 : 0x555555);
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(on ? 0xE6E6E6 : 0xBEBEBE);
  c->FillRect(TRect(0, 0, w, h));
  c->Brush->SetColor(on ? static_cast<TColor>(bar_color) : 0xB4B4B4);
  c->FillRect(TRect(0, 0, f, h));
  c->Brush->SetColor(on ? 0x323232 : 0x878787);
  c->FrameRect(TRect(0, 0, w, h));
  c->Brush->SetStyle(bsClear);
  c->TextOut(3, 1, caption);
  const AnsiString text = s_slider_text(max != 0 ? display_max * q / max : q, one_decimal);
  c->TextOut(w - c->TextWidth(text) - 2, 1, text);
}

}  // namespace paint
