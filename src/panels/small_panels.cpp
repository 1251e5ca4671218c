/*
 * Builds four small panels: click keys, note book pages, text and rulers. c_panel_builder makes
 * the bare panel and its controls; each ObjectBase class places the controls, and the class
 * derived from it fills them and attaches the handlers, relying on the base constructor having run
 * first. The handlers pass what the user picks straight on to the tool data, the settings, the
 * application, the current picture or global options. Application, picture and tool data are
 * looked up at each event and may be absent.
 */
#include "panels/small_panels.h"

#include <QFontDatabase>
#include <QStringList>

#include "app/app.h"
#include "app/note_book.h"
#include "brush/types/letter_text.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/dialog_forms.h"
#include "panels/one_value_forms.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "tools/tool_data.h"
#include "vector/grid.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/param_controls.h"
#include "widgets/slider.h"

// --- the shared builder ------------------------------------------------------------------------

c_panel_builder::c_panel_builder(int width, int height) {
  panel = new TPanel(nullptr);
  panel->SetBounds(0, 0, width, height);
  panel->BevelOuter = bvNone;
  // Lets the destructor find out whether something else has freed the panel in the meantime.
  panel_alive_ = panel->lifetime();
}

// A panel that is already gone must not be touched. One still alive is taken off its parent before
// it is freed, and the controls it owns go with it.
c_panel_builder::~c_panel_builder() {
  if (!panel || panel_alive_.expired()) return;
  panel->SetParent(nullptr);
  panel->Free();
}

// As in the other new_ helpers, the panel is both owner and parent: it frees the control, and the
// caller only keeps a plain pointer.
TLabel* c_panel_builder::new_label(int left, int top, const AnsiString& caption) {
  auto* l = new TLabel(panel);
  l->SetBounds(left, top, 80, 14);
  l->SetCaption(caption);
  l->SetParent(panel);
  return l;
}

TMenuList* c_panel_builder::new_list(int left, int top, int width, int height) {
  auto* l = new TMenuList(panel);
  l->SetBounds(left, top, width, height);
  l->SetParent(panel);
  return l;
}

TQVCheckBox* c_panel_builder::new_check(int left, int top, const AnsiString& caption) {
  auto* c = new TQVCheckBox(panel);
  c->SetBounds(left, top, 97, 17);
  c->SetCaption(caption);
  c->SetParent(panel);
  return c;
}

TQVSlider* c_panel_builder::new_slider(int left, int top, int width, int height) {
  auto* s = new TQVSlider(panel);
  s->SetBounds(left, top, width, height);
  s->SetParent(panel);
  return s;
}

// --- key panel ---------------------------------------------------------------------------------

namespace {

// One line of a click list; the tool number becomes the list item's value and ends up in the key
// binding.
struct click_item {
  const char* caption;
  int tool;
};

// The numbers are stored in the settings and narrowed to 16 bits for the binding, so a new one
// must fit in 0 to 65535, and changing an old one changes what a saved setting selects.
const std::vector<click_item>& ctrl_items() {
  static const std::vector<click_item> items = {
      {"なし", 0}, {"ﾚｲﾔｰ選択", 35}, {"ﾚｲﾔｰ選択(フォルダ内)", 1100}, {"消しゴム", 3}, {"消しゴム系", 39},
      {"移動", 4}, {"ズーム", 9},     {"ズーム 傾き", 21},              {"拡縮回転", 22}};
  return items;
}

// Returned by value, since the list without the picker is a shortened copy.
std::vector<click_item> alt_items(bool with_picker) {
  std::vector<click_item> items = {{"なし", 0},     {"ﾚｲﾔｰ選択", 35},    {"ﾚｲﾔｰ選択(フォルダ内)", 1100},
                                   {"スポイト", 11}, {"回転", 10},         {"回転2", 18},
                                   {"回転 傾き", 20}, {"ズーム", 9},       {"ズーム 傾き", 21},
                                   {"拡縮回転", 22}, {"マルチタッチ風", 26}};
  // Removes by position: index 3 is the picker, tool 11. A line added or moved above it must
  // change this index too.
  if (!with_picker) items.erase(items.begin() + 3);
  return items;
}

void fill(TMenuList* list, const std::vector<click_item>& items) {
  for (const click_item& i : items) list->AddItem(i.caption, i.tool);
}

// The binding's key text, the setting key and the default of a list.
struct click_list {
  const char* keys;
  const char* setting;
  int fallback;
};

}  // namespace

TKeyCtrlObjectBase::TKeyCtrlObjectBase() : c_panel_builder(199, 201) {
  ctrl_label = new_label(8, 12, "ctrl + ｸﾘｯｸ");
  ctrl_list = new_list(88, 8, 69, 21);
  shift_label = new_label(8, 36, "shift + ｸﾘｯｸ");
  shift_list = new_list(88, 32, 69, 21);
  alt_label = new_label(8, 60, "alt + ｸﾘｯｸ");
  alt_list = new_list(88, 56, 69, 21);
  alt_space_label = new_label(8, 84, "alt+space+ｸﾘｯｸ");
  alt_space_list = new_list(88, 80, 69, 21);
  muhenkan_label = new_label(8, 108, "無変換+ｸﾘｯｸ");
  muhenkan_list = new_list(88, 104, 69, 21);
}

