// The main menu on the offscreen platform, built on a plain form beside the running application
// (the hidden host form with its settings, shortcut table, brush and colour managers).

#include "commands/quor_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QKeySequence>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/color_mgr.h"
#include "app/key_routing.h"
#include "app/startup.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/cmd_info_list.h"
#include "commands/command_services.h"
#include "commands/preset_sizes.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/tool_kinds.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "platform/data_root.h"
#include "platform/virtual_keys.h"
#include "test_support.h"
#include "view/doc_view.h"
#include "view/pic_view.h"

namespace paint {
namespace {

// One menu item, expected or found. The tree is written as a flat list in which the depth alone
// tells the parent: a row belongs to the nearest row above it that is one level up.
struct row {
  int depth;
  int tag;
  std::string ja, en;
};

// The full tree with two recent-file slots and no preset file, titles at depth 0.
const std::vector<row> full_tree = {
    {0, 0, "ﾌｧｲﾙ(&F)", "file(&F)"},
    {1, 0x8201, "新規(&N)...", "new(&N)..."},
    {1, 0x8202, "開く(&O)...", "open(&O)..."},
    {1, 0x8000, "-", "-"},
    {1, 0x8208, "閉じる(&C)", "close(&C)"},
    {1, 0x8203, "保存(&S)", "save(&S)"},
    {1, 0x8204, "別名で保存(&A)...", "save as(&A)..."},
    {1, 0x8206, "web用に保存...", "save web as..."},
    {1, 0x8000, "-", "-"},
    {1, 0x8205, "800 x 800", "800 x 800"},
    {1, 0x8000, "-", "-"},
    {1, 0x8210, "", ""},
    {1, 0x8210, "", ""},
    {1, 0x8000, "-", "-"},
    {1, 0x8D80, "スタート", "start"},
    {1, 0x8D81, "レイアウト", "layout"},
    {1, 0x8D7A, "タブ", "tab"},
    {1, 0x8000, "-", "-"},
    {1, 0x8211, "環境設定(&F)", "preference(&F)"},
    {1, 0x8000, "-", "-"},
    {1, 0x8220, "終了(&X)", "exit(&X)"},
    {0, 0, "編集(&E)", "edit(&E)"},
    {1, 0x8301, "取り消し", "undo"},
    {1, 0x8302, "やり直し", "redo"},
    {1, 0x8000, "-", "-"},
    {1, 0x8312, "カット(&T)", "cut(&T)"},
    {1, 0x8311, "コピー(&C)", "copy(&C)"},
    {1, 0x8326, "コピー(透明度付き)", "copy with alpha"},
    {1, 0x8313, "ペースト(&P)", "paste(&P)"},
    {1, 0x8325, "ペースト(透明度付き)", "paste with alpha"},
    {1, 0x8314, "消去(&E)", "erase(&E)"},
    {1, 0x8000, "-", "-"},
    {1, 0x830A, "塗りつぶし(&L)", "fill(&f)"},
    {1, 0x8000, "-", "-"},
    {1, 0x8324, "変形 拡大縮小回転", "transform"},
    {1, 0x8000, "-", "-"},
    {1, 0x8303, "メモリ開放 Undo", "clear undo"},
    {0, 0, "ｲﾒｰｼﾞ(&I)", "image(&I)"},
    {1, 0x8401, "キャンバスサイズ(&C)...", "canvas size(&C)..."},
    {1, 0x8404, "選択範囲でキャンバスをトリミング", "canvas size select"},
    {1, 0x8000, "-", "-"},
    {1, 0x8402, "トーンカーブ(&V)...", "tone curve(&V)"},
    {1, 0x8403, "トーンカーブ HSV...", "tone curve HSV"},
    {0, 0, "ﾚｲﾔｰ(&L)", "layer(&L)"},
    {1, 0x8501, "新規ﾚｲﾔｰ(&N)", "new layer(&N)"},
    {1, 0x8507, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer"},
    {1, 0x8516, "レイヤー色変更", "change layer color"},
    {1, 0x8513, "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit"},
    {1, 0x8514, "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit"},
    {1, 0x8539, "新規ｸﾞﾙｰﾌﾟ", "new "},
    {1, 0x8502, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)"},
    {1, 0x8517, "フォルダを複製", "duplicate folder"},
    {1, 0x8518, "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)"},
    {1, 0x8503, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)"},
    {1, 0x8000, "-", "-"},
    {1, 0x8504, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)"},
    {1, 0x8552, "乾燥", "乾燥"},
    {1, 0x8000, "-", "-"},
    {1, 0x8570, "編集 レイヤーマスク", "paint layer mask"},
    {1, 0x8000, "-", "-"},
    {1, 0x8537, "ﾚｲﾔｰを保存...", "save layer..."},
    {1, 0x8540, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer..."},
    {1, 0x8541, "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer..."},
    {1, 0x8000, "-", "-"},
    {1, 0x8510, "線画抽出", "extract line"},
    {1, 0x8511, "左右反転", "左右反転"},
    {1, 0x8512, "上下反転", "上下反転"},
    {1, 0x8538, "アクティブレイヤーのみ表示", "show active layer"},
    {0, 0, "選択範囲(&S)", "select(&S)"},
    {1, 0x8601, "すべて選択(&A)", "select all(&A)"},
    {1, 0x8602, "選択解除(&D)", "deselect(&D)"},
    {1, 0x8603, "選択範囲を反転(&I)", "invert select(&I)"},
    {1, 0x8610, "選択範囲を拡張...", "modify expand..."},
    {1, 0x8611, "選択範囲を縮小...", "modify contract..."},
    {1, 0x8630, "選択範囲を拡張 1pixel", "modify expand 1pixel"},
    {1, 0x8631, "選択範囲を縮小 1pixel", "modify contract 1pixel"},
    {1, 0x8000, "-", "-"},
    {1, 0x8613, "選択範囲表示", "show select"},
    {0, 0, "ﾋﾞｭｰ(&V)", "view(&V)"},
    {1, 0x8B01, "新規ﾋﾞｭｰ(&V)", "new view(&V)"},
    {1, 0x8B03, "新規ﾀﾌﾞ", "new tab"},
    {1, 0x8B02, "左右反転ﾋﾞｭｰ", "左右反転ﾋﾞｭｰ"},
    {1, 0x8000, "-", "-"},
    {1, 0x8B12, "ズームイン(&I)", "zoom in(&I)"},
    {1, 0x8B13, "ズームアウト(&O)", "zoom out(&O)"},
    {1, 0x8B14, "等倍(&A)", "100%(&A)"},
    {1, 0x8B16, "全体表示 0°", "全体表示 0°"},
    {1, 0x8B15, "全体表示", "全体表示"},
    {1, 0x8B17, "回転リセット", "回転リセット"},
    {1, 0x8000, "-", "-"},
    {1, 0x8B20, "左右反転", "mirror"},
    {1, 0x8B21, "上下反転", "mirror vert"},
    {1, 0x8000, "-", "-"},
    {1, 0x8B22, "アンチエイリアス", "antialias"},
    {1, 0x8B26, "高画質A(高速なPC向け)", "HQ A"},
    {1, 0x8B27, "高画質B", "HQ B"},
    {1, 0x8000, "-", "-"},
    {1, 0x8B24, "定規", "ruler"},
    {1, 0x8B25, "定規 軸変更", "ruler change axis"},
    {1, 0x8B71, "保存 消失点1", "保存 消失点1"},
    {1, 0x8B72, "保存 消失点2", "保存 消失点2"},
    {1, 0x8B73, "保存 消失点3", "保存 消失点3"},
    {1, 0x8B74, "保存 消失点4", "保存 消失点4"},
    {1, 0x8B61, "読み込み 消失点1", "読み込み 消失点1"},
    {1, 0x8B62, "読み込み 消失点2", "読み込み 消失点2"},
    {1, 0x8B63, "読み込み 消失点3", "読み込み 消失点3"},
    {1, 0x8B64, "読み込み 消失点4", "読み込み 消失点4"},
    {1, 0x8000, "-", "-"},
    {1, 0x8B51, "左右対称 軸", "左右対称 軸"},
    {1, 0x8B50, "回転対称 中心", "回転対称 中心"},
    {1, 0x8000, "-", "-"},
    {1, 0x8B23, "次のﾋﾞｭｰ", "次のﾋﾞｭｰ"},
    {0, 0, "ｳｨﾝﾄﾞｳ(&W)", "window(&W)"},
    {1, 0x8D07, "ﾌﾞﾗｼｾｯﾄ", "brushset"},
    {1, 0x8D01, "ﾌﾞﾗｼ", "brush"},
    {1, 0x8D03, "色", "color"},
    {1, 0x8D02, "ﾚｲﾔｰ", "layer"},
    {1, 0x8D04, "ﾅﾋﾞｹﾞｰﾀ", "navigator"},
    {1, 0x8D28, "ﾚｲﾔｰﾋﾞｭｰ", "layer view"},
    {1, 0x8D08, "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option"},
    {1, 0x8000, "-", "-"},
    {1, 0x8D1B, "パネル1", "panel 1"},
    {1, 0x8D1C, "パネル2", "panel 2"},
    {1, 0x8D21, "キー設定2", "key"},
    {1, 0x8000, "-", "-"},
    {1, 0x8D29, "ﾚｲﾔビュー 左右反転", "layer view reverse"},
    {1, 0x8000, "-", "-"},
    {1, 0x8D20, "ｶｽﾀﾑ作成...", "create custom window..."},
    {1, 0x8D11, "custom1", "custom1"},
    {1, 0x8D12, "custom2", "custom2"},
    {1, 0x8D13, "custom3", "custom3"},
    {1, 0x8D14, "custom4", "custom4"},
    {1, 0x8000, "-", "-"},
    {1, 0x8D30, "ﾚｲｱｳﾄ保存", "save layout"},
    {2, 0x8D31, "1", "1"},
    {2, 0x8D32, "2", "2"},
    {2, 0x8D33, "3", "3"},
    {2, 0x8D34, "4", "4"},
    {1, 0x8D40, "ﾚｲｱｳﾄ読み込み", "load layout"},
    {2, 0x8D41, "1", "1"},
    {2, 0x8D42, "2", "2"},
    {2, 0x8D43, "3", "3"},
    {2, 0x8D44, "4", "4"},
    {1, 0x8000, "-", "-"},
    {1, 0x8D1A, "ﾍﾞｸﾀｰ 筆圧", "vector prs"},
    {1, 0x8000, "-", "-"},
    {1, 0x8D00, "ツールボックス", "ツールボックス"},
    {2, 0x8D60, "サイズ", "size"},
    {2, 0x8D61, "色", "color"},
    {2, 0x8D62, "方向", "direction"},
    {1, 0x8D00, "パネル1", "パネル1"},
    {2, 0x8D70, "色", "color"},
    {2, 0x8D71, "ブラシ1", "brush1"},
    {2, 0x8D72, "ブラシ2", "brush2"},
    {0, 0, "ｽｸﾘﾌﾟﾄ", "script"},
    {1, 0x8000, "-", "-"},
    {0, 0, "ブラシ", "brush"},
    {1, 0x9071, "Quor補正 品質 低", "Quor補正 品質 低"},
    {1, 0x9075, "Quor補正 品質 中", "Quor補正 品質 中"},
    {1, 0x907A, "Quor補正 品質 高", "Quor補正 品質 高"},
    {1, 0x8000, "-", "-"},
    {1, 0x90A3, "ブラシ 筆圧 間隔", "ブラシ 筆圧 間隔"},
    {1, 0x90A2, "ブラシ 筆圧 補充", "ブラシ 筆圧 補充"},
    {1, 0x90A0, "ブラシ 筆圧 ジッター", "ブラシ 筆圧 ジッター"},
    {1, 0x90A1, "ブラシ 筆圧 格子", "ブラシ 筆圧 格子"},
    {1, 0x8000, "-", "-"},
    {1, 0x90B0, "ブラシ レイヤー透明度 ジッター", "ブラシ レイヤー透明度 ジッター"},
    {1, 0x8000, "-", "-"},
    {1, 0x9091, "ブラシ設定 読み込み...", "ブラシ設定 読み込み..."},
    {1, 0x9090, "ブラシ設定 保存...", "ブラシ設定 保存..."},
    {1, 0x8000, "-", "-"},
    {1, 0x9093, "ブラシ設定をコピー", "ブラシ設定をコピー"},
    {1, 0x9092, "ブラシ設定を貼り付け", "ブラシ設定を貼り付け"},
    {1, 0x8000, "-", "-"},
    {1, 0x8901, "サンプル Quorペン4 補正弱", "サンプル Quorペン4 補正弱"},
    {1, 0x8902, "サンプル Quorペン4", "サンプル Quorペン4"},
    {0, 0, "ﾍﾙﾌﾟ(&H)", "help(&H)"},
    {1, 0x8E10, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)..."},
    {1, 0x8214, "保存", "save"},
    {1, 0x8505, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", ""},
    {0, 0, "α", "α"},
    {1, 0x9082, "線消しゴムを使用する", "線消しゴムを使用する"},
    {1, 0x9083, "ブラシをスタンプ風に利用する", "ブラシをスタンプ風に利用する"},
    {1, 0x9051, "前景色、背景色 連動", "前景色、背景色 連動"},
    {1, 0x9052, "連動 H", "連動 H"},
    {1, 0x9053, "連動 S", "連動 S"},
    {1, 0x9054, "連動 V", "連動 V"},
    {1, 0x8000, "-", "-"},
    {1, 0x8C60, "コマ割りガイドツール", "コマ割りガイドツール"},
    {1, 0x9085, "コマ割りガイド 削除", "コマ割りガイド 削除"},
    {1, 0x8000, "-", "-"},
    {1, 0, "自動保存", "auto save"},
    {2, 0x90C0, "なし", "none"},
    {2, 0x90C1, "5分", "5min"},
    {2, 0x90C2, "10分", "10min"},
    {2, 0x90C3, "15分", "15min"},
    {2, 0x90C4, "20分", "20min"},
    {1, 0x8000, "-", "-"},
    {1, 0x9061, "分割 なし", "div none"},
    {1, 0x9062, "分割 2x2", "div 2x2"},
    {1, 0x9063, "分割 4x4", "div 4x4"},
    {1, 0x9064, "分割 4x4 B", "div 4x4B"},
    {1, 0x9060, "分割 切り抜き", "div 切り抜き"},
    {1, 0x9068, "着せ替え書きだし", "着せ替え書きだし"},
    {1, 0x8000, "-", "-"},
    {1, 0x9081, "temp dir(要再起動)", "temp dir"},
    {1, 0x8000, "-", "-"},
    {1, 0x9026, "ツールボックス 幅 +1", "tool box width +1"},
    {1, 0x9027, "ツールボックス 幅 -1", "tool box width -1"},
    {1, 0x8000, "-", "-"},
    {1, 0x9028, "hsvコントロール 反転", "hsvコントロール 反転"},
    {1, 0x9013, "hsvコントロール 切り替え", "hsvコントロール 切り替え"},
    {1, 0x8551, "上のレイヤー", "上のレイヤー"},
    {1, 0x8550, "下のレイヤー", "下のレイヤー"},
    {1, 0x8000, "-", "-"},
    {1, 0x90E0, "SIMDを使用しない", "SIMDを使用しない"},
    {1, 0x90E4, "SSE2を使用する", "SSE2を使用する"},
    {1, 0x8000, "-", "-"},
    {1, 0x9055, "マルチタッチ風手のひらツール", "マルチタッチ風手のひらツール"},
};

// Visits a parent before its children, which is the order of full_tree, so the two lists can be
// compared row by row.
void flatten(TMenuItem* item, int depth, std::vector<row>& out) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    // A built item has one caption, in the language it was built with, so it fills both texts.
    out.push_back({depth, child->Tag, child->Caption(), child->Caption()});
    flatten(child, depth + 1, out);
  }
}

// Prints the ja text alone; for an English menu the caller first puts the English caption there.
// The tag comes out in decimal, so 0x8201 reads 33281.
std::string describe(const row& r) { return std::to_string(r.depth) + " " + std::to_string(r.tag) + " " + r.ja; }

// The first item with the tag below the item, depth first.
TMenuItem* find(TMenuItem* item, int tag) {
  // Tags are not unique: separators, recent slots, sizes and two of the Window submenus share
  // theirs. A caller that needs a later one must reach it another way, for example through the
  // parent of a child with its own tag. Null when nothing matches.
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (child->Tag == tag) return child;
    if (TMenuItem* found = find(child, tag)) return found;
  }
  return nullptr;
}

// Takes the direct children alone, in menu order; submenus are not entered.
std::vector<std::string> captions(TMenuItem* item) {
  std::vector<std::string> out;
  for (int i = 0; i < item->Count(); ++i) out.push_back(item->Items(i)->Caption());
  return out;
}

// The application's services with the picture, view and script entries a test sets, counting
// saves and script runs.
struct spy_services : c_command_services {
  // Borrowed, like the view below. A test that lends its local view sets both back to null before
  // the view goes out of scope, because the spy lives longer than the test body.
  Pic* pic = nullptr;
  PicView* view = nullptr;
  bool has_script_host = false;
  std::vector<AnsiString> entries;
  int saves = 0;
  std::vector<int> scripts_run;
  // Nothing is run; the ids are kept in the order of the calls.
  void exec_script_menu_command(int id) override { scripts_run.push_back(id); }
  // Set to true to play a stroke in progress, during which commands are disabled.
  bool left_down = false;
  Pic* current_pic() override { return pic; }
  PicView* current_pic_view() override { return view; }
  bool is_active_view_left_down() override { return left_down; }
  // Writes no file, so a test can count how often the save command got through.
  void save_picture(Pic*) override { ++saves; }
  bool script_menu_entries(std::vector<AnsiString>& out) override {
    // Plays a program without a script host and leaves the output untouched; the Script menu must
    // then stay unbuilt.
    if (!has_script_host) return false;
    out = entries;
    return true;
  }
};

using qvtest::clear_config;

// Gives a test the application behind a hidden host form and a separate plain form for the menu,
// so that the menu under test is built without relying on the host form's own.
class MainMenu : public ::testing::Test {
 protected:
  MainMenu() {
    // Done before the host form is made, so that it does not start with settings an earlier test
    // left behind.
    clear_config();
    host = std::make_unique<TMainForm>(nullptr);
    // Pictures of the application get no document window here.
    no_views = std::make_unique<hook_scope<decltype(new_document_view)>>(new_document_view,
                                                                         [](Pic*) -> c_view* { return nullptr; });
    // Has to stand before a menu is built, since the count is read while the slots are made. Two
    // slots match the two empty 0x8210 rows of full_tree.
    config_set_int(get_main_config(), "r010253", 2);
    form = std::make_unique<TForm>(nullptr);
  }
  ~MainMenu() override {
    // Tests set this global to 1; the next one expects Japanese again.
    g_language_english = 0;
    // The form takes its menu items with it, and their handlers point into the menu member. Left
    // to the members' own order of destruction, menu would go before form, as it is declared
    // later.
    form.reset();
    no_views.reset();
    host.reset();
    clear_config();
  }

