/*
 * Shows a dialog modally and keeps its position by key: the place is read before the modal loop,
 * tested against the monitors, and written back after any result. The two root classes supply
 * empty virtuals, so a derived window overrides only what it needs.
 */
#include "panels/ui_object.h"

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/forms.h"
#include "platform/gui/screen.h"

void TQVObject::IdleUpdate(int*, unsigned char*) {}

void TQVUIObject::SetMode(signed char) {}

c_gene_form::c_gene_form(const AnsiString& key) : key(key) {}

c_gene_form::~c_gene_form() = default;

int c_gene_form::show_modal(TCustomForm* form) {
  if (!form) return 2;
  paint::c_config_file* layout = get_layout_config();
  const AnsiString left_key = key + ".form_left";
  const AnsiString top_key = key + ".form_top";
  int left = kNoStoredPosition;
  int top = kNoStoredPosition;
  if (layout) {
    left = layout->read_int(left_key, kNoStoredPosition);
    top = layout->read_int(top_key, kNoStoredPosition);
  }
  // The test uses the form's current size, so the form must be sized before it is passed in.
  if (left == kNoStoredPosition || !lies_on_a_monitor(left, top, form->Width(), form->Height())) {
    form->Position = poScreenCenter;
  } else {
    // The whole dialog shows: a place near the screen's edge moves it in.
    form->Position = poDesigned;
    form->SetBoundsOnScreen(left, top, form->Width(), form->Height());
  }
  const int result = form->ShowModal();
  // The result plays no part here: a move made before cancelling is stored too.
  if (layout) {
    layout->set_int(left_key, form->Left());
    layout->set_int(top_key, form->Top());
  }
  return result;
}
