// The page strip of the document windows on the offscreen platform: closing tabs, the start page,
// the tabs' texts and memory load, the save prompts before closing, drawing, clicks and layout.

#include "app/quorvalin_form.h"
#include "app/main_window_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/key_routing.h"
#include "app/menu_form.h"
#include "app/recorder_link.h"
#include "app/startup.h"
#include "app/window_test_support.h"
#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "brush/engine/engine_services.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/memory_status.h"
#include "panels/panel_column.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/foreign_windows.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"
#include "platform/gui/win_messages.h"
#include "platform/language.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "widgets/control_bases.h"
#include "test_support.h"

namespace paint {
namespace {

TEST_F(PageStripTest, ClosingTabsHandsOverToTheNeighbourAndTheLastLeavesAnEmptyStrip) {
  c_config_file* layout = get_layout_config();
  ASSERT_NE(layout, nullptr);
  layout->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  ASSERT_EQ(pages->tabs.size(), 0u) << "-1 opens no start page";
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_EQ(pages->tabs.size(), 3u);
  TQVTab* first = pages->tabs[0].get();
  TQVTab* second = pages->tabs[1].get();
  TQVTab* third = pages->tabs[2].get();
  EXPECT_EQ(pages->NeighbourTab(first), second);
  EXPECT_EQ(pages->NeighbourTab(third), second);
  EXPECT_EQ(pages->NextTab(third), first);

  // The active last tab of three: the second takes over, its view the active one.
  ASSERT_EQ(pages->active_tab, third);
  EXPECT_EQ(pages->CloseTab(third), 2);
  EXPECT_EQ(pages->active_tab, second);
  EXPECT_EQ(pages->current_view, second->view);
  EXPECT_EQ(get_active_view(), second->view);
  EXPECT_TRUE(second->control->Visible());
  EXPECT_FALSE(first->control->Visible());

  // The active first tab: the new first takes over.
  pages->ActivateTab(first, false);
  EXPECT_EQ(pages->CloseTab(first), 1);
  EXPECT_EQ(pages->active_tab, second);

  // The only tab: nothing is active, the application has no active view, the strip is erased.
  EXPECT_EQ(pages->CloseTab(second), 0);
  EXPECT_EQ(pages->active_tab, nullptr);
  EXPECT_EQ(pages->current_view, nullptr);
  EXPECT_EQ(get_active_view(), nullptr);
  EXPECT_TRUE(pages->erase_background);
  EXPECT_EQ(pages->closed_tabs.size(), 3u);
  // Its pixels are the button face.
  form->Show();
  pages->Canvas()->SetPixel(5, 5, clRed);
  pages->Draw();
  EXPECT_EQ(ColorToRGB(pages->Canvas()->Pixels(5, 5)), ColorToRGB(clBtnFace));
}

TEST_F(PageStripTest, TheStartPageKeepsTheCurrentViewUntilThatViewsTabCloses) {
  c_config_file* layout = get_layout_config();
  layout->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  c_view* view = get_active_view();
  TQVTab* view_tab = pages->tabs[0].get();
  pages->OpenSpecialPage(start_page_id);
  pages->OpenSpecialPage(start_page_id);
  ASSERT_EQ(pages->tabs.size(), 2u) << "opening the start page twice gives one tab";
  EXPECT_EQ(pages->FindPage(start_page_id), 1);
  EXPECT_EQ(pages->active_tab->page_id, start_page_id);
  EXPECT_EQ(pages->tabs[1]->caption, "スタート");
  EXPECT_EQ(pages->current_view, view);
  EXPECT_EQ(get_active_view(), view) << "picture commands still act on the last picture";
  EXPECT_FALSE(view_tab->control->Visible());

  // Closing the current view's tab while the page is active clears the current view.
  EXPECT_EQ(pages->CloseTab(view_tab), 1);
  EXPECT_EQ(pages->current_view, nullptr);
  EXPECT_EQ(get_active_view(), nullptr);
  EXPECT_EQ(pages->active_tab->page_id, start_page_id);
  pages->OpenSpecialPage(5);
  EXPECT_EQ(pages->tabs.size(), 1u) << "only the start and layout pages exist";
}

TEST_F(PageStripTest, TheStoredStartPageIndexOpensTheStartPageLastOrNotAtAll) {
  c_config_file* layout = get_layout_config();
  const struct {
    int stored;
    int pages;
  } cases[] = {{5, 1}, {0, 1}, {99, 1}, {-1, 0}, {150, 0}, {100, 0}};
  int key = 0;
  for (const auto& c : cases) {
    layout->set_int("main_form[" + std::to_string(key) + "].start", c.stored);
    TQuorvalinForm* form = create_main_form(key);
    EXPECT_EQ(form->pages->FindPage(start_page_id) >= 0 ? 1 : 0, c.pages) << c.stored;
    ++key;
  }
  // With a picture already open the page comes after it, and the stored index is its place.
  layout->set_int("main_form[0].start", 7);
  TQuorvalinForm* form = main_form_at(0);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  form->pages->LoadLayout(layout, 0);
  EXPECT_EQ(form->pages->FindPage(start_page_id), 0) << "already open: no second tab";
  layout->set_int("main_form[3].start", 2);
  TQuorvalinForm* plain = main_form_at(3);
  set_current_main_form(plain);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  plain->pages->LoadLayout(layout, 3);
  ASSERT_EQ(plain->pages->tabs.size(), 2u);
  EXPECT_EQ(plain->pages->FindPage(start_page_id), 1) << "the start page opens as the last tab";
  plain->pages->SaveLayout(layout, 3);
  EXPECT_EQ(layout->get_int("main_form[3].start", 0), 1);
}

TEST_F(PageStripTest, AViewTabReadsTitleSizeResolutionUnsavedMarkAndAHighMemoryLoad) {
  c_config_file* layout = get_layout_config();
  layout->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  for (int i = 0; i < 2; ++i) app.close_view(app.new_picture(8, 8, 72, "") ? get_active_view() : nullptr);
  Pic* pic = modified_picture(800, 600);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->untitled_number, 3);
  TQVTab* tab = form->pages->FindTab(get_active_view());
  ASSERT_NE(tab, nullptr);
  uint32_t load = 80;
  hook_scope<decltype(memory_status_hook)> memory(memory_status_hook, [&] {
    c_memory_status status;
    status.load = load;
    return status;
  });
  EXPECT_EQ(tab_title(tab), "(名前はまだない。 3) w=800 h=600 72dpi");
  // The load is read once per idle pass.
  bool done = true;
  app.idle(done);
  form->pages->ShowActivePage();
  EXPECT_EQ(tab->caption, "(名前はまだない。 3) w=800 h=600 72dpi * memory_load 80");
  load = 75;
  app.idle(done);
  form->pages->ShowActivePage();
  EXPECT_EQ(tab->caption, "(名前はまだない。 3) w=800 h=600 72dpi *");
  g_language_english = 1;
  EXPECT_EQ(tab_title(tab), "(untitled 3) w=800 h=600 72dpi");
}

TEST_F(PageStripTest, AnIdlePassReadsTheMemoryLoadOnceForEveryTabOfEveryWindow) {
  c_config_file* layout = get_layout_config();
  layout->set_int("main_form[0].start", -1);
  layout->set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  for (int i = 0; i < 3; ++i) ASSERT_NE(modified_picture(64, 64), nullptr);
  TQuorvalinForm* second = create_main_form(1);
  set_current_main_form(second);
  for (int i = 0; i < 2; ++i) ASSERT_NE(modified_picture(64, 64), nullptr);
  ASSERT_EQ(first->pages->tabs.size(), 3u);
  ASSERT_EQ(second->pages->tabs.size(), 2u);
  int reads = 0;
  hook_scope<decltype(memory_status_hook)> memory(memory_status_hook, [&] {
    ++reads;
    c_memory_status status;
    status.load = 90;
    return status;
  });
  bool done = true;
  app.idle(done);  // runs both windows' refresh
  first->pages->ShowActivePage();
  second->pages->ShowActivePage();
  EXPECT_EQ(reads, 1);
  for (auto* form : {first, second})
    for (auto& tab : form->pages->tabs) EXPECT_NE(tab->caption.find(" memory_load 90"), std::string::npos);
  app.idle(done);
  EXPECT_EQ(reads, 2);
}

// --- save prompts before closing ---

struct prompt_log {
  std::vector<int> asked;  // the untitled number of the active tab's picture at each prompt
  std::vector<int> answers;
  std::vector<AnsiString> texts;
};

TEST_F(PageStripTest, QuittingAsksForEachModifiedPictureWithItsTabActiveAndStopsAtCancel) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  reset_save_prompts_done();
  for (int i = 0; i < 3; ++i) ASSERT_NE(modified_picture(16, 16), nullptr);
  prompt_log p;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString& caption,
                                                                       UINT flags) {
    EXPECT_EQ(caption, "Quorvalin");
    EXPECT_EQ(flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    TQVTab* active = form->pages->active_tab;
    p.asked.push_back(active && active->view ? c_view::get_pic(active->view)->untitled_number : -1);
    p.texts.push_back(text);
    const int answer = p.answers.empty() ? IDNO : p.answers.front();
    if (!p.answers.empty()) p.answers.erase(p.answers.begin());
    return answer;
  });
  form->pages->ActivateTab(form->pages->tabs[2].get(), false);

  // No on the first, Cancel on the second: the third is not asked and nothing closes.
  p.answers = {IDNO, IDCANCEL};
  bool can_close = true;
  form->FormCloseQuery(can_close);
  EXPECT_FALSE(can_close);
  EXPECT_EQ(p.asked, (std::vector<int>{1, 2}));
  ASSERT_FALSE(p.texts.empty());
  EXPECT_EQ(p.texts[0], "(名前はまだない。 1) は更新されています。保存しますか？");
  EXPECT_FALSE(save_prompts_done());

  // The next quit starts again at the first picture that is still modified; No to all closes.
  p.asked.clear();
  can_close = true;
  form->FormCloseQuery(can_close);
  EXPECT_TRUE(can_close);
  EXPECT_EQ(p.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(save_prompts_done());
  // Answered once: the host form's query during the same quit asks nothing.
  p.asked.clear();
  bool ok = true;
  confirm_save_all(ok);
  EXPECT_TRUE(p.asked.empty());
  reset_save_prompts_done();
}