  // Returns the invisible root item, whose children are the titles. A test that needs other
  // settings or a preset file must write them before this call.
  TMenuItem* build(bool reduced = false) {
    menu.Build(form.get(), reduced);
    return form->Menu()->Items();
  }

  std::unique_ptr<TMainForm> host;
  std::unique_ptr<TForm> form;
  TQuorMenu menu;
  std::unique_ptr<hook_scope<decltype(new_document_view)>> no_views;
};

// With the spy in place of the application's services.
class MainMenuSpy : public MainMenu {
 protected:
  // Declared before the hook below, so that it is destroyed after the hook that points at it.
  spy_services spy;
  // Set up after the base class, so the host form starts with the application's own services and
  // the spy takes over for the test body.
  hook_scope<hook<c_command_services*()>> services{command_services_hook, [this] { return &spy; }};
};

// Builds four menus, full and reduced in either language, and compares them with the one table, so
// a new menu entry needs one new row there.
TEST_F(MainMenu, FullAndReducedTreesInBothLanguages) {
  for (unsigned char english : {0, 1}) {
    SCOPED_TRACE(english ? "English" : "Japanese");
    // Must come before Build, which picks the captions.
    g_language_english = english;
    for (bool reduced : {false, true}) {
      TForm window(nullptr);
      TQuorMenu quor;
      quor.Build(&window, reduced);
      std::vector<row> got;
      flatten(window.Menu()->Items(), 0, got);
      std::vector<std::string> want_rows, got_rows;
      // Carries the verdict on a title to the deeper rows after it, until the next row of depth 0
      // decides again.
      bool skipping = false;
      for (const row& r : full_tree) {
        // The reduced tree leaves out the Window, Script, Brush and α menus.
        if (r.depth == 0) skipping = reduced && (r.en == "window(&W)" || r.en == "script" || r.en == "brush" || r.en == "α");
        if (skipping) continue;
        row shown = r;
        // Puts the text of the language under test where describe looks for it.
        shown.ja = english ? r.en : r.ja;
        want_rows.push_back(describe(shown));
      }
      for (const row& r : got) got_rows.push_back(describe(r));
      EXPECT_EQ(got_rows, want_rows);
      // Eleven titles, less the four that the reduced menu leaves out, make seven.
      EXPECT_EQ(window.Menu()->Items()->Count(), reduced ? 7 : 11);
      EXPECT_EQ(quor.window_menu == nullptr, reduced);
      EXPECT_EQ(quor.script_menu == nullptr, reduced);
      EXPECT_EQ(quor.brush_menu == nullptr, reduced);
      EXPECT_EQ(quor.alpha_menu == nullptr, reduced);
      // An item inside a left-out menu: its pointer must stay null along with that of its title.
      EXPECT_EQ(quor.no_simd_item == nullptr, reduced);
    }
  }
}

// Spells the seven titles out in their order, independently of the skipping rule that the test
// above shares with Build.
TEST_F(MainMenu, ReducedMenuHasSevenTitles) {
  g_language_english = 1;
  TMenuItem* root = build(true);
  EXPECT_EQ(captions(root), (std::vector<std::string>{"file(&F)", "edit(&E)", "image(&I)", "layer(&L)", "select(&S)",
                                                        "view(&V)", "help(&H)"}));
}

// Follows one menu through changing conditions: a stroke, a changed key table, then a picture with
// a view. The state is worked out at an opening, so a title is clicked again after a change before
// its items are looked at.
TEST_F(MainMenuSpy, OpeningAListSetsEnabledStatesAndFirstCombinationShortcuts) {
  TMenuItem* root = build();
  // Undo is bound in the second combination only; redo keeps its first.
  c_cmd_info* undo = find_cmd_info(0x8301);
  // The next lines write through the pointer, so the test must stop here if the command is
  // unknown.
  ASSERT_NE(undo, nullptr);
  undo->combo2 = undo->combo1;
  // An empty combination has key 0, which ItemClick takes as no shortcut.
  undo->combo1 = c_key_combo();

  // Clicking a title calls its opening handler, as the platform does when the list is about to
  // open.
  menu.file_menu->Click();
  EXPECT_EQ(ShortCutToText(find(root, 0x8203)->ShortCut()), "Ctrl+S");
  EXPECT_EQ(ShortCutToText(find(root, 0x8204)->ShortCut()), "Shift+Ctrl+S");
  EXPECT_TRUE(find(root, 0x8202)->Enabled());   // open: whenever no stroke is going on
  EXPECT_FALSE(find(root, 0x8201)->Enabled());  // new: not until a new-picture dialog is built
  EXPECT_FALSE(find(root, 0x8203)->Enabled());  // save: no picture
  EXPECT_FALSE(menu.file_menu->Items(2)->Enabled());  // a separator
  EXPECT_TRUE(menu.file_menu->Enabled());
  EXPECT_TRUE(menu.exit_item->Enabled());
  EXPECT_TRUE(menu.recent_items[0]->Enabled());
  spy.left_down = true;
  menu.file_menu->Click();
  // Exit and the recent files follow the dispatcher too, although ItemClick treats both apart from
  // ordinary commands when they are chosen.
  EXPECT_FALSE(menu.exit_item->Enabled());
  EXPECT_FALSE(menu.recent_items[0]->Enabled());
  spy.left_down = false;

  // A shown shortcut is cleared when the table no longer has it.
  c_cmd_info* save = find_cmd_info(0x8203);
  // Kept aside because the key presses at the end of this test need Ctrl+S to be bound again.
  const c_key_combo ctrl_s = save->combo1;
  save->combo1 = c_key_combo();
  menu.file_menu->Click();
  EXPECT_EQ(find(root, 0x8203)->ShortCut(), scNone);
  save->combo1 = ctrl_s;

  menu.edit_menu->Click();
  // The second combination must not be shown in place of the missing first one.
  EXPECT_EQ(find(root, 0x8301)->ShortCut(), scNone);
  EXPECT_EQ(ShortCutToText(find(root, 0x8302)->ShortCut()), "Shift+Ctrl+Z");

  // With a picture and a view the save item is enabled. Ctrl+S reaches the command once: the
  // menu's items carry no key of their own.
  Pic* pic = get_app()->new_picture(64, 32, 72, "");
  ASSERT_NE(pic, nullptr);
  c_pic_view view(nullptr, nullptr, pic);
  spy.pic = pic;
  spy.view = &view;
  menu.file_menu->Click();
  EXPECT_TRUE(find(root, 0x8203)->Enabled());
  std::vector<TMenuItem*> all{root};
  // Goes by index because the list grows during the walk, and push_back may move its elements.
  for (size_t i = 0; i < all.size(); ++i) {
    for (int j = 0; j < all[i]->Count(); ++j) all.push_back(all[i]->Items(j));
    // The shortcut in the menu is for show. If the QAction carried it as well, Qt could answer
    // Ctrl+S beside the key router and the save would run twice.
    EXPECT_TRUE(all[i]->action()->shortcut().isEmpty()) << all[i]->Caption();
  }
  // Ctrl goes down first and comes up last, so that it is held while S is pressed.
  route_key_down(VK_CONTROL, 4);
  route_key_down('S', 4);
  route_key_up('S', 4);
  route_key_up(VK_CONTROL, 0);
  // Delivers what the key presses may have posted before the count is read.
  Application->ProcessMessages();
  EXPECT_EQ(spy.saves, 1);
  // Cleared while the local view still exists; the spy would otherwise hold a pointer to a
  // destroyed object.
  spy.view = nullptr;
  spy.pic = nullptr;
}

// Checks each source of ticks in turn: the view menu without a view, the selection, the brush, the
// option globals and panel 1.
TEST_F(MainMenu, TicksFollowViewPictureBrushAndOptions) {
  TMenuItem* root = build();
  // Without a view every view and picture tick is cleared.
  for (TMenuItem* item : {menu.mirror_item, menu.mirror_vert_item, menu.antialias_item, menu.hq_a_item, menu.hq_b_item,
                          menu.ruler_item})
    item->SetChecked(true);
  // The ticks were set by hand just before, so an opening that merely failed to touch them would
  // not pass.
  menu.view_menu->Click();
  for (TMenuItem* item : {menu.mirror_item, menu.mirror_vert_item, menu.antialias_item, menu.hq_a_item, menu.hq_b_item,
                          menu.ruler_item})
    EXPECT_FALSE(item->Checked()) << item->Caption();

  // "show select" is on at start.
  menu.select_menu->Click();
  EXPECT_TRUE(menu.show_select_item->Checked());

  c_brush* brush = get_cur_brush();
  ASSERT_NE(brush, nullptr);
  // A 5 in slot 44 is the middle correction level and must tick that item alone. The 0 in slot 39
  // and the 1 in slot 40 show an option that is off beside one that is on.
  brush->slots[44].set(5);
  brush->slots[39].set(0);
  brush->slots[40].set(1);
  menu.brush_menu->Click();
  EXPECT_FALSE(find(root, 0x9071)->Checked());
  EXPECT_TRUE(find(root, 0x9075)->Checked());
  EXPECT_FALSE(find(root, 0x907A)->Checked());
  EXPECT_FALSE(find(root, 0x90A0)->Checked());  // ジッター
  EXPECT_TRUE(find(root, 0x90A1)->Checked());   // 格子

  // This and the auto-save interval are globals of the whole program, so their values are kept and
  // put back for the tests that follow.
  const int simd = g_simd_level;
  const int auto_save = g_auto_save_minutes;
  // Level 0 ticks the item for no SIMD and level 4, further down, the SSE2 one; neither may be
  // left ticked when the other takes over.
  g_simd_level = 0;
  g_auto_save_minutes = 10;
  menu.alpha_menu->Click();
  EXPECT_TRUE(menu.no_simd_item->Checked());
  EXPECT_FALSE(menu.sse2_item->Checked());
  // The submenu title has no member of its own, so it is reached through one of its items.
  TMenuItem* auto_save_menu = menu.auto_save_items[0]->Parent();
  // Opening the α list has already ticked these items through the recursion in tick_items; opening
  // the submenu itself must give the same result.
  auto_save_menu->Click();
  std::vector<bool> ticks;
  for (TMenuItem* item : menu.auto_save_items) ticks.push_back(item->Checked());
  // Ten minutes is the third choice after none and 5.
  EXPECT_EQ(ticks, (std::vector<bool>{false, false, true, false, false}));
  g_simd_level = 4;
  menu.alpha_menu->Click();
  EXPECT_FALSE(menu.no_simd_item->Checked());
  EXPECT_TRUE(menu.sse2_item->Checked());
  g_simd_level = simd;
  g_auto_save_minutes = auto_save;

  // Without panel 1 its parts keep their ticks.
  TMenuItem* panel1 = find(root, 0x8D70)->Parent();
  // One child is ticked and the other is not, so the answer -1 is shown neither to clear a tick
  // nor to set one.
  panel1->Items(0)->SetChecked(true);
  panel1->Click();
  EXPECT_TRUE(panel1->Items(0)->Checked());
  EXPECT_FALSE(panel1->Items(1)->Checked());
}

// Replaces the three hooks with fixed answers, so that no real tool window has to exist, and
// checks that each kind of item asks the right one.
TEST_F(MainMenu, WindowTicksComeFromTheToolWindowsToolBoxAndPanel) {
  TMenuItem* root = build();
  // Reports the brush window and the second custom window as shown.
  hook_scope<decltype(tool_window_visible)> windows{tool_window_visible, [](int id) { return id == 0x8D01 || id == 0x8D12; }};
  hook_scope<decltype(toolbox_shows_color_strip)> strip{toolbox_shows_color_strip, [] { return true; }};
  hook_scope<decltype(panel1_shows_part)> panel{panel1_shows_part, [](int id) { return id == 0x8D71 ? 1 : 0; }};
  // Ticked by hand although its window is hidden, so the opening has to clear it.
  find(root, 0x8D07)->SetChecked(true);
  menu.window_menu->Click();
  EXPECT_TRUE(find(root, 0x8D01)->Checked());
  EXPECT_TRUE(find(root, 0x8D12)->Checked());
  EXPECT_FALSE(find(root, 0x8D07)->Checked());
  EXPECT_FALSE(find(root, 0x8D03)->Checked());
  // Reached through its colour item because the tool box and panel 1 submenus both carry the tag
  // 0x8D00, and find would return the first for either.
  TMenuItem* tool_box = find(root, 0x8D61)->Parent();
  tool_box->Click();
  EXPECT_TRUE(find(root, 0x8D61)->Checked());
  // The strip's answer is true, but it counts for the colour item alone; the size item is asked
  // about as a tool window and is not shown.
  EXPECT_FALSE(find(root, 0x8D60)->Checked());
  TMenuItem* panel1 = find(root, 0x8D70)->Parent();
  // A tick that the answer 0 must clear, unlike -1, which would keep it.
  panel1->Items(0)->SetChecked(true);
  panel1->Click();
  std::vector<bool> ticks{panel1->Items(0)->Checked(), panel1->Items(1)->Checked(), panel1->Items(2)->Checked()};
  // The panel hook says yes to 0x8D71 alone, which is the second child.
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, false}));
}

