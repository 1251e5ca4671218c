// Menus: shortcuts shown as text only, clicks after the menu closed, opening handlers, the main
// menu in a form's menu bar.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "platform/gui/control_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "test_support.h"

namespace {

TEST(Menus, ShortcutText) {
  const std::pair<TShortCut, const char*> table[] = {
      {ShortCut('A', ssCtrl), "Ctrl+A"},
      {ShortCut('S', ssCtrl | ssShift), "Shift+Ctrl+S"},
      {ShortCut(VK_F5, 0), "F5"},
      {ShortCut(VK_DELETE, ssAlt), "Alt+Delete"},
      {ShortCut(VK_OEM_4, 0), "["},
      {ShortCut(VK_OEM_3, ssCtrl), "Ctrl+@"},
      {ShortCut('7', ssShift | ssAlt | ssCtrl), "Shift+Ctrl+Alt+7"},
      {0, ""},
  };
  for (auto [sc, text] : table) EXPECT_EQ(ShortCutToText(sc), text) << sc;
  EXPECT_EQ(ShortCut('A', ssCtrl), 0x4041);
}

TEST(Menus, TheShortcutIsTextBesideTheCaptionNeverAQtShortcut) {
  TMenuItem item(nullptr);
  item.SetCaption("&Save");
  item.SetShortCut(ShortCut('S', ssCtrl));
  EXPECT_EQ(item.action()->text(), QString("&Save\tCtrl+S"));
  EXPECT_TRUE(item.action()->shortcut().isEmpty());
  item.SetShortCut(0);
  EXPECT_EQ(item.action()->text(), QString("&Save"));
  TMenuItem line(nullptr);
  line.SetCaption("-");
  EXPECT_TRUE(line.action()->isSeparator());
}

// An item's caption is kept whole and shown cut at 4,096 bytes: a script menu's caption or a
// layer's name may be of any length.
TEST(Menus, ALongCaptionIsShownCut) {
  qvtest::language_scope english(1);
  TMenuItem item(nullptr);
  item.SetCaption(std::string(16u << 20, 'n'));
  EXPECT_EQ(item.Caption().size(), 16777216u);
  EXPECT_TRUE(item.action()->text().toStdString() == std::string(4096, 'n') + "… (cut: 16773120 bytes)");
}

TEST(Menus, AClickRunsAfterTheMenuHasClosed) {
  TPopupMenu menu(nullptr);
  int clicks = 0;
  TMenuItem* item = add_menu_item(menu.Items(), "go", [&](TObject*) { ++clicks; });
  item->action()->trigger();
  EXPECT_EQ(clicks, 0) << "not inside the menu's own handling";
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1);
  item->SetEnabled(false);
  item->action()->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "a disabled item does nothing";
}

TEST(Menus, AClickOfAFreedItemIsDropped) {
  TPopupMenu menu(nullptr);
  int clicks = 0;
  TMenuItem* item = add_menu_item(menu.Items(), "go", [&](TObject*) { ++clicks; });
  item->action()->trigger();
  menu.Items()->Delete(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);
}

TEST(Menus, OpeningASubMenuRunsItsItemsClickFirst) {
  TPopupMenu menu(nullptr);
  std::vector<AnsiString> order;
  TMenuItem* file = add_menu_item(menu.Items(), "File", [&](TObject*) { order.push_back("file opens"); });
  add_menu_item(file, "Open", [&](TObject*) { order.push_back("open"); });
  int popups = 0;
  menu.OnPopup = [&](TObject*) { ++popups; };
  Q_EMIT menu.Items()->submenu()->aboutToShow();
  Q_EMIT file->submenu()->aboutToShow();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(order, std::vector<AnsiString>{"file opens"});
  EXPECT_EQ(file->Count(), 1);
  EXPECT_EQ(file->Items(0)->Caption(), "Open");
  EXPECT_EQ(file->Items(0)->Parent(), file);
  EXPECT_EQ(file->Items(0)->MenuIndex(), 0);
}

// A line is drawn as a thin rule: a styled menu would otherwise print its "-" caption on a row
// as tall as an item's.
TEST(Menus, ALineIsAThinRuleWithoutItsDash) {
  TPopupMenu menu(nullptr);
  add_menu_item(menu.Items(), "a", nullptr);
  TMenuItem* line = add_menu_item(menu.Items(), "-", nullptr);
  add_menu_item(menu.Items(), "b", nullptr);
  QMenu* qmenu = menu.Items()->submenu();
  QAction* rule = line->action();
  EXPECT_TRUE(rule->isSeparator());
  EXPECT_EQ(rule->text(), "");
  EXPECT_LT(qmenu->actionGeometry(rule).height(), qmenu->actionGeometry(qmenu->actions()[0]).height());
  line->SetCaption("c");
  EXPECT_FALSE(rule->isSeparator());
  EXPECT_EQ(rule->text(), "c");
  menu.Items()->Clear();
}

TEST(Menus, ItemsKeepTheirOrderInTheQtMenu) {
  TPopupMenu menu(nullptr);
  add_menu_item(menu.Items(), "a", nullptr);
  add_menu_item(menu.Items(), "c", nullptr);
  auto* b = new TMenuItem(nullptr);
  b->SetCaption("b");
  menu.Items()->Insert(1, b);
  const QList<QAction*> actions = menu.Items()->submenu()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), "a");
  EXPECT_EQ(actions[1]->text(), "b");
  EXPECT_EQ(actions[2]->text(), "c");
  menu.Items()->Remove(b);
  EXPECT_EQ(menu.Items()->submenu()->actions().size(), 2);
  b->Free();
  menu.Items()->Clear();
  EXPECT_EQ(menu.Items()->Count(), 0);
}