// The question names the picture's file, with its folder, or the untitled picture's name; the
// size and resolution of the window's caption are no part of it.
TEST_F(PageStripTest, TheSaveQuestionNamesTheFileInBothLanguages) {
  get_layout_config()->set_int("main_form[0].start", -1);
  create_main_form(0);
  Pic* named = modified_picture(1400, 1000);
  Pic* untitled = modified_picture(16, 16);
  ASSERT_NE(named, nullptr);
  ASSERT_NE(untitled, nullptr);
  named->folder = "/home/a/";
  named->file_name = "first-painting.png";
  std::vector<AnsiString> asked;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    asked.push_back(text);
    return IDNO;
  });
  for (int english : {1, 0}) {
    g_language_english = english;
    for (Pic* pic : {named, untitled}) {
      bool ok = true;
      confirm_save(pic, ok);
    }
  }
  EXPECT_EQ(asked, (std::vector<AnsiString>{
                       "Save changes to \"/home/a/first-painting.png\" before closing?",
                       "Save changes to \"(untitled 2)\" before closing?",
                       "/home/a/first-painting.png は更新されています。保存しますか？",
                       "(名前はまだない。 2) は更新されています。保存しますか？",
                   }));
}

TEST_F(PageStripTest, ClosingAWindowReadsItsOwnCopyOfTheCanvasInMainWindowSetting) {
  get_layout_config()->set_int("main_form[0].start", -1);
  get_layout_config()->set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  reset_save_prompts_done();
  ASSERT_NE(modified_picture(16, 16), nullptr);
  set_current_main_form(second);
  ASSERT_NE(modified_picture(16, 16), nullptr);
  ASSERT_EQ(first->pages->CountViewTabs(), 1);
  ASSERT_EQ(second->pages->CountViewTabs(), 1);
  std::vector<AnsiString> asked;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    asked.push_back(text);
    return IDNO;
  });
  // Window 0 was made while the menu lived in the document windows; the setting is changed at
  // run time. Closing window 0 still quits, so both pictures are asked about.
  ASSERT_EQ(first->canvas_in_main, 1);
  g_doc_window_menu = false;
  bool can_close = true;
  first->FormCloseQuery(can_close);
  EXPECT_TRUE(can_close);
  EXPECT_EQ(asked.size(), 2u) << "the other window's picture was asked about too";
  reset_save_prompts_done();

  // Window 1 asks only about its own pictures.
  asked.clear();
  second->FormCloseQuery(can_close);
  EXPECT_EQ(asked, (std::vector<AnsiString>{"(名前はまだない。 2) は更新されています。保存しますか？"}));
}

