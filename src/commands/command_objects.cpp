#include "commands/command_objects.h"

#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "foundation/config_globals.h"

namespace paint {

namespace {

c_command_services& app() { return command_services(); }
Pic* current_pic() { return app().current_pic(); }
Layer* current_layer(Pic* pic) { return pic ? pic->GetCurrentLayer() : nullptr; }
// The enabled rule of the command's row.
bool rule_of(int id) { return row_enabled(*find_command_row(id)); }

// Runs f on the current picture when there is one.
template <typename F>
void on_pic(F f) {
  if (Pic* pic = current_pic()) f(pic);
}

// Runs f on the current picture and its current layer when both exist.
template <typename F>
void on_layer(F f) {
  Pic* pic = current_pic();
  if (Layer* layer = current_layer(pic)) f(pic, layer);
}

// Runs f on the layer operations and the current layer when both exist.
template <typename F>
void on_layer_ops(F f) {
  Pic* pic = current_pic();
  PicLayerOps* ops = Pic::GetLayerOps(pic);
  if (Layer* layer = current_layer(pic); ops && layer) f(ops, layer);
}

}  // namespace

void NewCmd::Execute() { app().new_picture_dialog(); }
bool NewCmd::IsEnabled() { return rule_of(cmd_file_new); }

void New2Cmd::Execute() { app().new_picture_from_preset(); }
bool New2Cmd::IsEnabled() { return rule_of(cmd_file_new_of_size); }

void OpenCmd::Execute() { app().open_file_dialog(); }
bool OpenCmd::IsEnabled() { return rule_of(cmd_file_open); }

void SaveCmd::Execute() { on_pic([](Pic* pic) { app().save_picture(pic); }); }
bool SaveCmd::IsEnabled() { return rule_of(cmd_file_save); }

void SaveAsCmd::Execute() { on_pic([](Pic* pic) { app().save_picture_as(pic); }); }
bool SaveAsCmd::IsEnabled() { return rule_of(cmd_file_save_as); }

void SaveWebAsCmd::Execute() { on_pic([](Pic* pic) { app().save_for_web(pic); }); }
bool SaveWebAsCmd::IsEnabled() { return rule_of(cmd_file_save_for_web); }

void UndoCmd::Execute() { on_pic([](Pic* pic) { pic->Undo(); }); }
bool UndoCmd::IsEnabled() { return rule_of(cmd_edit_undo); }

void RedoCmd::Execute() { on_pic([](Pic* pic) { pic->Redo(); }); }
bool RedoCmd::IsEnabled() { return rule_of(cmd_edit_redo); }

void CopyClipboardCmd::Execute() { on_pic([](Pic* pic) { app().copy_to_clipboard(pic); }); }
bool CopyClipboardCmd::IsEnabled() { return rule_of(cmd_edit_copy); }

void CopyClipboardWithAlphaCmd::Execute() { on_pic([](Pic* pic) { app().copy_to_clipboard_with_alpha(pic); }); }
bool CopyClipboardWithAlphaCmd::IsEnabled() { return rule_of(cmd_edit_copy_with_alpha); }

void CutCmd::Execute() { on_pic([](Pic* pic) { app().cut_to_clipboard(pic); }); }
bool CutCmd::IsEnabled() { return rule_of(cmd_edit_cut); }

void EraseCmd::Execute() { on_layer([](Pic* pic, Layer*) { pic->EraseSelection(); }); }
bool EraseCmd::IsEnabled() { return rule_of(cmd_edit_erase); }

void PasteClipboardCmd::Execute() { on_pic([](Pic* pic) { app().paste_clipboard(pic, false); }); }
bool PasteClipboardCmd::IsEnabled() { return rule_of(cmd_edit_paste); }

void PasteClipboardWithAlphaCmd::Execute() { on_pic([](Pic* pic) { app().paste_clipboard(pic, true); }); }
bool PasteClipboardWithAlphaCmd::IsEnabled() { return rule_of(cmd_edit_paste_with_alpha); }

void FillCmd::Execute() { on_pic([](Pic* pic) { app().fill_current_layer(pic); }); }
bool FillCmd::IsEnabled() { return rule_of(cmd_edit_fill); }

void NewLayerCmd::Execute() {
  on_layer([](Pic* pic, Layer* layer) { pic->SetCurrentLayer(pic->NewLayer(layer_insert_index(pic, layer))); });
}
bool NewLayerCmd::IsEnabled() { return rule_of(cmd_layer_new); }

void NewGroupCmd::Execute() {
  on_layer([](Pic* pic, Layer* layer) { pic->SetCurrentLayer(pic->NewFolder(layer_insert_index(pic, layer))); });
}
bool NewGroupCmd::IsEnabled() { return rule_of(cmd_layer_new_group); }

void ClearLayerCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->ClearLayer(layer); }); }
bool ClearLayerCmd::IsEnabled() { return rule_of(cmd_layer_clear); }

void DuplicateLayerCmd::Execute() { on_layer_ops([](PicLayerOps* ops, Layer* layer) { ops->DuplicateLayer(layer); }); }
bool DuplicateLayerCmd::IsEnabled() { return rule_of(cmd_layer_duplicate); }