TEST_F(MainMenuSpy, ViewTicksComeFromTheCurrentViewAndRulerFromItsPicture) {
  build();
  Pic* pic = get_app()->new_picture(64, 32, 72, "");
  ASSERT_NE(pic, nullptr);
  c_pic_view view(nullptr, nullptr, pic);
  spy.pic = pic;
  spy.view = &view;
  // On and off are mixed over the five view fields, so a tick that reads a neighbouring field is
  // likely to show.
  view.h_mirror = 1;
  view.v_mirror = 0;
  view.antialias = 0;
  view.high_quality = 1;
  view.high_quality2 = 0;
  // This and the next field belong to the picture, so another view of the same picture would give
  // the same ticks.
  pic->ruler_shown = 1;
  pic->show_active_only = 1;
  menu.view_menu->Click();
  EXPECT_TRUE(menu.mirror_item->Checked());
  EXPECT_FALSE(menu.mirror_vert_item->Checked());
  EXPECT_FALSE(menu.antialias_item->Checked());
  EXPECT_TRUE(menu.hq_a_item->Checked());
  EXPECT_FALSE(menu.hq_b_item->Checked());
  EXPECT_TRUE(menu.ruler_item->Checked());
  // The active-layer tick sits in another list and is brought up to date when that list opens.
  menu.layer_menu->Click();
  EXPECT_TRUE(menu.show_active_layer_item->Checked());
  spy.view = nullptr;
  spy.pic = nullptr;
}

