// The one-value dialogs: selection amount, layer name, channel name, layer palette thumbnail size
// and the custom grid's ratio texts.

#include "panels/one_value_forms.h"

#include <memory>

#include "document/layer.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "platform/gui/vcl_numbers.h"
#include "vector/grid.h"
#include "widgets/slider.h"

namespace paint {

// --- selection amount ----------------------------------------------------------------------------

TSelectExpandFormObjectBase::TSelectExpandFormObjectBase() {
  Form = make_dialog_form(292, 113, "選択範囲を拡張");
  amount_label = place<TLabel>(Form, 16, 20, 56, 16, "拡張量");
  // Each run builds a new form, so the box opens at 1 every time and an earlier amount is not
  // shown again.
  amount_edit = place<TEdit>(Form, 76, 16, 100, 21, "1");
  ok_button = place_button(Form, 196, 12, "OK", mrNone);
  cancel_button = place_button(Form, 196, 44, "Cancel", mrCancel);
}

TSelectExpandFormObjectBase::~TSelectExpandFormObjectBase() { FreeAndNil(Form); }

TSelectExpandFormObject::TSelectExpandFormObject() {
  ok_button->OnClick = [this](TObject* sender) { OkClick(sender); };
}

void TSelectExpandFormObject::OkClick(TObject*) { Form->SetModalResult(mrOk); }

namespace {

// Both public methods run through here with the same wrapper and differ only in the two texts, so
// the dialog belongs to one settings name and opens at one remembered place for both.
int run_amount_dialog(c_select_expand_form& form, const char* caption, const char* label) {
  auto o = std::make_unique<TSelectExpandFormObject>();
  // Declared after o and so destroyed before it: whatever this does to form.object at the end of
  // the run happens while the dialog object still exists. Keep the two in this order.
  run_pointer<TSelectExpandFormObject> running(form.object, o.get());
  o->Form->SetText(caption);
  o->amount_label->SetText(label);
  const int result = form.show_modal(o->Form);
  // The text is converted after the dialog has closed. Text that is no number, such as "abc",
  // throws EConvertError before the assignment, so amount keeps its earlier value and the caller
  // has to expect the exception. A sign is kept: "-7" gives -7.
  if (result == mrOk) form.amount = StrToInt(o->amount_edit->Text());
  return result;
}

}  // namespace

int c_select_expand_form::execute_expand() {
  // An installed dialog_answer replaces the whole dialog: no form is built and its return value is
  // the result. It receives this wrapper, so it can fill in amount itself, and the text tells it
  // which of the two methods was called.
  if (dialog_answer.installed()) return dialog_answer(*this, "execute_expand");
  return run_amount_dialog(*this, "選択範囲を拡張", "拡張量");
}

// The amount is not negated for shrinking: 3 typed here leaves amount at 3, as it would after
// execute_expand. The caller must know the direction from the method it called.
int c_select_expand_form::execute_shrink() {
  if (dialog_answer.installed()) return dialog_answer(*this, "execute_shrink");
  return run_amount_dialog(*this, "選択範囲を縮小", "縮小量");
}

// --- layer and channel names -----------------------------------------------------------------------

TLayerOptionFormObjectBase::TLayerOptionFormObjectBase() {
  Form = make_dialog_form(428, 127, "レイヤーオプション");
  name_label = place<TLabel>(Form, 16, 20, 84, 16, "レイヤー名：");
  name_edit = place<TEdit>(Form, 104, 16, 200, 21);
  ok_button = place_button(Form, 326, 12, "OK", mrOk);
  cancel_button = place_button(Form, 326, 44, "Cancel", mrCancel);
}

TLayerOptionFormObjectBase::~TLayerOptionFormObjectBase() { FreeAndNil(Form); }

int c_layer_option_form::execute(CLayer* layer) {
  // Tested before dialog_answer, so an installed answer is not asked either when there is no
  // layer.
  if (!layer) return mrCancel;
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TLayerOptionFormObject>();
  run_pointer<TLayerOptionFormObject> running(object, o.get());
  o->name_edit->SetText(CLayer::GetName(layer));
  // In the VCL these two flags let Enter press OK and Esc press Cancel.
  o->ok_button->Default = true;
  o->cancel_button->Cancel = true;
  const int result = show_modal(o->Form);
  // On any other result name still holds what it held before the call, so the caller must look at
  // the result first. The text is taken unchecked, and an empty name comes through as typed.
  if (result == mrOk) name = o->name_edit->Text();
  return result;
}

TChannelOptionFormObjectBase::TChannelOptionFormObjectBase() {
  Form = make_dialog_form(430, 129, "ChannelOptionForm");
  name_label = place<TLabel>(Form, 16, 20, 84, 16, "チャンネル名：");
  ok_button = place_button(Form, 328, 12, "OK", mrOk);
  cancel_button = place_button(Form, 328, 44, "Cancel", mrCancel);
  name_edit = place<TEdit>(Form, 104, 16, 200, 21, "name_edit");
}

TChannelOptionFormObjectBase::~TChannelOptionFormObjectBase() { FreeAndNil(Form); }

// Follows the same steps as the layer dialog: null test, installed answer, form, then name taken
// on OK only. The channel itself is only read.
int c_channel_option_form::execute(AlphaChannel* channel) {
  if (!channel) return mrCancel;
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TChannelOptionFormObject>();
  run_pointer<TChannelOptionFormObject> running(object, o.get());
  o->name_edit->SetText(channel->name);
  o->ok_button->Default = true;
  o->cancel_button->Cancel = true;
  const int result = show_modal(o->Form);
  if (result == mrOk) name = o->name_edit->Text();
  return result;
}

// --- layer palette ---------------------------------------------------------------------------------

TLayerPalOptionFormObjectBase::TLayerPalOptionFormObjectBase() {
  Form = make_dialog_form(299, 133, "ﾚｲﾔｰﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ");
  size_slider = place<TQVSlider>(Form, 16, 20, 142, 30);
  ok_button = place_button(Form, 200, 12, "OK", mrOk);
  cancel_button = place_button(Form, 200, 44, "Cancel", mrCancel);
}

TLayerPalOptionFormObjectBase::~TLayerPalOptionFormObjectBase() { FreeAndNil(Form); }

// Reading and writing the size both go through this key. The empty prefix is handled apart so that
// the key does not begin with a dot.
AnsiString layer_thumbnail_size_key(const AnsiString& key_prefix) {
  return key_prefix.empty() ? AnsiString("layer_thumbnail_size") : key_prefix + ".layer_thumbnail_size";
}

int c_layer_pal_option_form::execute(const AnsiString& key_prefix) {
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TLayerPalOptionFormObject>();
  run_pointer<TLayerPalOptionFormObject> running(object, o.get());
  const AnsiString key = layer_thumbnail_size_key(key_prefix);
  o->size_slider->caption = "サムネイルサイズ";
  // The range goes in before the value, so a stored size outside it is shown at the nearer limit:
  // 150 appears as 100 and 5 as 20.
  o->size_slider->SetIntRange(20, 100);
  o->size_slider->SetValue(config_get_int(get_layout_config(), key, 40));
  o->ok_button->Default = true;
  o->cancel_button->Cancel = true;
  const int result = show_modal(o->Form);
  // OK writes the shown size even if the slider was not touched. A missing key is thus stored as
  // 40, and a stored 150 is replaced by 100.
  if (result == mrOk) config_set_int(get_layout_config(), key, static_cast<int>(o->size_slider->GetValue()));
  return result;
}

// --- custom grid -----------------------------------------------------------------------------------

TCustomGridFormObjectBase::TCustomGridFormObjectBase() {
  Form = make_dialog_form(526, 272, "CustomGridForm");
  label1 = place<TLabel>(Form, 16, 8, 60, 16, "分割1");
  label2 = place<TLabel>(Form, 16, 116, 60, 16, "分割2");
  memo1 = place<TMemo>(Form, 16, 26, 365, 81);
  memo2 = place<TMemo>(Form, 16, 134, 365, 89);
  ok_button = place_button(Form, 412, 26, "OK", mrOk);
  cancel_button = place_button(Form, 412, 58, "Cancel", mrCancel);
}

TCustomGridFormObjectBase::~TCustomGridFormObjectBase() { FreeAndNil(Form); }

int c_custom_grid_form::execute() {
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TCustomGridFormObject>();
  run_pointer<TCustomGridFormObject> running(object, o.get());
  o->memo1->SetText(g_grid_ratio_text0);
  o->memo2->SetText(g_grid_ratio_text1);
  // The memo gives its lines back joined by CR LF; a text left as it was is kept byte for byte,
  // whatever line breaks it had.
  const AnsiString shown1 = o->memo1->Text(), shown2 = o->memo2->Text();
  const int result = show_modal(o->Form);
  if (result == mrOk) {
    // The comparison is with the text the memo first gave back, not with the global. A global of
    // "5\n5" may come back as "5\r\n5"; compared with the global it would look edited and be
    // overwritten. Each memo is judged separately, so editing one leaves the other's global alone.
    if (o->memo1->Text() != shown1) g_grid_ratio_text0 = o->memo1->Text();
    if (o->memo2->Text() != shown2) g_grid_ratio_text1 = o->memo2->Text();
  }
  return result;
}

}  // namespace paint
