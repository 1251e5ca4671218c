#include "commands/command_objects.h"

#include "commands/command_services.h"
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
bool not_busy() { return !app().is_active_view_left_down(); }

// The common enabled rules: a picture, with a selection, with a visible current layer.
bool with_pic() { return not_busy() && current_pic(); }
bool with_selection() {
  Pic* pic = current_pic();
  return not_busy() && pic && pic->has_selection;
}
bool with_visible_layer() {
  Pic* pic = current_pic();
  return not_busy() && pic && is_current_layer_visible(pic);
}
bool with_view() { return not_busy() && app().current_pic_view(); }
bool with_folder() {
  Layer* layer = current_layer(current_pic());
  return not_busy() && layer && layer->IsFolder();
}
// A raster layer's own pixels: no folder, no vector or pen-stroke layer.
bool with_raster_layer() {
  Layer* layer = current_layer(current_pic());
  return layer && !layer->vector && !layer->pen_stroke && !layer->IsFolder();
}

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

bool ops_allow(bool (PicLayerOps::*test)(Layer*)) {
  Pic* pic = current_pic();
  PicLayerOps* ops = Pic::GetLayerOps(pic);
  return not_busy() && ops && (ops->*test)(current_layer(pic));
}

}  // namespace

void NewCmd::Execute() { app().new_picture_dialog(); }
bool NewCmd::IsEnabled() { return not_busy(); }

void New2Cmd::Execute() { app().new_picture_from_preset(); }
bool New2Cmd::IsEnabled() { return not_busy(); }

void OpenCmd::Execute() { app().open_file_dialog(); }
bool OpenCmd::IsEnabled() { return not_busy(); }

void SaveCmd::Execute() { on_pic([](Pic* pic) { app().save_picture(pic); }); }
bool SaveCmd::IsEnabled() { return with_view(); }

void SaveAsCmd::Execute() { on_pic([](Pic* pic) { app().save_picture_as(pic); }); }
bool SaveAsCmd::IsEnabled() { return with_view(); }

void SaveWebAsCmd::Execute() { on_pic([](Pic* pic) { app().save_for_web(pic); }); }
bool SaveWebAsCmd::IsEnabled() { return with_view(); }

void UndoCmd::Execute() { on_pic([](Pic* pic) { pic->Undo(); }); }
bool UndoCmd::IsEnabled() { return with_pic() && current_pic()->CanUndo(); }

void RedoCmd::Execute() { on_pic([](Pic* pic) { pic->Redo(); }); }
bool RedoCmd::IsEnabled() { return with_pic() && current_pic()->CanRedo(); }

void CopyClipboardCmd::Execute() { on_pic([](Pic* pic) { app().copy_to_clipboard(pic); }); }
bool CopyClipboardCmd::IsEnabled() { return with_selection(); }

void CopyClipboardWithAlphaCmd::Execute() { on_pic([](Pic* pic) { app().copy_to_clipboard_with_alpha(pic); }); }
bool CopyClipboardWithAlphaCmd::IsEnabled() { return with_selection(); }

void CutCmd::Execute() { on_pic([](Pic* pic) { app().cut_to_clipboard(pic); }); }
bool CutCmd::IsEnabled() { return with_selection() && with_visible_layer(); }

void EraseCmd::Execute() { on_layer([](Pic* pic, Layer*) { pic->EraseSelection(); }); }
bool EraseCmd::IsEnabled() { return with_selection() && with_visible_layer(); }

void PasteClipboardCmd::Execute() { on_pic([](Pic* pic) { app().paste_clipboard(pic, false); }); }
bool PasteClipboardCmd::IsEnabled() { return with_pic() && app().clipboard_has_dib(); }

void PasteClipboardWithAlphaCmd::Execute() { on_pic([](Pic* pic) { app().paste_clipboard(pic, true); }); }
bool PasteClipboardWithAlphaCmd::IsEnabled() { return with_pic() && app().clipboard_has_dib(); }

void FillCmd::Execute() { on_pic([](Pic* pic) { app().fill_current_layer(pic); }); }
bool FillCmd::IsEnabled() { return with_visible_layer(); }

