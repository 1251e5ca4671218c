#include "commands/quor_menu.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/color_mgr.h"
#include "app/startup.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/cmd_info_list.h"
#include "commands/command_dispatch.h"
#include "commands/command_services.h"
#include "commands/preset_sizes.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/tool_kinds.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "view/pic_view.h"

namespace paint {

hook<bool(int)> tool_window_visible([](int) { return false; });
hook<bool()> toolbox_shows_color_strip([] { return false; });
hook<int(int)> panel1_shows_part([](int) { return -1; });

namespace {

constexpr int recent_file_id = 0x8210;
constexpr int size_id = 0x8205;
constexpr int exit_id = 0x8220;
constexpr int max_recent_slots = 20;

// The slot count of the last menu built; a settings file without the key keeps it.
int g_recent_slots = 10;

TShortCut shortcut_of(const c_key_combo& combo) {
  TShortCut sc = static_cast<TShortCut>(combo.key & 0xFF);
  if (combo.shift) sc |= scShift;
  if (combo.ctrl) sc |= scCtrl;
  if (combo.alt) sc |= scAlt;
  return sc;
}

void tick(TMenuItem* item, bool on) {
  if (item) item->SetChecked(on);
}

TStringList* host_recent_paths() {
  TMainForm* host = get_main_form();
  return host ? host->recent_paths.get() : nullptr;
}

}  // namespace

int recent_file_slot_count() {
  try {
    g_recent_slots = config_get_int(get_main_config(), "r010253", g_recent_slots);
  } catch (...) {
    // A damaged value keeps the count in use.
  }
  g_recent_slots = std::clamp(g_recent_slots, 0, max_recent_slots);
  return g_recent_slots;
}

AnsiString recent_file_caption(const AnsiString& path) {
  // Paths are UTF-8: their length is counted in characters, so a name in Japanese is not cut
  // sooner than one in English.
  auto characters = [](const AnsiString& text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  AnsiString shown = path;
  if (characters(path) > 50) {
    const size_t slash = path.find_last_of('/');
    const AnsiString name = slash == AnsiString::npos ? path : AnsiString(path.substr(slash + 1));
    const AnsiString shortened = "/.../" + name;
    if (characters(shortened) < characters(path)) shown = shortened;
  }
  AnsiString caption;
  for (char c : shown) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

void update_brush_menu_checks(TMenuItem* item) {
  if (!item) return;
  const c_brush* brush = get_cur_brush();
  auto param = [brush](int id) { return brush ? brush->slots[id].d : 0.0; };
  switch (item->Tag) {
    case 0x9071: item->SetChecked(param(bp_correct_level) == 1); break;
    case 0x9075: item->SetChecked(param(bp_correct_level) == 5); break;
    case 0x907A: item->SetChecked(param(bp_correct_level) == 10); break;
    case 0x90A0: item->SetChecked(param(bp_prs_jitter) != 0); break;
    case 0x90A1: item->SetChecked(param(bp_prs_lattice) != 0); break;
    case 0x90A2: item->SetChecked(param(bp_prs_supplement) != 0); break;
    case 0x90A3: item->SetChecked(param(bp_prs_spacing) != 0); break;
    case 0x90B0: item->SetChecked(param(bp_layer_opacity_jitter) != 0); break;
    default: break;
  }
}

TQuorMenu::~TQuorMenu() {
  for (c_script_menu* record : script_menus) delete record;
}

TMenuItem* TQuorMenu::AddItem(TMenuItem* parent, const AnsiString& caption, int id) {
  auto* item = new TMenuItem(parent);
  item->AutoHotkeys = maManual;
  parent->Add(item);
  item->SetCaption(caption);
  SetCommand(item, id);
  return item;
}

TMenuItem* TQuorMenu::AddItem2(TMenuItem* parent, const AnsiString& japanese, const AnsiString& english, int id) {
  return AddItem(parent, g_language_english ? english : japanese, id);
}

TMenuItem* TQuorMenu::AddSeparator(TMenuItem* parent) { return AddItem(parent, "-", cmd_none); }

void TQuorMenu::SetCommand(TMenuItem* item, int id) {
  item->OnClick = [this](TObject* sender) { ItemClick(sender); };
  item->Tag = id;
}

TMainMenu* TQuorMenu::Build(TCustomForm* host, bool reduced) {
  auto* menu = new TMainMenu(host);
  Build(host, menu, reduced);
  host->SetMenu(menu);
  return menu;
}

void TQuorMenu::Build(TCustomForm* host, TMainMenu* menu, bool reduced) {
  form = host;
  TMenuItem* root = menu->Items();
  TMenuItem* m;

  build_file_menu(root);

  m = edit_menu = AddItem2(root, "編集(&E)", "edit(&E)", 0);
  AddItem2(m, "取り消し", "undo", 0x8301);
  AddItem2(m, "やり直し", "redo", 0x8302);
  AddSeparator(m);
  AddItem2(m, "カット(&T)", "cut(&T)", 0x8312);
  AddItem2(m, "コピー(&C)", "copy(&C)", 0x8311);
  AddItem2(m, "コピー(透明度付き)", "copy with alpha", 0x8326);
  AddItem2(m, "ペースト(&P)", "paste(&P)", 0x8313);
  AddItem2(m, "ペースト(透明度付き)", "paste with alpha", 0x8325);
  AddItem2(m, "消去(&E)", "erase(&E)", 0x8314);
  AddSeparator(m);
  AddItem2(m, "塗りつぶし(&L)", "fill(&f)", 0x830A);
  AddSeparator(m);
  AddItem2(m, "変形 拡大縮小回転", "transform", 0x8324);
  AddSeparator(m);
  AddItem2(m, "メモリ開放 Undo", "clear undo", 0x8303);

  m = image_menu = AddItem2(root, "ｲﾒｰｼﾞ(&I)", "image(&I)", 0);
  AddItem2(m, "キャンバスサイズ(&C)...", "canvas size(&C)...", 0x8401);
  AddItem2(m, "選択範囲でキャンバスをトリミング", "canvas size select", 0x8404);
  AddSeparator(m);
  AddItem2(m, "トーンカーブ(&V)...", "tone curve(&V)", 0x8402);
  AddItem2(m, "トーンカーブ HSV...", "tone curve HSV", 0x8403);

  m = layer_menu = AddItem2(root, "ﾚｲﾔｰ(&L)", "layer(&L)", 0);
  m->OnClick = [this](TObject* sender) { OnLayerMenu(sender); };
  AddItem2(m, "新規ﾚｲﾔｰ(&N)", "new layer(&N)", 0x8501);
  AddItem2(m, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer", 0x8507);
  AddItem2(m, "レイヤー色変更", "change layer color", 0x8516);
  AddItem2(m, "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit", 0x8513);
  AddItem2(m, "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit", 0x8514);
  AddItem2(m, "新規ｸﾞﾙｰﾌﾟ", "new ", 0x8539);
  AddItem2(m, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)", 0x8502);
  AddItem2(m, "フォルダを複製", "duplicate folder", 0x8517);
  AddItem2(m, "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)", 0x8518);
  AddItem2(m, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)", 0x8503);
  AddSeparator(m);
  AddItem2(m, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)", 0x8504);
  AddItem(m, "乾燥", 0x8552);
  AddSeparator(m);
  edit_mask_item = AddItem2(m, "編集 レイヤーマスク", "paint layer mask", 0x8570);
  AddSeparator(m);
  AddItem2(m, "ﾚｲﾔｰを保存...", "save layer...", 0x8537);
  AddItem2(m, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer...", 0x8540);
  AddItem2(m, "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer...", 0x8541);
  AddSeparator(m);
  AddItem2(m, "線画抽出", "extract line", 0x8510);
  AddItem(m, "左右反転", 0x8511);
  AddItem(m, "上下反転", 0x8512);
  show_active_layer_item = AddItem2(m, "アクティブレイヤーのみ表示", "show active layer", 0x8538);

  m = select_menu = AddItem2(root, "選択範囲(&S)", "select(&S)", 0);
  m->OnClick = [this](TObject* sender) { OnSelectMenu(sender); };
  AddItem2(m, "すべて選択(&A)", "select all(&A)", 0x8601);
  AddItem2(m, "選択解除(&D)", "deselect(&D)", 0x8602);
  AddItem2(m, "選択範囲を反転(&I)", "invert select(&I)", 0x8603);
  AddItem2(m, "選択範囲を拡張...", "modify expand...", 0x8610);
  AddItem2(m, "選択範囲を縮小...", "modify contract...", 0x8611);
  AddItem2(m, "選択範囲を拡張 1pixel", "modify expand 1pixel", 0x8630);
  AddItem2(m, "選択範囲を縮小 1pixel", "modify contract 1pixel", 0x8631);
  AddSeparator(m);
  show_select_item = AddItem2(m, "選択範囲表示", "show select", 0x8613);

  m = view_menu = AddItem2(root, "ﾋﾞｭｰ(&V)", "view(&V)", 0);
  m->OnClick = [this](TObject* sender) { OnViewMenu(sender); };
  AddItem2(m, "新規ﾋﾞｭｰ(&V)", "new view(&V)", 0x8B01);
  AddItem2(m, "新規ﾀﾌﾞ", "new tab", 0x8B03);
  AddItem(m, "左右反転ﾋﾞｭｰ", 0x8B02);
  AddSeparator(m);
  AddItem2(m, "ズームイン(&I)", "zoom in(&I)", 0x8B12);
  AddItem2(m, "ズームアウト(&O)", "zoom out(&O)", 0x8B13);
  AddItem2(m, "等倍(&A)", "100%(&A)", 0x8B14);
  AddItem(m, "全体表示 0°", 0x8B16);
  AddItem(m, "全体表示", 0x8B15);
  AddItem(m, "回転リセット", 0x8B17);
  AddSeparator(m);
  mirror_item = AddItem2(m, "左右反転", "mirror", 0x8B20);
  mirror_vert_item = AddItem2(m, "上下反転", "mirror vert", 0x8B21);
  AddSeparator(m);
  antialias_item = AddItem2(m, "アンチエイリアス", "antialias", 0x8B22);
  hq_a_item = AddItem2(m, "高画質A(高速なPC向け)", "HQ A", 0x8B26);
  hq_b_item = AddItem2(m, "高画質B", "HQ B", 0x8B27);
  AddSeparator(m);
  ruler_item = AddItem2(m, "定規", "ruler", 0x8B24);
  AddItem2(m, "定規 軸変更", "ruler change axis", 0x8B25);
  for (int i = 1; i <= 4; ++i) AddItem(m, "保存 消失点" + std::to_string(i), 0x8B70 + i);
  for (int i = 1; i <= 4; ++i) AddItem(m, "読み込み 消失点" + std::to_string(i), 0x8B60 + i);
  AddSeparator(m);
  AddItem(m, "左右対称 軸", 0x8B51);
  AddItem(m, "回転対称 中心", 0x8B50);
  AddSeparator(m);
  AddItem(m, "次のﾋﾞｭｰ", 0x8B23);

  if (!reduced) {
    build_window_menu(root);

    m = script_menu = AddItem2(root, "ｽｸﾘﾌﾟﾄ", "script", 0);
    m->OnClick = [this](TObject* sender) { OnScriptMenu(sender); };
    AddSeparator(m);

    m = brush_menu = AddItem2(root, "ブラシ", "brush", 0);
    AddItem(m, "Quor補正 品質 低", 0x9071);
    AddItem(m, "Quor補正 品質 中", 0x9075);
    AddItem(m, "Quor補正 品質 高", 0x907A);
    AddSeparator(m);
    AddItem(m, "ブラシ 筆圧 間隔", 0x90A3);
    AddItem(m, "ブラシ 筆圧 補充", 0x90A2);
    AddItem(m, "ブラシ 筆圧 ジッター", 0x90A0);
    AddItem(m, "ブラシ 筆圧 格子", 0x90A1);
    AddSeparator(m);
    AddItem(m, "ブラシ レイヤー透明度 ジッター", 0x90B0);
    AddSeparator(m);
    AddItem(m, "ブラシ設定 読み込み...", 0x9091);
    AddItem(m, "ブラシ設定 保存...", 0x9090);
    AddSeparator(m);
    AddItem(m, "ブラシ設定をコピー", 0x9093);
    AddItem(m, "ブラシ設定を貼り付け", 0x9092);
    AddSeparator(m);
    AddItem(m, "サンプル Quorペン4 補正弱", 0x8901);
    AddItem(m, "サンプル Quorペン4", 0x8902);
  }

  m = help_menu = AddItem2(root, "ﾍﾙﾌﾟ(&H)", "help(&H)", 0);
  AddItem2(m, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)...", 0x8E10);
  AddItem2(m, "保存", "save", 0x8214);
  AddItem2(m, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", "", 0x8505);

  if (!reduced) build_alpha_menu(root);
}

void TQuorMenu::build_file_menu(TMenuItem* root) {
  TMenuItem* m = file_menu = size_parent = AddItem2(root, "ﾌｧｲﾙ(&F)", "file(&F)", 0);
  m->OnClick = [this](TObject* sender) { OnFileMenu(sender); };
  AddItem2(m, "新規(&N)...", "new(&N)...", 0x8201);
  AddItem2(m, "開く(&O)...", "open(&O)...", 0x8202);
  AddSeparator(m);
  AddItem2(m, "閉じる(&C)", "close(&C)", 0x8208);
  AddItem2(m, "保存(&S)", "save(&S)", 0x8203);
  AddItem2(m, "別名で保存(&A)...", "save as(&A)...", 0x8204);
  AddItem2(m, "web用に保存...", "save web as...", 0x8206);
  AddSeparator(m);
  AddItem(m, std::to_string(g_new_pic_width) + " x " + std::to_string(g_new_pic_height), size_id);
  for (const AnsiString& line : load_preset_sizes()) AddItem(m, line, size_id);
  const int slots = recent_file_slot_count();
  if (slots > 0) AddSeparator(m);
  for (int i = 0; i < slots; ++i) recent_items.push_back(AddItem(m, "", recent_file_id));
  recent_separator = AddSeparator(m);
  AddItem2(m, "スタート", "start", 0x8D80);
  AddItem2(m, "レイアウト", "layout", 0x8D81);
  AddItem2(m, "タブ", "tab", 0x8D7A);
  AddSeparator(m);
  AddItem2(m, "環境設定(&F)", "preference(&F)", 0x8211);
  AddSeparator(m);
  exit_item = AddItem2(m, "終了(&X)", "exit(&X)", exit_id);
}

void TQuorMenu::build_window_menu(TMenuItem* root) {
  TMenuItem* m = window_menu = AddItem2(root, "ｳｨﾝﾄﾞｳ(&W)", "window(&W)", 0);
  auto on_window = [this](TObject* sender) { OnWindowMenu(sender); };
  m->OnClick = on_window;
  AddItem2(m, "ﾌﾞﾗｼｾｯﾄ", "brushset", 0x8D07);
  AddItem2(m, "ﾌﾞﾗｼ", "brush", 0x8D01);
  AddItem2(m, "色", "color", 0x8D03);
  AddItem2(m, "ﾚｲﾔｰ", "layer", 0x8D02);
  AddItem2(m, "ﾅﾋﾞｹﾞｰﾀ", "navigator", 0x8D04);
  AddItem2(m, "ﾚｲﾔｰﾋﾞｭｰ", "layer view", 0x8D28);
  AddItem2(m, "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option", 0x8D08);
  AddSeparator(m);
  AddItem2(m, "パネル1", "panel 1", 0x8D1B);
  AddItem2(m, "パネル2", "panel 2", 0x8D1C);
  AddItem2(m, "キー設定2", "key", 0x8D21);
  AddSeparator(m);
  AddItem2(m, "ﾚｲﾔビュー 左右反転", "layer view reverse", 0x8D29);
  AddSeparator(m);
  AddItem2(m, "ｶｽﾀﾑ作成...", "create custom window...", 0x8D20);
  for (int i = 1; i <= 4; ++i) AddItem(m, "custom" + std::to_string(i), 0x8D10 + i);
  AddSeparator(m);
  TMenuItem* sub = AddItem2(m, "ﾚｲｱｳﾄ保存", "save layout", 0x8D30);
  for (int i = 1; i <= 4; ++i) AddItem(sub, std::to_string(i), 0x8D30 + i);
  sub = load_layout_item = AddItem2(m, "ﾚｲｱｳﾄ読み込み", "load layout", 0x8D40);
  for (int i = 1; i <= 4; ++i) AddItem(sub, std::to_string(i), 0x8D40 + i);
  AddSeparator(m);
  AddItem2(m, "ﾍﾞｸﾀｰ 筆圧", "vector prs", 0x8D1A);
  AddSeparator(m);
  sub = AddItem(m, "ツールボックス", 0x8D00);
  sub->OnClick = on_window;
  AddItem2(sub, "サイズ", "size", 0x8D60);
  AddItem2(sub, "色", "color", 0x8D61);
  AddItem2(sub, "方向", "direction", 0x8D62);
  sub = AddItem(m, "パネル1", 0x8D00);
  sub->OnClick = on_window;
  AddItem2(sub, "色", "color", 0x8D70);
  AddItem2(sub, "ブラシ1", "brush1", 0x8D71);
  AddItem2(sub, "ブラシ2", "brush2", 0x8D72);
}

void TQuorMenu::build_alpha_menu(TMenuItem* root) {
  TMenuItem* m = alpha_menu = AddItem(root, "α", 0);
  m->OnClick = [this](TObject* sender) { OnAlphaMenu(sender); };
  line_eraser_item = AddItem(m, "線消しゴムを使用する", 0x9082);
  stamp_item = AddItem(m, "ブラシをスタンプ風に利用する", 0x9083);
  color_link_item = AddItem(m, "前景色、背景色 連動", 0x9051);
  link_h_item = AddItem(m, "連動 H", 0x9052);
  link_s_item = AddItem(m, "連動 S", 0x9053);
  link_v_item = AddItem(m, "連動 V", 0x9054);
  AddSeparator(m);
  AddItem(m, "コマ割りガイドツール", 0x8C60);
  AddItem(m, "コマ割りガイド 削除", 0x9085);
  AddSeparator(m);
  TMenuItem* sub = AddItem2(m, "自動保存", "auto save", 0);
  auto_save_items[0] = AddItem2(sub, "なし", "none", 0x90C0);
  auto_save_items[1] = AddItem2(sub, "5分", "5min", 0x90C1);
  auto_save_items[2] = AddItem2(sub, "10分", "10min", 0x90C2);
  auto_save_items[3] = AddItem2(sub, "15分", "15min", 0x90C3);
  auto_save_items[4] = AddItem2(sub, "20分", "20min", 0x90C4);
  AddSeparator(m);
  AddItem2(m, "分割 なし", "div none", 0x9061);
  AddItem2(m, "分割 2x2", "div 2x2", 0x9062);
  AddItem2(m, "分割 4x4", "div 4x4", 0x9063);
  AddItem2(m, "分割 4x4 B", "div 4x4B", 0x9064);
  AddItem2(m, "分割 切り抜き", "div 切り抜き", 0x9060);
  AddItem(m, "着せ替え書きだし", 0x9068);
  AddSeparator(m);
  AddItem2(m, "temp dir(要再起動)", "temp dir", 0x9081);
  AddSeparator(m);
  AddItem2(m, "ツールボックス 幅 +1", "tool box width +1", 0x9026);
  AddItem2(m, "ツールボックス 幅 -1", "tool box width -1", 0x9027);
  AddSeparator(m);
  AddItem(m, "hsvコントロール 反転", 0x9028);
  AddItem(m, "hsvコントロール 切り替え", 0x9013);
  AddItem(m, "上のレイヤー", 0x8551);
  AddItem(m, "下のレイヤー", 0x8550);
  AddSeparator(m);
  no_simd_item = AddItem(m, "SIMDを使用しない", 0x90E0);
  sse2_item = AddItem(m, "SSE2を使用する", 0x90E4);
  AddSeparator(m);
  multi_touch_item = AddItem(m, "マルチタッチ風手のひらツール", 0x9055);
}

void TQuorMenu::ItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  if (item == exit_item) {
    if (form) PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    return;
  }
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    child->SetEnabled(is_command_enabled(child->Tag));
    update_brush_menu_checks(child);
    const c_cmd_info* info = find_cmd_info(child->Tag);
    child->SetShortCut(info && info->combo1.key ? shortcut_of(info->combo1) : scNone);
  }
  switch (item->Tag) {
    case 0: break;
    case recent_file_id: open_recent_file(item); break;
    case size_id: new_picture_of_size(item); break;
    default: exec_command(item->Tag); break;
  }
}

void TQuorMenu::open_recent_file(TMenuItem* item) {
  const int index = recent_items.index_of(item);
  TStringList* paths = host_recent_paths();
  c_paint_app* app = get_app();
  if (index < 0 || !paths || index >= paths->Count() || !app) return;
  const AnsiString path = (*paths)[index];
  // A file that is gone is reported and stays in the list; an open one comes forward.
  app->open_document(path);
}

void TQuorMenu::new_picture_of_size(TMenuItem* item) {
  int width = 0, height = 0, resolution = 0;
  if (!preset_size_of(item->Caption(), static_cast<int>(g_new_pic_resolution), width, height, resolution)) return;
  g_preset_size = {width, height, resolution};
  exec_command(size_id);
}

void TQuorMenu::refresh_recent_files() {
  c_paint_app* app = get_app();
  const TStringList* recent = app ? app->recent_files.get() : nullptr;
  int k = recent ? recent->Count() - 1 : -1;
  if (recent_separator) recent_separator->SetVisible(k >= 0);
  TStringList* paths = host_recent_paths();
  if (paths) paths->Clear();
  for (TMenuItem* slot : recent_items) {
    if (k < 0) {
      slot->SetVisible(false);
      continue;
    }
    const AnsiString& path = (*recent)[k];
    slot->SetVisible(true);
    slot->SetCaption(recent_file_caption(path));
    if (paths) paths->Add(path);
    --k;
  }
}

void TQuorMenu::OnFileMenu(TObject* sender) {
  refresh_recent_files();
  ItemClick(sender);
  if (file_menu) file_menu->SetEnabled(true);
}

void TQuorMenu::OnLayerMenu(TObject* sender) {
  Pic* pic = command_services().current_pic();
  tick(show_active_layer_item, pic && pic->show_active_only);
  tick(edit_mask_item, g_mask_edit_mode != 0);
  ItemClick(sender);
}

void TQuorMenu::OnSelectMenu(TObject* sender) {
  tick(show_select_item, g_show_selection);
  ItemClick(sender);
}

void TQuorMenu::OnViewMenu(TObject* sender) {
  PicView* view = command_services().current_pic_view();
  auto* canvas = dynamic_cast<c_pic_view*>(view);
  tick(mirror_item, view && view->h_mirror);
  tick(mirror_vert_item, view && view->v_mirror);
  tick(antialias_item, view && view->antialias);
  tick(hq_a_item, canvas && canvas->high_quality);
  tick(hq_b_item, canvas && canvas->high_quality2);
  Pic* pic = command_services().current_pic();
  tick(ruler_item, view && pic && pic->ruler_shown);
  ItemClick(sender);
}

void TQuorMenu::OnWindowMenu(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item && get_app()) {
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      switch (child->Tag) {
        case 0x8D70:
        case 0x8D71:
        case 0x8D72:
          if (const int shown = panel1_shows_part(child->Tag); shown >= 0) child->SetChecked(shown != 0);
          break;
        case 0x8D61: child->SetChecked(toolbox_shows_color_strip()); break;
        default: child->SetChecked(tool_window_visible(child->Tag)); break;
      }
    }
  }
  ItemClick(sender);
}

void TQuorMenu::OnScriptMenu(TObject* /*sender*/) {
  if (script_menu_built) return;
  std::vector<AnsiString> entries;
  if (!command_services().script_menu_entries(entries)) return;
  script_menu_built = 1;
  for (size_t i = 0; i < entries.size(); ++i) AddScriptItem(entries[i], 0x9100 + static_cast<int>(i));
}

void TQuorMenu::OnAlphaMenu(TObject* sender) {
  tick(no_simd_item, g_simd_level == 0);
  tick(sse2_item, g_simd_level >= 4);
  tick(line_eraser_item, g_line_eraser);
  tick(stamp_item, g_brush_stamp);
  tick(multi_touch_item, g_multi_touch_hand);
  const ColorMgr* colors = get_color_mgr();
  tick(color_link_item, colors && colors->linked);
  tick(link_h_item, colors && colors->hue_link);
  tick(link_s_item, colors && colors->saturation_link);
  tick(link_v_item, colors && colors->value_link);
  static constexpr int minutes[5] = {0, 5, 10, 15, 20};
  for (int i = 0; i < 5; ++i) tick(auto_save_items[i], g_auto_save_minutes == minutes[i]);
  ItemClick(sender);
}

// Captions are UTF-8, where the byte of "/" never occurs inside another character, so the walk
// goes byte by byte without regard to multi-byte characters.
void TQuorMenu::AddScriptItem(const AnsiString& caption, int id) {
  if (!script_menu) return;
  TMenuItem* parent = script_menu;
  AnsiString path;
  AnsiString segment;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '/') {
      const AnsiString key = path + segment + "/";
      c_script_menu* record = FindScriptSubmenu(key);
      if (!record) {
        record = new c_script_menu{key, AddItem(parent, segment, 0)};
        script_menus.push_back(record);
      }
      parent = record->item;
      path = key;
      segment.clear();
    } else {
      segment += c;
    }
  }
  AddItem(parent, segment, id);
}

TQuorMenu::c_script_menu* TQuorMenu::FindScriptSubmenu(const AnsiString& path) {
  for (c_script_menu* record : script_menus)
    if (record->path == path) return record;
  return nullptr;
}

}  // namespace paint
