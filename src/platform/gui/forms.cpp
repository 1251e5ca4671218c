/*
 * Runs top-level forms on Qt windows. Each form has an outer frame widget and an inner client
 * widget; size changes made by the program go through apply_geometry to the frame, and those made
 * by the user or window system come back through frame_event into the same fields. The placing_
 * flag keeps the two directions from feeding each other. Closing passes through CloseQuery and
 * DoClose, for modal forms inside the loop of run_modal. The forms() list, in order of
 * construction, serves the searches over windows.
 */
#include "platform/gui/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/control_widget.h"
#include "platform/gui/guard.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/screen.h"
#include "platform/gui/stdctrls.h"
#include "platform/shown_text.h"

namespace {

std::vector<TCustomForm*>& forms() {
  static std::vector<TCustomForm*> v;
  return v;
}

// Passes the frame's events to the form. Once detached it lets events through untouched, so a
// frame being torn down cannot call into a form that is half destroyed.
class c_frame_filter : public QObject {
 public:
  explicit c_frame_filter(TCustomForm* f) : form_(f) {}
  void detach() { form_ = nullptr; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override { return form_ && form_->frame_event(e); }

 private:
  TCustomForm* form_;
};

// The descendant buttons of a control, depth first.
void collect_buttons(TWinControl* c, std::vector<TButton*>& out) {
  for (int i = 0; i < c->ControlCount(); ++i) {
    TControl* child = c->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(child)) out.push_back(b);
    if (auto* w = dynamic_cast<TWinControl*>(child)) collect_buttons(w, out);
  }
}

bool on_some_screen(const TRect& r) {
  // At least one pixel each way, so that a window without size still counts as being somewhere.
  const QRect q(r.Left, r.Top, std::max(r.Width(), 1), std::max(r.Height(), 1));
  for (QScreen* s : QGuiApplication::screens())
    if (s->geometry().intersects(q)) return true;
  return false;
}

bool is_tool_style(TFormBorderStyle s) { return s == bsToolWindow || s == bsSizeToolWin; }

// The program's window a modal window is shown over: the one with the focus, else the first shown
// form that is no tool window (the document window that was there first).
QWindow* modal_owner(QWidget* modal) {
  // The window found here becomes the transient parent of the modal one. Forms placed inside
  // another control are passed over, since their frame is not a window of its own.
  QWindow* focused = QGuiApplication::focusWindow();
  if (focused && focused != modal->windowHandle() && focused->isVisible()) return focused;
  for (TCustomForm* f : forms()) {
    QWidget* frame = f->window_widget();
    if (f->Parent() || frame == modal || !frame->isVisible() || is_tool_style(f->BorderStyle())) continue;
    return frame->windowHandle();
  }
  return nullptr;
}

QRect primary_area() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1280, 1024);
}

}  // namespace

hook<int(TCustomForm&)> modal_dialog_hook(run_modal_loop);

int run_modal_loop(TCustomForm& form) { return form.run_modal(); }

int form_count() { return static_cast<int>(forms().size()); }
TCustomForm* form_at(int i) { return forms().at(static_cast<size_t>(i)); }

// Width and Height count a fixed frame per border style, whatever the window system really draws.
// A sizeable form with a client area of 320 x 240 and no menu is thus 328 x 267.
SIZE TCustomForm::frame_allowance(TFormBorderStyle s) {
  switch (s) {
    case bsNone: return SIZE{0, 0};
    case bsSingle:
    case bsDialog: return SIZE{6, 25};
    case bsToolWindow: return SIZE{6, 21};
    case bsSizeToolWin: return SIZE{8, 23};
    case bsSizeable:
    default: return SIZE{8, 27};
  }
}

namespace {
// Indexed directly by border style, so bsSizeToolWin has to stay the highest value of the
// enumeration. Zero means that no frame has been noted yet.
SIZE g_window_system_frames[bsSizeToolWin + 1] = {};
}  // namespace

SIZE TCustomForm::window_system_frame(TFormBorderStyle s) { return g_window_system_frames[s]; }

