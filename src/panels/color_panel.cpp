/*
 * Builds the colour controls under one panel, gives them a popup menu and keeps the visibility of
 * the four parts in the settings. The base constructor creates controls and items at starting
 * positions; the derived one attaches handlers, sizes the picker and reads the flags. Menu
 * toggles, a confirmed options dialog, panel resizes and loaded layouts end in the same top-down
 * layout, which reads the sizes the parts already have. Construction itself does not lay out, so
 * the parent and window must be set first and the layout requested afterwards.
 */
#include "panels/color_panel.h"

#include <algorithm>

#include "app/app.h"
#include "app/color_mgr.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/color_config_form.h"
#include "panels/tool_form.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "widgets/buttons.h"
#include "widgets/color_sliders.h"
#include "widgets/hsv_picker.h"
#include "widgets/swatch.h"

namespace {

// One layout at a time across every colour panel: sizing a window resizes its panels, whose
// resize handlers would lay out again.
bool g_color_relayout_busy = false;

TMenuItem* add_item(TPopupMenu* menu, const char* english, const char* japanese) {
  auto* item = new TMenuItem(menu);
  item->SetCaption(tr(english, japanese));
  menu->Items()->Add(item);
  return item;
}

// A lone dash as caption makes the item a separator line.
void add_line(TPopupMenu* menu) { add_item(menu, "-", "-"); }

}  // namespace

// The picker and sliders keep their left edges from here, and the sliders their heights of 85 and
// 77, which the layout adds up. Tops and slider widths are provisional.
TColorCtrl1ObjectBase::TColorCtrl1ObjectBase() {
  main_panel = new TPanel(nullptr);
  main_panel->SetBounds(0, 0, 215, 618);
  color_box = new TFBColorControl(main_panel);
  color_box->SetParent(main_panel);
  color_box->SetBounds(168, 28, 41, 37);
  picker = new THSVControl(main_panel);
  picker->SetParent(main_panel);
  picker->SetBounds(4, 4, 201, 157);
  rgb_sliders = new TRGBControl(main_panel);
  rgb_sliders->SetParent(main_panel);
  rgb_sliders->SetBounds(4, 212, 208, 77);
  menu_button = new TPopupButton(main_panel);
  menu_button->SetParent(main_panel);
  menu_button->SetBounds(196, 4, 17, 17);
  swatches = new TSwatchControl(main_panel);
  swatches->SetParent(main_panel);
  swatches->SetBounds(4, 388, 208, 208);
  hsv_sliders = new THSVSliders(main_panel);
  hsv_sliders->SetParent(main_panel);
  hsv_sliders->SetBounds(4, 296, 209, 85);
  menu = new TPopupMenu(main_panel);

  // The items are kept in fields because the shared click handler tells them apart by pointer.
  item_hsv = add_item(menu, "HSV", "HSV");
  item_hsv_sliders = add_item(menu, "HSV slider", "HSVスライダ");
  item_rgb = add_item(menu, "RGB", "RGB");
  item_swatches = add_item(menu, "swatch", "パレット");
  add_line(menu);
  item_load = add_item(menu, "load swatch...", "パレット読み込み...");
  item_save = add_item(menu, "save swatch...", "パレット保存...");
  add_line(menu);
  item_options = add_item(menu, "option...", "設定");
  add_line(menu);
  item_selection_color = add_item(menu, "select color", "選択範囲表示の色を変更");
  item_background = add_item(menu, "background color", "背景色を変更");
  item_background_white = add_item(menu, "background color white", "背景色を白に変更");
  add_line(menu);
  item_brush_circle_color = add_item(menu, "brush circle color", "ブラシ円の色を変更");
  item_ruler_color = add_item(menu, "ruler color", "定規の色を変更");
}

TColorCtrl1ObjectBase::~TColorCtrl1ObjectBase() {
  // The panel was created without an owner, so it is freed by hand; the controls and the menu name
  // it as their owner.
  if (main_panel) main_panel->Free();
}

