#pragma once
// The navigator's view: the whole picture small, with a frame around what the followed main view
// shows, and the steering of that main view from it (drag inside the frame to move it, press
// outside to jump there, drag a corner to zoom, drag the edge band to rotate).
//
// The frame is drawn straight onto the control's canvas over the rendered picture, never into the
// view's buffers; frame_corners keep the last drawn frame so that it can be erased by copying the
// picture buffer back over four small boxes per edge. The navigator control owns the view and
// keeps main_view on the active document's canvas view; main_view is not owned, and whoever
// closes that view detaches the navigator first (null: every operation does nothing).

#include <cstdint>

#include "foundation/geometry.h"
#include "view/pic_view.h"

namespace paint {

class NaviView : public c_pic_view {
 public:
  // The drag kinds HitTest answers.
  enum : unsigned char { drag_none = 0, drag_move = 1, drag_jump = 2, drag_scale = 3, drag_rotate = 4 };
  // Frame colours, red in the low byte: the top edge darker so the main view's up shows.
  static constexpr uint32_t top_edge_colour = 120 | 100 << 8 | 100 << 16;
  static constexpr uint32_t edge_colour = 230 | 150 << 8 | 150 << 16;

  NaviView(TControl* control, TCanvas* canvas, Pic* pic);
  ~NaviView() override;

  bool IsNaviView() const override { return true; }
  void OnPicResized(Pic* resized) override;
  // Refits the zoom to the new size; the centre stays.
  void Resize(int w, int h) override;
  void Redraw() override;
  void UpdateChangedTiles() override;
  // The window shows the whole view again.
  void OnPaint() { Redraw(); }

  // The part of the frame under a navigator client point: one of the drag kinds.
  int HitTest(int x, int y) const;
  void MouseDown(int x, int y, int keys = 0);
  void MouseDrag(int x, int y, int keys = 0);
  void MouseUp(int x, int y, int keys = 0);
  // No button: the control's cursor by the part under the pointer.
  void MouseMove(int x, int y, int keys = 0);
  // The whole picture into the control's outer size.
  void FitToControl();
  void DrawViewFrame();
  void EraseViewFrame();

  c_pic_view* main_view = nullptr;  // not owned
  unsigned char drag_mode = drag_none;
  double start_distance = 0;
  double start_angle = 0;
  // A rotate press on the main view's centre has no direction: the turn starts once the pointer
  // gives one.
  bool start_angle_known = false;
  double last_x = 0, last_y = 0;
  Pos2d frame_corners[4];  // top-left, top-right, bottom-right, bottom-left

 private:
  // The pointer's direction around the main view's centre (0..2 pi); false without one.
  bool direction_at(int x, int y, double& a) const;
  void jump_to(int x, int y);
};

}  // namespace paint