void NewLayerCmd::Execute() {
  on_layer([](Pic* pic, Layer* layer) { pic->SetCurrentLayer(pic->NewLayer(layer_insert_index(pic, layer))); });
}
bool NewLayerCmd::IsEnabled() { return with_pic(); }

void NewGroupCmd::Execute() {
  on_layer([](Pic* pic, Layer* layer) { pic->SetCurrentLayer(pic->NewFolder(layer_insert_index(pic, layer))); });
}
bool NewGroupCmd::IsEnabled() { return with_pic(); }

void ClearLayerCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->ClearLayer(layer); }); }
bool ClearLayerCmd::IsEnabled() { return with_visible_layer(); }

void DuplicateLayerCmd::Execute() { on_layer_ops([](PicLayerOps* ops, Layer* layer) { ops->DuplicateLayer(layer); }); }
bool DuplicateLayerCmd::IsEnabled() { return with_pic(); }

void DuplicateFolderCmd::Execute() {
  on_layer_ops([](PicLayerOps* ops, Layer* layer) {
    if (layer->IsFolder()) ops->DuplicateFolder(layer, 0);
  });
}
bool DuplicateFolderCmd::IsEnabled() { return with_folder(); }

void DuplicateFolderVisibleOnlyCmd::Execute() {
  on_layer_ops([](PicLayerOps* ops, Layer* layer) {
    if (layer->IsFolder()) ops->DuplicateFolder(layer, 1);
  });
}
bool DuplicateFolderVisibleOnlyCmd::IsEnabled() { return with_folder(); }

void DeleteLayerCmd::Execute() { on_layer_ops([](PicLayerOps* ops, Layer* layer) { ops->DeleteLayer(layer); }); }
bool DeleteLayerCmd::IsEnabled() { return ops_allow(&PicLayerOps::CanDelete); }

void MergeDownLayerCmd::Execute() { on_layer_ops([](PicLayerOps* ops, Layer* layer) { ops->MergeDown(layer); }); }
bool MergeDownLayerCmd::IsEnabled() { return ops_allow(&PicLayerOps::CanMergeDown); }

void DryLayerCmd::Execute() { on_pic(dry_layer); }
bool DryLayerCmd::IsEnabled() { return ops_allow(&PicLayerOps::CanMergeDown); }

void ExtractLineCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->ExtractLine(layer); }); }
bool ExtractLineCmd::IsEnabled() { return with_pic(); }

void VReverseLayerCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->FlipLayerVertical(layer); }); }
bool VReverseLayerCmd::IsEnabled() { return with_raster_layer(); }

void HReverseLayerCmd::Execute() { on_layer([](Pic* pic, Layer* layer) { pic->FlipLayerHorizontal(layer); }); }
bool HReverseLayerCmd::IsEnabled() { return with_raster_layer(); }

void SelectAllCmd::Execute() { on_pic([](Pic* pic) { pic->SelectAll(); }); }
bool SelectAllCmd::IsEnabled() { return with_pic(); }

void DeselectCmd::Execute() { on_pic([](Pic* pic) { pic->Deselect(); }); }
bool DeselectCmd::IsEnabled() { return with_selection(); }

void SelectInverseCmd::Execute() { on_pic([](Pic* pic) { pic->InvertSelection(); }); }
bool SelectInverseCmd::IsEnabled() { return with_selection(); }

void SelectModifyExpandCmd::Execute() { app().expand_selection_dialog(); }
bool SelectModifyExpandCmd::IsEnabled() { return with_selection(); }

void SelectModifyContractCmd::Execute() { app().contract_selection_dialog(); }
bool SelectModifyContractCmd::IsEnabled() { return with_selection(); }

void SelectModifyExpand1pxCmd::Execute() { on_pic([](Pic* pic) { pic->ExpandSelection(1); }); }
bool SelectModifyExpand1pxCmd::IsEnabled() { return with_selection(); }

void SelectModifyContract1pxCmd::Execute() { on_pic([](Pic* pic) { pic->ContractSelection(1); }); }
bool SelectModifyContract1pxCmd::IsEnabled() { return with_selection(); }

void SelectShowCmd::Execute() { app().set_show_selection(!g_show_selection); }
bool SelectShowCmd::IsEnabled() { return not_busy(); }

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
