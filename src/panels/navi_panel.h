#pragma once
// The navigator panel of the tool windows: zoom and rotation sliders and six buttons acting on the
// active canvas view. The sliders take the view's values right after each change, so a view that
// snaps or clamps its angle or zoom shows what it took. Live panels are listed so the application
// can tell them that the active view changed or a view reported a change (update_navi_panels).

#include "panels/small_panels.h"

class TQVSlider2;

class TNaviPanelObjectBase : public c_panel_builder {
 public:
  TNaviPanelObjectBase();

  TQVSlider* rotation = nullptr;
  TSpeedButton* rotate_ccw = nullptr;  // (184, 8)
  TSpeedButton* rotate_cw = nullptr;   // (208, 8)
  TSpeedButton* zoom_out = nullptr;    // (184, 36)
  TSpeedButton* zoom_in = nullptr;     // (208, 36)
  TQVSlider2* zoom = nullptr;
  TSpeedButton* rotate_reset = nullptr;  // (232, 8)
  TSpeedButton* actual_size = nullptr;   // (232, 36)
};

class TNaviPanelObject : public TNaviPanelObjectBase {
 public:
  TNaviPanelObject();
  ~TNaviPanelObject() override;

  // Enables the controls by the active view and the view commands.
  void IdleUpdate(int* budget, unsigned char* done) override;
  // The sliders from the active view: rotation = minus its angle in tenths, zoom = its zoom.
  void UpdateFromView();
  // Sliders and buttons placed from the panel's width.
  void Relayout();
};

// UpdateFromView of every live navigator panel.
void update_navi_panels();
