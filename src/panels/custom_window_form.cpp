// The custom tool window dialog.

#include "panels/custom_window_form.h"

#include "app/app.h"
#include "app/note_book.h"
#include "panels/dialog_build.h"
#include "panels/tool_form.h"
#include "platform/language.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"

namespace paint {

namespace {

// The Japanese text is the caption a box is created with, and the English one replaces it when the
// language is English. The keyword stands for the panel in a panels text. It is found by substring
// search, so no keyword may occur inside another: a plain "brush" would also match "brush_set".
struct panel_box {
  const char* japanese;
  const char* english;
  const char* keyword;
};

// In the order the boxes are created.
constexpr panel_box panel_boxes[TCreateCustomFormObjectBase::kBoxCount] = {
    {"色", "color", "color"},
    {"ﾌﾞﾗｼ", "brush", "brush1"},
    {"ﾌﾞﾗｼｾｯﾄ", "brush set", "brush_set"},
    {"ﾚｲﾔｰ", "layer", "layer"},
    {"ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option", "tool_option"},
    {"ﾅﾋﾞｹﾞｰﾀｰ", "navigator", "navi"},
    {"ﾌﾞﾗｼ画像", "brush image", "brush_bitmap"},
    {"ﾃｸｽﾁｬ", "texture", "texture_bitmap"},
    {"key", "key", "keys"},
    {"定規", "ruler", "ruler"},
    {"テキスト", "text", "text_"},
    {"ページ", "page", "page"},
    {"ﾁｬﾝﾈﾙ", "channel", "channel"},
};

// The boxes in the order their keywords are written.
constexpr int write_order[TCreateCustomFormObjectBase::kBoxCount] = {3, 12, 1, 2, 0, 5, 4, 6, 7, 8, 10, 9, 11};

// Index of the page entry in panel_boxes; it has to move with that entry.
constexpr int page_box = 11;

}  // namespace

TCreateCustomFormObjectBase::TCreateCustomFormObjectBase() {
  Form = make_dialog_form(274, 344, "CreateCustomForm");
  window_list = place<TMenuList>(Form, 8, 8, 120, 20);
  ok_button = place_button(Form, 180, 8, "OK", mrOk);
  cancel_button = place_button(Form, 180, 40, "Cancel", mrCancel);
  // Eleven boxes in one column under the list; page and channel beside brush set and layer.
  for (int i = 0; i < kBoxCount; ++i) {
    const bool second_column = i >= 11;
    // Index 11 gets row 2 and top 88, level with box 2; index 12 gets row 3 and top 112, level
    // with box 3.
    const int row = second_column ? i - 9 : i;
    boxes[i] = place<TQVCheckBox>(Form, second_column ? 112 : 8, 40 + row * 24, 100, 16, panel_boxes[i].japanese);
  }
}

TCreateCustomFormObjectBase::~TCreateCustomFormObjectBase() { FreeAndNil(Form); }

c_create_custom_form::c_create_custom_form() : c_gene_form("custom_form"), object(new TCreateCustomFormObject) {
  object->boxes[page_box]->SetVisible(note_book_mode_built);
  if (g_language_english)
    for (int i = 0; i < TCreateCustomFormObjectBase::kBoxCount; ++i) object->boxes[i]->SetText(panel_boxes[i].english);
}

c_create_custom_form::~c_create_custom_form() { delete object; }

// Sets every box, not only the matching ones, so an empty text clears all ticks.
void c_create_custom_form::check_panels(const AnsiString& text) {
  for (int i = 0; i < TCreateCustomFormObjectBase::kBoxCount; ++i)
    object->boxes[i]->SetChecked(text.find(panel_boxes[i].keyword) != AnsiString::npos);
}

void c_create_custom_form::on_window_changed(TObject* sender) {
  if (sender != object->window_list) return;
  const int i = object->window_list->value;
  AnsiString text;
  // A value outside 1 to 4, or a window that does not exist, leaves the text empty and so unticks
  // everything.
  if (i >= 1 && i <= 4) custom_window_panels(i, text);
  check_panels(text);
}

// Follows write_order, not the box order: with color (0) and layer (3) ticked the result is "layer
// color ", trailing blank included.
AnsiString c_create_custom_form::ticked_panels() const {
  AnsiString text;
  for (int i : write_order)
    if (object->boxes[i]->GetChecked()) text += AnsiString(panel_boxes[i].keyword) + " ";
  return text;
}

int c_create_custom_form::execute() {
  TMenuList* list = object->window_list;
  // The number stored with each item is what on_window_changed reads back as the window number.
  for (int i = 1; i <= 4; ++i) list->AddItem("custom" + std::to_string(i), i);
  list->OnSelect = [this](TObject* sender) { on_window_changed(sender); };
  for (int i = 1; i <= 4; ++i) {
    AnsiString text;
    // Window i is kept at index i - 1; a missing window keeps its slot as it was.
    if (custom_window_panels(i, text)) custom_panels[i - 1] = text;
  }
  list->SelectText("custom1");
  check_panels(custom_panels[0]);
  const int result = show_modal(object->Form);
  // Leaving here keeps panels and window_name untouched on any result but OK.
  if (result != mrOk) return result;
  panels = ticked_panels();
  window_name = list->text;
  return result;
}

// Takes the first tool form with a matching custom_index, skipping null entries. On false the text
// is not written, so callers pass in an empty one.
bool custom_window_panels(int i, AnsiString& text) {
  c_paint_app* app = get_app();
  if (!app) return false;
  for (TToolForm* form : app->tool_forms)
    if (form && form->custom_index == i) {
      text = form->panels;
      return true;
    }
  return false;
}

}  // namespace paint