void TCustomForm::note_window_system_frame(TFormBorderStyle s, SIZE frame) {
  SIZE& noted = g_window_system_frames[s];
  // Most reports repeat a known frame; stopping here also ends the round when a form's reaction
  // leads to the same report again.
  if (noted.cx == frame.cx && noted.cy == frame.cy) return;
  noted = frame;
  // A form may move or resize others as it hears: the list is copied first.
  const std::vector<TCustomForm*> all = forms();
  // A form can be destroyed by the reaction of an earlier one. The search compares addresses only,
  // so a pointer left over in the copy is not dereferenced.
  for (TCustomForm* f : all)
    if (std::find(forms().begin(), forms().end(), f) != forms().end()) f->window_system_frame_changed(s);
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  visible_ = false;
  color_ = clBtnFace;
  create_widget();
  frame_ = new QWidget(nullptr);
  frame_->setAttribute(Qt::WA_DeleteOnClose, false);
  // Hints show over every window of the program, as the platform shows them: Qt's default shows
  // them only over the active window, and the tool box and the tool windows are seldom that.
  frame_->setAttribute(Qt::WA_AlwaysShowToolTips);
  frame_filter_ = new c_frame_filter(this);
  frame_->installEventFilter(frame_filter_);
  // The client widget becomes a child of the frame, which leaves room above it for a menu bar.
  widget_->setParent(frame_);
  widget_->show();
  apply_window_flags();
  forms().push_back(this);
  const SIZE a = frame_allowance(border_style_);
  // Adds the frame allowance so that the client area starts at 320 x 240.
  SetBounds(0, 0, 320 + a.cx, 240 + a.cy);
}

// The order counts. The form leaves the list first, so that searches no longer find it; a running
// modal loop is told to end; the children go while the widgets still exist; and the filter is
// detached before the frame is disposed of.
TCustomForm::~TCustomForm() {
  destroying_ = true;
  forms().erase(std::remove(forms().begin(), forms().end(), this), forms().end());
  if (Application) Application->form_destroyed(this);
  // Wakes run_modal, which then finds its lifetime token expired and returns without touching the
  // form.
  if (modal_loop_) static_cast<QEventLoop*>(modal_loop_)->exit();
  if (menu_) menu_->detach();
  menu_ = nullptr;
  destroy_children();
  static_cast<c_frame_filter*>(frame_filter_)->detach();
  // Qt deletes children with their parent, so the client widget is taken out before the frame
  // goes.
  if (widget_) widget_->setParent(nullptr);
  dispose_widget(frame_);
  frame_ = nullptr;
  menu_bar_ = nullptr;
  delete frame_filter_;
}

void TCustomForm::AfterConstruction() { DoCreate(); }

void TCustomForm::BeforeDestruction() {
  DoDestroy();
  TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::apply_window_flags() {
  if (!frame_ || parent_) return;
  Qt::WindowFlags f;
  switch (border_style_) {
    case bsNone: f = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
      f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (border_icons_ & biMinimize) f |= Qt::WindowMinimizeButtonHint;
      if (border_icons_ & biMaximize) f |= Qt::WindowMaximizeButtonHint;
      break;
  }
  if (form_style_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  // Changing the flags of a visible widget hides it in Qt, so the state is noted first and the
  // frame is shown again afterwards.
  const bool shown = frame_->isVisible();
  frame_->setWindowFlags(f);
  apply_geometry();
  if (shown) {
    keep_above_main_form();
    frame_->show();
  }
}

namespace {

// Counts nested modal windows. Only the outermost scope lowers the stay-on-top windows and only
// its end raises them again.
int g_modal_windows = 0;

// Guarded pointers, because a window may be destroyed while the modal one is open; its entry then
// reads as null and is skipped.
std::vector<QPointer<QWindow>>& stepped_down() {
  static std::vector<QPointer<QWindow>> v;
  return v;
}

}  // namespace

c_modal_window_scope::c_modal_window_scope(QWidget* window) {
  if (g_modal_windows++ == 0) {
    for (TCustomForm* f : forms()) {
      QWidget* frame = f->window_widget();
      QWindow* handle = frame ? frame->windowHandle() : nullptr;
      if (f->Parent() || frame == window || !handle || !(handle->flags() & Qt::WindowStaysOnTopHint)) continue;
      // Set on the native window rather than through the widget, whose setWindowFlags would hide
      // it.
      handle->setFlags(handle->flags() & ~Qt::WindowStaysOnTopHint);
      stepped_down().emplace_back(handle);
    }
  }
  // Asking for the id makes Qt create the native window; before that windowHandle() can be null.
  window->winId();
  if (QWindow* handle = window->windowHandle()) {
    handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    handle->setTransientParent(modal_owner(window));
  }
}

c_modal_window_scope::~c_modal_window_scope() {
  if (--g_modal_windows > 0) return;
  for (const QPointer<QWindow>& handle : stepped_down())
    if (handle) handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
  stepped_down().clear();
}

// Makes a tool window transient for the main form's window, which asks the window manager to keep
// it in front. Both native windows have to exist before they can be linked, hence the two winId
// calls.
void TCustomForm::keep_above_main_form() {
  if (!is_tool_style(border_style_)) return;
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main || main == this || !main->frame_ || main->parent_) return;
  frame_->winId();
  main->frame_->winId();
  frame_->windowHandle()->setTransientParent(main->frame_->windowHandle());
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == border_style_) return;
  // The client area keeps its size; the frame allowance changes Width and Height.
  const int cw = client_w_, ch = client_h_;
  border_style_ = s;
  // This already recomputes the client area from the old outer size, so the size saved above is
  // needed. Going from sizeable to dialog, 328 x 267 gives a client area of 322 x 242 for a
  // moment; the SetBounds below makes the form 326 x 265 and the client area 320 x 240 again.
  apply_window_flags();
  const SIZE a = frame_allowance(s);
  SetBounds(left_, top_, cw + a.cx, ch + a.cy + menu_height());
}