// Goes from an empty list to more files than there are slots, then to fewer, and clicks a filled
// and an empty slot at the end.
TEST_F(MainMenu, RecentFilesFillTheSlotsLastFirst) {
  TMenuItem* root = build();
  c_paint_app* app = get_app();
  TStringList* host_paths = host->recent_paths.get();
  // Starts from a known state, as the list belongs to the application and not to the menu.
  app->recent_files->Clear();
  menu.file_menu->Click();
  EXPECT_FALSE(menu.recent_separator->Visible());
  EXPECT_FALSE(menu.recent_items[0]->Visible());
  EXPECT_FALSE(menu.recent_items[1]->Visible());

  const std::string fifty = "/home/painter/pictures/2026/12/old/work/aaaaaa.psd";  // 50 characters
  const std::string fifty_one = "/home/painter/pictures/2026/12/old/work/aaaaaab.psd";
  // The limit is more than 50 characters, so these two lengths lie on either side of it; the
  // checks guard the sample paths against careless edits.
  ASSERT_EQ(fifty.size(), 50u);
  ASSERT_EQ(fifty_one.size(), 51u);
  // Three files for two slots: the one added first finds no room and appears in neither the menu
  // nor the host's list.
  app->recent_files->Add(fifty_one);
  app->recent_files->Add(fifty);
  app->recent_files->Add("/tmp/R&D.psd");
  // The second opening must give the same result as the first; without the Clear in
  // refresh_recent_files the host's list would hold four paths.
  for (int pass = 0; pass < 2; ++pass) {
    menu.file_menu->Click();
    EXPECT_TRUE(menu.recent_separator->Visible());
    EXPECT_EQ(menu.recent_items[0]->Caption(), "/tmp/R&&D.psd");
    EXPECT_EQ(menu.recent_items[1]->Caption(), fifty);
    EXPECT_TRUE(menu.recent_items[1]->Visible());
    // The host keeps paths in slot order, with the single "&" of the real name.
    EXPECT_EQ(host_paths->lines(), (std::vector<AnsiString>{"/tmp/R&D.psd", fifty}));
  }
  EXPECT_EQ(recent_file_caption(fifty_one), "/.../aaaaaab.psd");
  // "/a/b/" is as long as "/.../", so cutting would gain nothing and the path stays whole.
  EXPECT_EQ(recent_file_caption("/a/b/" + std::string(60, 'n') + ".png"), "/a/b/" + std::string(60, 'n') + ".png");

  // A click opens the path the slot shows; a slot past the list does nothing.
  const AnsiString file = qvtest::data_root() + "/R&D.png";
  Pic* made = app->new_picture(8, 8, 72, "");
  ASSERT_TRUE(app->save_file(made, file));
  // Cleared after the save, so that the list holds exactly this one file whatever saving did to
  // it.
  app->recent_files->Clear();
  app->recent_files->Add(file);
  menu.file_menu->Click();
  EXPECT_FALSE(menu.recent_items[1]->Visible());
  const int before = app->pictures.size();
  // Clicks the hidden slot directly: its index 1 is past the end of a list of one, and
  // open_recent_file has to turn it away.
  menu.recent_items[1]->Click();
  EXPECT_EQ(app->pictures.size(), before);
  menu.recent_items[0]->Click();
  ASSERT_EQ(app->pictures.size(), before + 1);
  EXPECT_NE(app->find_open_picture(file), nullptr);
  (void)root;
}

