#pragma once
// The free-transform window: a modal form laid over the document window, showing the picture in
// a view of its own. A plain drag moves the content with the pointer, a drag begun with Ctrl
// held scales it about the press point (0.99 a pixel upwards, 1 / 0.99 downwards), one begun
// with Alt turns it about the press point (half a degree a pixel, downwards positive).
//
// Protocol: begin_transform lifts the current layer's content into the form's transform source;
// while the window is open, transform_idle renders the transformed content into the picture's
// preview object after each change and redraws the window's view in slices; commit_transform
// puts the result down as one undo step (one step of one record per layer for a folder) and
// deletes the source. When the commit cannot be made, the layer is put back as it was lifted
// and the history is untouched.
//
// Ownership: the form owns its control, which owns its view; the form owns the transform source.
// The picture owns the preview object once it is set.

#include <memory>

#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "tools/free_transform.h"
#include "view/pic_view.h"
#include "widgets/control_bases.h"

namespace paint {

class Pic;
class Layer;
class TModalForm;

// The window's view: a picture view with no operations of its own.
class c_modal_ui : public c_pic_view {
 public:
  using c_pic_view::c_pic_view;
};

class TModalCtrl : public sgui::TWinControl2 {
 public:
  TModalCtrl(TModalForm* form, Pic* pic);
  ~TModalCtrl() override;

  void WndProc(TMessage& msg) override;
  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
  void Resized() override;

  // The source point under picture point (x, y) with the current parameters.
  Pos2d source_point(double x, double y) const;

  std::unique_ptr<c_modal_ui> view;
  int last_x = 0, last_y = 0;
  TModalForm* form;
  transform_params params;
  transform_params rendered{0, 0, 1, 0};
  unsigned char ctrl_at_press = 0, alt_at_press = 0;
  double scale_at_press = 1, angle_at_press = 0;
  Pos2d source_at_press;
  unsigned char render_complete = 1;

 private:
  // Moves the centre so that the source point under p is s0 again.
  void keep_in_place(const Pos2d& p, const Pos2d& s0);
};

class TModalForm : public TForm {
 public:
  // The form for the picture: client 976 x 767, the buttons in a panel on the right.
  explicit TModalForm(Pic* pic);
  ~TModalForm() override;

  TPanel* Panel1;
  TButton* ok_btn;
  TButton* cancel_btn;
  TModalCtrl* ctrl;
  Pic* pic;
  std::unique_ptr<c_transform_src> src;
  Layer* layer = nullptr;  // the transformed layer
};

// The caption of the window.
extern const char* const transform_caption;

// Lifts the picture's current layer; nothing without one.
void begin_transform(TModalForm* form);
// Puts the transformed content down with its undo step and deletes the source. All or nothing.
void commit_transform(TModalForm* form);
// One idle step of the open window: renders after a change, then redraws the view with a
// 300 ms budget. Returns whether the redraw is complete.
bool transform_idle(TModalCtrl* ctrl);

}  // namespace paint
