/*
 * Builds the program's tool windows and keeps their place, folding, visibility and panel settings
 * in configuration files. A create_ function makes a bare window, adds its panels or pages and
 * calls InitLayout last, which sets the settings key, applies the stored layout and shows or hides
 * the window. Later, SaveLayoutTo and LoadLayoutFrom carry the same keys to and from any layout
 * file, and the destructor saves once more. Bounds meant for the unfolded window pass through
 * fit_tool_window, while fold_bounds remembers the full size of a window that is folded to a
 * strip. OnAppMessage hands changes elsewhere in the program to the panels this window holds.
 */
#include "panels/tool_form.h"

#include <algorithm>
#include <climits>

#include "app/app.h"
#include "app/key_routing.h"
#include "app/note_book.h"
#include "brush/library/brush_set.h"
#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "panels/brush_ctrl1.h"
#include "panels/brush_ctrl2.h"
#include "panels/channel_panel.h"
#include "panels/color_panel.h"
#include "panels/layer_panel.h"
#include "panels/navi_panel.h"
#include "panels/panel_column.h"
#include "panels/small_panels.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/screen.h"
#include "platform/gui/stdctrls.h"
#include "platform/gui/win_messages.h"
#include "platform/language.h"
#include "widgets/bitmap_pickers.h"
#include "widgets/navi_ctrls.h"
#include "widgets/scroll_box.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/simple_panel.h"
#include "widgets/swatch.h"

namespace {

// Joins a window's key and a setting's name: "layer_form" and ".form_left" give
// "layer_form.form_left". The name brings its own dot, so windows with different keys keep
// separate settings in one file.
AnsiString k(const AnsiString& key, const char* name) { return key + name; }

// Bounds for a tool window, inside the screen's work area with the frame the window manager
// draws, where that is larger than the frame the bounds count. One that did not stand at the top
// edge is kept off it when it must move up: there it would fold away as soon as the pointer left it.
TRect fit_tool_window(TFormBorderStyle style, int left, int top, int width, int height) {
  // Only the excess of the drawn frame counts, and never less than 0. With 6 pixels counted and 16
  // drawn, a width of 200 is fitted as 210 and handed back as 200, so the visible frame stays
  // inside the work area too.
  const SIZE counted = TCustomForm::frame_allowance(style), drawn = TCustomForm::window_system_frame(style);
  const int more_w = std::max(0, drawn.cx - counted.cx);
  const int more_h = std::max(0, drawn.cy - counted.cy);
  TRect b = fit_into_work_area(left, top, width + more_w, height + more_h);
  // A window asked for at top 50 that the fit moves to 0 is fitted again from 1, one pixel lower
  // in height. One asked for at 0 or above is left where the first fit puts it.
  if (top > 0 && b.Top <= 0) b = fit_into_work_area(b.Left, 1, b.Width(), std::max(b.Height() - 1, 1));
  // The excess comes off the right and bottom again, since SetBounds takes bounds with the counted
  // frame. The limit of size - 1 keeps at least one pixel each way when the area is very small.
  return TRect(b.Left, b.Top, b.Right - std::min(more_w, b.Width() - 1), b.Bottom - std::min(more_h, b.Height() - 1));
}

// The page-control keywords that exist only in note-book builds.
bool keyword_enabled(const char* word) {
  // string_view compares the characters; comparing the two pointers would not be reliable.
  return std::string_view(word) != "page" || paint::note_book_mode_built;
}

}  // namespace

// --- the form ----------------------------------------------------------------------------------

TToolForm::TToolForm(TComponent* owner) : TForm(owner) {
  SetFormStyle(fsStayOnTop);
  Position = poDefault;
  TFont font = *Font();
  // Works on a copy of the form's font and sets it back once, with name and height both changed.
  // The negative height gives the character height, 12 pixels, without the internal leading.
  font.SetName("ＭＳ Ｐゴシック");
  font.SetHeight(-12);
  SetFont(font);
  OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
  OnResize = [this](TObject*) { FormResize(); };
  FormCreate();
}