TColorCtrl1Object::TColorCtrl1Object(const AnsiString& panel_key)
    : key(panel_key),
      save_dialog(std::make_unique<paint::c_qv_save_dialog>("swatch_dialog")),
      open_dialog(std::make_unique<paint::c_qv_open_dialog>("swatch_dialog")),
      options_dialog(std::make_unique<paint::c_color_config_form>()) {
  menu_button->popup_menu = menu;
  menu->OnPopup = [this](TObject* sender) { MenuPopup(sender); };
  // These ten items share one handler. Loading and saving have their own because they run file
  // dialogs.
  for (TMenuItem* item : {item_hsv, item_hsv_sliders, item_rgb, item_swatches, item_options, item_selection_color,
                          item_background, item_background_white, item_brush_circle_color, item_ruler_color})
    item->OnClick = [this](TObject* sender) { MenuClick(sender); };
  item_load->OnClick = [this](TObject* sender) { LoadClick(sender); };
  item_save->OnClick = [this](TObject* sender) { SaveClick(sender); };

  open_dialog->set_filter("actﾌｧｲﾙ|*.act");
  save_dialog->set_filter("actﾌｧｲﾙ|*.act");
  save_dialog->set_default_ext("act");

  ApplyPickerSize();

  paint::c_config_file* config = get_main_config();
  // With nothing stored the HSV sliders start hidden and the other three parts shown. LoadParts
  // uses the same defaults; the two lists must agree.
  picker->SetVisible(config_read_int(config, part_key("hsv_ctrl"), 1) != 0);
  rgb_sliders->SetVisible(config_read_int(config, part_key("rgb_ctrl"), 1) != 0);
  hsv_sliders->SetVisible(config_read_int(config, part_key("hsv_ctrl2"), 0) != 0);
  swatches->SetVisible(config_read_int(config, part_key("swatch_ctrl"), 1) != 0);

  main_panel->BevelOuter = bvNone;
  main_panel->BevelInner = bvNone;
  // Attached after the picker has its size, so the setup above does not run the layout.
  main_panel->OnResize = [this](TObject*) { Relayout(); };
  // This height is where the column starts when the picker is hidden.
  color_box->SetHeight(42);
  hsv_sliders->hue->SetEnabled(true);
  hsv_sliders->saturation->SetEnabled(true);
  hsv_sliders->value->SetEnabled(true);
}

TColorCtrl1Object::~TColorCtrl1Object() {
  // Must run here, while the base class still holds the controls whose visibility is read.
  SaveParts(get_main_config());
  // The handler captures this object. The base destructor frees the panel after this part of the
  // object is gone, so a resize at that point must not reach it.
  main_panel->OnResize = nullptr;
  options_dialog.reset();
}

// For key "custom1" and part "hsv_ctrl" the result is "custom1.color_form.hsv_ctrl.visible".
// Changing the text would orphan flags already stored.
AnsiString TColorCtrl1Object::part_key(const char* part) const {
  AnsiString k;
  if (!key.IsEmpty()) {
    k += key;
    k += ".";
  }
  k += "color_form.";
  k += part;
  k += ".visible";
  return k;
}

void TColorCtrl1Object::ApplyPickerSize() {
  // The stored size is used only within the range the options dialog's slider offers: a value
  // outside it (a hand-edited settings file) would ask for a picker of any size.
  const int side = std::clamp(g_setting_30305, kMinPickerSize, kMaxPickerSize);
  THSVControlBase* inner = picker->picker;
  if (!inner) return;
  const int m = picker->margin;
  // The setting includes the margins: 150 with a margin of 5 gives an inner side of 140. The outer
  // size is then taken back from the inner picker, which may be larger than the side asked for.
  inner->SetSide(side - 2 * m);
  const int w = inner->Width() + 2 * m;
  const int h = inner->Height() + 2 * m;
  picker->SetBounds(picker->Left(), picker->Top(), w, h);
  picker->remembered_width = w;
  picker->remembered_height = h;
}

void TColorCtrl1Object::Relayout() {
  if (g_color_relayout_busy) return;
  // The flag is shared, so a return added before the reset at the end would stop the layout of all
  // colour panels.
  g_color_relayout_busy = true;
  int w = main_panel->Width();
  if (window) w = window->ClientWidth();
  else if (main_panel->Parent()) w = main_panel->Parent()->ClientWidth();

  // y is the bottom of the last part placed. With a picker 150 high and the RGB sliders, 4 + 150 =
  // 154, the sliders go to 162 and end at 239, and the panel becomes 243 high.
  int y = picker_top;
  if (picker->Visible()) {
    color_box->SetBounds(picker->Left() + picker->Width() + 2, 28, color_box->Width(), color_box->Height());
    picker->SetTop(y);
    y += picker->Height();
  } else {
    color_box->SetBounds(5, 0, color_box->Width(), color_box->Height());
    // Without the picker the column starts at the box's bottom, 0 + 42, and picker_top plays no
    // part.
    y = color_box->Top() + color_box->Height();
  }
  for (TControl* sliders : {static_cast<TControl*>(hsv_sliders), static_cast<TControl*>(rgb_sliders)}) {
    if (!sliders->Visible()) continue;
    sliders->SetBounds(sliders->Left(), y + 8, w - sliders->Left() - 4, sliders->Height());
    y += sliders->Height() + 8;
  }
  if (swatches->Visible()) {
    // Laid out before its height is read for the column.
    swatches->Relayout();
    swatches->SetTop(y + 8);
    y += swatches->Height() + 8;
  }
  main_panel->SetClientHeight(y + 4);
  // A folded window, or one holding several pages, keeps its height.
  if (window && auto_size && !window->fold) window->SetClientHeight(y + 4);
  if (main_panel->Parent())
    main_panel->SetBounds(main_panel->Left(), main_panel->Top(), main_panel->Parent()->ClientWidth(),
                          main_panel->Height());
  // Needs the panel's final width, so it follows the resize above.
  menu_button->SetLeft(main_panel->Width() - menu_button->Width());
  g_color_relayout_busy = false;
}

