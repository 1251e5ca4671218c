/*
 * Builds columns of foldable control groups and lays them out. Every column gets its own entries
 * from one shared table of groups, and a process-wide registry of creators, keyed by id range,
 * turns visible entries into controls. The visible flags of group and entry decide whether a
 * control exists; fold only hides it. Controls are made or given up first, then StackGroups
 * measures them and PlaceGroups sets bounds and parents, so a control made without a following
 * StackGroups has no place yet. Creators must be registered before a column makes its controls, or
 * the entries stay empty until the next attempt.
 */
#include "panels/panel_column.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app_resource.h"
#include "app/qv_pages.h"
#include "brush/settings/brush_params.h"
#include "foundation/config_file.h"
#include "panels/parked_controls.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/stdctrls.h"
#include "platform/data_root.h"
#include "platform/language.h"
#include "widgets/layer_ctrls.h"
#include "widgets/layer_panel_rows.h"
#include "widgets/brush_param_ctrls.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/named_colors.h"
#include "widgets/navi_ctrls.h"
#include "widgets/page_ctrl.h"
#include "widgets/color_sliders.h"
#include "widgets/hsv_picker.h"
#include "widgets/sample_brushes.h"
#include "widgets/simple_panel.h"
#include "widgets/swatch.h"

namespace paint {

// The default action when a TQVPanel2 column is switched on or off. A column that belongs to no
// pages passes null here, and nothing happens.
hook<void(TQVPages*)> pages_relayout_hook([](TQVPages* pages) {
  if (!pages) return;
  pages->ArrangeTabs();
  pages->Relayout();
});

namespace {

// One control of a group as the table describes it. The constructor of TQVPanel copies these
// values into a c_ctrl_info, so the table itself stays unchanged when a layout is loaded.
struct entry_def {
  int id;
  bool hidden = false;
  // Applied to all four sides alike.
  int margin = 0;
  // With 0 the control keeps its own height; otherwise it gets this many shares of the height the
  // fixed controls leave free.
  int weight = 0;
};

// The id becomes part of the key names in layout files, so giving a group another id detaches it
// from its saved flags.
struct group_def {
  int id;
  const char* en;
  const char* ja;
  std::vector<entry_def> entries;  // after the header
};

// The order here is the stacking order on screen, for groups and for the entries in them. An id
// may appear in two groups, such as 3842 in groups 40 and 41; each group then has its own entry
// and its own control. Every column holds all the groups, and the layout decides which are shown.
const std::vector<group_def>& catalogue() {
  static const std::vector<group_def> groups = {
      {50, "panel1 color", "パネル1 色", {{7683}}},
      {51, "panel1 brush", "パネル1 ブラシ", {{7684}}},
      {40, "color", "カラー", {{3841}, {3843, true}, {3844, true}, {3842, true, 0, 10}, {3845, true}}},
      {0, "brush", "ブラシ", {{2575}, {2571}, {2049}, {2050}, {2096}, {2051}, {2097}, {2098}, {2099}}},
      {6, "brush texture", "ブラシ テクスチャ", {{2577}, {2576}, {2570}}},
      {7, "brush 2", "ブラシ 2", {{2561}, {2562}, {2573}, {2574}}},
      {2, "brush mix", "ブラシ 混色",
       {{2063, false, 4}, {2052}, {2053}, {2061}, {2062}, {2066}, {2100}, {2101}, {2102}, {2103}}},
      {5, "brush prs", "ブラシ 筆圧", {{2058, false, 4}, {2076}, {2077}}},
      {9, "brush sample", "ブラシ サンプル", {{2580}}},
      {3, "brush rotate", "ブラシ 回転 ジッター",
       {{2073, false, 4}, {2079}, {2080}, {2075}, {2074}, {2072}}},
      {4, "brush border lattice", "ブラシ 境界 格子", {{2085}, {2086}, {2083}, {2084}}},
      {1, "brush prs curve", "ブラシ 筆圧曲線", {{2249}, {2250}, {2251}, {2252}, {2253}}},
      {8, "brush set", "ブラシセット", {{7682}}},
      {30, "navigator", "ナビゲータ", {{4353}, {4354}, {4355}}},
      {60, "tool", "ツール", {{7685}, {7686}}},
      {20, "layer", "レイヤー", {{4098}, {4097, false, 0, 10}, {4099}}},
      {41, "color", "カラー", {{3842, false, 0, 10}, {3841, true}, {3843, true}, {3844, true}}},
  };
  return groups;
}

// The groups a column shows when its layout file has no flag for them. The lists are searched for
// membership only, so their order has no effect: slot 1 shows 30 and 20 in table order, the
// navigator above the layers. A slot outside 0 to 3 has no defaults.
const std::vector<int>& default_groups(int slot) {
  static const std::vector<int> by_slot[4] = {{40, 0, 7, 2, 3, 4, 5}, {30, 20}, {1, 41}, {9}};
  static const std::vector<int> none;
  return slot >= 0 && slot < 4 ? by_slot[slot] : none;
}

struct caption_def {
  int id;
  const char* en;
  const char* ja;
};

// Captions for ids outside the brush parameter range. get_control_caption answers 2048 to 2302
// before it searches here, so a row for an id in that range would never be reached.
const caption_def captions[] = {
    {2561, "correct1", "補正1"},
    {2562, "correct2", "補正2"},
    {2570, "texture1", "テクスチャ1"},
    {2571, "blend mode/type", "合成モード・種類"},
    {2572, "min size/min opacity", "最小サイズ・最小濃度"},
    {2573, "aa / interpolate", "aa 曲線補間"},
    {2574, "spray / brush circle", "スプレー ブラシ円"},
    {2575, "brush bitmap", "ブラシビットマップ"},
    {2576, "texture bitmap", "テクスチャビットマップ"},
    {2577, "texture effect", "テクスチャ効果"},
    {2580, "brush sample", "ブラシサンプル"},
    {3841, "HSV control", "HSVコントロール"},
    {3842, "color list", "カラーリスト"},
    {3843, "HSV slider", "HSV スライダー"},
    {3844, "RGB slider", "RGB スライダー"},
    {3845, "swatch", "パレット"},
    {4097, "layer list", "レイヤーリスト"},
    {4098, "layer controls 1", "レイヤーコントロール 1"},
    {4099, "layer controls 2", "レイヤーコントロール 2"},
    {4353, "navigator", "ナビゲータ"},
    {4354, "zoom", "ズーム"},
    {4355, "rotate", "回転"},
    {7681, "fold", "折りたたみ"},
    {7682, "brush set", "ブラシセット"},
    {7683, "color", "色"},
    {7684, "brush", "ブラシ"},
    {7685, "tool box", "ツールボックス"},
    {7686, "tool option", "ツールオプション"},
};

// The range includes last_id; a single control is registered with both ends equal.
struct creator_range {
  int last_id;
  panel_control_creator creator;
};

// Keyed by the first id of each range.
std::map<int, creator_range>& creators() {
  // Being local to the function, the table is built on first use, so registration does not depend
  // on the order of static initialization. The ordering by first id is what find_creator's
  // backward search relies on.
  static std::map<int, creator_range> table;
  return table;
}

// The controls of the widget set the column makes itself, when no folder registered a creator
// for their ids: the layer list and the two layer rows (the list's height comes from its weight).
TControl* make_builtin_control(int id) {
  switch (id) {
    case 4097: {
      auto* list = new TLayerCtrls(nullptr);
      list->SetHeight(0);
      return list;
    }
    case 4098: return new TLayerPanel1(nullptr);
    case 4099: return new TLayerPanel2(nullptr);
    default: return nullptr;
  }
}

// With 2048 to 2302 and 2575 registered, id 2058 steps back from 2575 to the wide range and is
// found; 2561 reaches the same range, lies past its end and gives null. The pointer leads into the
// table and must not be kept across unregister_panel_control.
const panel_control_creator* find_creator(int id) {
  auto& table = creators();
  // The nearest range that holds the id: a single id may be registered inside a wider range.
  for (auto it = table.upper_bound(id); it != table.begin();) {
    // Stepping back comes before reading, because upper_bound may have returned end().
    --it;
    if (id <= it->second.last_id) return &it->second.creator;
  }
  return nullptr;
}

// Callers read Height() only after this, since a control may change its height when it is given a
// new width.
void set_layout_width(TControl* c, int width) {
  if (auto* w = dynamic_cast<sgui::TWinControl2*>(c)) w->SetLayoutWidth(width);
  else if (auto* g = dynamic_cast<sgui::TGraphicControl2*>(c)) g->SetLayoutWidth(width);
  else c->SetWidth(width);
}

// The rows of two brush parameter controls side by side (a negative left parameter: a label).
struct pair_row_def {
  int id;
  // Parameters are counted from kFirstParamId, so parameter 16 is made by the creator for id 2064.
  int left_param;
  int right_param;
  double split = 0.5;
  int left_top = 0, left_bottom = 0, right_top = 0, right_bottom = 0;
};

// Each row gives the id, left and right parameter, split, then the insets left top, left bottom,
// right top and right bottom. Row 2561, for example, joins parameters 16 and 34, which are control
// ids 2064 and 2082.
const pair_row_def pair_rows[] = {
    {2561, 16, 34, 0.5, 0, 0, 2, 0},
    {2570, 6, 30, 0.6, 0, 0, 4, 0},
    {2571, 8, 22, 0.5, 1, 1, 1, 1},
    {2572, 28, 29},
    {2573, 12, 11},
    {2574, 23, 33},
    {2577, -1, 21, 0.3, 2, 0, 1, 1},
};

constexpr int kFirstParamId = 2048;
// This row holds one parameter control, without a TH2Ctrl around it: 45 is added to 2048, so the
// creator is asked for id 2093.
constexpr int kSingleParamRow = 2562;
constexpr int kSingleParam = 45;

// The brush parameter control of one parameter, through the creator of the parameter range.
TControl* make_param_control(c_ctrl_info& entry, int param) {
  // Creators receive an entry they may change, as the one for 3842 does with the weight. A
  // temporary entry with the same group and the parameter's id takes such changes, so the row's
  // own entry is left alone.
  const panel_control_creator* make = find_creator(kFirstParamId + param);
  if (!make) return nullptr;
  c_ctrl_info probe(entry.group, kFirstParamId + param);
  TControl* c = (*make)(probe);
  // The destructor of c_ctrl_info frees its control. Clearing the pointer keeps the returned
  // control alive if the creator also stored it in the entry.
  probe.control = nullptr;
  return c;
}

// The built-in rows made of parameter controls; null until parameter controls can be made.
TControl* make_param_row(c_ctrl_info& entry) {
  if (entry.control_id == kSingleParamRow) return make_param_control(entry, kSingleParam);
  for (const pair_row_def& d : pair_rows) {
    if (d.id != entry.control_id) continue;
    // Tested before the row is allocated, so nothing has to be undone. Returning null leaves the
    // entry empty, and a later create_panel_control tries again.
    if (!find_creator(kFirstParamId + d.right_param)) return nullptr;
    auto* row = new TH2Ctrl(nullptr);
    if (d.left_param >= 0) {
      row->left = make_param_control(entry, d.left_param);
    } else {
      auto* label = new TLabel(nullptr);
      label->SetText(tr("T effect", "T 効果"));
      row->left = label;
    }
    row->right = make_param_control(entry, d.right_param);
    // The left side may be null when its parameter has no creator, so each side is checked.
    for (TControl* side : {row->left, row->right})
      if (side) side->SetParent(row);
    row->split = d.split;
    row->left_top_inset = d.left_top;
    row->left_bottom_inset = d.left_bottom;
    row->right_top_inset = d.right_top;
    row->right_bottom_inset = d.right_bottom;
    return row;
  }
  return nullptr;
}

AnsiString int_text(int n) { return AnsiString(std::to_string(n).c_str()); }

}  // namespace

// --- entries and groups --------------------------------------------------------------------------

c_ctrl_info::~c_ctrl_info() {
  // The entry owns its control for as long as it holds the pointer; after release_control there is
  // nothing left to free here.
  if (control) control->Free();
}

// Gives the control up without freeing it: it is taken out of the column and handed to
// park_control. The pointer is cleared first, so code that runs during SetParent already finds the
// entry empty. A second call does nothing.
void c_ctrl_info::release_control() {
  if (!control) return;
  TControl* c = std::exchange(control, nullptr);
  c->SetParent(nullptr);
  park_control(c);
}

// Makes or gives up the control to match the flag, but does not lay anything out; StackGroups has
// to follow for a new control to get its place.
void c_ctrl_info::set_visible(bool flag) {
  if ((visible != 0) == flag) return;
  // Has to be set before the call below, because create_panel_control refuses an entry that is not
  // visible.
  visible = flag ? 1 : 0;
  if (flag) create_panel_control(this);
  else release_control();
}

c_ctrl_list::~c_ctrl_list() {
  for (c_ctrl_info* e : controls) delete e;
}

// The entries keep their own visible flags while the group is hidden. When it is shown again,
// create_panel_control skips those whose flag is 0, so the earlier choice of controls comes back.
void c_ctrl_list::set_visible(bool flag) {
  if ((visible != 0) == flag) return;
  visible = flag ? 1 : 0;
  for (c_ctrl_info* e : controls) {
    if (flag) {
      if (!e->control) create_panel_control(e);
    } else {
      e->release_control();
    }
  }
}

c_ctrl_info* c_ctrl_list::find_entry(int control_id) const {
  for (c_ctrl_info* e : controls)
    if (e->control_id == control_id) return e;
  return nullptr;
}

// --- the factory -------------------------------------------------------------------------------

void register_panel_control(int first_id, int last_id, panel_control_creator creator) {
  // Registering the same first id again replaces the earlier creator. Ranges may overlap; the one
  // with the nearest first id at or below the wanted id wins. Controls already made are not
  // affected.
  creators()[first_id] = creator_range{last_id, std::move(creator)};
}

void unregister_panel_control(int first_id) { creators().erase(first_id); }

void register_colour_panel_controls() {
  // Creators return controls without an owner, and the entry that receives one becomes responsible
  // for freeing it.
  register_panel_control(3841, 3841, [](c_ctrl_info&) -> TControl* { return new THSVControl(nullptr); });
  register_panel_control(3843, 3843, [](c_ctrl_info&) -> TControl* { return new THSVSliders(nullptr); });
  register_panel_control(3844, 3844, [](c_ctrl_info&) -> TControl* { return new TRGBControl(nullptr); });
  register_panel_control(3845, 3845, [](c_ctrl_info&) -> TControl* {
    auto* swatches = new TSwatchControl(nullptr);
    swatches->Relayout();
    return swatches;
  });
}

void register_brush_panel_controls() {
  register_panel_control(2580, 2580, [](c_ctrl_info&) -> TControl* { return new TBrushSampleList(nullptr); });
  register_panel_control(3842, 3842, [](c_ctrl_info& entry) -> TControl* {
    // A list: it takes a share of the column's free height.
    entry.weight = 10;
    auto* list = new TNamedColorList(nullptr);
    // The file is read each time the control is made, so a list that was hidden and is shown again
    // picks up changes to it.
    list->LoadFile(get_exe_dir() + "/config/col.txt");
    return list;
  });
  register_panel_control(7682, 7682, [](c_ctrl_info&) -> TControl* { return new TBrushSetPanel(nullptr); });
  register_panel_control(7683, 7683, [](c_ctrl_info&) -> TControl* { return new s_page_ctrl_col(nullptr); });
  register_panel_control(7684, 7684, [](c_ctrl_info&) -> TControl* { return new TSimplePanel1B(nullptr); });
  // The brush parameter controls, from which the two-parameter rows are built, and the tip and
  // texture pickers.
  register_panel_control(2048, 2302, [](c_ctrl_info& entry) -> TControl* {
    // Turns the id back into a parameter number, the reverse of make_param_control: 2058 gives 10,
    // and the last id, 2302, gives 254.
    return new_brush_param_ctrl(entry.control_id - kFirstParamId);
  });
  register_panel_control(2575, 2575, [](c_ctrl_info&) -> TControl* { return new TBrushBitmapSelect(nullptr); });
  register_panel_control(2576, 2576, [](c_ctrl_info&) -> TControl* { return new TTextureBitmapSelect(nullptr); });
}

void register_navigator_panel_controls() {
  register_panel_control(4353, 4353, [](c_ctrl_info&) -> TControl* {
    auto* navigator = new TNaviCtrl(nullptr);
    // The table gives this entry weight 0, so the height set here is the one StackGroups reserves.
    navigator->SetHeight(130);
    return navigator;
  });
  register_panel_control(4354, 4354, [](c_ctrl_info&) -> TControl* { return new TNaviScaleCtrl(nullptr); });
  register_panel_control(4355, 4355, [](c_ctrl_info&) -> TControl* { return new TNaviRotCtrl(nullptr); });
}

// Can be called repeatedly, since an entry that is hidden or already has a control is left alone.
// The sources are tried in order: group header, registered creator, built-in control, row of
// parameter controls. A registered creator has the last word even if it returns null. If nothing
// fits, the control stays null and the layout passes over the entry.
void create_panel_control(c_ctrl_info* entry) {
  if (!entry || !entry->visible || entry->control) return;
  // The header needs to know its group and column so that a click can fold the one and restack the
  // other.
  if (entry->control_id == kGroupHeaderId) {
    entry->control = new TCtrlGroup(nullptr, entry->group, entry->group ? entry->group->column : nullptr);
    return;
  }
  // Controls whose folders are not built yet register no creator and are left out.
  if (const panel_control_creator* make = find_creator(entry->control_id)) entry->control = (*make)(*entry);
  else if (TControl* builtin = make_builtin_control(entry->control_id)) entry->control = builtin;
  else entry->control = make_param_row(*entry);
}

// Id 2058 asks brush_param_caption for parameter 10, 2575 is found in the table, and an id known
// to neither, say 9999, gives "@9999".
AnsiString get_control_caption(int control_id) {
  if (control_id >= 2048 && control_id <= 2302) return brush_param_caption(control_id - 2048);
  for (const caption_def& c : captions)
    if (c.id == control_id) return tr(c.en, c.ja);
  AnsiString caption = "@";
  caption += int_text(control_id);
  return caption;
}

void config_set_bool(c_config_file* file, const AnsiString& key, bool flag) {
  config_set_int(file, key, flag ? 1 : 0);
}

bool config_get_bool(c_config_file* file, const AnsiString& key, bool fallback) {
  // A stored number other than 0 counts as true.
  return config_read_int(file, key, fallback ? 1 : 0) != 0;
}

// --- the column --------------------------------------------------------------------------------

TQVPanel::TQVPanel(TComponent* owner) : sgui::TWinControl2(owner) {
  // Only the entries are made here, no controls; those come with CreateControls, once it is known
  // which groups are visible.
  for (const group_def& d : catalogue()) {
    auto* g = new c_ctrl_list(this, d.id, tr(d.en, d.ja));
    // The header goes in first, so it is stacked above the group's controls.
    g->controls.push_back(new c_ctrl_info(g, kGroupHeaderId));
    for (const entry_def& e : d.entries) {
      auto* info = new c_ctrl_info(g, e.id);
      info->visible = e.hidden ? 0 : 1;
      info->weight = e.weight;
      std::fill(std::begin(info->margins), std::end(info->margins), e.margin);
      g->controls.push_back(info);
    }
    groups.push_back(g);
  }
}

TQVPanel::~TQVPanel() {
  // Controls still held are freed with their entries, before the platform frees the children.
  for (c_ctrl_list* g : groups) delete g;
}

c_ctrl_list* TQVPanel::find_group(int group_id) const {
  for (c_ctrl_list* g : groups)
    if (g->group_id == group_id) return g;
  return nullptr;
}

void TQVPanel::CreateControls() {
  for (c_ctrl_list* g : groups) SyncGroup(g);
}

// Brings the controls in line with the flags of group and entry, and leaves those that already
// agree untouched. The column's own visible flag is not considered, so a hidden column can hold
// controls.
void TQVPanel::SyncGroup(c_ctrl_list* group) {
  for (c_ctrl_info* e : group->controls) {
    // An entry hidden by a loaded layout gives up the control it had.
    if (group->visible && e->visible) create_panel_control(e);
    else e->release_control();
  }
}

namespace {

// A folded group keeps its controls but stacks only its header. Both layout passes use this test,
// which keeps the measured and the placed heights in step.
bool stacked(const c_ctrl_list* g, const c_ctrl_info* e) {
  return e->control && (!g->fold || e->control_id == kGroupHeaderId);
}

}  // namespace

// Decides the width of the controls and the height of one weight share, then has PlaceGroups set
// the bounds. With a height of 500, fixed parts of 300 and one entry of weight 10, a share is 20
// and that entry becomes 200 high. Two entries of weight 10 would get 100 each.
void TQVPanel::StackGroups() {
  const int W = ClientWidth();
  const int H = ClientHeight();

  // The first pass at a width: every taken control gets its width, and the fixed height and the
  // weights are summed.
  int fixed = 0;
  int weights = 0;
  // Sets both sums back to 0 each time, as it may run up to three times in one layout.
  auto measure = [&](int width) {
    fixed = 0;
    weights = 0;
    for (c_ctrl_list* g : groups) {
      bool any = false;
      for (c_ctrl_info* e : g->controls) {
        if (!stacked(g, e)) continue;
        any = true;
        fixed += e->margins[1];
        // Margins are left, top, right, bottom. The 2 leaves one pixel free on either side: at
        // width 200 with margins of 4, the control is 190 wide. The width must be set before
        // Height() is read below.
        set_layout_width(e->control, width - 2 - e->margins[0] - e->margins[2]);
        if (e->weight == 0) fixed += e->control->Height();
        fixed += e->margins[3] + 1;
        weights += e->weight;
      }
      // The gap after a group counts only if something in it is stacked, exactly as in
      // PlaceGroups.
      if (any) fixed += 2;
    }
  };
  // Groups that stack below the column's bottom at its width scroll: the bar takes the column's
  // right edge, and the controls are that much narrower. The width the controls have is measured
  // first (a control such as the colour picker is made again at each new width).
  const int narrow = W - c_content_scroll::bar_width;
  // Starting from the state of the last layout means that one measurement is enough as long as
  // that state still holds.
  bool cut = scroll.cut;
  measure(cut ? narrow : W);
  if (!cut && c_content_scroll::cuts(1 + fixed, H)) {
    cut = true;
    measure(narrow);
  } else if (cut && !c_content_scroll::cuts(1 + fixed, H)) {
    // The controls fit at the narrow width, but their heights may differ at the full one. So they
    // are measured again, and if they are then too high after all, the bar stays and the narrow
    // width is restored.
    measure(W);
    cut = c_content_scroll::cuts(1 + fixed, H);
    if (cut) measure(narrow);
  }
  placed_width_ = cut ? narrow : W;
  // Fixed parts higher than the column would make the share negative; it is held at 0, and
  // weighted controls get no height.
  placed_share_ = weights <= 0 ? 0.0 : std::max(0.0, static_cast<double>(H - fixed) / weights);
  int extent = 1 + fixed;
  for (c_ctrl_list* g : groups)
    for (c_ctrl_info* e : g->controls)
      if (e->weight != 0 && stacked(g, e)) extent += static_cast<int>(std::trunc(e->weight * placed_share_));
  // Must come before PlaceGroups, which starts from scroll.offset.
  scroll.update(cut, extent, W, H);
  PlaceGroups();
}

// Relies on placed_width_ and placed_share_ from the last StackGroups and measures nothing itself.
void TQVPanel::PlaceGroups() {
  // The content begins one pixel down and moves up by the offset: scrolled by 40, the first group
  // starts at -39.
  int y = 1 - scroll.offset;
  for (c_ctrl_list* g : groups) {
    bool placed = false;
    for (c_ctrl_info* e : g->controls) {
      TControl* c = e->control;
      if (!c) continue;
      if (!stacked(g, e)) {
        // A folded control is hidden but not released, so unfolding brings back the same control.
        c->SetVisible(false);
        continue;
      }
      placed = true;
      y += e->margins[1];
      const int w = placed_width_ - 2 - e->margins[0] - e->margins[2];
      const int h = e->weight != 0 ? static_cast<int>(std::trunc(e->weight * placed_share_)) : c->Height();
      const int x = 1 + e->margins[0];
      // Unchanged bounds are not set again, which spares controls that rebuild themselves on a
      // resize.
      if (c->Left() != x || c->Top() != y || c->Width() != w || c->Height() != h) c->SetBounds(x, y, w, h);
      // Takes the height the control really has after SetBounds, so one that settles on another
      // height still pushes the next control to the right place.
      y += c->Height();
      if (!c->Visible()) c->SetVisible(true);
      // The parent comes last, so a new control enters the column with its bounds already set.
      if (c->Parent() != this) c->SetParent(this);
      y += e->margins[3] + 1;
    }
    if (placed) y += 2;
  }
}

void TQVPanel::WndProc(TMessage& msg) {
  // The wheel scrolls a column that is cut; over one that is not, it goes on to the window.
  if (!scroll.wheel(msg)) sgui::TWinControl2::WndProc(msg);
}

// Called after the column button has switched the column. A plain column has nothing around it to
// rearrange; TQVPanel2 overrides this.
void TQVPanel::Changed() {}

AnsiString TQVPanel::key_prefix(int index) const {
  // Index 0 and slot 1 give "panel[0,1]"; every key of the layout starts this way.
  return "panel[" + int_text(index) + "," + int_text(slot) + "]";
}

// Keys are built from ids, not positions, as in "panel[0,1][30].ctrl[4353].visible". Reordering
// the table therefore leaves saved layouts readable.
void TQVPanel::SaveGroup(c_config_file* file, const AnsiString& prefix, c_ctrl_list* group) {
  const AnsiString p = prefix + "[" + int_text(group->group_id) + "]";
  config_set_bool(file, p + ".visible", group->visible);
  config_set_bool(file, p + ".fold", group->fold);
  for (c_ctrl_info* e : group->controls)
    config_set_bool(file, p + ".ctrl[" + int_text(e->control_id) + "].visible", e->visible);
}

namespace {

// The flags of one group as a layout file gives them (the current ones where a key is missing).
struct group_flags {
  unsigned char visible = 0;
  unsigned char fold = 0;
  // One flag for each entry of group->controls, in the same order. apply_group matches them by
  // position, so the group's entries must not change between reading and applying.
  std::vector<unsigned char> entries;
};

// The caller supplies the fallback for the group's visible flag, because LoadLayout also counts
// the slot's default groups as visible.
group_flags read_group(c_config_file* file, const AnsiString& prefix, const c_ctrl_list* group, bool visible) {
  const AnsiString p = prefix + "[" + int_text(group->group_id) + "]";
  group_flags f;
  f.visible = config_get_bool(file, p + ".visible", visible) ? 1 : 0;
  f.fold = config_get_bool(file, p + ".fold", group->fold) ? 1 : 0;
  for (const c_ctrl_info* e : group->controls)
    f.entries.push_back(config_get_bool(file, p + ".ctrl[" + int_text(e->control_id) + "].visible", e->visible) ? 1 : 0);
  return f;
}

// Sets flags only. No control is made or released here; SyncGroup does that afterwards.
void apply_group(c_ctrl_list* group, const group_flags& f) {
  group->visible = f.visible;
  group->fold = f.fold;
  for (size_t i = 0; i < f.entries.size(); ++i) group->controls[i]->visible = f.entries[i];
}

}  // namespace

void TQVPanel::LoadGroup(c_config_file* file, const AnsiString& prefix, c_ctrl_list* group) {
  // The caller still has to run SyncGroup and StackGroups for the loaded flags to show.
  apply_group(group, read_group(file, prefix, group, group->visible));
}

void TQVPanel::SaveLayout(c_config_file* file, int index) {
  const AnsiString p = key_prefix(index);
  config_set_bool(file, p + ".visible", visible);
  config_set_bool(file, p + ".show_always", show_always);
  for (c_ctrl_list* g : groups) SaveGroup(file, p, g);
}

void TQVPanel::LoadLayout(c_config_file* file, int index) {
  // Everything is read before anything changes; a value that is not a number keeps its default
  // (and stderr names it).
  const AnsiString p = key_prefix(index);
  const bool shown = config_get_bool(file, p + ".visible", visible);
  const bool always = config_get_bool(file, p + ".show_always", show_always);
  const std::vector<int>& defaults = default_groups(slot);
  std::vector<group_flags> read;
  for (const c_ctrl_list* g : groups) {
    // A default group is only a fallback. If the file stores 0 for it, it stays hidden.
    const bool by_default = std::find(defaults.begin(), defaults.end(), g->group_id) != defaults.end();
    read.push_back(read_group(file, p, g, g->visible || by_default));
  }

  visible = shown ? 1 : 0;
  show_always = always ? 1 : 0;
  SetVisible(visible != 0);
  for (int i = 0; i < groups.size(); ++i) apply_group(groups[i], read[static_cast<size_t>(i)]);
  // A column loaded as hidden makes no controls here; TPanelButton::LeftDown does it when the
  // column is first shown.
  if (visible) CreateControls();
  // The controls just made have no place until the groups are stacked; the column's size may
  // not change afterwards to do it.
  if (visible) StackGroups();
}

void TQVPanel::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(c->ClipRect());
}

