#include "platform/gui/control_helpers.h"

#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "platform/gui/buttons.h"
#include "platform/gui/timer.h"

void set_font_size(TControl* control, int size) {
  if (control) control->Font()->SetSize(size);
}

void set_control_enabled(TControl* control, bool enabled) {
  if (!control || control->Enabled() == enabled) return;
  control->SetEnabled(enabled);
  control->Repaint();
}

void set_bounds_if_changed(TControl* c, int left, int top, int width, int height) {
  if (!c) return;
  if (c->Left() != left || c->Top() != top || c->Width() != width || c->Height() != height)
    c->SetBounds(left, top, width, height);
}

void forward_size(TControl* object, int width, int height) {
  if (!object) return;
  object->SetWidth(width);
  object->SetHeight(height);
}

TMenuItem* add_menu_item(TMenuItem* parent, const AnsiString& caption, TNotifyEvent handler) {
  auto* item = new TMenuItem(nullptr);  // freed with its parent item
  item->SetCaption(caption);
  item->OnClick = std::move(handler);
  if (parent) parent->Add(item);
  return item;
}

void load_button_glyph(TSpeedButton* button, const AnsiString& path) {
  if (!button || !file_exists(path)) return;
  try {
    button->Glyph()->LoadFromFile(path);
    button->Invalidate();
  } catch (const Exception& e) {
    OutputDebugStringA(e.Message().c_str());
  }
}

void set_timer_interval(TTimer* timer, unsigned ms) {
  if (timer) timer->SetInterval(ms);
}
