#include "panels/ui_object.h"

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/forms.h"
#include "platform/gui/screen.h"

void TQVObject::IdleUpdate(int*, unsigned char*) {}

void TQVUIObject::SetMode(signed char) {}

c_gene_form::c_gene_form(const AnsiString& key) : key(key) {}

c_gene_form::~c_gene_form() = default;

namespace {

// A place remembered on a monitor that is gone (or written by hand) would open the dialog out of
// reach, with no way to move it back.
bool lies_on_a_screen(int left, int top, int width, int height) {
  if (!Screen) return true;
  // 64-bit sums: a hand-written place near the int limit must not wrap around.
  const long long l = left, t = top;
  const long long r = l + (width > 0 ? width : 1), b = t + (height > 0 ? height : 1);
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect m = Screen->MonitorBounds(i);
    if (l < m.Right && m.Left < r && t < m.Bottom && m.Top < b) return true;
  }
  return false;
}

}  // namespace

int c_gene_form::show_modal(TCustomForm* form) {
  if (!form) return 2;
  paint::c_config_file* layout = get_layout_config();
  const AnsiString left_key = key + ".form_left";
  const AnsiString top_key = key + ".form_top";
  int left = kNoStoredPosition;
  int top = kNoStoredPosition;
  if (layout) {
    left = layout->get_int(left_key, kNoStoredPosition);
    top = layout->get_int(top_key, kNoStoredPosition);
  }
  if (left == kNoStoredPosition || !lies_on_a_screen(left, top, form->Width(), form->Height())) {
    form->Position = poScreenCenter;
  } else {
    form->Position = poDesigned;
    form->SetLeft(left);
    form->SetTop(top);
  }
  const int result = form->ShowModal();
  if (layout) {
    layout->set_int(left_key, form->Left());
    layout->set_int(top_key, form->Top());
  }
  return result;
}