TEST_F(PageStripTest, ClosingViewsPromptsAtThePicturesLastViewAndRetiresEmptiedWindowsButTheFirst) {
  layout_.set_int("main_form[0].start", -1);
  layout_.set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  Pic* pic = modified_picture(16, 16);
  ASSERT_NE(pic, nullptr);
  c_view* in_first = get_active_view();
  set_current_main_form(second);
  app.show_picture(pic);
  c_view* in_second = get_active_view();
  ASSERT_NE(in_second, in_first);
  ASSERT_EQ(second->pages->CountViewTabs(), 1);
  std::vector<AnsiString> asked;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    asked.push_back(text);
    return IDNO;
  });

  // The picture is still shown in window 0: no prompt. Window 1 is emptied: retired, then
  // destroyed by the next idle pass.
  close_view_with_prompt(in_second);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(main_form_count(), 1);
  EXPECT_EQ(hidden_main_form_count(), 1);
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(second->live, 0);
  bool done = true;
  app.idle(done);
  EXPECT_EQ(hidden_main_form_count(), 0);

  // Its last view prompts; window 0 stays open, empty.
  close_view_with_prompt(in_first);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(main_form_count(), 1);
  EXPECT_EQ(hidden_main_form_count(), 0);
  EXPECT_EQ(first->pages->tabs.size(), 0u);
  EXPECT_EQ(app.views.size(), 0);
}

