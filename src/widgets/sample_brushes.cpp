/*
 * Builds a scrolling list of ready-made brushes, each applied by pressing its row. Apart from one
 * row with a fixed text, an entry of the rows table gives only what differs from base_values;
 * preset_of merges the two and writes the result as "b.<key>=<value>|" fields, choosing the keys
 * by the row's kind. sample_brush_presets keeps the finished texts, and TBrushSampleList makes one
 * TBrushSampleItem from each. A press passes the item's text to apply_brush_settings_text; the
 * list does not record which row was pressed.
 */
#include "widgets/sample_brushes.h"

#include <map>
#include <string>
#include <string_view>

#include "app/brush_settings_text.h"
#include "platform/gui/draw/canvas.h"

namespace paint {

namespace {

// Also the label's left inset in DrawTo, so a change here moves the text sideways as well.
constexpr int row_height = 18;
constexpr int row_width = 130;

// The preset of the fifth row, as it has always read.
const char* const tint_brush_preset =
    "b.n2=32|b.n6=0|b.n4=82|b.n13=76|b.n5=21|b.n14=64|b.n18=0|b.n17=0|b.n16=1|b.n12=0|"
    "b.n3=20.5224466226874|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
    "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|"
    "b.n42=0|b.n43=0|b.n100=|b.n1=120|b.n8=通常|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|"
    "b.texture_file=|b.texture_folder=";

// What a row has unless it says otherwise.
const std::map<std::string, std::string>& base_values() {
  // Number keys are parameter ids and get an "n" in front when written; tip, tipdir, tex and
  // texdir exist only in these tables and become bitmap_file, bitmap_folder, texture_file and
  // texture_folder. An id added to one of the lists below needs an entry here too, because
  // preset_of looks it up with [] and would write an empty value for a missing one.
  static const std::map<std::string, std::string> base = {
      {"1", "20"},  {"2", "100"}, {"3", "10"},  {"4", "0"},    {"5", "0"},   {"6", "0"},   {"8", "通常"},
      {"10", "1"},  {"11", "1"},  {"12", "1"},  {"13", "0"},   {"14", "0"},  {"15", "1"},  {"16", "1"},
      {"17", "0"},  {"18", "0"},  {"21", "1"},  {"22", "1"},   {"23", "0"},  {"24", "0"},  {"25", "0"},
      {"26", "100"}, {"27", "0"}, {"28", "0"},  {"29", "0"},   {"30", "1"},  {"31", "0"},  {"32", "0"},
      {"33", "0"},  {"34", "1"},  {"35", "0"},  {"36", "1"},   {"37", "4"},  {"38", "140"}, {"39", "0"},
      {"40", "0"},  {"41", "0"},  {"42", "0"},  {"43", "0"},   {"44", "0"},  {"45", "0"},  {"46", "0"},
      {"48", "100"}, {"49", "0"}, {"50", "0"},  {"51", "0"},   {"100", ""},  {"201", "0 0 4096 4096"},
      {"202", "0 0 4096 4096"}, {"203", "0 0 4096 4096"}, {"204", "0 0 4096 4096"}, {"205", "0 0 4096 4096"},
      {"tip", "solid_round"}, {"tipdir", ""}, {"tex", ""}, {"texdir", ""},
  };
  return base;
}

// The parameter ids every row carries, those all but the short rows carry, and those only the
// pressure rows carry.
constexpr int every_row[] = {1,  2,  3,  4,  5,  6,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24,
                             25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
// A value that a row gives for an id its kind does not write is dropped silently: 48=60 in an 'S'
// row would not reach the text.
constexpr int full_rows[] = {44, 45, 46, 48};
constexpr int pressure_rows[] = {49, 50, 51};
// Kept apart from the lists above because these ids are written after n100.
constexpr int full_curves[] = {201, 202, 203};
constexpr int pressure_curves[] = {204, 205};

// One line of the table. Keys stand without the "n". A value may hold spaces, but not ";", which
// ends the pair here, nor "|", which ends the field in the finished text.
struct row_def {
  const char* label;
  char kind;  // 'P' pressure, 'F' full, 'S' short, 'R' the given text
  const char* values;  // "<key>=<value>" separated by ";"
};

// Table order is the order on screen, and the tests go by position: three 'P' rows, then four that
// are 'S' except for the 'R' in fifth place, then 'F' to the end.
const row_def rows[] = {
    {"筆圧背景色", 'P', "1=24;2=100;4=100;5=0;13=100;10=1;49=100;50=0;51=0;201=0 0 1920 1689 4096 4096;204=0 0 4096 4096"},
    {"筆圧背景色ps", 'P', "1=30;2=100;4=90;13=90;48=60;49=100;50=40;51=0;201=0 0 2048 1500 4096 4096;204=0 0 1024 2400 4096 4096"},
    {"筆圧消しゴムb", 'P', "1=40;2=100;8=境界;10=1;37=3;49=0;50=0;51=100;205=0 0 1600 2600 4096 4096"},
    {"ジッター 9_465", 'S', "1=18;3=40;24=20;26=50;28=30;tip=soft_round"},
    {"ニセ・ティントブラシ 9_466", 'R', ""},
    {"格子 9_478", 'S', "1=24;35=8;36=1;39=0;tip=solid_round"},
    {"厚塗り 9_512", 'S', "1=48;2=90;4=70;5=60;13=70;14=50;15=2;tip=bristle;tipdir=textured"},
    {"ペン入れ 10_916", 'F', "1=6;2=100;3=5;16=4;34=1;45=60;10=3;28=10;201=0 0 1400 900 4096 4096"},
    {"厚塗り 11_214", 'F', "1=40;4=80;5=40;13=60;15=3;tip=bristle;tipdir=textured"},
    {"境界 11_805", 'F', "1=30;8=境界;37=4;38=160"},
    {"水玉 11_990", 'F', "1=20;3=180;23=30;24=25;26=30"},
    {"鉛筆 12_126", 'F', "1=4;2=80;6=60;tip=pencil;tipdir=textured;tex=paper"},
    {"鉛筆 12_132", 'F', "1=3;2=70;6=80;tip=pencil;tipdir=textured;tex=rough"},
    {"混色 12_146", 'F', "1=36;4=60;5=80;13=50;14=80;15=5"},
    {"Gペン 12_150", 'F', "1=8;3=6;10=3;16=3;34=1;45=40;28=5;29=100"},
    {"パステル調 12_156", 'F', "1=28;2=70;6=70;tip=chalk;tipdir=textured;tex=canvas"},
    {"べたっとした筆 12_157", 'F', "1=32;2=100;4=40;5=100;15=1"},
    {"塗りむらの出る水彩 12_164", 'F', "1=44;2=50;4=50;17=2;tip=sponge;tipdir=textured;tex=paper;6=40"},
    {"しぶきブラシ 12_173", 'F', "1=12;3=200;23=60;24=40;26=20;tip=sponge;tipdir=textured"},
    {"ざらざら 大きさはジッターで 12_174", 'F', "1=30;24=30;26=40;6=90;tex=rough"},
    {"ほわほわ 12_176", 'F', "1=60;2=30;17=4;tip=soft_round"},
    {"ふわふわ 12_187a", 'F', "1=50;2=40;18=3;tip=soft_round"},
    {"ポップな背景用 12_187b", 'F', "1=80;3=120;23=50;8=スクリーン;tip=soft_round"},
    {"スピード感 @BARK1 12_208", 'F', "1=40;25=1;27=10;tip=bristle;tipdir=textured"},
    {"ムラのある水彩風 12_212", 'F', "1=50;2=45;4=60;15=2;tex=paper;6=50"},
    {"色を置いて、伸ばす 12_215a", 'F', "1=30;4=100;5=20;13=100;15=5"},
    {"色を置いて、ぼかす 12_215b", 'F', "1=30;4=80;17=3;15=2"},
    {"居酒屋 @LEAF1 12_216", 'F', "1=64;3=150;23=80;24=40;25=3;27=180;tip=sponge;tipdir=textured"},
    {"植え込み @LEAF1 12_222", 'F', "1=48;3=120;23=60;24=30;27=90;tip=sponge;tipdir=textured"},
    {"塗りむらのできるブラシ 12_225", 'F', "1=36;2=60;6=60;tex=canvas"},
    {"鉛筆1 12_239a", 'F', "1=3;2=90;tip=pencil;tipdir=textured"},
    {"鉛筆2 12_239b", 'F', "1=5;2=70;6=50;tip=pencil;tipdir=textured;tex=paper"},
    {"鉛筆3 12_240", 'F', "1=8;2=60;6=70;tip=chalk;tipdir=textured;tex=rough"},
    {"ラフ用 12_241", 'F', "1=6;2=50;3=8;tip=pencil;tipdir=textured"},
    {"鉛筆風 12_242", 'F', "1=4;2=85;6=40;tex=paper"},
    {"塗り 12_243", 'F', "1=40;2=100;4=30;15=1"},
    {"ドットグラデーション用 12_249a", 'F', "1=16;3=140;35=12;8=乗算"},
    {"境界線で重ね塗りで濃く 12_249b", 'F', "1=28;8=乗算;37=3;38=120"},
    {"色を混ぜながら塗る 12_255", 'F', "1=32;4=90;5=60;13=80;14=60;15=5"},
    {"ぼかし強 12_266", 'F', "1=60;2=20;17=6;18=6;tip=soft_round"},
    {"鉛筆 12_375", 'F', "1=5;2=75;6=60;tip=pencil;tipdir=textured;tex=rough"},
    {"書道用の筆 12_403", 'F', "1=24;10=3;16=2;28=5;29=80;tip=bristle;tipdir=textured"},
    {"雲 12_406", 'F', "1=90;2=35;3=60;23=40;24=20;tip=soft_round;8=スクリーン"},
    {"フキダシ 12_419a", 'F', "1=6;8=beta;16=6;34=1;45=80"},
    {"湖面 @槍 12_419b", 'F', "1=40;25=3;31=90;3=80;tip=chalk;tipdir=textured"},
    {"境界がざりざりした感じ 12_420", 'F', "1=30;8=境界;37=5;6=80;tex=rough"},
    {"スクリーン ブラシ画像を雲系や葉の茂み系に 12_432a", 'F', "1=70;8=スクリーン;3=100;23=40;tip=sponge;tipdir=textured"},
    {"ポンデリングブラシ 12_432b", 'F', "1=30;3=110;8=境界;37=6;tip=solid_round"},
    {"良い子は真似をしないでね 12_433", 'F', "1=100;2=100;8=なし;23=100"},
    {"真珠 12_441", 'F', "1=26;3=160;8=スクリーン;tip=soft_round"},
    {"野原 @槍 12_512a", 'F', "1=36;3=90;24=30;25=4;27=40;tip=bristle;tipdir=textured"},
    {"カケアミ @槍 12_512b", 'F', "1=20;3=70;25=3;31=45;27=90;tip=pencil;tipdir=textured"},
    {"大理石 12_513", 'F', "1=50;4=70;13=70;15=3;6=60;tex=rough"},
    {"コピック 12_571", 'F', "1=22;2=60;8=乗算;15=1"},
    {"砂嵐 12_572", 'F', "1=80;23=100;24=50;6=100;tex=dots;texdir=screen"},
    {"草 @槍 12_637", 'F', "1=28;3=60;25=1;27=20;24=15;tip=bristle;tipdir=textured"},
    {"ペケ削り 12_693 @ペケ削り_小", 'F', "1=14;3=100;25=3;31=45;tip=chalk;tipdir=textured"},
    {"迷彩 12_725 @@迷彩柄", 'F', "1=70;3=90;23=60;24=40;tip=sponge;tipdir=textured"},
};

// Lays the row's pairs over a copy of the base values and writes the fields in a fixed order. An
// 'S' row comes to 44 fields, an 'F' row to 51 and a 'P' row to 56.
std::string preset_of(const row_def& row) {
  // The fixed text is returned as it stands: neither the base values nor the row's own values go
  // into it.
  if (row.kind == 'R') return tint_brush_preset;
  // A copy, so one row's changes do not carry over into the next.
  std::map<std::string, std::string> v = base_values();
  // For "1=24;35=8" the first pass finds ";" at 4, stores 24 under "1" and leaves "35=8"; the
  // second finds no ";", takes all that is left and ends the loop. Each pair needs its "=". If a
  // key comes twice, the later value wins.
  for (std::string_view rest = row.values; !rest.empty();) {
    const size_t end = rest.find(';');
    const std::string_view pair = rest.substr(0, end);
    const size_t eq = pair.find('=');
    v[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
    // The npos case has to be caught: npos + 1 wraps to 0, so rest would stay the same and the
    // loop would never end.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  std::string text;
  // Puts a "|" after every field, the last one included, whereas the fixed text ends without one;
  // whatever reads presets has to accept both endings.
  auto add = [&](const std::string& key, const std::string& value) { text += "b." + key + "=" + value + "|"; };
  auto add_ids = [&](const auto& ids) {
    // Id 1 with the value 24 becomes "b.n1=24|".
    for (int id : ids) add("n" + std::to_string(id), v[std::to_string(id)]);
  };
  add_ids(every_row);
  if (row.kind != 'S') add_ids(full_rows);
  if (row.kind == 'P') add_ids(pressure_rows);
  add("n100", v["100"]);
  if (row.kind != 'S') add_ids(full_curves);
  if (row.kind == 'P') add_ids(pressure_curves);
  add("bitmap_file", v["tip"]);
  add("bitmap_folder", v["tipdir"]);
  add("texture_file", v["tex"]);
  add("texture_folder", v["texdir"]);
  return text;
}

}  // namespace

const std::vector<sample_brush>& sample_brush_presets() {
  // The lambda runs on the first call only; later calls return the same vector, so references to
  // its entries stay good.
  static const std::vector<sample_brush> presets = [] {
    std::vector<sample_brush> out;
    for (const row_def& row : rows) out.push_back({row.label, preset_of(row).c_str()});
    return out;
  }();
  return presets;
}

// --- a row -------------------------------------------------------------------------------------

TBrushSampleItem::TBrushSampleItem(TComponent* owner, const AnsiString& label, const AnsiString& preset)
    : sgui::TWinControl2(owner), label(label), preset(preset) {
  // DrawTo fills the whole row white itself, so the background need not be erased first.
  erase_background = false;
  focus_on_click = false;
  Hint = label;
  ShowHint = true;
  SetHeight(row_height);
}

// The position is ignored: a press anywhere on the row applies the preset.
void TBrushSampleItem::LeftDown(int, int, WPARAM) { apply_brush_settings_text(preset); }

void TBrushSampleItem::Draw() { DrawTo(Canvas(), 0, 0); }

// Every coordinate is offset by x and y, so the row can be painted at any place on a given canvas;
// Draw passes 0, 0 for its own.
void TBrushSampleItem::DrawTo(TCanvas* c, int x, int y) {
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clWhite);
  c->FillRect(TRect(x, y, x + Width(), y + Height()));
  // The fill needs a solid brush; it is then set to clear so that the text is drawn without a box
  // of its own behind it.
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(clBlack);
  // The text starts 18 pixels in, which leaves a square free at the row's left end.
  c->TextOut(x + row_height, y + 1, label);
}

// --- the list ----------------------------------------------------------------------------------

TBrushSampleList::TBrushSampleList(TComponent* owner) : TQVScrollBox(owner) {
  focus_on_click = false;
  vertical_only = true;
  SetHeight(600);
  // AddSample leaves each row at the top, so the Relayout after the loop is what spreads them out.
  for (const sample_brush& s : sample_brush_presets()) AddSample(s.label, s.preset);
  Relayout();
}

// Appends a row at position 0, 0. A caller that adds rows later has to call Relayout afterwards,
// or the new row lies over the first one.
void TBrushSampleList::AddSample(const AnsiString& label, const AnsiString& preset) {
  // Owner and parent are both body, not the list itself; children keeps the order that Relayout
  // goes by.
  auto* row = new TBrushSampleItem(body, label, preset);
  SetChildBounds(row, 0, 0, row_width, row_height);
  row->SetParent(body);
  row->SetVisible(true);
  children.push_back(row);
}

void TBrushSampleList::Relayout() {
  // Row i has its top at i x 18: the fifth row at 72, the last of 58 at 1026. The rows end at
  // 1044, below the initial height of 600, so the list has to scroll.
  for (int i = 0; i < children.size(); ++i)
    SetChildBounds(children[static_cast<size_t>(i)], 0, i * row_height, row_width, row_height);
  // The base class runs last, when the rows already have their final places.
  TQVScrollBox::Relayout();
}

}  // namespace paint