TEST_F(MainMenu, RecentPathsAreShortenedByCharactersAndAMissingFileIsReportedAndKept) {
  // 27 characters, 69 bytes: shown whole.
  const std::string short_japanese = "/ほ/" + [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "絵";
    return s;
  }() + ".psd";
  // Measured in bytes it would be over the limit of 50 and lose its folder.
  EXPECT_EQ(recent_file_caption(short_japanese), short_japanese);
  // 56 characters: the folders go.
  std::string folders = "/", name;
  for (int i = 0; i < 30; ++i) folders += "森";
  for (int i = 0; i < 20; ++i) name += "絵";
  // The shortened caption has 29 characters: five for the prefix, twenty for the name and four for
  // the ending.
  EXPECT_EQ(recent_file_caption(folders + "/" + name + ".psd"), "/.../" + name + ".psd");

  build();
  c_paint_app* app = get_app();
  std::vector<AnsiString> boxes;
  // Collects the text and answers OK at once, so that no dialog waits for a user.
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return IDOK;
                                             }};
  // Chosen for the text of the message. The menu has been built by now and keeps its Japanese
  // captions.
  g_language_english = 1;
  // A path in the test's own folder at which no file is made.
  const AnsiString gone = qvtest::data_root() + "/gone.png";
  app->recent_files->Clear();
  app->recent_files->Add(gone);
  menu.file_menu->Click();
  const int before = app->pictures.size();
  menu.recent_items[0]->Click();
  EXPECT_EQ(app->pictures.size(), before);
  // Compares the whole list, so a second message box would fail the test as well.
  EXPECT_EQ(boxes, std::vector<AnsiString>{"Cannot open \"" + gone + "\": no such file or folder."});
  // A failed open must not drop the path, since the file may come back, for instance with a drive
  // that is mounted again.
  EXPECT_EQ(app->recent_files->lines(), std::vector<AnsiString>{gone});
}