// Ticks are worked out on opening, so code that changes visibility elsewhere need not update the
// menu.
void TColorCtrl1Object::MenuPopup(TObject*) {
  item_hsv->SetChecked(picker->Visible());
  item_hsv_sliders->SetChecked(hsv_sliders->Visible());
  item_rgb->SetChecked(rgb_sliders->Visible());
  item_swatches->SetChecked(swatches->Visible());
  const bool has_picture = paint::get_current_cpicture() != nullptr;
  item_background->SetEnabled(has_picture);
  item_background_white->SetEnabled(has_picture);
}

void TColorCtrl1Object::MenuClick(TObject* sender) {
  TControl* part = nullptr;
  if (sender == item_hsv) part = picker;
  else if (sender == item_hsv_sliders) part = hsv_sliders;
  else if (sender == item_rgb) part = rgb_sliders;
  else if (sender == item_swatches) part = swatches;
  if (part) {
    part->SetVisible(!part->Visible());
    Relayout();
    return;
  }
  // Red is the low byte: 0x1E140A gives 10, 20, 30. The top byte is ignored.
  const uint32_t draw = paint::get_draw_color();
  const int r = static_cast<int>(draw & 0xff), g = static_cast<int>((draw >> 8) & 0xff),
            b = static_cast<int>((draw >> 16) & 0xff);
  if (sender == item_options) {
    paint::c_modal_topmost scope;
    if (options_dialog->execute() == 1) {
      // Called directly because Relayout skips hidden swatches. The picker must be resized before
      // Relayout, which reads its size.
      swatches->Relayout();
      ApplyPickerSize();
      Relayout();
    }
  } else if (sender == item_selection_color) {
    g_selection_tint_red = r;
    g_selection_tint_green = g;
    g_selection_tint_blue = b;
  } else if (sender == item_brush_circle_color) {
    g_cursor_outline_red = r;
    g_cursor_outline_green = g;
    g_cursor_outline_blue = b;
  } else if (sender == item_ruler_color) {
    g_tool_guide_red = r;
    g_tool_guide_green = g;
    g_tool_guide_blue = b;
  } else if (sender == item_background || sender == item_background_white) {
    paint::CPicture* pic = paint::get_current_cpicture();
    // Greying happens when the menu opens; the picture is looked up again here and may be missing.
    if (!pic) return;
    if (sender == item_background) pic->SetPaperColor(r, g, b);
    else pic->SetPaperColor(255, 255, 255);
  }
}

void TColorCtrl1Object::LoadClick(TObject*) {
  if (!open_dialog->execute()) return;
  swatches->LoadPalette(open_dialog->get_file_name());
}

void TColorCtrl1Object::SaveClick(TObject*) {
  if (!save_dialog->execute("")) return;
  swatches->SavePalette(save_dialog->get_file_name());
}

void TColorCtrl1Object::SaveParts(paint::c_config_file* file) {
  config_set_int(file, part_key("hsv_ctrl"), picker->Visible() ? 1 : 0);
  config_set_int(file, part_key("rgb_ctrl"), rgb_sliders->Visible() ? 1 : 0);
  config_set_int(file, part_key("hsv_ctrl2"), hsv_sliders->Visible() ? 1 : 0);
  config_set_int(file, part_key("swatch_ctrl"), swatches->Visible() ? 1 : 0);
}

// Unlike the constructor this lays out at once. The loaded flags also reach the main settings when
// the panel is destroyed.
void TColorCtrl1Object::LoadParts(paint::c_config_file* file) {
  picker->SetVisible(config_read_int(file, part_key("hsv_ctrl"), 1) != 0);
  rgb_sliders->SetVisible(config_read_int(file, part_key("rgb_ctrl"), 1) != 0);
  hsv_sliders->SetVisible(config_read_int(file, part_key("hsv_ctrl2"), 0) != 0);
  swatches->SetVisible(config_read_int(file, part_key("swatch_ctrl"), 1) != 0);
  Relayout();
}