// Both the control widths and the weighted heights depend on the client size, so a resize needs
// the full measurement.
void TQVPanel::Resized() { StackGroups(); }

TQVPanel2::TQVPanel2(TComponent* owner) : TQVPanel(owner) { button = new TPanelButton(this, this); }

void TQVPanel2::Changed() { pages_relayout_hook(pages); }

// --- the group header --------------------------------------------------------------------------

TCtrlGroup::TCtrlGroup(TComponent* owner, c_ctrl_list* group, TQVPanel* column)
    : sgui::TGraphicControl2(owner), group(group), column(column) {
  // The header entry has weight 0, so this height is what the layout reserves for it.
  SetHeight(kGroupHeaderHeight);
}

void TCtrlGroup::Draw() {
  TCanvas* c = Canvas();
  const int w = Width();
  const int h = Height();
  const AnsiString caption = group ? group->caption : AnsiString();
  c->Brush->SetStyle(bsSolid);
  // A folded header is a flat bar with a plus sign; an open one gets a gradient and a minus sign.
  if (group && group->fold) {
    c->Brush->SetColor(static_cast<TColor>(0x969696));
    c->FillRect(TRect(0, 2, w, h - 2));
    c->Brush->SetStyle(bsClear);
    c->TextOut(2, 1, "＋ " + caption);
    return;
  }
  for (int y = 2; y <= h - 3; ++y) {
    const int rg = 220 - 3 * y;
    const int b = 250 - 3 * y;
    c->Brush->SetColor(static_cast<TColor>(rg | (rg << 8) | (b << 16)));
    c->FillRect(TRect(0, y, w, y + 1));
  }
  c->Brush->SetStyle(bsClear);
  c->TextOut(2, 1, "－ " + caption);
}

