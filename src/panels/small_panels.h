#pragma once
// Four small docking panels of the tool windows: the key panel (what a click does while a
// modifier is held), the page panel (note-book pages, built only in note-book mode), the text
// panel (what the letter brush draws) and the ruler panel (ruler kind, grid divisions).
//
// Each is a builder (T<Name>ObjectBase: the panel and its controls at fixed bounds) and a
// behaviour class (T<Name>Object) that fills and wires them. The object owns its panel and frees
// it, out of its host first, when it goes (a host freed first takes the panel along). None keeps
// a picture or registers a listener; their state lives in the settings.

#include <memory>
#include <vector>

#include "panels/ui_object.h"
#include "platform/hook.h"

class TPanel;
class TLabel;
class TMenuList;
class TComboBox;
class TMemo;
class TQVCheckBox;
class TQVSlider;
class TSpeedButton;
class TQVButton;
class TWinControl;

// The panel every builder makes first; it is freed with the builder.
class c_panel_builder : public TQVUIObject {
 public:
  c_panel_builder(int width, int height);
  ~c_panel_builder() override;

  TPanel* panel = nullptr;

 protected:
  TLabel* new_label(int left, int top, const AnsiString& caption);
  TMenuList* new_list(int left, int top, int width, int height);
  TQVCheckBox* new_check(int left, int top, const AnsiString& caption);
  TQVSlider* new_slider(int left, int top, int width, int height);

 private:
  std::weak_ptr<void> panel_alive_;
};

// --- key panel ---------------------------------------------------------------------------------

class TKeyCtrlObjectBase : public c_panel_builder {
 public:
  TKeyCtrlObjectBase();

  TLabel* ctrl_label = nullptr;
  TMenuList* ctrl_list = nullptr;
  TLabel* shift_label = nullptr;
  TMenuList* shift_list = nullptr;
  TLabel* alt_label = nullptr;
  TMenuList* alt_list = nullptr;
  TLabel* alt_space_label = nullptr;
  TMenuList* alt_space_list = nullptr;
  TLabel* muhenkan_label = nullptr;
  TMenuList* muhenkan_list = nullptr;
};

class TKeyCtrlObject : public TKeyCtrlObjectBase {
 public:
  // Fills the lists and applies the stored click actions (the table's defaults without them).
  TKeyCtrlObject();

  // Retargets the list's modifier binding of the tool data and stores the list's value.
  void ListChange(TObject* sender);
};

// --- page panel (note-book mode only) ----------------------------------------------------------

class TPageCtrlObjectBase : public c_panel_builder {
 public:
  TPageCtrlObjectBase();

  TQVSlider* spare = nullptr;  // hidden
  TQVButton* prev = nullptr;
  TQVButton* next = nullptr;
  TQVSlider* html_scale = nullptr;   // top 152
  TQVSlider* page_width = nullptr;   // top 72
  TQVSlider* page_height = nullptr;  // top 100
  TMenuList* books = nullptr;
};

class TPageCtrlObject : public TPageCtrlObjectBase {
 public:
  TPageCtrlObject();
};

// --- text panel --------------------------------------------------------------------------------

// The font families of the window platform, listed once per run for every text panel.
extern hook<std::vector<AnsiString>()> list_font_families;

class TTextCtrlObjectBase : public c_panel_builder {
 public:
  TTextCtrlObjectBase();

  TLabel* font_label = nullptr;
  TComboBox* fonts = nullptr;
  TMemo* memo = nullptr;
  TQVCheckBox* bold = nullptr;    // hidden
  TQVCheckBox* italic = nullptr;
  TQVCheckBox* repeat = nullptr;  // setting 30510
};

class TTextCtrlObject : public TTextCtrlObjectBase {
 public:
  TTextCtrlObject();

  // The shared list (made the first time in the run) put into the font box.
  void FillFonts();
};

// The shared font-name list; empty until the first text panel fills its box.
const std::vector<AnsiString>& shared_font_names();

// --- ruler panel -------------------------------------------------------------------------------

class TRulerCtrlObjectBase : public c_panel_builder {
 public:
  TRulerCtrlObjectBase();

  TMenuList* kinds = nullptr;
  TLabel* kind_label = nullptr;
  TQVSlider* divisions1 = nullptr;  // 30502
  TQVSlider* divisions2 = nullptr;  // 30503
  TSpeedButton* custom = nullptr;
  TQVCheckBox* ruler = nullptr;
};

class TRulerCtrlObject : public TRulerCtrlObjectBase {
 public:
  TRulerCtrlObject();

  // The custom grid dialog; OK turns the custom grid on.
  void CustomClick();
};