TEST(Menus, TheMainMenuFillsTheFormsMenuBar) {
  TForm* form = create_object<TForm>(nullptr);
  auto* menu = new TMainMenu(form);
  TMenuItem* file = add_menu_item(menu->Items(), "&File", nullptr);
  add_menu_item(file, "&Open", nullptr);
  form->SetMenu(menu);
  add_menu_item(menu->Items(), "&Edit", nullptr);
  auto* bar = form->window_widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), "&File");
  EXPECT_EQ(bar->actions()[1]->text(), "&Edit");
  EXPECT_GT(form->Height() - form->ClientHeight(), TCustomForm::frame_allowance(bsSizeable).cy)
      << "the menu bar is part of the frame";
  const int client = form->ClientHeight();
  menu->Free();
  EXPECT_EQ(form->Menu(), nullptr) << "a freed menu leaves its form";
  EXPECT_EQ(form->ClientHeight(), client);
  form->Free();
}

TEST(Menus, AFormFreedBeforeItsMenuLetsItGo) {
  TForm* form = create_object<TForm>(nullptr);
  auto* menu = new TMainMenu(nullptr);
  add_menu_item(menu->Items(), "&File", nullptr);
  form->SetMenu(menu);
  form->Free();
  EXPECT_EQ(menu->form(), nullptr);
  menu->Free();
}

}  // namespace

TEST(Menus, AnAnsweredPopupShowsNoMenuAndClicksThePickedItemAfterReturning) {
  TPopupMenu menu(nullptr);
  std::vector<AnsiString> order;
  add_menu_item(menu.Items(), "a", [&](TObject*) { order.push_back("a"); });
  TMenuItem* b = add_menu_item(menu.Items(), "b", [&](TObject*) { order.push_back("b"); });
  menu.OnPopup = [&](TObject* sender) {
    EXPECT_EQ(sender, &menu);
    order.push_back("popup");
  };
  hook_scope answer(popup_menu_hook, [&](TPopupMenu& m, int x, int y) -> TMenuItem* {
    EXPECT_EQ(&m, &menu);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu on screen";
    order.push_back("asked");
    return b;
  });
  menu.Popup(30, 40);
  EXPECT_EQ(order, (std::vector<AnsiString>{"popup", "asked"})) << "the click waits until Popup returned";
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<AnsiString>{"popup", "asked", "b"}));
}

TEST(Menus, APopupThatPicksNothingOrAnItemItMayNotPickClicksNothing) {
  TPopupMenu menu(nullptr), other(nullptr);
  int clicks = 0;
  TMenuItem* off = add_menu_item(menu.Items(), "off", [&](TObject*) { ++clicks; });
  off->SetEnabled(false);
  TMenuItem* foreign = add_menu_item(other.Items(), "foreign", [&](TObject*) { ++clicks; });
  for (TMenuItem* answer : {static_cast<TMenuItem*>(nullptr), off, foreign}) {
    hook_scope pick(popup_menu_hook, [&](TPopupMenu&, int, int) { return answer; });
    menu.Popup(0, 0);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(clicks, 0);
}

TEST(Menus, AnUnansweredPopupFailsTheTestAndPicksNothing) {
  TPopupMenu menu(nullptr);
  int clicks = 0, popups = 0;
  add_menu_item(menu.Items(), "a", [&](TObject*) { ++clicks; });
  menu.OnPopup = [&](TObject*) { ++popups; };
  EXPECT_NONFATAL_FAILURE(menu.Popup(1, 2), "unexpected popup menu");
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(popups, 1);
}

namespace {

// A control that captures the pointer on a right press and opens its menu from that press, as
// the canvas does for its layer menu.
class press_menu_control : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& m) override {
    TCustomControl::WndProc(m);
    if (m.Msg == WM_RBUTTONDOWN) {
      SetCapture(this);
      menu->Popup(10, 10);
    }
    if (m.Msg == WM_LBUTTONDOWN) ++left_presses;
  }
  TPopupMenu* menu = nullptr;
  int left_presses = 0;
};

void press(QWidget* w, Qt::MouseButton b) {
  const QPointF at(5, 5);
  QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

// The menu is a real one on screen, closed by a person (here: a timer) without choosing; the
// right button's release went to the menu. The capture the press set is gone, and the next
// click on another control reaches that control.
TEST(Menus, APopupOpenedFromAPressTakesThePointerFromTheControlThatCapturedIt) {
  hook_scope real_menu(popup_menu_hook, nullptr);
  TForm* form = create_object<TForm>(nullptr);
  form->SetBounds(0, 0, 200, 100);
  auto* canvas = new press_menu_control(form);
  canvas->SetParent(form);
  canvas->SetBounds(0, 0, 100, 100);
  auto* tab = new press_menu_control(form);
  tab->SetParent(form);
  tab->SetBounds(100, 0, 100, 100);
  TPopupMenu menu(nullptr);
  add_menu_item(menu.Items(), "layer 1", [](TObject*) {});
  canvas->menu = &menu;
  form->Show();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shown = true;
      popup->close();
    }
  });
  press(canvas->widget(), Qt::RightButton);
  EXPECT_TRUE(shown) << "the menu was on screen";
  EXPECT_EQ(GetCapture(), nullptr);
  press(tab->widget(), Qt::LeftButton);
  EXPECT_EQ(tab->left_presses, 1);
  EXPECT_EQ(canvas->left_presses, 0);
  ReleaseCapture();
  form->Free();
}
