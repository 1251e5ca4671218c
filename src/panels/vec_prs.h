#pragma once
// The vector pressure editor: a small window showing the pressures along the outline of one pen
// stroke as a row of dots (four per outline item: the anchor's and the three quarter pressures of
// the segment after it), which the user drags up and down. The release draws the stroke anew with
// the edited pressures as one undo step.
//
// Ownership: the window is made once at start-up and kept in VecPrsForm; it owns its editor
// control. The stroke and the view are only referred to: the editor drops them when the stroke
// leaves its layer or is deleted, and when the view goes. Main thread only.

#include "document/pen_points.h"
#include "platform/gui/forms.h"
#include "widgets/control_bases.h"

namespace paint {

class PicView;

class TVecPrs : public sgui::TWinControl2, public pen_stroke_watcher {
 public:
  explicit TVecPrs(TComponent* owner);
  ~TVecPrs() override;

  void Draw() override;
  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void KeyPressed(WPARAM key) override;
  void pen_stroke_gone(c_pen_points* gone) override;

  // The stroke as the handlers may use it: null without a picture, and dropped once it is no
  // longer on the picture's current layer.
  c_pen_points* checked_stroke();
  // Sets one pressure from a press or drag at (x, y) in a control of height h.
  void set_pressure_at(int x, int y, int h);

  c_pen_points* stroke = nullptr;  // not owned
  PicView* view = nullptr;         // not owned
  int margin = 5;
  int step = 12;
  // The stroke as it was at the press, for the undo step of the release; owned.
  c_pen_points* before = nullptr;
};

class TVecPrsForm : public TForm {
 public:
  explicit TVecPrsForm(TComponent* owner);
  ~TVecPrsForm() override;
  void FormCreate();
  void FormDestroy() {}

  TVecPrs* editor = nullptr;  // owned through the form
};

extern TVecPrsForm* VecPrsForm;
// Makes the window (once).
TVecPrsForm* create_vec_prs_form();

// Shows the stroke in the editor, when the window exists.
void vec_prs_set_stroke(PicView* view, c_pen_points* stroke);
// The view goes: the editor forgets it.
void vec_prs_forget_view(PicView* view);

// The pressure of a y position in a control of height h, and the row of a pressure.
double vec_prs_pressure_of(int y, int h);
int vec_prs_row_of(double pressure, int h);

}  // namespace paint