// An empty key means InitLayout never ran, so there is no place to save to. Saving comes before
// the panel objects are reset, because save_panel_keys reads their settings from them.
TToolForm::~TToolForm() {
  if (!key.IsEmpty()) {
    config_set_int(get_main_config(), key + ".auto_fold", auto_fold ? 1 : 0);
    SaveLayout();
  }
  // Detached first, so that a size change during the teardown no longer reaches FormResize and the
  // column.
  OnResize = nullptr;
  // The panel objects free their panels out of this form before the form frees its children.
  color_object.reset();
  brush_object.reset();
  brush_list_object.reset();
  layer_object.reset();
  channel_object.reset();
  navi_object.reset();
  ruler_object.reset();
  key_object.reset();
  text_object.reset();
  page_object.reset();
  // Owns nothing: it points to the colour, layer or navigator object, which was freed just above.
  main_object = nullptr;
  // The application's pointer is cleared only while it still names this window's panel; one
  // registered later by another window stays.
  if (paint::app_simple_panel() == simple_panel && simple_panel) paint::set_app_simple_panel(nullptr);
}

void TToolForm::FormCreate() {
  // The key goes by reference, so the routing can change it for the caller. Key-up passes on only
  // the low byte of the shift state, key-down the whole of it.
  OnKeyDown = [](TObject*, WORD& k, TShiftState shift) { paint::route_key_down(k, shift); };
  OnKeyUp = [](TObject*, WORD& k, TShiftState shift) { paint::route_key_up(k, shift & 0xFF); };
  OnActivate = [](TObject*) {};
  OnDeactivate = [](TObject*) {};
}

// Only records the state; SaveLayoutTo writes it as ".closed", and InitLayout and LoadLayoutFrom
// turn it back into visibility.
void TToolForm::FormClose(TCloseAction&) { closed = 1; }

// The column is null in windows without one, and also while a window is still being built.
void TToolForm::FormResize() {
  if (column) column->StackGroups();
}

// Windows asks with WM_GETDLGCODE which keys a window wants for itself. Without this answer dialog
// handling could take the arrows and Tab for moving the focus, and they would not arrive here as
// key messages.
void TToolForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_GETDLGCODE) {
    msg.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
    return;
  }
  TForm::WndProc(msg);
}

// Takes a client height and adds the counted frame, because bounds and fold_bounds are both
// whole-window sizes.
void TToolForm::TakeClientHeight(int height) {
  // A window never reaches past the bottom of the screen's work area: it moves up, and when it is
  // taller than the area the panel is cut at its bottom. The bounds change once, so that the
  // panel's answer to its new size asks for the same bounds again and nothing more happens.
  const int frame = frame_allowance(BorderStyle()).cy;
  height = std::max(height, 1);
  if (!fold) {
    const TRect b = fit_tool_window(BorderStyle(), Left(), Top(), Width(), height + frame);
    if (b != BoundsRect()) SetBounds(b.Left, b.Top, b.Width(), b.Height());
    return;
  }
  // A folded window keeps its strip; only the height it will unfold to changes. Position and width
  // play no part in that limit, hence the zeros and the 1.
  fold_bounds.height = fit_into_work_area(0, 0, 1, height + frame).Height();
}

// Refits the window once the real frame of its border style is known or changes. Other styles do
// not concern it, and before InitLayout has set a key there is nothing to refit. The remembered
// bounds are corrected even when folded, the visible ones only when not.
void TToolForm::window_system_frame_changed(TFormBorderStyle style) {
  if (style != BorderStyle() || key.IsEmpty()) return;
  const TRect f = fit_tool_window(style, fold_bounds.left, fold_bounds.top, fold_bounds.width, fold_bounds.height);
  fold_bounds = {f.Left, f.Top, f.Width(), f.Height()};
  if (fold) return;
  const TRect b = fit_tool_window(style, Left(), Top(), Width(), Height());
  if (b != BoundsRect()) SetBounds(b.Left, b.Top, b.Width(), b.Height());
}

// Overwrites the window's own bounds, so fold_bounds must hold the full ones beforehand. The strip
// lies at the top edge, 10 client pixels high and at most 135 wide: a window of 200 shrinks to
// 135, one of 100 stays at 100.
void TToolForm::SetFoldedBounds() {
  SetBounds(Left(), 0, std::min(Width(), 135), frame_allowance(BorderStyle()).cy + 10);
}

AnsiString TToolForm::active_page_caption() const {
  if (!page_control || !page_control->ActivePage()) return "";
  return page_control->ActivePage()->Text();
}