void TCustomForm::SetBorderIcons(TBorderIcons i) {
  border_icons_ = i;
  apply_window_flags();
}

void TCustomForm::SetFormStyle(TFormStyle s) {
  if (s == form_style_) return;
  form_style_ = s;
  apply_window_flags();
}

TWindowState TCustomForm::WindowState() const {
  if (frame_->isMinimized()) return wsMinimized;
  if (frame_->isMaximized()) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState s) {
  switch (s) {
    // Adds to the present state, so a maximised window remembers that it was maximised. The other
    // two cases replace the state outright.
    case wsMinimized: frame_->setWindowState(frame_->windowState() | Qt::WindowMinimized); break;
    case wsMaximized: frame_->setWindowState(Qt::WindowMaximized); break;
    default: frame_->setWindowState(Qt::WindowNoState); break;
  }
}

int TCustomForm::menu_height() const {
  // Asks isHidden, not isVisible: in a frame that is not shown yet the bar is not visible, but its
  // height must already count.
  if (!menu_bar_ || menu_bar_->isHidden()) return 0;
  return menu_bar_->sizeHint().height();
}

void TCustomForm::SetMenu(TMainMenu* m) {
  if (m == menu_) return;
  const int cw = client_w_, ch = client_h_;
  if (menu_) menu_->detach();
  menu_ = m;
  if (m) {
    if (!menu_bar_) {
      menu_bar_ = new QMenuBar(frame_);
      menu_bar_->setStyle(menu_bar_style());
    }
    // Keeps the bar inside the frame, where menu_height and layout_frame reckon with it.
    menu_bar_->setNativeMenuBar(false);
    menu_bar_->show();
    m->attach(menu_bar_, this);
  } else if (menu_bar_) {
    // The bar is kept for a later menu; while hidden it takes no height.
    menu_bar_->hide();
  }
  // Measured only after the menu is attached, since the bar's height hint depends on its contents.
  // The form grows or shrinks by the bar, and the client area stays as it was.
  const SIZE a = frame_allowance(border_style_);
  SetBounds(left_, top_, cw + a.cx, ch + a.cy + menu_height());
}

void TCustomForm::layout_frame() {
  const int mh = menu_height();
  if (menu_bar_ && mh > 0) menu_bar_->setGeometry(0, 0, client_w_, mh);
  widget_->setGeometry(0, mh, client_w_, client_h_);
}

