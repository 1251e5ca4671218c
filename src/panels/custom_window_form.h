#pragma once
// The custom tool window dialog: which panels one of the four user-defined tool windows
// ("custom1" to "custom4") holds. The result is a panels text, the keyword of each ticked panel
// followed by a blank in a fixed order, from which the application builds the window.
//
// The ticks shown belong to the window picked in the list; picking another one discards them and
// shows that window's panels (the texts the windows had when the dialog opened). The page box is
// shown only in note-book mode; hidden, it still reads and writes its keyword.

#include <array>

#include "panels/ui_object.h"

class TForm;
class TButton;
class TMenuList;
class TQVCheckBox;

namespace paint {

class TCreateCustomFormObjectBase : public TQVUIObject {
 public:
  static constexpr int kBoxCount = 13;

  TCreateCustomFormObjectBase();
  ~TCreateCustomFormObjectBase() override;

  TForm* Form = nullptr;
  TMenuList* window_list = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  // In creation order: colour, brush, brush set, layer, tool option, navigator, brush image,
  // texture, keys, ruler, text, page, channel.
  std::array<TQVCheckBox*, kBoxCount> boxes{};
};

class TCreateCustomFormObject : public TCreateCustomFormObjectBase {};

class c_create_custom_form : public c_gene_form {
 public:
  c_create_custom_form();
  ~c_create_custom_form() override;

  // On 1: panels and window_name.
  int execute();
  // Ticks exactly the boxes whose keyword occurs in the text.
  void check_panels(const AnsiString& text);
  // The window list's pick: the ticks of the picked window's panels.
  void on_window_changed(TObject* sender);
  // The panels text of the ticked boxes.
  AnsiString ticked_panels() const;

  TCreateCustomFormObject* object;  // owned
  AnsiString panels;
  AnsiString window_name;
  // The panels texts of custom windows 1 to 4 when the dialog opened ("" for none).
  std::array<AnsiString, 4> custom_panels;
};

// The panels text of custom window i (1 to 4); false when the window does not exist.
bool custom_window_panels(int i, AnsiString& text);

}  // namespace paint