// Needs page_control to exist already, and the pages stand in the order of the calls. The sheet
// belongs to the page control, so callers do not free it.
TTabSheet* TToolForm::add_page(const AnsiString& caption) {
  auto* sheet = new TTabSheet(page_control);
  sheet->SetPageControl(page_control);
  sheet->SetText(caption);
  return sheet;
}

// Pages are found by caption. An empty or unknown name leaves the active page as it is, and if two
// pages share a caption the last one wins.
void TToolForm::select_page_named(const AnsiString& caption) {
  if (!page_control || caption.IsEmpty()) return;
  for (int i = 0; i < page_control->PageCount(); ++i)
    if (page_control->Pages(i)->Text() == caption) page_control->SetActivePage(page_control->Pages(i));
}

// Runs after the panels and pages are built, because stored settings are applied only to those
// that exist. The arguments are defaults for what the file lacks; kKeep for a position and -1 for
// a size mean that none is given.
void TToolForm::InitLayout(const AnsiString& window_key, int left, int top, int width, int height) {
  key = window_key;
  paint::c_config_file* file = get_layout_config();
  left = config_read_int(file, k(key, ".form_left"), left);
  top = config_read_int(file, k(key, ".form_top"), top);
  width = config_read_int(file, k(key, ".form_width"), width);
  height = config_read_int(file, k(key, ".form_height"), height);
  // Defaults to closed, so a window without an entry in the file starts hidden.
  closed = config_read_int(file, k(key, ".closed"), 1) != 0;
  // The unfolded bounds fall back to the ordinary ones just read, so these four reads must follow
  // the first four.
  fold_bounds.left = config_read_int(file, k(key, ".form_fleft"), left);
  fold_bounds.top = config_read_int(file, k(key, ".form_ftop"), top);
  fold_bounds.width = config_read_int(file, k(key, ".form_fwidth"), width);
  fold_bounds.height = config_read_int(file, k(key, ".form_fheight"), height);
  fold = config_read_int(file, k(key, ".form_fold"), fold) != 0;
  auto_fold = config_read_int(file, k(key, ".form_auto_fold"), auto_fold) != 0;
  // The main settings decide: a window the user told never to fold stays so across layouts.
  auto_fold = config_read_int(get_main_config(), k(key, ".auto_fold"), 1) != 0;

  // What the file gives is held inside the screen's work area; a window given no place stands
  // where the window system puts a new window, wholly on the screen (not at its top edge, where
  // it would fold away at once).
  const int w = width != -1 ? width : Width();
  const int h = height != -1 ? height : Height();
  int l = left != kKeep ? left : Left();
  int t = top != kKeep ? top : Top();
  if (left == kKeep || top == kKeep) {
    const TPoint place = default_window_place(w, h);
    if (left == kKeep) l = place.x;
    if (top == kKeep) t = place.y;
  }
  const TRect b = fit_tool_window(BorderStyle(), l, t, w, h);
  SetBounds(b.Left, b.Top, b.Width(), b.Height());
  // Uses Left(), Top(), Width() and Height() for values not given, so it must come after SetBounds
  // has placed the window and before SetFoldedBounds shrinks it.
  const TRect f = fit_tool_window(BorderStyle(), fold_bounds.left == kKeep ? Left() : fold_bounds.left,
                                  fold_bounds.top == kKeep ? Top() : fold_bounds.top,
                                  fold_bounds.width == -1 ? Width() : fold_bounds.width,
                                  fold_bounds.height == -1 ? Height() : fold_bounds.height);
  fold_bounds = {f.Left, f.Top, f.Width(), f.Height()};
  if (fold) SetFoldedBounds();

  if (page_control) {
    select_page_named(config_get_string(file, k(key, ".active_page"), ""));
    // Replaces the caption given at creation: key "form" with the page "key" active shows "form
    // key".
    if (page_control->ActivePage()) SetCaption(key + " " + page_control->ActivePage()->Text());
  }
  if (simple_panel) {
    simple_panel->LoadVisibility(file);
    simple_panel->Relayout();
  }
  if (column) {
    column->LoadLayout(file, column_index);
    column->StackGroups();
  }
  // Comes last, so that the window appears with its final bounds, page and panels.
  SetVisible(!closed);
}

void TToolForm::SaveLayout() { SaveLayoutTo(get_layout_config()); }