// Folding neither makes nor releases controls. StackGroups hides or shows the existing ones and
// moves the groups below; without a column only the header is redrawn.
void TCtrlGroup::LeftDown(int, int, WPARAM) {
  if (!group) return;
  group->fold = group->fold ? 0 : 1;
  Invalidate();
  if (column) column->StackGroups();
}

}  // namespace paint

// --- the column button -------------------------------------------------------------------------

TPanelButton::TPanelButton(TComponent* owner, paint::TQVPanel* column)
    : sgui::TGraphicControl2(owner), column(column) {}

void TPanelButton::Draw() {
  if (!column) return;
  TCanvas* c = Canvas();
  // Icon 4 stands for a shown column and 3 for a hidden one. If the icon is not available, a text
  // sign is drawn in its place.
  if (c_dib24* icon = paint::get_app_icon(column->visible ? 4 : 3)) {
    blt_dib24_to_canvas(c, icon, 0, 0);
    return;
  }
  c->Brush->SetStyle(bsClear);
  c->TextOut(0, 0, column->visible ? "○" : "_");
}

// Hiding the column keeps its controls, since CreateControls looks only at the flags of groups and
// entries. On showing, the same call fills a column that was loaded hidden. Changed() comes after
// the stacking, so the surrounding pages are arranged around a finished column.
void TPanelButton::LeftDown(int, int, WPARAM) {
  if (!column) return;
  column->visible = column->visible ? 0 : 1;
  column->SetVisible(column->visible != 0);
  column->CreateControls();
  column->StackGroups();
  column->Changed();
  Invalidate();
}
