#pragma once
// The small dialogs that ask for one value: the selection amount (its wrapper,
// c_select_expand_form, is in dialog_forms.h), a layer's name, a channel's name, the layer
// palette's thumbnail size and the custom grid's two ratio texts.

#include "panels/ui_object.h"

class TForm;
class TLabel;
class TEdit;
class TMemo;
class TButton;
class TQVSlider;

namespace paint {

class CLayer;
class AlphaChannel;

class TSelectExpandFormObjectBase : public TQVUIObject {
 public:
  TSelectExpandFormObjectBase();
  ~TSelectExpandFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* amount_label = nullptr;
  TEdit* amount_edit = nullptr;
  TButton* ok_button = nullptr;  // no modal result of its own: OkClick closes with 1
  TButton* cancel_button = nullptr;
};

class TSelectExpandFormObject : public TSelectExpandFormObjectBase {
 public:
  TSelectExpandFormObject();
  void OkClick(TObject* sender);
};

class TLayerOptionFormObjectBase : public TQVUIObject {
 public:
  TLayerOptionFormObjectBase();
  ~TLayerOptionFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* name_label = nullptr;
  TEdit* name_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};

class TLayerOptionFormObject : public TLayerOptionFormObjectBase {};

class TChannelOptionFormObjectBase : public TQVUIObject {
 public:
  TChannelOptionFormObjectBase();
  ~TChannelOptionFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* name_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TEdit* name_edit = nullptr;
};

class TChannelOptionFormObject : public TChannelOptionFormObjectBase {};

class TLayerPalOptionFormObjectBase : public TQVUIObject {
 public:
  TLayerPalOptionFormObjectBase();
  ~TLayerPalOptionFormObjectBase() override;

  TForm* Form = nullptr;
  TQVSlider* size_slider = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};

class TLayerPalOptionFormObject : public TLayerPalOptionFormObjectBase {};

class TCustomGridFormObjectBase : public TQVUIObject {
 public:
  TCustomGridFormObjectBase();
  ~TCustomGridFormObjectBase() override;

  TForm* Form = nullptr;
  TLabel* label1 = nullptr;
  TLabel* label2 = nullptr;
  TMemo* memo1 = nullptr;
  TMemo* memo2 = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};

class TCustomGridFormObject : public TCustomGridFormObjectBase {};

// A layer's name; the caller renames the layer to name on 1.
class c_layer_option_form : public c_gene_form {
 public:
  c_layer_option_form() : c_gene_form("layer_option_dialog") {}
  // 2 at once, showing nothing, without a layer.
  int execute(CLayer* layer);
  AnsiString name;
  TLayerOptionFormObject* object = nullptr;  // while execute runs
};

// An alpha channel's name; the caller renames the channel to name on 1.
class c_channel_option_form : public c_gene_form {
 public:
  c_channel_option_form() : c_gene_form("channel_option_form") {}
  // 2 at once, showing nothing, without a channel.
  int execute(AlphaChannel* channel);
  AnsiString name;
  TChannelOptionFormObject* object = nullptr;  // while execute runs
};

// The thumbnail size of a layer palette, 20 to 100 (default 40), in the layout settings under
// "<prefix>.layer_thumbnail_size" ("layer_thumbnail_size" for an empty prefix).
class c_layer_pal_option_form : public c_gene_form {
 public:
  c_layer_pal_option_form() : c_gene_form("layer_pal_option_dialog") {}
  int execute(const AnsiString& key_prefix);
  TLayerPalOptionFormObject* object = nullptr;  // while execute runs
};

// The layout key of a palette's thumbnail size.
AnsiString layer_thumbnail_size_key(const AnsiString& key_prefix);

// The two ratio texts of the custom division grid; OK stores both as typed, line breaks and all.
class c_custom_grid_form : public c_gene_form {
 public:
  c_custom_grid_form() : c_gene_form("custom_grid_form") {}
  int execute();
  TCustomGridFormObject* object = nullptr;  // while execute runs
};

}  // namespace paint
