#pragma once
// The tool group of the panel columns: the option host that always shows the current tool's
// option control, and (tool_panel.h) the compact grid of tool buttons.
//
// Protocol: the host keeps one entry per tool id that has options; an entry's control is made the
// first time its tool becomes current and then lives as the host's child until the host goes, so
// each of the four brush-like tools has its own brush control. The switch happens on the idle
// pass, following get_current_tool, so a held temporary-tool key switches the shown control
// while it is held.

#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"

namespace paint {

class TToolOptionCtrl;

class c_tool_option_panel {
 public:
  explicit c_tool_option_panel(short tool) : tool(tool) {}

  short tool;
  // Null until first needed; a child of the host, freed by it.
  TToolOptionCtrl* control = nullptr;
};

class TToolOptionPanel : public sgui::TWinControl2 {
 public:
  explicit TToolOptionPanel(TComponent* owner);
  ~TToolOptionPanel() override;

  ptrvector<c_tool_option_panel> entries;  // owned
  short last_tool = 0;
  c_tool_option_panel* shown = nullptr;

  void IdleUpdate() override;
  // The given width, 200 high.
  void SetLayoutWidth(int width) override;
  void Draw() override;
  void Resized() override;
};

// Registers the factory's creators of the tool box (7685) and the tool options (7686).
void register_tool_group_controls();

}  // namespace paint
