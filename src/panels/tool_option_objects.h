#pragma once
// The option panels of the floating tool windows: one object per tool family, made once by the
// tool data (through the application's tool services) and living as long as it.
//
// Each is a builder (T<Name>ToolObjectBase: the panel and its controls, in creation order) and a
// behaviour class (T<Name>ToolObject: bindings, lists, handlers) that is also the tool data's
// option object. Ownership: the object owns its panel. The application's tool selection parents
// the panel into a tool-option page and takes it out again; the object frees it when it goes,
// taking it out of a page that still hosts it first, so a panel never outlives the tool data.
// Sliders and check boxes show a setting as it was when the panel was built; mode buttons and
// lists are brought up to date only when the tool data hands the panel out (UpdateMode), and
// setting a button down or a list's item that way runs no handler.

#include <memory>

#include "foundation/ptrvector.h"
#include "panels/ui_object.h"
#include "tools/tool_services.h"

class TPanel;
class TSpeedButton;
class TLabel;
class TQVSlider;
class TQVSlider2;
class TQVCheckBox;
class TMenuList;
class TControl;

// The parts every builder shares: the panel, made first.
class c_option_panel_builder : public TQVUIObject {
 public:
  c_option_panel_builder(int width, int height);
  // Takes the panel out of its host, then frees it with its children.
  ~c_option_panel_builder() override;

  TPanel* panel = nullptr;

 protected:
  // Expires when a host that was freed took the panel with it.
  std::weak_ptr<void> panel_alive;

  TSpeedButton* new_button(int left, int top);
  TQVSlider* new_slider(int top);
  TQVSlider2* new_slider2(int top);
  TQVCheckBox* new_check(int top, const AnsiString& caption);
  TMenuList* new_list(int left, int top, int width);
  TLabel* new_label(int left, int top, const AnsiString& caption);
};

// The mode-button part of the behaviour classes: the buttons in set-up order (not owned).
class c_mode_buttons {
 public:
  ptrvector<TSpeedButton> mode_buttons;

  // Group 2, the click handler, the hint, Tag = value; the glyph from icon/<glyph>.bmp.
  void add(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph,
           TNotifyEvent click);
  // Sets down every button whose Tag is the value; runs no handler.
  void press(int value);
};

class TCBrushTool1ObjectBase : public c_option_panel_builder {
 public:
  TCBrushTool1ObjectBase();

  TSpeedButton* buttons[8] = {};  // row 1 then row 2, left to right
  TQVSlider* pressure = nullptr;
  TQVSlider* rot_symmetry = nullptr;
  TQVCheckBox* symmetry = nullptr;
};

class TCBrushTool1Object : public TCBrushTool1ObjectBase, public paint::c_tool_option_object {
 public:
  TCBrushTool1Object();

  c_mode_buttons modes;

  void AddModeButton(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph);
  void ModeButtonClick(TObject* sender);
  void SetMode(signed char tag) override;
  void SetMode(int mode) override { SetMode(static_cast<signed char>(mode)); }
  void UpdateMode() override;
  TWinControl* GetPanel() override;
};

class TCMagicWandToolObjectBase : public c_option_panel_builder {
 public:
  TCMagicWandToolObjectBase();

  TQVSlider* spare = nullptr;  // hidden
  TQVCheckBox* all_layers = nullptr;
  TMenuList* target = nullptr;
  TQVCheckBox* aa = nullptr;
  TQVSlider* tolerance = nullptr;
  TQVSlider* expand = nullptr;
  TQVCheckBox* use_size = nullptr;
  TQVSlider2* size = nullptr;
  TQVCheckBox* contiguous = nullptr;
  TLabel* pattern_label = nullptr;
  TMenuList* pattern = nullptr;
  TQVCheckBox* use_selection = nullptr;
  TQVCheckBox* close_gaps = nullptr;
  TQVSlider* gap_size = nullptr;
};

class TCMagicWandToolObject : public TCMagicWandToolObjectBase, public paint::c_tool_option_object {
 public:
  TCMagicWandToolObject();

  void ListChanged(TObject* sender);
  TWinControl* GetPanel() override;
};

class TBucketToolObjectBase : public c_option_panel_builder {
 public:
  TBucketToolObjectBase();

