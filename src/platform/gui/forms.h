#pragma once
// Forms: the program's top-level windows. A form is a frame (the window of the window system,
// holding the menu bar when there is one) around a client control that draws itself.
//
// Bounds: Left and Top place the frame on the screen; ClientWidth and ClientHeight are the
// client area's size; Width and Height add the menu bar and a fixed frame allowance of the
// border style. The allowance does not depend on the window manager's decorations, so bounds
// that are saved and set again come back exactly, shown or hidden. A form that is shown at a
// place that lies on no screen is centred on the primary screen instead.
//
// Closing: Close asks OnCloseQuery, then OnClose with the action (hide by default); closing the
// main form ends the application. ShowModal runs a nested loop until ModalResult is set (a
// button's ModalResult, or 2 for the close box) and returns it; modal_dialog_hook answers
// instead in tests.

#include "platform/gui/controls.h"
#include "platform/hook.h"

class TMainMenu;
class QMenuBar;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderIcons = uint8_t;
constexpr TBorderIcons biSystemMenu = 0x01;
constexpr TBorderIcons biMinimize = 0x02;
constexpr TBorderIcons biMaximize = 0x04;
constexpr TBorderIcons biHelp = 0x08;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& can_close)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  void AfterConstruction() override;
  void BeforeDestruction() override;

  TCanvas* Canvas() { return canvas_.get(); }

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons i);
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle s);
  TPosition Position = poDesigned;
  TWindowState WindowState() const;
  void SetWindowState(TWindowState s);
  bool KeyPreview = false;

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* m);

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult r);
  int ShowModal();
  // The modal loop itself (what ShowModal runs when no hook answers).
  int run_modal();
  bool Modal() const { return modal_; }
  void Close();
  bool CloseQuery();
  // Frees the form once the event being handled is done.
  void Release();
  // The window has the focus.
  bool Active() const;
  TWinControl* ActiveControl() const;

  int ClientWidth() const override { return client_w_; }
  int ClientHeight() const override { return client_h_; }
  void SetClientWidth(int w) override;
  void SetClientHeight(int h) override;
  TPoint ClientOrigin() const override;
  void SetVisible(bool v) override;
  void SetText(const AnsiString& s) override;
  // Bounds read from a layout file: moved, and shrunk where they must be, into the screen's work
  // area (fit_into_work_area, screen.h).
  void SetBoundsOnScreen(int left, int top, int width, int height);

  QWidget* window_widget() const override { return frame_; }
  QWidget* client_widget() const override { return widget_; }
  // The frame's widget reported an event (close box, move, resize, activation).
  bool frame_event(QEvent* e);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void WndProc(TMessage& msg) override;
  void DefaultHandler(TMessage& msg) override;

  // The frame allowance of a border style: the difference between Width and ClientWidth, and
  // between Height and ClientHeight (menu bar not counted).
  static SIZE frame_allowance(TFormBorderStyle s);
  // The frame the window manager last drew around a window of that border style: how much wider
  // and taller than its client area (menu bar included) the window shows; {0, 0} until one was
  // framed. It can exceed the frame allowance, so bounds fitted to the work area by the allowance
  // alone can reach past it. Window managers frame the border styles differently.
  static SIZE window_system_frame(TFormBorderStyle s);
  // Notes the frame a window of that border style got; when it differs from the one noted before,
  // every form hears of it (window_system_frame_changed).
  static void note_window_system_frame(TFormBorderStyle s, SIZE frame);

 protected:
  virtual void Paint();
  void PaintWindow() override { Paint(); }
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  // The window manager frames windows of that border style differently from before (the first
  // time one shows, the frame becomes known): a form that fitted its bounds to the screen by that
  // frame may fit them again. Nothing by default.
  virtual void window_system_frame_changed(TFormBorderStyle) {}
  void apply_geometry() override;

 private:
  void apply_window_flags();
  // A tool window belongs to the main form, as an owned window does: the window manager keeps it
  // above the main form and hides it with it.
  void keep_above_main_form();
  void place_for_show();
  int menu_height() const;
  void layout_frame();

  QWidget* frame_ = nullptr;
  QObject* frame_filter_ = nullptr;
  TMainMenu* menu_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
  TFormBorderStyle border_style_ = bsSizeable;
  TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle form_style_ = fsNormal;
  TModalResult modal_result_ = mrNone;
  bool modal_ = false;
  void* modal_loop_ = nullptr;
  int client_w_ = 0;
  int client_h_ = 0;
  bool placing_ = false;
  bool shown_once_ = false;
  // Shown, and no place reported by the window system since.
  bool settling_ = false;
  // Placed again, since it was shown, because its inside stood where its frame was asked to.
  bool placed_again_ = false;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Answers ShowModal; the default runs the form's modal loop.
extern hook<int(TCustomForm& form)> modal_dialog_hook;
// The real modal loop, for a hook that wants to run it after preparing the form.
int run_modal_loop(TCustomForm& form);

// The forms that exist, in creation order.
int form_count();
TCustomForm* form_at(int i);

// For its life, a modal window (a dialog's form, a message box, a file dialog) stands above every
// window of the program, as a window owned by the one that asked for it does: it stays on top,
// belongs to the program's window that has the focus (else the first shown form that is no tool
// window), which the window manager keeps it over, and the program's other stay-on-top windows
// (tool windows, the tool box) step out of the stay-on-top layer until the last modal window is
// gone, so that a click on one of them cannot bring it over the modal window.
class c_modal_window_scope {
 public:
  explicit c_modal_window_scope(QWidget* window);
  ~c_modal_window_scope();
  c_modal_window_scope(const c_modal_window_scope&) = delete;
  c_modal_window_scope& operator=(const c_modal_window_scope&) = delete;
};

// Shows a top-level window frame. With contents_after, the frame's own child widgets are shown
// only once the frame itself is: Qt shows a window's children before the window, and the first
// widget a process shows makes the platform's accessibility bridge, which connects to the session
// bus and waits for it (without a bus, until the bus's autolaunch has failed). The first window
// the program shows goes on screen before that wait; its contents are shown in the same call,
// before anything is painted. Children hidden before stay hidden.
void show_window_frame(QWidget* frame, bool contents_after);