TEST_F(PageStripTest, TheCloseCommandAndTheTabMessageCloseThroughThePrompt) {
  layout_.set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  ASSERT_NE(modified_picture(16, 16), nullptr);
  ASSERT_NE(modified_picture(16, 16), nullptr);
  int answer = IDCANCEL;
  int asked = 0;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString&, const AnsiString&, UINT) {
    ++asked;
    return answer;
  });
  exec_file_command(cmd_file_close);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form->pages->CountViewTabs(), 2) << "Cancel keeps the view";
  answer = IDNO;
  exec_file_command(cmd_file_close);
  EXPECT_EQ(form->pages->CountViewTabs(), 1);
  // A tab's close button posts its closing; the next idle pass runs it.
  post_app_message(new c_am_close_tab(form->pages->tabs[0].get()));
  EXPECT_EQ(form->pages->CountViewTabs(), 1);
  bool done = true;
  app.idle(done);
  EXPECT_EQ(form->pages->CountViewTabs(), 0);
  EXPECT_EQ(asked, 3);
}

TEST_F(PageStripTest, AViewsCursorIsAlsoTheCursorOfTheWindowHoldingIt) {
  layout_.set_int("main_form[0].start", -1);
  layout_.set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  set_current_main_form(second);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  const TCursor before = first->Cursor();
  get_active_view()->set_cursor(-21);
  EXPECT_EQ(second->Cursor(), static_cast<TCursor>(-21));
  EXPECT_EQ(first->Cursor(), before);
}
// The tab bar: the start page's tab is active and the picture's inactive; rows darken downwards,
// the close box sits at the right end, the columns' buttons frame the tabs.
TEST_F(PageStripTest, TabsAreDrawnAndArrangedBetweenTheColumnButtons) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  form->Show();
  pages->SetBounds(0, 0, 800, 600);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  pages->OpenSpecialPage(start_page_id);
  ASSERT_EQ(pages->tabs.size(), 2u);
  TQVTab* view_tab = pages->tabs[0].get();
  TQVTab* start_tab = pages->tabs[1].get();
  pages->ShowActivePage();
  ASSERT_EQ(start_tab->active, 1);
  ASSERT_EQ(view_tab->active, 0);

  // Buttons: slots 0 and 2 from the left, 1 and 3 from the right, each 18 square.
  ASSERT_EQ(pages->columns.size(), 4u);
  const int left_of[] = {0, 782, 18, 764};
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(pages->columns[slot]->button->Left(), left_of[slot]) << slot;
    EXPECT_EQ(pages->columns[slot]->button->Top(), 0) << slot;
    EXPECT_EQ(pages->columns[slot]->button->Parent(), pages->tab_bar) << slot;
  }
  // Tabs follow the left buttons, each its caption's width + 10 + 18 wide, 18 high.
  TCanvas* bar = pages->tab_bar->Canvas();
  EXPECT_EQ(view_tab->Left(), 36);
  EXPECT_EQ(view_tab->Width(), bar->TextWidth(view_tab->caption) + 28);
  EXPECT_EQ(start_tab->Left(), 36 + view_tab->Width());
  EXPECT_EQ(start_tab->Width(), bar->TextWidth(start_tab->caption) + 28);
  EXPECT_EQ(start_tab->Height(), 18);
  EXPECT_EQ(pages->tab_bar->Height(), 18);
  // The close box: 10 square, 12 from the right end, 3 from the top.
  TCloseButton* close = start_tab->close_button;
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->Left(), start_tab->Width() - 12);
  EXPECT_EQ(close->Top(), 3);
  EXPECT_EQ(close->Width(), 10);
  EXPECT_EQ(close->Height(), 10);

  // Rows: the active tab from (242, 242, 255) down 2 a row, the inactive from the button face
  // (224, 224, 224) down 4 a row.
  struct row {
    TQVTab* tab;
    int y;
    uint32_t rgb;
  };
  for (const row& r : {row{start_tab, 0, 0xFFF2F2u}, row{start_tab, 1, 0xFDF0F0u},
                       row{start_tab, 17, 0xDDD0D0u}, row{view_tab, 0, 0xE0E0E0u},
                       row{view_tab, 1, 0xDCDCDCu}, row{view_tab, 17, 0x9C9C9Cu}}) {
    r.tab->Draw();
    EXPECT_EQ(ColorToRGB(r.tab->Canvas()->Pixels(1, r.y)), r.rgb) << r.y;
  }
  // The close box: filled light on the active tab, dark on the inactive; sunken outside, raised
  // one pixel inside while not pressed.
  struct px {
    TCloseButton* button;
    int x;
    uint32_t rgb;
  };
  TCloseButton* inactive_close = view_tab->close_button;
  close->Draw();
  inactive_close->Draw();
  for (const px& p : {px{close, 5, 0xE6E6E6u}, px{close, 0, 0x141414u}, px{close, 9, 0xF0F0F0u},
                      px{close, 1, 0xF0F0F0u}, px{close, 8, 0x141414u}, px{inactive_close, 5, 0x969696u}})
    EXPECT_EQ(ColorToRGB(p.button->Canvas()->Pixels(p.x, 5)), p.rgb) << p.x;
  close->pressed = true;
  close->Draw();
  EXPECT_EQ(ColorToRGB(close->Canvas()->Pixels(1, 5)), 0xE6E6E6u) << "no raised frame while pressed";
  EXPECT_EQ(ColorToRGB(close->Canvas()->Pixels(0, 5)), 0x141414u);
  close->pressed = false;
}