// Also writes to files other than the current layout. For a folded window the first four values
// describe the strip; the full size is in the four fold_bounds values, which is why both sets are
// stored.
void TToolForm::SaveLayoutTo(paint::c_config_file* file) {
  if (!file || key.IsEmpty()) return;
  file->set_int(k(key, ".form_left"), Left());
  file->set_int(k(key, ".form_top"), Top());
  file->set_int(k(key, ".form_width"), Width());
  file->set_int(k(key, ".form_height"), Height());
  file->set_int(k(key, ".closed"), closed ? 1 : 0);
  file->set_int(k(key, ".form_fleft"), fold_bounds.left);
  file->set_int(k(key, ".form_ftop"), fold_bounds.top);
  file->set_int(k(key, ".form_fwidth"), fold_bounds.width);
  file->set_int(k(key, ".form_fheight"), fold_bounds.height);
  file->set_int(k(key, ".form_fold"), fold ? 1 : 0);
  file->set_int(k(key, ".form_auto_fold"), auto_fold ? 1 : 0);
  if (page_control) {
    // The page is stored by its caption, which depends on the language. After a language change
    // the stored name may match no page, and select_page_named then changes nothing.
    file->set_string(k(key, ".active_page"), active_page_caption());
    file->set_string(k(key, ".panels"), panels);
  }
  save_panel_keys(file);
}

// Panels the window does not hold write nothing, so their entries in the file stay untouched.
void TToolForm::save_panel_keys(paint::c_config_file* file) {
  if (color_object) color_object->SaveParts(file);
  if (layer_object) layer_object->SaveLayout(file);
  if (simple_panel) simple_panel->SaveVisibility(file);
  if (column) column->SaveLayout(file, column_index);
}

// Counterpart of save_panel_keys. Colour panel, simple panel and column are laid out again after
// loading, so that what was read takes effect on the screen.
void TToolForm::load_panel_keys(paint::c_config_file* file) {
  if (color_object) {
    color_object->LoadParts(file);
    color_object->Relayout();
  }
  if (layer_object) layer_object->LoadLayout(file);
  if (simple_panel) {
    simple_panel->LoadVisibility(file);
    simple_panel->Relayout();
  }
  if (column) {
    column->LoadLayout(file, column_index);
    column->StackGroups();
  }
}

// Unlike InitLayout it works on a window already in use: a missing position or size keeps the
// present one, so no kKeep or -1 is needed. A missing ".closed" still hides the window.
void TToolForm::LoadLayoutFrom(paint::c_config_file* file) {
  if (!file) return;
  const int left = config_read_int(file, k(key, ".form_left"), Left());
  const int top = config_read_int(file, k(key, ".form_top"), Top());
  const int width = config_read_int(file, k(key, ".form_width"), Width());
  const int height = config_read_int(file, k(key, ".form_height"), Height());
  const int fleft = config_read_int(file, k(key, ".form_fleft"), left);
  const int ftop = config_read_int(file, k(key, ".form_ftop"), top);
  const int fwidth = config_read_int(file, k(key, ".form_fwidth"), width);
  const int fheight = config_read_int(file, k(key, ".form_fheight"), height);
  fold = config_read_int(file, k(key, ".form_fold"), fold) != 0;
  // A slot's value holds until the next start, where the main settings decide again.
  auto_fold = config_read_int(file, k(key, ".form_auto_fold"), auto_fold) != 0;
  closed = config_read_int(file, k(key, ".closed"), 1) != 0;

  const TRect b = fit_tool_window(BorderStyle(), left, top, width, height);
  SetBounds(b.Left, b.Top, b.Width(), b.Height());
  const TRect f = fit_tool_window(BorderStyle(), fleft, ftop, fwidth, fheight);
  fold_bounds = {f.Left, f.Top, f.Width(), f.Height()};
  // fold_bounds has to be filled by now, since this replaces the bounds just set with the strip.
  if (fold) SetFoldedBounds();
  SetVisible(!closed);
  if (page_control) select_page_named(config_get_string(file, k(key, ".active_page"), ""));
  load_panel_keys(file);
  // Typing goes to the canvas again, not to a control of this window.
  if (TWinControl* focused = ActiveControl(); focused && focused != this && Visible()) SetFocus();
}

// Leaving the text page, or any change to another page while one exists, moves the focus from a
// control to the window itself, so that typing no longer goes into that control. A window without
// a text page keeps its focus.
void TToolForm::OnPageChange(TObject*) {
  SetCaption(key + " " + active_page_caption());
  if (text_sheet && page_control && page_control->ActivePage() != text_sheet)
    if (TWinControl* focused = ActiveControl(); focused && focused != this && Visible()) SetFocus();
}