TEST_F(MainMenu, ARecentSlotOpensThePathFromTheApplicationsList) {
  build();
  c_paint_app* app = get_app();
  const AnsiString file = qvtest::data_root() + "/recent.png";
  // The file has to exist on disk, or the click would end in a message instead of a picture.
  ASSERT_TRUE(app->save_file(app->new_picture(8, 8, 72, ""), file));
  app->recent_files->Clear();
  app->recent_files->Add(file);
  // Fills the slots and the host's list from the application's list; the host's copy is then
  // spoilt on purpose.
  menu.file_menu->Click();
  // What the host form keeps does not decide what a slot opens.
  host->recent_paths->Clear();
  // Were the host's list consulted, the click would try this path and no picture would be added.
  host->recent_paths->Add("/nowhere/else.png");
  const int before = app->pictures.size();
  menu.recent_items[0]->Click();
  ASSERT_EQ(app->pictures.size(), before + 1);
  EXPECT_NE(app->find_open_picture(file), nullptr);
}

TEST_F(MainMenu, NoRecentSlotsGiveNoSeparatorAboveThem) {
  // Overrides the two slots of the fixture, and has to do so before the menu is built.
  config_set_int(get_main_config(), "r010253", 0);
  TMenuItem* root = build();
  (void)root;
  EXPECT_TRUE(menu.recent_items.empty());
  // After the picture size comes the separator below the slots.
  const int size_index = menu.file_menu->IndexOf(find(menu.file_menu, 0x8205));
  // With no slots between them, a separator above as well as below would draw two lines in a row.
  EXPECT_EQ(menu.file_menu->Items(size_index + 1), menu.recent_separator);
  EXPECT_EQ(menu.file_menu->Items(size_index + 2)->Tag, 0x8D80);
  get_app()->recent_files->Clear();
  get_app()->recent_files->Add("/tmp/a.png");
  menu.file_menu->Click();
  // The lower separator goes by the application's list and not by the number of slots, so it shows
  // although no slot does.
  EXPECT_TRUE(menu.recent_separator->Visible());
}