TEST_F(PageStripTest, ClickingATabActivatesItAndItsCloseBoxClosesItNextPass) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  form->Show();
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  c_view* view = get_active_view();
  pages->OpenSpecialPage(start_page_id);
  TQVTab* view_tab = pages->tabs[0].get();
  TQVTab* start_tab = pages->tabs[1].get();
  ASSERT_EQ(pages->active_tab, start_tab);

  view_tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  view_tab->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(pages->active_tab, view_tab);
  EXPECT_EQ(pages->current_view, view);
  EXPECT_EQ(get_active_view(), view);
  EXPECT_TRUE(view_tab->control->Visible());
  EXPECT_FALSE(start_tab->control->Visible());

  start_tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(pages->active_tab, start_tab);
  EXPECT_EQ(pages->current_view, view) << "a page keeps the current view";

  // The close box of the start page: nothing happens inside the click, the next pass closes it.
  TCloseButton* close = start_tab->close_button;
  close->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  close->Perform(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(pages->tabs.size(), 2u);
  bool done = true;
  app.idle(done);
  ASSERT_EQ(pages->tabs.size(), 1u);
  EXPECT_EQ(pages->FindPage(start_page_id), -1);
  EXPECT_EQ(pages->active_tab, view_tab);
  EXPECT_EQ(start_tab->Parent(), nullptr) << "a closed tab leaves the bar";
}

