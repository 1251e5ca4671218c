#pragma once
// The two rename dialogs of the brush-set controls: a brush set's name and a stored brush's name.
// Each wrapper is a member of the application object for the whole run; execute builds the
// dialog, shows it with the edit focused (Enter is OK, Esc Cancel), renames in place on OK and
// returns the modal result. Without the set or brush it returns 2 at once and shows nothing.

#include "panels/ui_object.h"

class TForm;
class TLabel;
class TEdit;
class TButton;

namespace paint {

class c_brush;
class c_brush_set;

class TBrushSetFormObjectBase : public TQVUIObject {
 public:
  TBrushSetFormObjectBase();
  ~TBrushSetFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* name_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TEdit* name_edit = nullptr;

 protected:
  // The custom-brush builder makes the same controls in its own form.
  TBrushSetFormObjectBase(int width, int height, const char* caption);
};

class TBrushSetFormObject : public TBrushSetFormObjectBase {};

class TCustomBrushFormObjectBase : public TBrushSetFormObjectBase {
 public:
  TCustomBrushFormObjectBase();
};

class TCustomBrushFormObject : public TCustomBrushFormObjectBase {};

class c_brush_set_form : public c_gene_form {
 public:
  c_brush_set_form() : c_gene_form("brush_set_dialog") {}
  int execute(c_brush_set* set);
  TBrushSetFormObject* object = nullptr;  // while execute runs
};

class c_custom_brush_form : public c_gene_form {
 public:
  c_custom_brush_form() : c_gene_form("custom_brush_dialog") {}
  // The edit starts with the brush's name, or default_name when the brush has none.
  int execute(c_brush* brush, const AnsiString& default_name);
  TCustomBrushFormObject* object = nullptr;  // while execute runs
};

}  // namespace paint
