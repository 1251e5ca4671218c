#pragma once
// Panel columns: a vertical stack of foldable groups of panel controls.
//
// Every column carries the same catalogue of 17 groups; each group starts with its header entry
// (7681) and lists its controls by factory id. Which groups and entries are shown and which
// groups are folded is per column and kept in the layout file under "panel[<index>,<slot>]...".
// A control exists only while its group and entry are shown: creation goes through the factory,
// and a hidden entry's control is unparented at once and parked until the next idle purge.
// Stacking gives fixed-height controls their own height and shares what is left of the column
// among the weighted ones in proportion to their weights. Groups that stack below the column's
// bottom scroll: a bar at the column's right edge and the wheel over the column reach them.

#include <functional>

#include "foundation/ptrvector.h"
#include "platform/hook.h"
#include "widgets/control_bases.h"
#include "widgets/scroll_box.h"

class TPanelButton;

namespace paint {

class c_config_file;
class c_ctrl_list;
class TQVPanel;
class TQVPages;

constexpr int kGroupHeaderId = 7681;
constexpr int kGroupHeaderHeight = 18;

class c_ctrl_info {
 public:
  c_ctrl_info(c_ctrl_list* group, int control_id) : control_id(control_id), group(group) {}
  ~c_ctrl_info();
  c_ctrl_info(const c_ctrl_info&) = delete;
  c_ctrl_info& operator=(const c_ctrl_info&) = delete;

  int control_id;
  // 0: fixed height; otherwise a share of the column's free height.
  int weight = 0;
  TControl* control = nullptr;
  unsigned char visible = 1;
  int margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
  c_ctrl_list* group;

  // Forgets, unparents and parks the control (nothing without one).
  void release_control();
  void set_visible(bool flag);
};

class c_ctrl_list {
 public:
  c_ctrl_list(TQVPanel* column, int group_id, const AnsiString& caption)
      : caption(caption), column(column), group_id(group_id) {}
  ~c_ctrl_list();
  c_ctrl_list(const c_ctrl_list&) = delete;
  c_ctrl_list& operator=(const c_ctrl_list&) = delete;

  ptrvector<c_ctrl_info> controls;  // owned
  unsigned char visible = 0;
  AnsiString caption;
  TQVPanel* column;
  int group_id;
  unsigned char fold = 0;

  void set_visible(bool flag);
  c_ctrl_info* find_entry(int control_id) const;
};

class TQVPanel : public sgui::TWinControl2 {
 public:
  static constexpr int kGroupCount = 17;

  explicit TQVPanel(TComponent* owner);
  ~TQVPanel() override;

  // Stacking order; the column owns the groups.
  ptrvector<c_ctrl_list> groups;
  int slot = 0;
  unsigned char visible = 1;
  unsigned char show_always = 0;

  c_ctrl_list* find_group(int group_id) const;

  void CreateControls();
  void SyncGroup(c_ctrl_list* group);
  void StackGroups();
  // The second pass of stacking alone: every control placed at the last stacking's width and
  // share, from the scroll offset down.
  void PlaceGroups();
  // Called after the column's button toggled it.
  virtual void Changed();

  void SaveLayout(c_config_file* file, int index);
  void LoadLayout(c_config_file* file, int index);
  void SaveGroup(c_config_file* file, const AnsiString& prefix, c_ctrl_list* group);
  void LoadGroup(c_config_file* file, const AnsiString& prefix, c_ctrl_list* group);
  // "panel[<index>,<slot>]"
  AnsiString key_prefix(int index) const;

  // The groups scroll while they stack below the column's bottom; scrolling only moves them.
  c_content_scroll scroll{this, [this] { PlaceGroups(); }};

  void WndProc(TMessage& msg) override;
  void Draw() override;
  void Resized() override;

 private:
  int placed_width_ = 0;
  double placed_share_ = 0;
};

class TQVPanel2 : public TQVPanel {
 public:
  explicit TQVPanel2(TComponent* owner);

  TQVPages* pages = nullptr;
  // Owned by the column as a component; the strip places it on its tab bar.
  TPanelButton* button = nullptr;
  int side = 1;  // 1 left, 3 right

  void Changed() override;
};

// Lays the page strip out again after one of its columns was toggled (its tabs, then the strip).
extern hook<void(TQVPages*)> pages_relayout_hook;

class TCtrlGroup : public sgui::TGraphicControl2 {
 public:
  TCtrlGroup(TComponent* owner, c_ctrl_list* group, TQVPanel* column);

  c_ctrl_list* group;
  TQVPanel* column;

  void Draw() override;
  void LeftDown(int x, int y, WPARAM keys) override;
};

// The factory. The folders that build panel controls register a creator for a range of factory
// ids (first_id .. last_id); the column makes the layer list and rows (4097-4099) itself while no
// creator is registered for them; any other id with no creator creates nothing. The rows of two brush
// parameters (2561-2577) are built here from the creator of the parameter range (2048-2302).
using panel_control_creator = std::function<TControl*(c_ctrl_info& entry)>;
void register_panel_control(int first_id, int last_id, panel_control_creator creator);
// Removes the range registered from first_id.
void unregister_panel_control(int first_id);
// The colour group's pickers, sliders and swatches (3841, 3843-3845); the application registers
// them at start-up, before the panel columns are made.
void register_colour_panel_controls();
// The sample brushes (2580), the named colours (3842, read from the data root's col.txt), the
// brush sets (7682), the colour pages (7683), the simple brush panel (7684), the brush parameter
// controls (2048-2302) and the tip and texture pickers (2575, 2576); registered at start-up beside
// the colour group's.
void register_brush_panel_controls();
// The navigator group's controls: the navigator (4353, 130 high), the zoom row (4354) and the
// rotation row (4355); registered at start-up beside the others.
void register_navigator_panel_controls();

void create_panel_control(c_ctrl_info* entry);
AnsiString get_control_caption(int control_id);

void config_set_bool(c_config_file* file, const AnsiString& key, bool flag);
bool config_get_bool(c_config_file* file, const AnsiString& key, bool fallback);

}  // namespace paint

// The square button of a column on the tab bar.
class TPanelButton : public sgui::TGraphicControl2 {
 public:
  TPanelButton(TComponent* owner, paint::TQVPanel* column);

  paint::TQVPanel* column;

  void Draw() override;
  void LeftDown(int x, int y, WPARAM keys) override;
};
