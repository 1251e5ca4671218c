#pragma once
// The wrappers of the dialogs the application's commands open: preferences, new canvas, save for
// web, tone curves and the selection amount. Each execute builds its dialog, shows it at the place
// remembered under its key, returns the modal result (1 OK, 2 Cancel) and, on 1 only, leaves the
// chosen values in the wrapper's fields or the settings; callers apply them only on 1. While an
// execute runs, the wrapper's object points at the dialog's form object (null otherwise).
//
// A typed number is converted strictly: a malformed one raised by a change handler shows the
// platform's error box and the dialog stays open; raised on OK it leaves execute with the values
// stored before it kept and the later ones not, and reaches whoever opened the dialog.
//
// dialog_answer answers for a dialog instead of a person when a test installs it (filling the
// fields as a user would); uninstalled, every dialog is shown.

#include "panels/option_form.h"
#include "panels/ui_object.h"
#include "platform/hook.h"

namespace paint {

class Filter;
class Pic;
class TNewFormObject;
class TSaveWebFormObject;
class TToneCurveFormObject;
class TSelectExpandFormObject;

// The answer for a dialog: the wrapper and which of its executes runs.
extern hook<int(c_gene_form& form, const char* entry)> dialog_answer;

// The new-canvas dialog: name, width, height and resolution, and the sizes of
// "config/preset_sizes.txt" (written with two sizes when missing).
class c_new_form : public c_gene_form {
 public:
  c_new_form() : c_gene_form("new_dialog") {}
  // On 1: name, then the new-canvas width, height and resolution settings (20001-20003), in
  // that order.
  int execute();
  // The preset field changed (picked or typed): its first two numbers go to width and height
  // when both are above 0.
  void on_preset_changed(TObject* sender);
  // The last accepted name, shown again at the next opening.
  AnsiString name;
  TNewFormObject* object = nullptr;
};

// The export size of a picture, as a scale in percent or a width or height that keeps the
// picture's proportions; no side beyond 30000 pixels.
class c_save_web_form : public c_gene_form {
 public:
  c_save_web_form() : c_gene_form("save_web_form") {}
  // On 1 width and height hold the chosen size of the picture's image, each 1 to 30000.
  int execute(Pic* picture);
  // One of the three fields changed by the user: the other two follow.
  void on_size_changed(TObject* sender);
  Pic* pic = nullptr;
  int width = 0;
  int height = 0;
  TSaveWebFormObject* object = nullptr;
};

// The curve dialogs over a filter of the current layer: each curve edit rewrites the filter's
// tables and restarts its preview; the caller commits or reverts the filter.
class c_tone_curve_form : public c_gene_form {
 public:
  c_tone_curve_form() : c_gene_form("tone_curve_dialog") {}
  int execute_rgb(Filter* filter);
  int execute_hsv(Filter* filter);
  void on_rgb_curve_changed(TObject* sender);
  void on_hsv_curve_changed(TObject* sender);
  void on_channel_changed(TObject* sender);
  Filter* filter = nullptr;  // while an execute runs
  TToneCurveFormObject* object = nullptr;
};

// One amount for the expand and contract selection commands; both share one remembered place.
class c_select_expand_form : public c_gene_form {
 public:
  c_select_expand_form() : c_gene_form("select_expand_dialog") {}
  // On 1 amount holds the number typed in (either sign).
  int execute_expand();
  int execute_shrink();
  int amount = 0;
  TSelectExpandFormObject* object = nullptr;
};

}  // namespace paint
