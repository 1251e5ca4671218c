#pragma once
// The Qt side of a windowed control: the widget of a control that draws itself, and the event
// filter that routes the input of a wrapped Qt control (button, edit line) into its WndProc.

#include <QObject>
#include <QWidget>

#include "platform/gui/controls.h"

class c_control_widget : public QWidget {
 public:
  explicit c_control_widget(TWinControl* owner);
  TWinControl* owner() const { return owner_; }
  // The control is going away: events that still arrive are Qt's alone.
  void detach() { owner_ = nullptr; }
  // Tab navigation from this widget.
  bool move_focus(bool next) { return focusNextPrevChild(next); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;

 private:
  TWinControl* owner_;
};

class c_native_filter : public QObject {
 public:
  explicit c_native_filter(TWinControl* owner);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TWinControl* owner_;
};

#include "platform/hook.h"

// Deletes a widget of a freed control: at once, or, while a call from Qt into the program runs
// (the widget may be inside its own event), hidden and cut off from its signals now and deleted
// once the event loop is back.
void dispose_widget(QWidget* w);

// Shows a control's cursor on its widget (cursors.h says what each id shows); tests replace it.
extern hook<void(QWidget* w, TCursor c)> control_cursor_hook;
inline void apply_control_cursor(QWidget* w, TCursor c) { control_cursor_hook(w, c); }