namespace {

// Maps a list control to its binding keys, setting and default. The shift list has no entry and
// gives null, which makes ListChange ignore it. The entries are static, so the pointers stay valid
// after the return.
const click_list* click_list_of(const TKeyCtrlObjectBase& o, TObject* list) {
  static const click_list ctrl{"ctrl", "ctrl_click1", 35}, alt{"alt", "alt_click1", 11},
      alt_space{"alt space", "alt_space_click1", 10}, muhenkan{"muhenkan", "muhenkan_click1", 9};
  if (list == o.ctrl_list) return &ctrl;
  if (list == o.alt_list) return &alt;
  if (list == o.alt_space_list) return &alt_space;
  if (list == o.muhenkan_list) return &muhenkan;
  return nullptr;
}

}  // namespace

TKeyCtrlObject::TKeyCtrlObject() {
  fill(ctrl_list, ctrl_items());
  fill(shift_list, {{"なし", 0}, {"直線", 0}, {"消しゴム", 3}});
  fill(alt_list, alt_items(true));
  fill(alt_space_list, alt_items(false));
  fill(muhenkan_list, alt_items(true));
  shift_label->SetVisible(false);
  shift_list->SetVisible(false);
  for (TMenuList* l : {ctrl_list, shift_list, alt_list, alt_space_list, muhenkan_list})
    l->OnSelect = [this](TObject* s) { ListChange(s); };
  // Loads the saved tools, after the lists have their items. ListChange is called directly so that
  // the key bindings take over the settings at start, without waiting for the user to pick
  // something.
  for (TMenuList* l : {ctrl_list, alt_list, alt_space_list, muhenkan_list}) {
    const click_list* c = click_list_of(*this, l);
    // A value spoilt by hand gives the default (and a line on stderr), as at every start.
    l->SelectValue(config_read_int(get_main_config(), c->setting, c->fallback));
    ListChange(l);
  }
}

// Carries a list's value into the key binding and the settings. Picking the eraser in the ctrl
// list, for example, sets the target of the "ctrl" binding to 3 and writes 3 to ctrl_click1.
// Without tool data or a matching binding the setting is still written.
void TKeyCtrlObject::ListChange(TObject* sender) {
  const click_list* c = click_list_of(*this, sender);
  if (!c) return;
  // The cast holds because click_list_of has already matched the sender to one of the four menu
  // lists.
  const int value = static_cast<TMenuList*>(sender)->value;
  if (paint::c_tool_data* data = paint::get_tool_data())
    if (paint::c_key_data* binding = data->find_key_binding_exact(c->keys, 0, 0))
      binding->target = static_cast<uint16_t>(value);
  config_set_int(get_main_config(), c->setting, value);
}

// --- page panel --------------------------------------------------------------------------------

TPageCtrlObjectBase::TPageCtrlObjectBase() : c_panel_builder(172, 374) {
  spare = new_slider(12, 180, 109, 25);
  prev = new TQVButton(panel);
  prev->SetBounds(12, 40, 25, 25);
  prev->SetParent(panel);
  next = new TQVButton(panel);
  next->SetBounds(36, 40, 25, 25);
  next->SetParent(panel);
  html_scale = new_slider(12, 152, 109, 25);
  page_width = new_slider(12, 72, 109, 25);
  page_height = new_slider(12, 100, 109, 25);
  books = new_list(12, 12, 109, 21);
}

TPageCtrlObject::TPageCtrlObject() {
  spare->SetVisible(false);
  // Gives book01 to book08. All carry the value 0, so a book is told by its text, which is what
  // OnSelect opens.
  for (int i = 1; i <= 8; ++i) books->AddItem("book0" + std::to_string(i), 0);
  // Shows the name of the note already open; with no application or no note the text is left
  // alone.
  if (paint::c_paint_app* app = paint::get_app(); app && app->note)
    books->text = app->note->name;
  books->OnSelect = [this](TObject*) {
    if (paint::c_paint_app* app = paint::get_app()) app->open_note_book(books->text, -1);
  };
  prev->SetCaption("<");
  prev->OnClick = [](TObject*) {
    if (paint::c_paint_app* app = paint::get_app()) app->note_prev_page();
  };
  next->SetCaption(">");
  next->OnClick = [](TObject*) {
    if (paint::c_paint_app* app = paint::get_app()) app->note_next_page();
  };
  bind_slider_param(page_width, 30410);
  bind_slider_param(page_height, 30411);
  bind_slider_param(html_scale, 30409);
}

// --- text panel --------------------------------------------------------------------------------

hook<std::vector<AnsiString>()> list_font_families([] {
  // The hook's default body: Qt's font families, with each name converted to UTF-8.
  std::vector<AnsiString> names;
  for (const QString& family : QFontDatabase::families()) names.emplace_back(family.toUtf8().constData());
  return names;
});

