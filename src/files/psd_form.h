#pragma once
// The progress window every document reader and writer shows for its whole life, and the message
// box a reader raises for a file the user can do something about. Neither is a window here: the
// files library keeps the values and hands them to a window the interactive half installs through
// the hooks below. Without an application no window exists and the calls only keep the values.

#include <memory>

#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

// What a real progress window does with the values of PsdForm: a label at (10, 10) of 300 x 20,
// a bar at (10, 40) of 300 x 20 in a tool window of 330 x 100. Each repaint draws at once, since
// the load or save blocks the message loop.
class i_progress_window {
 public:
  virtual ~i_progress_window() = default;
  virtual void set_caption(const AnsiString& text) = 0;
  virtual void set_label(const AnsiString& text) = 0;
  virtual void set_bar(int position, int minimum, int maximum) = 0;
  virtual void repaint_bar() = 0;
  virtual void repaint_label() = 0;
  virtual void repaint() = 0;
};

// Shown from construction to destruction (when a window factory is installed).
class PsdForm {
 public:
  PsdForm();
  virtual ~PsdForm();
  PsdForm(const PsdForm&) = delete;
  PsdForm& operator=(const PsdForm&) = delete;

  void SetPosition(int position);
  int GetPosition() const { return position_; }
  void SetMin(int minimum);
  void SetMax(int maximum);
  void SetLabel(const AnsiString& text);
  const AnsiString& GetLabel() const { return label_; }
  void SetCaption(const AnsiString& text);
  const AnsiString& GetCaption() const { return caption_; }
  void RepaintBar();
  void RepaintLabel();
  void Repaint();

 private:
  void send_bar();

  std::unique_ptr<i_progress_window> window_;
  AnsiString label_, caption_;
  int position_ = 0, minimum_ = 0, maximum_ = 100;
};

}  // namespace paint

// Makes and shows a progress window; the default makes none.
extern hook<std::unique_ptr<paint::i_progress_window>()> make_progress_window;
