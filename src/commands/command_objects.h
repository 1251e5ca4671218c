#pragma once
// The command objects, one class per command, registered by AppCommandSet in this order. Each
// Execute does nothing when what it works on (picture, layer, layer operations) is missing; the
// enabled rules say when it can run. All but the two flips wait while the left button is held.

#include "commands/command.h"

namespace paint {

class Pic;
class Layer;

class NewCmd : public Command {  // 0x8201
 public:
  AnsiString GetName() override { return "new"; }
  void Execute() override;
  bool IsEnabled() override;
};

class New2Cmd : public Command {  // 0x8205
 public:
  AnsiString GetName() override { return "new2"; }
  void Execute() override;
  bool IsEnabled() override;
};

class OpenCmd : public Command {  // 0x8202
 public:
  AnsiString GetName() override { return "open"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SaveCmd : public Command {  // 0x8203
 public:
  AnsiString GetName() override { return "save"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SaveAsCmd : public Command {  // 0x8204
 public:
  AnsiString GetName() override { return "save as"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SaveWebAsCmd : public Command {  // 0x8206
 public:
  AnsiString GetName() override { return "save web as"; }
  void Execute() override;
  bool IsEnabled() override;
};

class UndoCmd : public Command {  // 0x8301
 public:
  AnsiString GetName() override { return "undo"; }
  void Execute() override;
  bool IsEnabled() override;
};

class RedoCmd : public Command {  // 0x8302
 public:
  AnsiString GetName() override { return "redo"; }
  void Execute() override;
  bool IsEnabled() override;
};

class CopyClipboardCmd : public Command {  // 0x8311
 public:
  AnsiString GetName() override { return "copy clipboard"; }
  void Execute() override;
  bool IsEnabled() override;
};

class CopyClipboardWithAlphaCmd : public Command {  // 0x8326
 public:
  AnsiString GetName() override { return "copy clipboard with alpha"; }
  void Execute() override;
  bool IsEnabled() override;
};

class CutCmd : public Command {  // 0x8312
 public:
  AnsiString GetName() override { return "cut"; }
  void Execute() override;
  bool IsEnabled() override;
};

class EraseCmd : public Command {  // 0x8314
 public:
  AnsiString GetName() override { return "erase"; }
  void Execute() override;
  bool IsEnabled() override;
};

class PasteClipboardCmd : public Command {  // 0x8313
 public:
  AnsiString GetName() override { return "paste clipboard"; }
  void Execute() override;
  bool IsEnabled() override;
};

class PasteClipboardWithAlphaCmd : public Command {  // 0x8325
 public:
  AnsiString GetName() override { return "paste clipboard with alpha"; }
  void Execute() override;
  bool IsEnabled() override;
};

class FillCmd : public Command {  // 0x830A
 public:
  AnsiString GetName() override { return "fill"; }
  void Execute() override;
  bool IsEnabled() override;
};

class NewLayerCmd : public Command {  // 0x8501
 public:
  AnsiString GetName() override { return "new layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class NewGroupCmd : public Command {  // 0x8539
 public:
  AnsiString GetName() override { return "new group"; }
  void Execute() override;
  bool IsEnabled() override;
};

class ClearLayerCmd : public Command {  // 0x850A
 public:
  AnsiString GetName() override { return "clear layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DuplicateLayerCmd : public Command {  // 0x8502
 public:
  AnsiString GetName() override { return "duplicate layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DuplicateFolderCmd : public Command {  // 0x8517
 public:
  AnsiString GetName() override { return "duplicate folder"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DuplicateFolderVisibleOnlyCmd : public Command {  // 0x8518
 public:
  AnsiString GetName() override { return "duplicate folder visible"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DeleteLayerCmd : public Command {  // 0x8503
 public:
  AnsiString GetName() override { return "delete layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class MergeDownLayerCmd : public Command {  // 0x8504
 public:
  AnsiString GetName() override { return "merge down layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DryLayerCmd : public Command {  // 0x8552
 public:
  AnsiString GetName() override { return "dry layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class ExtractLineCmd : public Command {  // 0x8510
 public:
  AnsiString GetName() override { return "extract line"; }
  void Execute() override;
  bool IsEnabled() override;
};

class VReverseLayerCmd : public Command {  // 0x8512
 public:
  AnsiString GetName() override { return "v reverse layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class HReverseLayerCmd : public Command {  // 0x8511
 public:
  AnsiString GetName() override { return "h reverse layer"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectAllCmd : public Command {  // 0x8601
 public:
  AnsiString GetName() override { return "select all"; }
  void Execute() override;
  bool IsEnabled() override;
};

class DeselectCmd : public Command {  // 0x8602
 public:
  AnsiString GetName() override { return "deselect"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectInverseCmd : public Command {  // 0x8603
 public:
  AnsiString GetName() override { return "select inverse"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyExpandCmd : public Command {  // 0x8610
 public:
  AnsiString GetName() override { return "select expand"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyContractCmd : public Command {  // 0x8611
 public:
  AnsiString GetName() override { return "select contract"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyExpand1pxCmd : public Command {  // 0x8630
 public:
  AnsiString GetName() override { return "select expand 1px"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectModifyContract1pxCmd : public Command {  // 0x8631
 public:
  AnsiString GetName() override { return "select contract 1px"; }
  void Execute() override;
  bool IsEnabled() override;
};

class SelectShowCmd : public Command {  // 0x8613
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