// Two clicks on a view tab's close box before the idle pass: the second close finds the tab
// already gone and does nothing.
TEST_F(PageStripTest, ASecondPendingCloseOfAViewTabDoesNothing) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  TQVTab* first = pages->tabs[0].get();
  for (int i = 0; i < 2; ++i) {
    first->close_button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    first->close_button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  }
  bool done = true;
  app.idle(done);
  EXPECT_EQ(pages->CountViewTabs(), 1);
  EXPECT_EQ(app.views.size(), 1u);
}

// The active page fills what the tab bar and the visible columns leave.
TEST_F(PageStripTest, RelayoutGivesTheActivePageWhatTheTabBarAndColumnsLeave) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  form->Show();
  pages->SetBounds(0, 0, 800, 600);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  TControl* control = pages->active_tab->control;
  auto bounds = [control] {
    return std::array<int, 4>{control->Left(), control->Top(), control->Width(), control->Height()};
  };
  // Slot 0 on the left, slots 1 and 3 on the right, 150 wide; slot 2 hidden.
  pages->Relayout();
  EXPECT_EQ(bounds(), (std::array<int, 4>{150, 18, 350, 582}));
  EXPECT_TRUE(pages->tab_bar->Visible());
  EXPECT_EQ(pages->columns[0]->BoundsRect(), TRect(0, 18, 150, 600));
  EXPECT_EQ(pages->columns[1]->BoundsRect(), TRect(650, 18, 800, 600));
  EXPECT_EQ(pages->columns[3]->BoundsRect(), TRect(500, 18, 650, 600));
  EXPECT_FALSE(pages->columns[2]->Visible());

  // A column's button hides it and the page widens.
  TPanelButton* button = pages->columns[0]->button;
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 18, 500, 582}));

  // Hidden tool windows: the bar stays (it is set to), the columns go.
  pages->HideAutoHidden();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 18, 800, 582}));
  pages->show_tabs_always = 0;
  pages->Relayout();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 0, 800, 600}));
  EXPECT_FALSE(pages->tab_bar->Visible());
  pages->ShowAutoHidden();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 18, 500, 582}));

  // tab_visible 0: never a bar; with the columns off the page has the whole client.
  pages->tab_visible = 0;
  for (TQVPanel2* column : pages->columns) column->visible = 0;
  pages->Relayout();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 0, 800, 600}));
  EXPECT_FALSE(pages->tab_bar->Visible());
  for (TQVPanel2* column : pages->columns) EXPECT_FALSE(column->Visible());
}

}  // namespace
}  // namespace paint
