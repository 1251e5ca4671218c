#pragma once
// The command objects, one class per command, made by the rows of the command table
// (command_table.h). Each Execute does nothing when what it works on (picture, layer, layer
// operations) is missing; each IsEnabled is the enabled rule of its row.

#include "commands/command.h"

namespace paint {

class Pic;
class Layer;

class NewCmd : public Command {  // cmd_file_new
 public:
  AnsiString GetName() override { return "new"; }
  void Execute() override;
  bool IsEnabled() override;
};

class New2Cmd : public Command {  // cmd_file_new_of_size
 public:
  AnsiString GetName() override { return "new2"; }
  void Execute() override;
  bool IsEnabled() override;
};

class OpenCmd : public Command {  // cmd_file_open
 public:
  AnsiString GetName() override { return "open"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SaveCmd : public Command {  // cmd_file_save
 public:
  AnsiString GetName() override { return "save"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SaveAsCmd : public Command {  // cmd_file_save_as
 public:
  AnsiString GetName() override { return "save as"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SaveWebAsCmd : public Command {  // cmd_file_save_for_web
 public:
  AnsiString GetName() override { return "save web as"; }
  void Execute() override;
  bool IsEnabled() override;
};

class UndoCmd : public Command {  // cmd_edit_undo
 public:
  AnsiString GetName() override { return "undo"; }
  void Execute() override;
  bool IsEnabled() override;
};

class RedoCmd : public Command {  // cmd_edit_redo
 public:
  AnsiString GetName() override { return "redo"; }
  void Execute() override;
  bool IsEnabled() override;
};

class CopyClipboardCmd : public Command {  // cmd_edit_copy
 public:
  AnsiString GetName() override { return "copy clipboard"; }
  void Execute() override;
  bool IsEnabled() override;
};

class CopyClipboardWithAlphaCmd : public Command {  // cmd_edit_copy_with_alpha
 public:
  AnsiString GetName() override { return "copy clipboard with alpha"; }
  void Execute() override;
  bool IsEnabled() override;
};

class CutCmd : public Command {  // cmd_edit_cut
 public:
  AnsiString GetName() override { return "cut"; }
  void Execute() override;
  bool IsEnabled() override;
};

class EraseCmd : public Command {  // cmd_edit_erase
 public:
  AnsiString GetName() override { return "erase"; }
  void Execute() override;
  bool IsEnabled() override;
};

class PasteClipboardCmd : public Command {  // cmd_edit_paste
 public:
  AnsiString GetName() override { return "paste clipboard"; }
  void Execute() override;
  bool IsEnabled() override;
};

class PasteClipboardWithAlphaCmd : public Command {  // cmd_edit_paste_with_alpha
 public:
  AnsiString GetName() override { return "paste clipboard with alpha"; }
  void Execute() override;
  bool IsEnabled() override;
};

class FillCmd : public Command {  // cmd_edit_fill
 public:
  AnsiString GetName() override { return "fill"; }
  void Execute() override;
  bool IsEnabled() override;
};

class NewLayerCmd : public Command {  // cmd_layer_new
 public:
  AnsiString GetName() override { return "new layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class NewGroupCmd : public Command {  // cmd_layer_new_group
 public:
  AnsiString GetName() override { return "new group"; }
  void Execute() override;
  bool IsEnabled() override;
};

class ClearLayerCmd : public Command {  // cmd_layer_clear
 public:
  AnsiString GetName() override { return "clear layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DuplicateLayerCmd : public Command {  // cmd_layer_duplicate
 public:
  AnsiString GetName() override { return "duplicate layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DuplicateFolderCmd : public Command {  // cmd_layer_duplicate_folder
 public:
  AnsiString GetName() override { return "duplicate folder"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DuplicateFolderVisibleOnlyCmd : public Command {  // cmd_layer_duplicate_folder_visible
 public:
  AnsiString GetName() override { return "duplicate folder visible"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DeleteLayerCmd : public Command {  // cmd_layer_delete
 public:
  AnsiString GetName() override { return "delete layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class MergeDownLayerCmd : public Command {  // cmd_layer_merge_down
 public:
  AnsiString GetName() override { return "merge down layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DryLayerCmd : public Command {  // cmd_layer_dry
 public:
  AnsiString GetName() override { return "dry layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class ExtractLineCmd : public Command {  // cmd_layer_extract_line
 public:
  AnsiString GetName() override { return "extract line"; }
  void Execute() override;
  bool IsEnabled() override;
};

class VReverseLayerCmd : public Command {  // cmd_layer_flip_vertical
 public:
  AnsiString GetName() override { return "v reverse layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class HReverseLayerCmd : public Command {  // cmd_layer_flip_horizontal
 public:
  AnsiString GetName() override { return "h reverse layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectAllCmd : public Command {  // cmd_select_all
 public:
  AnsiString GetName() override { return "select all"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DeselectCmd : public Command {  // cmd_select_deselect
 public:
  AnsiString GetName() override { return "deselect"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectInverseCmd : public Command {  // cmd_select_invert
 public:
  AnsiString GetName() override { return "select inverse"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyExpandCmd : public Command {  // cmd_select_expand
 public:
  AnsiString GetName() override { return "select expand"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyContractCmd : public Command {  // cmd_select_contract
 public:
  AnsiString GetName() override { return "select contract"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyExpand1pxCmd : public Command {  // cmd_select_expand_1px
 public:
  AnsiString GetName() override { return "select expand 1px"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyContract1pxCmd : public Command {  // cmd_select_contract_1px
 public:
  AnsiString GetName() override { return "select contract 1px"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectShowCmd : public Command {  // cmd_select_show
 public:
  AnsiString GetName() override { return "show select"; }
  void Execute() override;
  bool IsEnabled() override;
};

// Where a new layer or folder goes: just above the current layer, or inside an open folder at its
// top when the current layer is one. -1 without a current layer.
int layer_insert_index(Pic* pic, Layer* current);
// Moves the current layer's paint into the layer below and leaves an empty layer of the same
// name and settings in its place; with nothing to merge into, adds a "mul " layer at opacity 80
// above the current one instead. The new layer becomes current.
void dry_layer(Pic* pic);

}  // namespace paint
