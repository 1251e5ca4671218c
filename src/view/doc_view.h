#pragma once
// A document view: the picture, the interactive canvas view that shows it, and the window control
// the view draws on and takes its input from. The UI manager places the control in a document
// window and keeps the list of views; the application drives their idle redraw through idle().
//
// Ownership: the document view owns the canvas view, the control and (after the canvas view is
// gone) the view's tablet object; the picture belongs to the application. The control refers to
// the canvas view without owning it.

#include <cstdint>

#include "platform/hook.h"
#include "widgets/control_bases.h"

namespace paint {

class CPicture;
class Pic;
class PicView;
class CanvasView;
class c_pic_view;
class c_view;

// The canvas control: routes pointer, wheel and tablet proximity messages to its view. Every
// operation does nothing while the view is not set.
class TCUI : public sgui::TWinControl2 {
 public:
  TCUI();
  ~TCUI() override;

  void WndProc(TMessage& msg) override;
  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void RightDown(int x, int y, WPARAM keys) override;
  void RightDrag(int x, int y, WPARAM keys) override;
  void RightUp(int x, int y, WPARAM keys) override;
  void MouseHover(int x, int y, WPARAM keys) override;
  void Draw() override;
  void Resized() override;
  virtual void Spare() {}

  CanvasView* view = nullptr;  // not owned
  Pic* pic = nullptr;          // not owned
  c_view* owner = nullptr;
};

class c_view {
 public:
  explicit c_view(Pic* pic);
  virtual ~c_view();
  c_view(const c_view&) = delete;
  c_view& operator=(const c_view&) = delete;

  // Each accepts a null document view: null, 0.0 or false.
  static PicView* get_view(const c_view* v);
  static Pic* get_pic(const c_view* v);
  static double get_angle(const c_view* v);
  static bool is_h_mirrored(const c_view* v);
  CanvasView* canvas_view() const { return view; }

  // The cursor through set_view_cursor; show_cursor is what it does by default: the control's
  // cursor and the cursor of the window that holds this view.
  void set_cursor(int cursor);
  void show_cursor(int cursor);
  // The view's idle step, then the linked companion view kept in step.
  void idle(int& budget_ms, bool& done);

  CanvasView* view = nullptr;  // owned
  Pic* pic = nullptr;          // not owned
  TCUI* control = nullptr;     // owned
  int32_t number = 0;
};

// How the application reaches a document view: its picture, its canvas view, a new view of a
// picture, and the cursor it shows (on its control and on the window that holds it). The defaults
// are the document view's own answers; tests that stand fake views in install their own.
extern hook<CPicture*(c_view* view)> view_picture;
extern hook<PicView*(c_view* view)> view_canvas;
extern hook<c_view*(Pic* pic)> new_document_view;
extern hook<void(c_view* view, int cursor)> set_view_cursor;
// Where a new document view goes and the number it gets: the UI manager's (the current document
// window's strip and a count from 0 when there is no manager). Tests count them here.
extern hook<void(c_view* view)> attach_view;
extern hook<int()> next_view_number;
// The application's companion-view step: the other view shows the opposite horizontal mirror, the
// same centre and angle, and the zoom scaled to its client size.
void sync_mirror_view(c_pic_view* view, c_pic_view* other);
// Links a companion view and brings it in step at once; nothing on a null view. A view that is
// deleted is unlinked from every view that keeps it as companion.
void LinkMirrorView(c_pic_view* view, c_pic_view* other);
// A closed view stops being the view's companion (the view may be null).
void forget_mirror_view(c_pic_view* view, const PicView* closed);
// The canvas view turns to another picture: its open stroke ends, its tool owner releases the
// old picture's pending path and follows, strokes picked on the old picture are forgotten, and
// the canvas control and document view it draws for show the new picture too.
void follow_view_picture(CanvasView* view, Pic* shown);

}  // namespace paint