namespace {

// Null until a text panel first fills its font list, which keeps "not asked yet" apart from a list
// that came back empty.
std::unique_ptr<std::vector<AnsiString>>& font_names() {
  static std::unique_ptr<std::vector<AnsiString>> names;
  return names;
}

}  // namespace

// Doesn't load the names itself: before the first text panel exists it returns an empty list. A
// reference taken that early stays empty, so call again later.
const std::vector<AnsiString>& shared_font_names() {
  static const std::vector<AnsiString> none;
  return font_names() ? *font_names() : none;
}

TTextCtrlObjectBase::TTextCtrlObjectBase() : c_panel_builder(199, 324) {
  font_label = new_label(4, 16, "フォント");
  fonts = new TComboBox(panel);
  fonts->SetBounds(44, 12, 125, 20);
  fonts->SetParent(panel);
  memo = new TMemo(panel);
  memo->SetBounds(8, 68, 161, 89);
  memo->SetParent(panel);
  bold = new_check(8, 44, "太字");
  italic = new_check(84, 44, "斜体");
  repeat = new_check(12, 168, "繰り返し");
}

TTextCtrlObject::TTextCtrlObject() {
  // A plain drop-down list takes no free text, so the face can only be one of the listed names.
  fonts->SetStyle(csDropDownList);
  fonts->SetTabStop(false);
  FillFonts();
  fonts->OnChange = [this](TObject*) { paint::g_letter_options.face = fonts->Text(); };
  memo->OnChange = [this](TObject*) {
    // Every change copies the whole memo again and replaces the old lines, so the options never
    // hold a mix of old and new text.
    std::vector<AnsiString> lines;
    TStrings* l = memo->Lines();
    for (int i = 0; i < l->Count(); ++i) lines.push_back(l->Strings(i));
    paint::g_letter_options.lines = std::move(lines);
  };
  bold->SetVisible(false);
  bold->OnClick = [this](TObject*) { paint::g_letter_options.bold = bold->GetChecked(); };
  italic->OnClick = [this](TObject*) { paint::g_letter_options.italic = italic->GetChecked(); };
  bind_check_box_param(repeat, 30510);
}

void TTextCtrlObject::FillFonts() {
  // The families are asked for once and then shared by later text panels; a font installed while
  // the program runs doesn't appear.
  if (!font_names()) font_names() = std::make_unique<std::vector<AnsiString>>(list_font_families());
  TStrings* items = fonts->Items();
  // Cleared first, so that filling again doesn't list each name twice.
  items->Clear();
  for (const AnsiString& name : *font_names()) items->Add(name);
}

// --- ruler panel -------------------------------------------------------------------------------

TRulerCtrlObjectBase::TRulerCtrlObjectBase() : c_panel_builder(219, 422) {
  kinds = new_list(48, 32, 85, 21);
  kind_label = new_label(16, 36, "種類");
  divisions1 = new_slider(20, 60, 127, 29);
  divisions2 = new_slider(20, 92, 127, 29);
  custom = new TSpeedButton(panel);
  custom->SetBounds(20, 128, 45, 25);
  custom->SetCaption("ｶｽﾀﾑ");
  custom->SetParent(panel);
  ruler = new_check(20, 8, "定規");
}

TRulerCtrlObject::TRulerCtrlObject() {
  // The order is that of the menu and not of the kind numbers: the second line is kind 3, the
  // third kind 2. Selection therefore goes by value.
  static const struct {
    const char* caption;
    int kind;
  } items[] = {{"直線", 1}, {"集中線", 3}, {"平行線", 2}, {"曲線", 5}, {"円", 4}, {"同心円", 9},
               {"楕円", 6}, {"パースグリッド1", 7}, {"パースグリッド2", 8}};
  for (const auto& i : items) kinds->AddItem(i.caption, i.kind);
  // Selected before OnSelect is attached, so showing the stored kind doesn't set it again.
  kinds->SelectValue(g_setting_30501);
  kinds->OnSelect = [this](TObject*) { paint::set_ruler_kind(kinds->value); };
  ruler->OnClick = [this](TObject*) {
    paint::Pic* pic = paint::get_current_pic();
    // ToggleRuler only flips the state, so it is called just when the picture and the check box
    // differ. If the ruler is already shown and the box becomes checked, nothing happens.
    if (pic && (pic->ruler_shown != 0) != ruler->GetChecked()) pic->ToggleRuler();
  };
  bind_slider_param(divisions1, 30502);
  bind_slider_param(divisions2, 30503);
  // Moving either divisions slider leaves the custom grid and returns to even divisions.
  divisions1->on_change = [](TObject*) { paint::g_custom_grid = false; };
  divisions2->on_change = [](TObject*) { paint::g_custom_grid = false; };
  custom->OnClick = [this](TObject*) { CustomClick(); };
}

void TRulerCtrlObject::CustomClick() {
  // Declared before the form, so it is destroyed after it and covers the dialog's whole run.
  paint::c_modal_topmost topmost;
  paint::c_custom_grid_form form;
  // Any answer other than OK leaves the grid mode as it was; a custom grid in use is not switched
  // off by Cancel.
  if (form.execute() == 1) paint::g_custom_grid = true;
}
