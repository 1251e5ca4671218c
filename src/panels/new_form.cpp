// The new-canvas dialog: name, width, height and resolution of a new picture, with the sizes of
// the preset file offered in a list.

#include <cstdio>
#include <memory>

#include "foundation/config_globals.h"
#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "panels/new_canvas_forms.h"
#include "panels/preset_scan.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/vcl_numbers.h"
#include "platform/language.h"

namespace paint {

namespace {

// The size and resolution fields share one left edge; their labels end just before it.
constexpr int kFieldLeft = 124;
constexpr int kLabelRight = 120;

}  // namespace

AnsiString preset_sizes_path() { return get_exe_dir() + "/config/preset_sizes.txt"; }

TNewFormObjectBase::TNewFormObjectBase() {
  Form = make_dialog_form(436, 356, "NewForm");
  name_label = place<TLabel>(Form, 16, 18, 40, 16, "名前:");
  name_edit = place<TEdit>(Form, 64, 14, 240, 21, "name_edit");
  ok_button = place_button(Form, 336, 14, "OK", mrOk);
  cancel_button = place_button(Form, 336, 46, "Cancel", mrCancel);
  group = place<TGroupBox>(Form, 16, 52, 304, 156);
  width_label = place_label_ending_at(group, 96, kLabelRight, 54, "幅:");
  height_label = place_label_ending_at(group, 88, kLabelRight, 86, "高さ:");
  preset_label = place_label_ending_at(group, 16, kLabelRight, 22, "Preset Sizes:");
  resolution_label = place_label_ending_at(group, 76, kLabelRight, 118, "解像度:");
  width_combo = place<TComboBox>(group, kFieldLeft, 50, 100, 21);
  height_combo = place<TComboBox>(group, kFieldLeft, 82, 100, 21);
  preset_combo = place<TComboBox>(group, kFieldLeft, 18, 160, 21);
  resolution_combo = place<TComboBox>(group, kFieldLeft, 114, 100, 21);
}

TNewFormObjectBase::~TNewFormObjectBase() { FreeAndNil(Form); }

int c_new_form::execute() {
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TNewFormObject>();
  run_pointer<TNewFormObject> running(object, o.get());
  o->name_edit->SetText(name);
  o->width_combo->SetText(IntToStr(g_new_pic_width));
  o->height_combo->SetText(IntToStr(g_new_pic_height));
  o->resolution_combo->SetText(FloatToStr(g_new_pic_resolution));
  o->ok_button->Default = true;
  o->cancel_button->Cancel = true;
  o->preset_combo->OnChange = [this](TObject* sender) { on_preset_changed(sender); };

  const AnsiString path = preset_sizes_path();
  TStrings* presets = o->preset_combo->Items();
  if (file_exists(path)) {
    presets->LoadFromFile(path);
  } else {
    presets->Add("640 x 480");
    presets->Add("800 x 600");
    // A data root the user cannot write (a read-only install) must not keep the dialog from
    // opening: the two sizes are offered all the same, and the file is written another time.
    try {
      presets->SaveToFile(path);
    } catch (const EStreamError& e) {
      std::fprintf(stderr, "quorvalin: %s was not written: %s\n", path.c_str(), e.what());
    }
  }

  if (g_language_english) {
    o->name_label->SetText("name:");
    o->width_label->SetText("width:");
    o->height_label->SetText("height:");
    o->resolution_label->SetText("resolution:");
    // The English texts are longer.
    o->width_label->SetBounds(80, o->width_label->Top(), kLabelRight - 80, o->width_label->Height());
    o->height_label->SetBounds(80, o->height_label->Top(), kLabelRight - 80, o->height_label->Height());
    o->resolution_label->SetBounds(60, o->resolution_label->Top(), kLabelRight - 60, o->resolution_label->Height());
  }

  const int result = show_modal(o->Form);
  if (result == mrOk) {
    name = o->name_edit->Text();
    g_new_pic_width = StrToInt(o->width_combo->Text());
    g_new_pic_height = StrToInt(o->height_combo->Text());
    g_new_pic_resolution = StrToFloat(o->resolution_combo->Text());
  }
  return result;
}

void c_new_form::on_preset_changed(TObject* sender) {
  if (!object || sender != object->preset_combo) return;
  const c_preset_texts size = scan_preset_text(object->preset_combo->Text());
  if (!size.apply) return;
  object->width_combo->SetText(size.width);
  object->height_combo->SetText(size.height);
}

}  // namespace paint