// Derives the client area from the outer size and puts the frame there. Sizes too small for the
// allowance and the menu end at zero, not below.
void TCustomForm::apply_geometry() {
  if (!frame_) return;
  const SIZE a = parent_ ? SIZE{0, 0} : frame_allowance(border_style_);
  const int mh = menu_height();
  client_w_ = std::max(0, width_ - a.cx);
  client_h_ = std::max(0, height_ - a.cy - mh);
  // While this is set, frame_event drops move and resize events, which would otherwise be taken
  // for the user's doing. The local guard clears it also when something below throws.
  placing_ = true;
  struct reset {
    bool& b;
    ~reset() { b = false; }
  } r{placing_};
  const bool fixed = !parent_ && (border_style_ == bsSingle || border_style_ == bsDialog ||
                                  border_style_ == bsToolWindow || border_style_ == bsNone);
  if (fixed) {
    // Equal minimum and maximum sizes stop the user from resizing. They are renewed before the
    // resize below, which Qt would otherwise hold to the old limits.
    frame_->setMinimumSize(client_w_, client_h_ + mh);
    frame_->setMaximumSize(client_w_, client_h_ + mh);
  } else {
    frame_->setMinimumSize(0, 0);
    frame_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  frame_->move(left_, top_);
  frame_->resize(client_w_, client_h_ + mh);
  layout_frame();
  sync_bounds_from_widget();
}

void TCustomForm::SetClientWidth(int w) {
  const SIZE a = frame_allowance(border_style_);
  SetBounds(left_, top_, std::max(w, 0) + a.cx, height_);
}

void TCustomForm::SetClientHeight(int h) {
  const SIZE a = frame_allowance(border_style_);
  SetBounds(left_, top_, width_, std::max(h, 0) + a.cy + menu_height());
}

TPoint TCustomForm::ClientOrigin() const {
  const QPoint p = widget_->mapToGlobal(QPoint(0, 0));
  return TPoint(p.x(), p.y());
}

void TCustomForm::SetBoundsOnScreen(int left, int top, int width, int height) {
  const TRect b = fit_into_work_area(left, top, width, height);
  SetBounds(b.Left, b.Top, b.Width(), b.Height());
}

void TCustomForm::SetText(const AnsiString& s) {
  TWinControl::SetText(s);
  if (frame_) frame_->setWindowTitle(qstr(shown_text(s, shown_text_bytes)));
}

// Picks the place just before showing. A 328 x 267 form centred in an area of 1280 x 1024 at the
// origin lands at (476, 378).
void TCustomForm::place_for_show() {
  if (parent_) return;
  const QRect area = primary_area();
  auto centre_in = [&](const QRect& r) {
    SetBounds(r.x() + (r.width() - width_) / 2, r.y() + (r.height() - height_) / 2, width_, height_);
  };
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter: centre_in(area); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // Without an owner that is a form the main form is used, and if that is hidden, absent or
      // this form itself, the screen.
      TCustomForm* other = Position == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
      if (!other && Application) other = Application->MainForm();
      if (other && other != this && other->Visible()) centre_in(QRect(other->Left(), other->Top(), other->Width(), other->Height()));
      else centre_in(area);
      break;
    }
    default: break;
  }
  // A stored place on a screen that is no longer there would put the window out of reach.
  if (!on_some_screen(BoundsRect())) centre_in(area);
}

void TCustomForm::SetVisible(bool v) {
  if (parent_) {
    TWinControl::SetVisible(v);
    return;
  }
  if (v == visible_) {
    if (v) frame_->raise();
    return;
  }
  visible_ = v;
  if (v) {
    // Placed before DoShow, so an OnShow handler sees the final place and can still change it.
    place_for_show();
    DoShow();
    keep_above_main_form();
    // The first window the process shows is the one that waits for the accessibility bridge.
    static bool first_window = true;
    // Both flags are set before the frame shows, because the reports they govern can arrive during
    // the call.
    settling_ = true;
    placed_again_ = false;
    show_window_frame(frame_, first_window);
    first_window = false;
    frame_->raise();
    frame_->activateWindow();
    shown_once_ = true;
  } else {
    settling_ = false;
    frame_->hide();
    DoHide();
  }
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
}

void show_window_frame(QWidget* frame, bool contents_after) {
  if (!contents_after || frame->isVisible()) {
    frame->show();
    return;
  }
  // Remembers which children were meant to be seen. Those already hidden stay hidden, as showing
  // all of them afterwards would undo the form's own choice.
  std::vector<QWidget*> contents;
  for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->isHidden()) contents.push_back(child);
  for (QWidget* child : contents) child->hide();
  frame->show();
  for (QWidget* child : contents) child->show();
}

bool TCustomForm::Active() const { return frame_ && frame_->isActiveWindow(); }

TWinControl* TCustomForm::ActiveControl() const {
  TWinControl* c = control_of_widget(QApplication::focusWidget());
  return c && c->GetParentForm() == this ? c : nullptr;
}

