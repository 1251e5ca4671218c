#pragma once
// The roots of the dialogs, docking panels and tool option panels, and the modal dialog wrapper.
//
// Every such window is a pair of classes: a builder (T<Name>ObjectBase, derived from TQVUIObject)
// whose constructor creates the top-level window and every child at fixed bounds and keeps a
// pointer to each (the first is the top-level window, all null until built), and a behaviour
// class derived from the builder that adds handlers and overrides. The builder's destructor frees
// the top-level window only; the platform frees the children with it.
//
// c_gene_form shows a dialog modally at the place remembered under its key in the layout
// settings ("<key>.form_left", "<key>.form_top"); both keys are written back together after every
// close, so the left value alone says whether a place is stored.

#include "platform/ansi_string.h"
#include "platform/gui/component.h"

class TCustomForm;

class TQVObject : public TObject {
 public:
  // Idle work: *budget is the idle time left in milliseconds (a callee may lower it); a callee
  // with work left sets *done to 0.
  virtual void IdleUpdate(int* budget, unsigned char* done);
};

class TQVUIObject : public TQVObject {
 public:
  // Selects the mode whose tag is given (the brush tool options press the matching button).
  virtual void SetMode(signed char tag);
};

class c_gene_form {
 public:
  explicit c_gene_form(const AnsiString& key);
  virtual ~c_gene_form();
  c_gene_form(const c_gene_form&) = delete;
  c_gene_form& operator=(const c_gene_form&) = delete;

  const AnsiString key;

  // 1 for OK, 2 for Cancel or the close box; 2 without showing anything when form is null. Opens
  // centred when no place is stored or the stored place lies on no screen.
  int show_modal(TCustomForm* form);
};

// The value that marks a position key as never written.
constexpr int kNoStoredPosition = 2147483647;