TEST_F(MainMenu, PictureSizeItemsMakePicturesOfTheirSize) {
  // Written before the build, which is when the file is read. The lines cover three numbers, a
  // single number, and two numbers without blanks.
  qvtest::write_file(get_exe_dir() + "/config/preset_sizes.txt", "1024 x 768 x 350\r\n1024\r\n640x480\r\n");
  build();
  std::vector<TMenuItem*> sizes;
  for (int i = 0; i < menu.file_menu->Count(); ++i)
    if (menu.file_menu->Items(i)->Tag == 0x8205) sizes.push_back(menu.file_menu->Items(i));
  // One size from the settings and three from the file; a line that is no usable size still gets
  // its item.
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(sizes[0]->Caption(), "800 x 800");
  EXPECT_EQ(sizes[1]->Caption(), "1024 x 768 x 350");
  EXPECT_EQ(sizes[2]->Caption(), "1024");

  c_paint_app* app = get_app();
  const int before = app->pictures.size();
  sizes[1]->Click();
  ASSERT_EQ(app->pictures.size(), before + 1);
  Pic* pic = dynamic_cast<Pic*>(app->pictures.back());
  EXPECT_EQ(pic->width, 1024);
  EXPECT_EQ(pic->height, 768);
  // The picture holds its resolution in units of 1/65536, so 350 is stored as 350 * 65536.
  EXPECT_EQ(pic->h_res, 350 * 65536);
  // "1024" gives a width but no height, so the click must not make a picture.
  sizes[2]->Click();
  EXPECT_EQ(app->pictures.size(), before + 1);
  // Without a third number the new-picture resolution setting stands.
  sizes[3]->Click();
  ASSERT_EQ(app->pictures.size(), before + 2);
  pic = dynamic_cast<Pic*>(app->pictures.back());
  EXPECT_EQ(pic->width, 640);
  EXPECT_EQ(pic->h_res, 72 * 65536);
}