void TCustomForm::SetModalResult(TModalResult r) {
  modal_result_ = r;
  // Setting mrNone does not end the loop, so a handler can take back a result. Outside a modal run
  // the value is merely stored.
  if (modal_loop_ && r != mrNone) static_cast<QEventLoop*>(modal_loop_)->exit();
}

int TCustomForm::ShowModal() {
  if (visible_ || modal_) throw Exception("Cannot make a visible window modal");
  // Goes through the hook, whose default ends in run_modal; a replacement can answer without
  // opening a loop.
  return modal_dialog_hook(*this);
}

// Shows the form and keeps running event loops until a result is accepted. CloseQuery or a close
// action of caNone can refuse a result, which resets it to mrNone and goes round again with the
// form still open.
int TCustomForm::run_modal() {
  modal_result_ = mrNone;
  modal_ = true;
  TCloseAction action = caHide;
  // Handlers run inside the loop may destroy the form, so this local token is checked before any
  // member is touched again.
  std::weak_ptr<void> alive = lifetime();
  frame_->setWindowModality(Qt::ApplicationModal);
  auto above = std::make_unique<c_modal_window_scope>(frame_);
  SetVisible(true);
  QEventLoop loop;
  modal_loop_ = &loop;
  for (;;) {
    // An OnShow handler may have set a result already, before modal_loop_ existed; waiting then
    // would never be ended by it.
    if (modal_result_ == mrNone && !(Application && Application->Terminated())) loop.exec();
    if (alive.expired()) return mrCancel;
    if (modal_result_ == mrNone) {
      // The application is ending: the dialog counts as cancelled.
      modal_result_ = mrCancel;
      break;
    }
    if (!CloseQuery()) {
      modal_result_ = mrNone;
      continue;
    }
    // Reset on each pass, so that a handler which refused last time starts from caHide again.
    action = caHide;
    DoClose(action);
    if (action == caNone) {
      modal_result_ = mrNone;
      continue;
    }
    break;
  }
  // The loop is a local variable, so the pointer to it must be cleared before this function ends.
  modal_loop_ = nullptr;
  SetVisible(false);
  // Released after the form is hidden, so the stay-on-top windows return only once the dialog is
  // out of the way.
  above.reset();
  frame_->setWindowModality(Qt::NonModal);
  // An ordinary window again, should the form show without being modal.
  if (QWindow* handle = frame_->windowHandle()) {
    // The frame widget's flags never received the stay-on-top added to the native window, so
    // copying them takes it off again, unless the form style asks for it.
    handle->setFlags(frame_->windowFlags());
    handle->setTransientParent(nullptr);
  }
  modal_ = false;
  const int result = modal_result_;
  if (action == caFree) Release();
  return result;
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

// A modal form only gets its result set here; run_modal then asks CloseQuery and DoClose itself,
// so the handlers are not called twice.
void TCustomForm::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whichever action the handler chose, apart from
  // caNone.
  if (Application && Application->MainForm() == this) {
    Hide();
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Hides now but frees from the event queue, so a form can release itself from one of its own
// handlers. The token covers a form that is released twice or destroyed in the meantime.
void TCustomForm::Release() {
  if (!qApp) return;
  std::weak_ptr<void> alive = lifetime();
  Hide();
  QMetaObject::invokeMethod(
      qApp,
      [this, alive] {
        if (!alive.expired()) guarded([&] { Free(); });
      },
      Qt::QueuedConnection);
}

void TCustomForm::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case CM_DIALOGKEY: {
      // Enter presses the default button, Esc the cancel button.
      std::vector<TButton*> buttons;
      collect_buttons(this, buttons);
      for (TButton* b : buttons) {
        const bool match = (msg.WParam == VK_RETURN && b->Default) || (msg.WParam == VK_ESCAPE && b->Cancel);
        // A matching button that is hidden or disabled does not end the search; a later one may
        // still take the key.
        if (match && b->Showing() && b->Enabled()) {
          b->Click();
          msg.Result = 1;
          return;
        }
      }
      break;
    }
    default: break;
  }
  TWinControl::WndProc(msg);
}

