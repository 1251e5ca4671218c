/*
 * Keeps the option control of the tool in force on view. The constructor makes one entry per tool
 * id with options and joins the idle walk. Each idle pass compares the current tool with last_tool
 * and, on a change, hides the old control and shows the new one, creating it on first use.
 */
#include "panels/tool_option_panel.h"

#include "panels/panel_column.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_panel.h"
#include "tools/tool_data.h"
#include "widgets/idle_registry.h"

namespace paint {

TToolOptionPanel::TToolOptionPanel(TComponent* owner) : sgui::TWinControl2(owner) {
  for (short tool : {2, 3, 5, 6, 7, 8, 11, 13, 15, 17}) entries.push_back(new c_tool_option_panel(tool));
  add_idle_win_control(this);
}

TToolOptionPanel::~TToolOptionPanel() {
  remove_idle_win_control(this);
  delete_all_items(entries);
}

void TToolOptionPanel::IdleUpdate() {
  const auto tool = static_cast<short>(get_current_tool());
  if (tool == last_tool) return;
  if (shown && shown->control) shown->control->SetVisible(false);
  last_tool = tool;
  shown = nullptr;
  for (c_tool_option_panel* e : entries)
    if (e->tool == tool) {
      shown = e;
      break;
    }
  if (!shown) return;
  if (!shown->control) {
    shown->control = create_tool_option_ctrl(tool, this);
    // last_tool is already set, so a tool whose control can't be made is not tried again until the
    // tool changes.
    if (!shown->control) return;
    shown->control->SetParent(this);
  }
  // Resized reaches the shown control alone, so one that was hidden meanwhile takes its size here.
  shown->control->SetBounds(0, 0, ClientWidth(), ClientHeight());
  shown->control->SetVisible(true);
}

void TToolOptionPanel::SetLayoutWidth(int width) { SetBounds(Left(), Top(), width, 200); }

void TToolOptionPanel::Draw() {}

void TToolOptionPanel::Resized() {
  if (shown && shown->control) shown->control->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void register_tool_group_controls() {
  register_panel_control(7685, 7685, [](c_ctrl_info&) -> TControl* { return new TToolPanel(nullptr); });
  register_panel_control(7686, 7686, [](c_ctrl_info&) -> TControl* { return new TToolOptionPanel(nullptr); });
}

}  // namespace paint