void TToolForm::OnAppMessage(const AnsiString& name, void* data) {
  if (name == "swatch changed") {
    if (color_object && color_object->swatches) color_object->swatches->Invalidate();
  } else if (name == "brush_set changed") {
    // Only this message reads data, and the cast is unchecked: whoever sends it must pass a
    // c_brush_set.
    if (brush_list_object)
      brush_list_object->slot_list->OnBrushSetChanged(static_cast<paint::c_brush_set*>(data));
  } else if (name == "brush_set name changed") {
    if (brush_list_object) brush_list_object->set_list->Invalidate();
  } else if (name == "texture_folder_changed") {
    // The brush panel and the texture page can both be in one window, so both are tested. The
    // folder comes from the application object, not from the message.
    if (brush_object)
      if (paint::c_paint_app* app = paint::get_app()) brush_object->OnTextureFolderChanged(app->texture_folder);
    if (texture_ctrl)
      if (paint::c_paint_app* app = paint::get_app()) texture_ctrl->SelectFolder(app->texture_folder);
  } else if (name == "bitmap_folder_changed") {
    if (bitmap_ctrl)
      if (paint::c_paint_app* app = paint::get_app()) bitmap_ctrl->SelectFolder(app->bitmap_folder);
  }
}

// --- the builders ------------------------------------------------------------------------------