  TQVCheckBox* all_layers = nullptr;
  TMenuList* target = nullptr;
  TQVCheckBox* aa = nullptr;
  TQVSlider* tolerance = nullptr;
  TQVSlider* expand = nullptr;
  TQVCheckBox* use_size = nullptr;
  TQVSlider2* size = nullptr;
  TQVCheckBox* contiguous = nullptr;
  TQVSlider* opacity = nullptr;
  TLabel* pattern_label = nullptr;
  TMenuList* pattern = nullptr;
};

class TBucketToolObject : public TBucketToolObjectBase, public paint::c_tool_option_object {
 public:
  TBucketToolObject();

  void ListChanged(TObject* sender);
  TWinControl* GetPanel() override;
};

class TLassoToolObjectBase : public c_option_panel_builder {
 public:
  TLassoToolObjectBase();

  TSpeedButton* fill = nullptr;
  TSpeedButton* select = nullptr;
  TQVSlider* fill_opacity = nullptr;
  TQVSlider* erase_opacity = nullptr;
  TQVCheckBox* aa = nullptr;
  TLabel* pattern_label = nullptr;
  TMenuList* pattern = nullptr;
  TQVCheckBox* add = nullptr;
};

class TLassoToolObject : public TLassoToolObjectBase, public paint::c_tool_option_object {
 public:
  TLassoToolObject();

  c_mode_buttons modes;

  void AddModeButton(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph);
  void ModeButtonClick(TObject* sender);
  void ListChanged(TObject* sender);
  void UpdateMode() override;
  TWinControl* GetPanel() override;
};

class TShapeToolObjectBase : public c_option_panel_builder {
 public:
  TShapeToolObjectBase();

  TSpeedButton* buttons[10] = {};  // row 1 (selecting) then row 2 (filling)
  TQVSlider* opacity = nullptr;
  TQVSlider* erase_opacity = nullptr;
  TQVCheckBox* aa = nullptr;
  TLabel* pattern_label = nullptr;
  TMenuList* pattern = nullptr;
};

class TShapeToolObject : public TShapeToolObjectBase, public paint::c_tool_option_object {
 public:
  TShapeToolObject();

  c_mode_buttons modes;

  void AddModeButton(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph);
  void ModeButtonClick(TObject* sender);
  void ListChanged(TObject* sender);
  void UpdateMode() override;
  TWinControl* GetPanel() override;
};

class TVectorToolObjectBase : public c_option_panel_builder {
 public:
  TVectorToolObjectBase();

  // Rows of one, two, three and three.
  TSpeedButton* buttons[9] = {};
};

class TVectorToolObject : public TVectorToolObjectBase, public paint::c_tool_option_object {
 public:
  TVectorToolObject();

  c_mode_buttons modes;

  void AddModeButton(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph);
  void ModeButtonClick(TObject* sender);
  void UpdateMode() override;
  TWinControl* GetPanel() override;
};

class TGradationToolObjectBase : public c_option_panel_builder {
 public:
  TGradationToolObjectBase();

  TSpeedButton* linear = nullptr;
  TSpeedButton* circular = nullptr;
  TMenuList* blend = nullptr;
  TMenuList* colors = nullptr;
  TQVSlider* opacity = nullptr;
  TQVSlider* spare = nullptr;  // hidden
};

class TGradationToolObject : public TGradationToolObjectBase, public paint::c_tool_option_object {
 public:
  TGradationToolObject();

  c_mode_buttons modes;

  void AddModeButton(TSpeedButton* button, int value, const AnsiString& hint, const AnsiString& glyph);
  void ModeButtonClick(TObject* sender);
  void ListChanged(TObject* sender);
  void UpdateMode() override;
  TWinControl* GetPanel() override;
};

class TSpuitToolObjectBase : public c_option_panel_builder {
 public:
  TSpuitToolObjectBase();

  TMenuList* target = nullptr;
};

class TSpuitToolObject : public TSpuitToolObjectBase, public paint::c_tool_option_object {
 public:
  TSpuitToolObject();

  void ListChanged(TObject* sender);
  void UpdateMode() override;
  TWinControl* GetPanel() override;
};

// The empty panel shown for tools without options.
class c_host_option_object : public c_option_panel_builder, public paint::c_tool_option_object {
 public:
  c_host_option_object();
  TWinControl* GetPanel() override;
};

// The object of a kind, as the application's tool services make them for the tool data.
std::unique_ptr<paint::c_tool_option_object> create_tool_option_object(paint::tool_option_kind kind);