void DuplicateFolderCmd::Execute() {
  on_layer_ops([](PicLayerOps* ops, Layer* layer) {
    if (layer->IsFolder()) ops->DuplicateFolder(layer, 0);
  });
}
bool DuplicateFolderCmd::IsEnabled() { return rule_of(cmd_layer_duplicate_folder); }

void DuplicateFolderVisibleOnlyCmd::Execute() {
  on_layer_ops([](PicLayerOps* ops, Layer* layer) {
    if (layer->IsFolder()) ops->DuplicateFolder(layer, 1);
  });
}
bool DuplicateFolderVisibleOnlyCmd::IsEnabled() { return rule_of(cmd_layer_duplicate_folder_visible); }

void DeleteLayerCmd::Execute() { on_layer_ops([](PicLayerOps* ops, Layer* layer) { ops->DeleteLayer(layer); }); }
bool DeleteLayerCmd::IsEnabled() { return rule_of(cmd_layer_delete); }

void MergeDownLayerCmd::Execute() { on_layer_ops([](PicLayerOps* ops, Layer* layer) { ops->MergeDown(layer); }); }
bool MergeDownLayerCmd::IsEnabled() { return rule_of(cmd_layer_merge_down); }

void DryLayerCmd::Execute() { on_pic(dry_layer); }
bool DryLayerCmd::IsEnabled() { return rule_of(cmd_layer_dry); }

void ExtractLineCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->ExtractLine(layer); }); }
bool ExtractLineCmd::IsEnabled() { return rule_of(cmd_layer_extract_line); }

void VReverseLayerCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->FlipLayerVertical(layer); }); }
bool VReverseLayerCmd::IsEnabled() { return rule_of(cmd_layer_flip_vertical); }

void HReverseLayerCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->FlipLayerHorizontal(layer); }); }
bool HReverseLayerCmd::IsEnabled() { return rule_of(cmd_layer_flip_horizontal); }

void SelectAllCmd::Execute() { on_pic([](Pic* pic) { pic->SelectAll(); }); }
bool SelectAllCmd::IsEnabled() { return rule_of(cmd_select_all); }

void DeselectCmd::Execute() { on_pic([](Pic* pic) { pic->Deselect(); }); }
bool DeselectCmd::IsEnabled() { return rule_of(cmd_select_deselect); }

void SelectInverseCmd::Execute() { on_pic([](Pic* pic) { pic->InvertSelection(); }); }
bool SelectInverseCmd::IsEnabled() { return rule_of(cmd_select_invert); }

void SelectModifyExpandCmd::Execute() { app().expand_selection_dialog(); }
bool SelectModifyExpandCmd::IsEnabled() { return rule_of(cmd_select_expand); }

void SelectModifyContractCmd::Execute() { app().contract_selection_dialog(); }
bool SelectModifyContractCmd::IsEnabled() { return rule_of(cmd_select_contract); }

void SelectModifyExpand1pxCmd::Execute() { on_pic([](Pic* pic) { pic->ExpandSelection(1); }); }
bool SelectModifyExpand1pxCmd::IsEnabled() { return rule_of(cmd_select_expand_1px); }

void SelectModifyContract1pxCmd::Execute() { on_pic([](Pic* pic) { pic->ContractSelection(1); }); }
bool SelectModifyContract1pxCmd::IsEnabled() { return rule_of(cmd_select_contract_1px); }

void SelectShowCmd::Execute() { app().set_show_selection(!g_show_selection); }
bool SelectShowCmd::IsEnabled() { return rule_of(cmd_select_show); }

int layer_insert_index(Pic* pic, Layer* current) {
  const int at = pic->IndexOfLayer(current);
  if (at < 0) return -1;
  return current->IsOpenFolder() ? at : at + 1;
}

void dry_layer(Pic* pic) {
  PicLayerOps* ops = Pic::GetLayerOps(pic);
  Layer* layer = current_layer(pic);
  if (!ops || !layer) return;
  // With nothing below to take the paint, a multiply layer to dry into instead.
  unsigned char clipping = 0, opacity = 80;
  uint32_t color_word = 0, blend_key = make_blend_key("mul ");
  const bool merge = ops->CanMergeDown(layer);
  if (merge) {
    clipping = layer->clipping;
    color_word = layer->color_word;
    opacity = layer->opacity;
    blend_key = layer->blend_key;
  }
  const AnsiString name = layer->name;
  if (merge) ops->MergeDown(layer);  // the layer below is current now
  Layer* added = pic->NewLayer(layer_insert_index(pic, pic->GetCurrentLayer()));
  added->clipping = clipping;
  added->color_word = color_word;
  added->image->image->set_format(color_word);
  added->opacity = opacity;
  if (merge) added->name = name;
  pic->RebuildTree();  // the clipping and opacity change what the layer composes with
  if (blend_key == make_blend_key("mul ")) ops->SetBlendMode(added, blend_key, nullptr);
  for (int what : {1, 3, 4})
    pic->notify_listeners([&](PicListener* l) { l->OnLayerChanged(added, what); });
  pic->SetCurrentLayer(added);
}

}  // namespace paint