namespace paint {

namespace {

// The alignment decides the size, so callers set no bounds. With alClient the control takes what
// other aligned controls in the host leave.
void fill(TControl* c, TWinControl* host, TAlign align = alClient) {
  c->SetParent(host);
  c->SetAlign(align);
}

// The border style is set here because InitLayout needs it to work out the frame.
TToolForm* new_window(const AnsiString& caption) {
  auto* form = create_object<TToolForm>(nullptr);
  form->SetBorderStyle(bsSizeToolWin);
  form->SetCaption(caption);
  return form;
}

TColorCtrl1Object* add_color_panel(TToolForm* form, TWinControl* host, const AnsiString& key, bool auto_size) {
  form->color_object = std::make_unique<TColorCtrl1Object>(key);
  TColorCtrl1Object* p = form->color_object.get();
  // Window and auto_size are set before the first Relayout, so that it already runs with them.
  p->window = form;
  p->auto_size = auto_size;
  fill(p->main_panel, host);
  p->Relayout();
  return p;
}

TLayerCtrl1Object* add_layer_panel(TToolForm* form, TWinControl* host, const AnsiString& key) {
  form->layer_object = std::make_unique<TLayerCtrl1Object>(key);
  fill(form->layer_object->main_panel, host);
  // Gives the panel the current picture at once, as the window may be created while one is open.
  form->layer_object->SetPic(get_current_pic());
  return form->layer_object.get();
}

// The brush page: every setting of the current brush in its foldable groups, in a pane that
// fills the host and scrolls them where the screen or the window cuts the column.
TControl* add_brush_panel(TToolForm* form, TWinControl* host, const AnsiString& key) {
  // The pane belongs to the form, the brush object to form->brush_object. The pane is returned
  // because create_brush_form takes the window's size from it.
  auto* pane = new TQVScrollPane(form);
  fill(pane, host);
  form->brush_object = create_brush_ctrl1(pane, key);
  return pane;
}

// The brush-set page: the set list beside the slot list, with their buttons and sample menu.
TControl* add_brush_set_panel(TToolForm* form, TWinControl* host) {
  form->brush_list_object = create_brush_ctrl2(host);
  return form->brush_list_object->main_panel;
}

// The navigator's view of the picture fills what the panel leaves.
TControl* make_navi_ctrl(TToolForm* form, TWinControl*, const AnsiString&) { return new TNaviCtrl(form); }

// The button panel takes the bottom of the host and the picture view, aligned to the client area,
// gets the rest.
void add_navi_panel(TToolForm* form, TWinControl* host, const AnsiString& key) {
  form->navi_object = std::make_unique<TNaviPanelObject>();
  fill(form->navi_object->panel, host, alBottom);
  form->navi_object->Relayout();
  form->navi_ctrl = make_navi_ctrl(form, host, key);
  if (form->navi_ctrl) fill(form->navi_ctrl, host);
}

// Works for any panel class with a default constructor and a panel member. The slot is the form's
// own pointer, so the form owns the object.
template <class Object>
void add_small_panel(std::unique_ptr<Object>& slot, TWinControl* host) {
  slot = std::make_unique<Object>();
  fill(slot->panel, host);
}

}  // namespace

// Builds a paged window from a list of words. The pages follow the order of the tests below, not
// of the text: "color layer" still gives the layer page first.
TToolForm* create_tool_form(const AnsiString& key, const AnsiString& text) {
  TToolForm* form = new_window(key);
  form->panels = text;
  form->SetClientWidth(100);
  form->SetClientHeight(100);
  form->page_control = new TPageControl(form);
  form->page_control->SetParent(form);
  form->page_control->SetAlign(alClient);
  form->page_control->SetTabStop(false);
  form->page_control->OnChange = [form](TObject* sender) { form->OnPageChange(sender); };
  // Pos counts from 1 and gives 0 when the word is absent. It finds parts of words too, which is
  // why the text page asks for "text_": plain "text" would also be found in "texture_bitmap".
  auto has = [&text](const char* word) { return keyword_enabled(word) && text.Pos(word) > 0; };
  if (has("layer")) add_layer_panel(form, form->add_page(tr("layer", "ﾚｲﾔｰ")), key);
  if (has("channel")) {
    TTabSheet* page = form->add_page(tr("channel", "ﾁｬﾝﾈﾙ"));
    form->channel_object = std::make_unique<TChannelCtrl1Object>();
    fill(form->channel_object->main_panel, page);
    form->channel_object->SetPic(get_current_pic());
  }
  if (has("color")) add_color_panel(form, form->add_page(tr("color", "色")), key, false);
  if (has("brush1")) add_brush_panel(form, form->add_page(tr("brush", "ﾌﾞﾗｼ")), key);
  if (has("brush_set")) add_brush_set_panel(form, form->add_page(tr("brush set", "ﾌﾞﾗｼｾｯﾄ")));
  if (has("keys")) add_small_panel(form->key_object, form->add_page("key"));
  if (has("page")) add_small_panel(form->page_object, form->add_page("page"));
  if (has("text_")) {
    // The sheet is remembered because OnPageChange must know when the text page is left.
    form->text_sheet = form->add_page(tr("text", "ﾃｷｽﾄ"));
    add_small_panel(form->text_object, form->text_sheet);
  }
  if (has("ruler")) add_small_panel(form->ruler_object, form->add_page(tr("ruler", "定規")));
  if (has("navi")) add_navi_panel(form, form->add_page(tr("navigator", "ﾅﾋﾞｹﾞｰﾀｰ")), key);
  if (has("tool_option")) form->tool_option_sheet = form->add_page(tr("tool option", "ﾂｰﾙｵﾌﾟｼｮﾝ"));
  if (has("brush_bitmap")) {
    form->bitmap_ctrl = new TBrushBitmapCtrl2(form);
    fill(form->bitmap_ctrl, form->add_page(tr("brush image", "ﾌﾞﾗｼ画像")));
  }
  if (has("texture_bitmap")) {
    form->texture_ctrl = new TTextureCtrl2(form);
    fill(form->texture_ctrl, form->add_page(tr("texture", "ﾃｸｽﾁｬ")));
  }
  // Only now are all pages present for the stored active page to be found among them.
  form->InitLayout(key);
  return form;
}

TToolForm* create_panel1_form() {
  TToolForm* form = new_window("form1");
  form->SetClientWidth(156);
  form->SetClientHeight(305);
  // Written by hand, since this window does not build its pages from the text; SaveLayoutTo stores
  // it as ".panels".
  form->panels = "brush_bitmap texture_bitmap";
  form->page_control = new TPageControl(form);
  form->page_control->SetParent(form);
  form->page_control->SetAlign(alClient);
  form->page_control->MultiLine = true;
  form->page_control->SetTabStop(false);
  form->page_control->OnChange = [form](TObject* sender) { form->OnPageChange(sender); };
  TTabSheet* main = form->add_page(tr("main", "ﾒｲﾝ"));
  form->simple_panel = new TSimplePanel1(form);
  form->simple_panel->SetParent(main);
  // Makes this panel known to the application; the form's destructor takes it back.
  set_app_simple_panel(form->simple_panel);
  form->bitmap_ctrl = new TBrushBitmapCtrl2(form);
  fill(form->bitmap_ctrl, form->add_page(tr("brush image", "ﾌﾞﾗｼ画像")));
  // Both pickers start at the root folder and follow the application's folders once the folder
  // messages arrive.
  form->bitmap_ctrl->SelectFolder("/");
  form->texture_ctrl = new TTextureCtrl2(form);
  fill(form->texture_ctrl, form->add_page(tr("texture", "ﾃｸｽﾁｬ")));
  form->texture_ctrl->SelectFolder("/");
  // The settings key differs from the "form1" caption, which InitLayout replaces with this key and
  // the active page's name.
  form->InitLayout("パネル1");
  return form;
}

TToolForm* create_panel2_form() {
  TToolForm* form = new_window("パネル2");
  form->SetClientWidth(100);
  form->SetClientHeight(100);
  // Set before the first LoadLayout, and used again by InitLayout and the saving, so that the
  // column reads and writes under one index.
  form->column_index = 202;
  form->column = new TQVPanel(form);
  form->column->slot = 2;
  form->column->SetParent(form);
  form->column->SetAlign(alClient);
  // The column's layout is read before its controls are created; InitLayout then reads it again
  // with the controls in place and stacks the groups.
  form->column->LoadLayout(get_layout_config(), form->column_index);
  form->column->CreateControls();
  form->InitLayout("s2");
  return form;
}

TToolForm* create_color_form() {
  TToolForm* form = new_window(tr("color", "色"));
  TColorCtrl1Object* p = add_color_panel(form, form, "", true);
  form->main_object = p;
  form->SetClientWidth(p->main_panel->Width());
  // Laid out a second time because the client width has been set since add_color_panel did it.
  p->Relayout();
  form->InitLayout("color_form");
  return form;
}

TToolForm* create_layer_form() {
  TToolForm* form = new_window(tr("layer", "レイヤー"));
  form->SetClientWidth(178);
  form->SetClientHeight(457);
  form->main_object = add_layer_panel(form, form, "");
  form->InitLayout("layer_form");
  return form;
}

TToolForm* create_brush_form() {
  TToolForm* form = new_window(tr("brush", "ブラシ"));
  TControl* panel = add_brush_panel(form, form, "");
  // The pane's size counts only above a minimum: a width of 120 gives 142, one of 160 stays 160. A
  // size stored in the layout file replaces both in InitLayout.
  form->SetClientWidth(std::max(panel->Width(), 142));
  form->SetClientHeight(std::max(panel->Height(), 100));
  form->InitLayout("brush_form");
  return form;
}

TToolForm* create_brush_set_form() {
  TToolForm* form = new_window(tr("brush set", "ブラシセット"));
  TControl* panel = add_brush_set_panel(form, form);
  form->SetClientWidth(184);
  form->SetClientHeight(std::max(panel->Height(), 189));
  form->InitLayout("brush_set_form");
  return form;
}

TToolForm* create_layer_view_form() {
  TToolForm* form = new_window(tr("layer view", "レイヤービュー"));
  form->SetClientWidth(200);
  form->SetClientHeight(200);
  form->layer_view_ctrl = new TLayerViewCtrl(form);
  fill(form->layer_view_ctrl, form);
  form->InitLayout("lview_form");
  return form;
}

TToolForm* create_navi_form() {
  TToolForm* form = new_window(tr("navigator", "ナビゲーター"));
  form->SetClientWidth(200);
  form->SetClientHeight(220);
  add_navi_panel(form, form, "navi_form");
  // A plain pointer to the object that navi_object owns; the destructor clears it after freeing
  // that object.
  form->main_object = form->navi_object.get();
  form->InitLayout("navi_form");
  return form;
}

// Builds only the empty window with its stored place; no panel is added here.
TToolForm* create_tool_option_form() {
  TToolForm* form = new_window(tr("tool option", "ツールオプション"));
  form->SetClientWidth(200);
  form->SetClientHeight(200);
  form->InitLayout("tool_option_form");
  return form;
}

// Without InitLayout the key stays empty, so such a window saves nothing when destroyed and is not
// refitted when the frame changes.
TToolForm* new_tool_form() { return create_object<TToolForm>(nullptr); }

// Accepts null, for a window that has not been created, and reports it as not visible.
bool is_tool_form_visible(TToolForm* form) { return form && form->Visible(); }

}  // namespace paint