void TCustomForm::DefaultHandler(TMessage& msg) {
  if (msg.Msg == WM_SYSCOMMAND) {
    // The low four bits of the command are reserved for the system and are masked off before
    // comparing. SC_CLOSE becomes WM_CLOSE, which WndProc turns into Close.
    if ((msg.WParam & 0xFFF0) == SC_CLOSE) Perform(WM_CLOSE, 0, 0);
    else if ((msg.WParam & 0xFFF0) == SC_MINIMIZE) SetWindowState(wsMinimized);
    else if ((msg.WParam & 0xFFF0) == SC_MAXIMIZE) SetWindowState(wsMaximized);
    else if ((msg.WParam & 0xFFF0) == SC_RESTORE) SetWindowState(wsNormal);
    return;
  }
  TWinControl::DefaultHandler(msg);
}

// Translates what the window system did to the frame into messages and fields of the form.
// Returning true keeps the event from the frame widget.
bool TCustomForm::frame_event(QEvent* e) {
  bool consumed = false;
  guarded([&] {
    switch (e->type()) {
      case QEvent::Close:
        // Ignored so that Qt does not hide the window by itself; the form decides, through
        // SC_CLOSE, WM_CLOSE and Close.
        e->ignore();
        consumed = true;
        Perform(WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case QEvent::Move:
      case QEvent::Resize: {
        // A report that echoes the program's own placing tells nothing new, and some platforms
        // answer it at once with a frame of their own rather than the window manager's.
        if (parent_ || placing_) break;
        const QPoint p = frame_->pos();
        const bool moved = p.x() != left_ || p.y() != top_;
        if (frame_->isVisible()) {
          const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
          // Equal sizes mean that no decoration is known yet, so there is nothing to note.
          if (outer.size() != inner.size()) {
            note_window_system_frame(border_style_,
                                     SIZE{outer.width() - inner.width(), outer.height() - inner.height()});
            // Placed before the window manager told the frame it drew, the window can stand with
            // its inside where its frame was asked to be; now that the frame is known it is placed
            // again, once a showing, so that it stands where it stood when its place was kept.
            if (moved && !placed_again_ && inner.topLeft() == QPoint(left_, top_)) {
              // Asked for (100, 100) with a frame 4 wide at the left and 23 high at the top, such
              // a window has its inside at (100, 100) and its frame at (96, 77). The move puts the
              // frame itself at (100, 100), and placing_ hides the echo.
              placed_again_ = true;
              placing_ = true;
              frame_->move(left_, top_);
              placing_ = false;
              break;
            }
          }
        }
        const SIZE a = frame_allowance(border_style_);
        const int mh = menu_height();
        const int cw = frame_->width(), ch = std::max(0, frame_->height() - mh);
        // The first place reported once the window shows can be one the window manager passed
        // through while it took the window in (the corner of the screen): the window keeps the
        // place it asked for, and the window manager's next report counts.
        if (settling_ && e->type() == QEvent::Move && frame_->isVisible()) {
          // Used up by the first move report after showing, whether or not the place differs; a
          // resize leaves it set.
          settling_ = false;
          if (moved) break;
        }
        const bool sized = cw != client_w_ || ch != client_h_;
        // Reports that change nothing end here, so the form hears only of real moves and sizes.
        if (!moved && !sized) break;
        left_ = p.x();
        top_ = p.y();
        client_w_ = cw;
        client_h_ = ch;
        // Outer sizes are rebuilt from the fixed allowance, not the frame really drawn: a client
        // area of 400 x 300 in a sizeable form without a menu gives 408 x 327.
        width_ = cw + a.cx;
        height_ = ch + a.cy + mh;
        layout_frame();
        sync_bounds_from_widget();
        // Comes last, so that handlers find the fields and the layout up to date.
        report_window_pos(moved, sized);
        break;
      }
      case QEvent::WindowActivate:
        Perform(WM_ACTIVATE, WA_ACTIVE, 0);
        Activate();
        break;
      case QEvent::WindowDeactivate:
        Perform(WM_ACTIVATE, WA_INACTIVE, 0);
        Deactivate();
        break;
      case QEvent::WindowStateChange: {
        // The old state tells the step into the minimised state from other changes made while the
        // window is already minimised.
        auto* se = static_cast<QWindowStateChangeEvent*>(e);
        // The window system minimised the window itself; tell the form afterwards.
        if (frame_->isMinimized() && !(se->oldState() & Qt::WindowMinimized))
          Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Keys reach the frame when no control of the form has the focus.
        consumed = route_event(e);
        break;
      default: break;
    }
  }, this);
  return consumed;
}