// Opens the Script menu first without a host and then twice with one, and looks at the tree, the
// ids and the records that result.
TEST_F(MainMenuSpy, ScriptEntriesMakeSubmenusAtTheirFirstOpening) {
  build();
  // A nested entry, a second one in the same folder, one at the top level, and one ending in "/"
  // with nothing after it.
  spy.entries = {"filters/blur/strong", "filters/sharpen", "plain", "tools/"};
  menu.script_menu->Click();
  // The separator from the menu description is the one child so far.
  EXPECT_EQ(menu.script_menu->Count(), 1);
  EXPECT_EQ(menu.script_menu_built, 0);
  spy.has_script_host = true;
  menu.script_menu->Click();
  // Once the entries are in, a further opening must not add them again.
  menu.script_menu->Click();
  EXPECT_EQ(captions(menu.script_menu), (std::vector<std::string>{"-", "filters", "plain", "tools"}));
  TMenuItem* filters = menu.script_menu->Items(1);
  EXPECT_EQ(captions(filters), (std::vector<std::string>{"blur", "sharpen"}));
  // A submenu title has Tag 0, for which ItemClick runs no command.
  EXPECT_EQ(filters->Tag, 0);
  // Ids follow the order of the entries and not their place in the tree: "filters/sharpen" is the
  // second entry and gets 0x9101.
  EXPECT_EQ(filters->Items(1)->Tag, 0x9101);
  ASSERT_EQ(filters->Items(0)->Count(), 1);
  EXPECT_EQ(filters->Items(0)->Items(0)->Caption(), "strong");
  EXPECT_EQ(filters->Items(0)->Items(0)->Tag, 0x9100);
  EXPECT_EQ(menu.script_menu->Items(2)->Tag, 0x9102);
  TMenuItem* tools = menu.script_menu->Items(3);
  ASSERT_EQ(tools->Count(), 1);
  // After the final "/" the segment is empty, and it still becomes an item with the entry's id, so
  // the ids of later entries do not shift.
  EXPECT_EQ(tools->Items(0)->Caption(), "");
  EXPECT_EQ(tools->Items(0)->Tag, 0x9103);
  // Records stand in the order they were made: "filters/", "filters/blur/" and "tools/". The
  // second entry finds "filters/" and adds none.
  ASSERT_EQ(menu.script_menus.size(), 3);
  EXPECT_EQ(menu.script_menus[1]->path, "filters/blur/");
  EXPECT_EQ(menu.FindScriptSubmenu("tools/")->item, tools);
  // An entry's item runs its script entry.
  menu.script_menu->Items(2)->Click();
  EXPECT_EQ(spy.scripts_run, std::vector<int>{0x9102});
}

TEST_F(MainMenu, TheExitItemClosesItsWindowThroughTheCloseRules) {
  build();
  form->Show();
  int asked = 0;
  form->OnCloseQuery = [&](TObject*, bool& can_close) {
    ++asked;
    // Refuses the first request and grants the second, so that both outcomes are seen with one
    // handler.
    can_close = asked > 1;
  };
  menu.exit_item->Click();
  // The exit item posts its close message, so nothing is asked until the messages are processed.
  Application->ProcessMessages();
  EXPECT_EQ(asked, 1);
  // The refusal has to leave the window open, and the exit item usable for another try.
  EXPECT_TRUE(form->Visible());
  menu.exit_item->Click();
  Application->ProcessMessages();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(form->Visible());
}

TEST_F(MainMenu, ALongOrDamagedSlotCountStaysInTheOfferedRange) {
  // Far above the limit of 20, to which the count is cut.
  config_set_int(get_main_config(), "r010253", 100000);
  build();
  EXPECT_EQ(menu.recent_items.size(), 20);
  // Text where a number belongs. The fallback is the count from the build above, which is 20 and
  // not the starting value of 10.
  get_main_config()->set_value("r010253", "many");
  TForm other(nullptr);
  // A second tree needs an object of its own, as building again into the first would add its slots
  // to those already there.
  TQuorMenu second;
  second.Build(&other, false);
  EXPECT_EQ(second.recent_items.size(), 20);  // the count in use stands
}

// The other tests call Click themselves; here the list opens as a real popup, which shows that the
// platform reaches OnLayerMenu before the items are seen.
TEST_F(MainMenu, AListOpenedOnScreenRefreshesItsItemsFirst) {
  build();
  form->Show();
  // Changed after the build, so the tick can come only from the refresh at opening.
  g_mask_edit_mode = 1;
  QMenu* list = menu.layer_menu->submenu();
  list->popup(QPoint(10, 10));
  EXPECT_TRUE(menu.edit_mask_item->Checked());
  EXPECT_FALSE(find(menu.layer_menu, 0x8501)->Enabled());  // no picture
  list->close();
  // A global, set back so that later tests do not start in mask editing.
  g_mask_edit_mode = 0;
}

TEST(PresetSizes, CaptionsAndSizes) {
  // Both kinds of line break are taken, the empty line in the middle is kept, and the one at the
  // very end adds nothing.
  EXPECT_EQ(preset_size_lines("1024 x 768\r\n\r\nA4 350dpi 2480 3508\n"),
            (std::vector<AnsiString>{"1024 x 768", "", "A4 350dpi 2480 3508"}));
  int w = 1, h = 2, r = 3;
  EXPECT_FALSE(preset_size_of("1024", 72, w, h, r));
  // Folds the three outputs into one number: 1, 2 and 3 give 123 as long as the failed call has
  // changed none of them.
  EXPECT_EQ(w * 100 + h * 10 + r, 123);
  // Two numbers are enough, and the resolution then comes from the default passed in.
  ASSERT_TRUE(preset_size_of("1024 x 768", 72, w, h, r));
  EXPECT_EQ(std::vector<int>({w, h, r}), std::vector<int>({1024, 768, 72}));
  // Letters and blanks alike end a run of digits, and the third run, 350, takes precedence over
  // the default of 72.
  ASSERT_TRUE(preset_size_of("w1280h720 350dpi", 72, w, h, r));
  EXPECT_EQ(std::vector<int>({w, h, r}), std::vector<int>({1280, 720, 350}));
}

}  // namespace
}  // namespace paint
