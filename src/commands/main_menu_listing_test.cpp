// The main menu as a user sees it, item by item: depth, command id, caption in both languages,
// the shortcut shown beside it, and whether it is enabled once its list has opened, with no
// picture and with one picture in a canvas view. The listing is written out by hand from the
// menu as it stood before the menu became data, so any change to an item shows here.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "brush/engine/engine_services.h"
#include "commands/command_services.h"
#include "commands/quor_menu.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "test_support.h"
#include "view/doc_view.h"
#include "view/canvas_view.h"
#include "view/pic_view.h"
#include "view/view_commands.h"

namespace paint {
namespace {

// One expected item. Unlike menu_entry, it spells out both captions even where they are the same,
// so the table states what is shown and does not repeat the rule that picks it.
struct listed {
  int depth;
  // 0x8000 for a separator, 0 for a title or a list without a command.
  int id;
  const char* ja;
  const char* en;
  const char* keys;     // the shortcut text shown, "" for none
  // Indexed by the round's with_picture, 0 or 1: "01" on Close means disabled with no picture and
  // enabled with one.
  const char* enabled;  // "<no picture><one picture>", '1' enabled
};

// Two recent-file slots (empty, so hidden), no preset-size file, nothing on the clipboard, the
// canvas not divided.
// clang-format off
const listed main_menu[] = {
    {0, 0, "ﾌｧｲﾙ(&F)", "file(&F)", "", "11"},
    // New and save for the web wait for their dialogs: disabled until the application provides them
    // (copy, cut and the selection dialogs likewise, which this listing's states leave disabled).
    {1, 0x8201, "新規(&N)...", "new(&N)...", "Ctrl+N", "00"},
    {1, 0x8202, "開く(&O)...", "open(&O)...", "Ctrl+O", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8208, "閉じる(&C)", "close(&C)", "Ctrl+W", "01"},
    {1, 0x8203, "保存(&S)", "save(&S)", "Ctrl+S", "01"},
    {1, 0x8204, "別名で保存(&A)...", "save as(&A)...", "Shift+Ctrl+S", "01"},
    {1, 0x8206, "web用に保存...", "save web as...", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8205, "800 x 800", "800 x 800", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8210, "", "", "", "11"},
    {1, 0x8210, "", "", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D80, "スタート", "start", "", "00"},
    {1, 0x8D81, "レイアウト", "layout", "", "11"},
    {1, 0x8D7A, "タブ", "tab", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8211, "環境設定(&F)", "preference(&F)", "Ctrl+K", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8220, "終了(&X)", "exit(&X)", "", "11"},
    {0, 0, "編集(&E)", "edit(&E)", "", "11"},
    {1, 0x8301, "取り消し", "undo", "Ctrl+Z", "00"},
    {1, 0x8302, "やり直し", "redo", "Shift+Ctrl+Z", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8312, "カット(&T)", "cut(&T)", "Ctrl+X", "00"},
    {1, 0x8311, "コピー(&C)", "copy(&C)", "Ctrl+C", "00"},
    {1, 0x8326, "コピー(透明度付き)", "copy with alpha", "", "00"},
    {1, 0x8313, "ペースト(&P)", "paste(&P)", "Ctrl+V", "00"},
    {1, 0x8325, "ペースト(透明度付き)", "paste with alpha", "", "00"},
    {1, 0x8314, "消去(&E)", "erase(&E)", "Delete", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x830A, "塗りつぶし(&L)", "fill(&f)", "Ctrl+F", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8324, "変形 拡大縮小回転", "transform", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8303, "メモリ開放 Undo", "clear undo", "", "00"},
    {0, 0, "ｲﾒｰｼﾞ(&I)", "image(&I)", "", "11"},
    {1, 0x8401, "キャンバスサイズ(&C)...", "canvas size(&C)...", "", "00"},
    {1, 0x8404, "選択範囲でキャンバスをトリミング", "canvas size select", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8402, "トーンカーブ(&V)...", "tone curve(&V)", "Ctrl+M", "00"},
    {1, 0x8403, "トーンカーブ HSV...", "tone curve HSV", "", "00"},
    {0, 0, "ﾚｲﾔｰ(&L)", "layer(&L)", "", "11"},
    {1, 0x8501, "新規ﾚｲﾔｰ(&N)", "new layer(&N)", "Shift+Ctrl+N", "01"},
    {1, 0x8507, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer", "", "01"},
    {1, 0x8516, "レイヤー色変更", "change layer color", "", "00"},
    {1, 0x8513, "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit", "", "01"},
    {1, 0x8514, "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit", "", "01"},
    {1, 0x8539, "新規ｸﾞﾙｰﾌﾟ", "new ", "", "01"},
    {1, 0x8502, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)", "Ctrl+J", "01"},
    {1, 0x8517, "フォルダを複製", "duplicate folder", "", "00"},
    {1, 0x8518, "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)", "", "00"},
    {1, 0x8503, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8504, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)", "Ctrl+E", "00"},
    {1, 0x8552, "乾燥", "乾燥", "A", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8570, "編集 レイヤーマスク", "paint layer mask", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8537, "ﾚｲﾔｰを保存...", "save layer...", "", "01"},
    {1, 0x8540, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer...", "", "01"},
    {1, 0x8541, "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer...", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8510, "線画抽出", "extract line", "", "01"},
    {1, 0x8511, "左右反転", "左右反転", "", "01"},
    {1, 0x8512, "上下反転", "上下反転", "", "01"},
    {1, 0x8538, "アクティブレイヤーのみ表示", "show active layer", "N", "01"},
    {0, 0, "選択範囲(&S)", "select(&S)", "", "11"},
    {1, 0x8601, "すべて選択(&A)", "select all(&A)", "Ctrl+A", "01"},
    {1, 0x8602, "選択解除(&D)", "deselect(&D)", "Ctrl+D", "00"},
    {1, 0x8603, "選択範囲を反転(&I)", "invert select(&I)", "Shift+Ctrl+I", "00"},
    {1, 0x8610, "選択範囲を拡張...", "modify expand...", "", "00"},
    {1, 0x8611, "選択範囲を縮小...", "modify contract...", "", "00"},
    {1, 0x8630, "選択範囲を拡張 1pixel", "modify expand 1pixel", "", "00"},
    {1, 0x8631, "選択範囲を縮小 1pixel", "modify contract 1pixel", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8613, "選択範囲表示", "show select", "Ctrl+H", "11"},
    // The view commands answer for the canvas view: the vanishing-point slots always, the rest
    // by the view's state (zoom 1 at angle 0, the ruler hidden, a single view).
    {0, 0, "ﾋﾞｭｰ(&V)", "view(&V)", "", "11"},
    {1, 0x8B01, "新規ﾋﾞｭｰ(&V)", "new view(&V)", "", "01"},
    {1, 0x8B03, "新規ﾀﾌﾞ", "new tab", "", "01"},
    {1, 0x8B02, "左右反転ﾋﾞｭｰ", "左右反転ﾋﾞｭｰ", "", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8B12, "ズームイン(&I)", "zoom in(&I)", "PageUp", "01"},
    {1, 0x8B13, "ズームアウト(&O)", "zoom out(&O)", "PageDown", "01"},
    {1, 0x8B14, "等倍(&A)", "100%(&A)", "num1", "00"},
    {1, 0x8B16, "全体表示 0°", "全体表示 0°", "Home", "01"},
    {1, 0x8B15, "全体表示", "全体表示", "Shift+Home", "01"},
    {1, 0x8B17, "回転リセット", "回転リセット", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8B20, "左右反転", "mirror", "H", "01"},
    {1, 0x8B21, "上下反転", "mirror vert", "V", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8B22, "アンチエイリアス", "antialias", "Shift+A", "01"},
    {1, 0x8B26, "高画質A(高速なPC向け)", "HQ A", "", "01"},
    {1, 0x8B27, "高画質B", "HQ B", "", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8B24, "定規", "ruler", "Ctrl+R", "01"},
    {1, 0x8B25, "定規 軸変更", "ruler change axis", "S", "00"},
    {1, 0x8B71, "保存 消失点1", "保存 消失点1", "", "11"},
    {1, 0x8B72, "保存 消失点2", "保存 消失点2", "", "11"},
    {1, 0x8B73, "保存 消失点3", "保存 消失点3", "", "11"},
    {1, 0x8B74, "保存 消失点4", "保存 消失点4", "", "11"},
    {1, 0x8B61, "読み込み 消失点1", "読み込み 消失点1", "", "11"},
    {1, 0x8B62, "読み込み 消失点2", "読み込み 消失点2", "", "11"},
    {1, 0x8B63, "読み込み 消失点3", "読み込み 消失点3", "", "11"},
    {1, 0x8B64, "読み込み 消失点4", "読み込み 消失点4", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8B51, "左右対称 軸", "左右対称 軸", "", "01"},
    {1, 0x8B50, "回転対称 中心", "回転対称 中心", "", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8B23, "次のﾋﾞｭｰ", "次のﾋﾞｭｰ", "", "00"},
    {0, 0, "ｳｨﾝﾄﾞｳ(&W)", "window(&W)", "", "11"},
    {1, 0x8D07, "ﾌﾞﾗｼｾｯﾄ", "brushset", "F4", "11"},
    {1, 0x8D01, "ﾌﾞﾗｼ", "brush", "F5", "11"},
    {1, 0x8D03, "色", "color", "F6", "11"},
    {1, 0x8D02, "ﾚｲﾔｰ", "layer", "F7", "11"},
    {1, 0x8D04, "ﾅﾋﾞｹﾞｰﾀ", "navigator", "F8", "11"},
    {1, 0x8D28, "ﾚｲﾔｰﾋﾞｭｰ", "layer view", "", "00"},
    {1, 0x8D08, "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D1B, "パネル1", "panel 1", "", "11"},
    {1, 0x8D1C, "パネル2", "panel 2", "", "11"},
    {1, 0x8D21, "キー設定2", "key", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D29, "ﾚｲﾔビュー 左右反転", "layer view reverse", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D20, "ｶｽﾀﾑ作成...", "create custom window...", "", "11"},
    {1, 0x8D11, "custom1", "custom1", "", "00"},
    {1, 0x8D12, "custom2", "custom2", "", "00"},
    {1, 0x8D13, "custom3", "custom3", "", "00"},
    {1, 0x8D14, "custom4", "custom4", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D30, "ﾚｲｱｳﾄ保存", "save layout", "", "11"},
    {2, 0x8D31, "1", "1", "", "11"},
    {2, 0x8D32, "2", "2", "", "11"},
    {2, 0x8D33, "3", "3", "", "11"},
    {2, 0x8D34, "4", "4", "", "11"},
    {1, 0x8D40, "ﾚｲｱｳﾄ読み込み", "load layout", "", "11"},
    {2, 0x8D41, "1", "1", "", "00"},
    {2, 0x8D42, "2", "2", "", "00"},
    {2, 0x8D43, "3", "3", "", "00"},
    {2, 0x8D44, "4", "4", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D1A, "ﾍﾞｸﾀｰ 筆圧", "vector prs", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8D00, "ツールボックス", "ツールボックス", "", "11"},
    {2, 0x8D60, "サイズ", "size", "", "11"},
    {2, 0x8D61, "色", "color", "", "11"},
    {2, 0x8D62, "方向", "direction", "", "11"},
    {1, 0x8D00, "パネル1", "パネル1", "", "11"},
    {2, 0x8D70, "色", "color", "", "00"},
    {2, 0x8D71, "ブラシ1", "brush1", "", "00"},
    {2, 0x8D72, "ブラシ2", "brush2", "", "00"},
    {0, 0, "ｽｸﾘﾌﾟﾄ", "script", "", "11"},
    {1, 0x8000, "-", "-", "", "11"},
    {0, 0, "ブラシ", "brush", "", "11"},
    {1, 0x9071, "Quor補正 品質 低", "Quor補正 品質 低", "", "11"},
    {1, 0x9075, "Quor補正 品質 中", "Quor補正 品質 中", "", "11"},
    {1, 0x907A, "Quor補正 品質 高", "Quor補正 品質 高", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x90A3, "ブラシ 筆圧 間隔", "ブラシ 筆圧 間隔", "", "11"},
    {1, 0x90A2, "ブラシ 筆圧 補充", "ブラシ 筆圧 補充", "", "11"},
    {1, 0x90A0, "ブラシ 筆圧 ジッター", "ブラシ 筆圧 ジッター", "", "11"},
    {1, 0x90A1, "ブラシ 筆圧 格子", "ブラシ 筆圧 格子", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x90B0, "ブラシ レイヤー透明度 ジッター", "ブラシ レイヤー透明度 ジッター", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9091, "ブラシ設定 読み込み...", "ブラシ設定 読み込み...", "", "11"},
    {1, 0x9090, "ブラシ設定 保存...", "ブラシ設定 保存...", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9093, "ブラシ設定をコピー", "ブラシ設定をコピー", "", "11"},
    {1, 0x9092, "ブラシ設定を貼り付け", "ブラシ設定を貼り付け", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8901, "サンプル Quorペン4 補正弱", "サンプル Quorペン4 補正弱", "", "11"},
    {1, 0x8902, "サンプル Quorペン4", "サンプル Quorペン4", "", "11"},
    {0, 0, "ﾍﾙﾌﾟ(&H)", "help(&H)", "", "11"},
    {1, 0x8E10, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)...", "", "11"},
    {1, 0x8214, "保存", "save", "", "01"},
    {1, 0x8505, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", "", "", "01"},
    {0, 0, "α", "α", "", "11"},
    {1, 0x9082, "線消しゴムを使用する", "線消しゴムを使用する", "", "11"},
    {1, 0x9083, "ブラシをスタンプ風に利用する", "ブラシをスタンプ風に利用する", "", "11"},
    {1, 0x9051, "前景色、背景色 連動", "前景色、背景色 連動", "", "11"},
    {1, 0x9052, "連動 H", "連動 H", "", "00"},
    {1, 0x9053, "連動 S", "連動 S", "", "00"},
    {1, 0x9054, "連動 V", "連動 V", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x8C60, "コマ割りガイドツール", "コマ割りガイドツール", "", "11"},
    {1, 0x9085, "コマ割りガイド 削除", "コマ割りガイド 削除", "", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0, "自動保存", "auto save", "", "11"},
    {2, 0x90C0, "なし", "none", "", "11"},
    {2, 0x90C1, "5分", "5min", "", "11"},
    {2, 0x90C2, "10分", "10min", "", "11"},
    {2, 0x90C3, "15分", "15min", "", "11"},
    {2, 0x90C4, "20分", "20min", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9061, "分割 なし", "div none", "", "11"},
    {1, 0x9062, "分割 2x2", "div 2x2", "", "11"},
    {1, 0x9063, "分割 4x4", "div 4x4", "", "11"},
    {1, 0x9064, "分割 4x4 B", "div 4x4B", "", "11"},
    {1, 0x9060, "分割 切り抜き", "div 切り抜き", "", "00"},
    {1, 0x9068, "着せ替え書きだし", "着せ替え書きだし", "", "01"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9081, "temp dir(要再起動)", "temp dir", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9026, "ツールボックス 幅 +1", "tool box width +1", "", "11"},
    {1, 0x9027, "ツールボックス 幅 -1", "tool box width -1", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9028, "hsvコントロール 反転", "hsvコントロール 反転", "", "11"},
    {1, 0x9013, "hsvコントロール 切り替え", "hsvコントロール 切り替え", "", "11"},
    {1, 0x8551, "上のレイヤー", "上のレイヤー", "", "00"},
    {1, 0x8550, "下のレイヤー", "下のレイヤー", "", "00"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x90E0, "SIMDを使用しない", "SIMDを使用しない", "", "11"},
    {1, 0x90E4, "SSE2を使用する", "SSE2を使用する", "", "11"},
    {1, 0x8000, "-", "-", "", "00"},
    {1, 0x9055, "マルチタッチ風手のひらツール", "マルチタッチ風手のひらツール", "", "11"},
};
// clang-format on

// The application's services with a picture and a canvas view a test sets; the view commands
// answer for that view as the application's do.
struct one_picture_services : c_command_services {
  // Neither pointer is owned. The test sets both before each build, and null stands for no picture
  // and no view.
  Pic* pic = nullptr;
  CanvasView* view = nullptr;
  Pic* current_pic() override { return pic; }
  PicView* current_pic_view() override { return view; }
  // The paint:: is needed: inside the struct the plain name finds this one-argument member and
  // hides the free function. In the rounds without a picture the view passed on is null, and the
  // table still expects the vanishing-point slots to be enabled.
  bool is_view_command_enabled(int id) override { return paint::is_view_command_enabled(view, id); }
};

// What walk found for one item. The texts are copies, because the list is compared after the
// window and its menu are gone.
struct item_state {
  int depth;
  int id;
  std::string caption, keys;
  bool enabled;
};

// Opens every list as the platform does before showing it (its own item's click), depth first,
// and writes down each item after its list has opened.
void walk(TMenuItem* item, int depth, std::vector<item_state>& out) {
  // Asks for the count on each pass, so items that a list's opening adds or removes are taken as
  // they stand.
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    // Only an item with children is clicked, which opens its list; clicking any other would run
    // its command. The click comes before the item is written down and before its children are
    // visited, so their enabled states are those set by the opening.
    if (child->Count() > 0) child->Click();
    out.push_back({depth, child->Tag, child->Caption(),
                   child->ShortCut() == scNone ? std::string() : std::string(ShortCutToText(child->ShortCut())),
                   child->Enabled()});
    // A parent is written before its children, the same order as the table: Save layout at depth
    // 1, then its slots 1 to 4 at depth 2. For an item without children the call does nothing.
    walk(child, depth + 1, out);
  }
}

using qvtest::clear_config;

// Sets up an application whose state does not depend on the machine or on earlier tests: cleared
// config, no recent files, an undivided canvas and services that answer with what the test
// chooses.
class MainMenuListing : public ::testing::Test {
 protected:
  MainMenuListing() {
    clear_config();
    host = std::make_unique<TMainForm>(nullptr);
    // Pictures of the application get no document window here; the services below answer for
    // the picture and view instead. Both go in after the host form, which installs its own.
    no_views = std::make_unique<hook_scope<decltype(new_document_view)>>(new_document_view,
                                                                         [](Pic*) -> c_view* { return nullptr; });
    // The lambda hands out the address of a member of this fixture, so the hook must be gone
    // before the fixture is.
    scope = std::make_unique<hook_scope<hook<c_command_services*()>>>(command_services_hook,
                                                                      [this] { return &services; });
    config_set_int(get_main_config(), "r010253", 2);
    // With the list emptied, the two 0x8210 rows have the empty captions the table expects.
    get_app()->recent_files->Clear();
    // Text left on the clipboard could enable a paste item, which the table has as disabled. It
    // can be emptied only while open, and the close belongs to a successful open; if the open
    // fails, the contents stay as they were.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    division = g_canvas_division;
    // The crop item, 0x9060, is expected to be disabled in both states, which holds for an
    // undivided canvas. The earlier value is kept so the destructor can put it back.
    g_canvas_division = 0;
  }
  ~MainMenuListing() override {
    // The test's last round leaves the language at English, so it is set back to Japanese here,
    // also when a failed assertion ended the test early.
    g_language_english = 0;
    g_canvas_division = division;
    // Undone in the reverse of the order they were put in: the services hook, the view hook, then
    // the form whose own hooks lay beneath them. Written out, although the members' destruction
    // would follow the same order, so that the config is cleared after the form has gone.
    scope.reset();
    no_views.reset();
    host.reset();
    clear_config();
  }

  // The full menu of a new window, every list opened once.
  std::vector<item_state> built() {
    TForm window(nullptr);
    // Declared after the window, so the menu object is destroyed before the window it was built
    // on.
    TQuorMenu quor;
    // The false asks for the full menu, so the titles marked full_only, such as the script, brush
    // and α lists, are there with their items.
    quor.Build(&window, false);
    std::vector<item_state> out;
    // The root item itself is not listed; its children are the titles of the bar, hence depth 0.
    walk(window.Menu()->Items(), 0, out);
    return out;
  }

  std::unique_ptr<TMainForm> host;
  // The value of g_canvas_division from before the test.
  int division = 0;
  // Declared before scope, whose lambda points to it, so it outlives the hook even without the
  // explicit resets.
  one_picture_services services;
  std::unique_ptr<hook_scope<decltype(new_document_view)>> no_views;
  std::unique_ptr<hook_scope<hook<c_command_services*()>>> scope;
};

// Both the expected and the found item go through this one format, so a mismatch prints two whole
// rows to compare. The New item without a picture becomes "1 8201 新規(&N)... [Ctrl+N] 0".
std::string line(int depth, int id, const std::string& caption, const std::string& keys, char enabled) {
  // An int takes at most eight hex digits and the terminator, so 16 is enough for any id,
  // including one wider than the four digits padded to.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", id);
  return std::to_string(depth) + " " + hex + " " + caption + " [" + keys + "] " + enabled;
}

// Four rounds, two languages by two states, each comparing a newly built menu with the whole
// table.
TEST_F(MainMenuListing, EveryItemInBothLanguagesWithoutAndWithAPicture) {
  Pic* pic = get_app()->new_picture(64, 32, 72, "");
  ASSERT_NE(pic, nullptr);
  // One view serves all rounds and is made without a document window; the services hand it out
  // only in the rounds with a picture.
  CanvasView view(nullptr, nullptr, pic);
  for (unsigned char english : {0, 1}) {
    // Has to be set before built(), which makes the captions.
    g_language_english = english;
    for (int with_picture : {0, 1}) {
      SCOPED_TRACE(std::string(english ? "English" : "Japanese") + (with_picture ? ", one picture" : ", no picture"));
      // The picture and the view change together, so no round has one without the other.
      services.pic = with_picture ? pic : nullptr;
      services.view = with_picture ? &view : nullptr;
      std::vector<std::string> want, got;
      for (const listed& l : main_menu)
        want.push_back(line(l.depth, l.id, english ? l.en : l.ja, l.keys, l.enabled[with_picture]));
      for (const item_state& s : built()) got.push_back(line(s.depth, s.id, s.caption, s.keys, s.enabled ? '1' : '0'));
      // Must stop the test when it fails: the loop below runs to got.size() and would read past
      // the end of want if the menu had an extra item.
      ASSERT_EQ(got.size(), want.size());
      // Goes on after a mismatch, so one run reports every item that differs, with its position in
      // the table.
      for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "item " << i;
    }
  }
  // The view is a local of this test and ends with it, while services lives on until the fixture
  // is taken down; clearing the pointers keeps the hook from handing out a view that is gone.
  services.pic = nullptr;
  services.view = nullptr;
}

}  // namespace
}  // namespace paint
