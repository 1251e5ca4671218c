#include "commands/command.h"

#include "commands/command_objects.h"

namespace paint {

AppCommandSet::AppCommandSet() {
  // In the order of the command table.
  add(0x8201, std::make_unique<NewCmd>());
  add(0x8205, std::make_unique<New2Cmd>());
  add(0x8202, std::make_unique<OpenCmd>());
  add(0x8203, std::make_unique<SaveCmd>());
  add(0x8204, std::make_unique<SaveAsCmd>());
  add(0x8206, std::make_unique<SaveWebAsCmd>());
  add(0x8301, std::make_unique<UndoCmd>());
  add(0x8302, std::make_unique<RedoCmd>());
  add(0x8311, std::make_unique<CopyClipboardCmd>());
  add(0x8326, std::make_unique<CopyClipboardWithAlphaCmd>());
  add(0x8312, std::make_unique<CutCmd>());
  add(0x8314, std::make_unique<EraseCmd>());
  add(0x8313, std::make_unique<PasteClipboardCmd>());
  add(0x8325, std::make_unique<PasteClipboardWithAlphaCmd>());
  add(0x830A, std::make_unique<FillCmd>());
  add(0x8501, std::make_unique<NewLayerCmd>());
  add(0x8539, std::make_unique<NewGroupCmd>());
  add(0x850A, std::make_unique<ClearLayerCmd>());
  add(0x8502, std::make_unique<DuplicateLayerCmd>());
  add(0x8517, std::make_unique<DuplicateFolderCmd>());
  add(0x8518, std::make_unique<DuplicateFolderVisibleOnlyCmd>());
  add(0x8503, std::make_unique<DeleteLayerCmd>());
  add(0x8504, std::make_unique<MergeDownLayerCmd>());
  add(0x8552, std::make_unique<DryLayerCmd>());
  add(0x8510, std::make_unique<ExtractLineCmd>());
  add(0x8512, std::make_unique<VReverseLayerCmd>());
  add(0x8511, std::make_unique<HReverseLayerCmd>());
  add(0x8601, std::make_unique<SelectAllCmd>());
  add(0x8602, std::make_unique<DeselectCmd>());
  add(0x8603, std::make_unique<SelectInverseCmd>());
  add(0x8610, std::make_unique<SelectModifyExpandCmd>());
  add(0x8611, std::make_unique<SelectModifyContractCmd>());
  add(0x8630, std::make_unique<SelectModifyExpand1pxCmd>());
  add(0x8631, std::make_unique<SelectModifyContract1pxCmd>());
  add(0x8613, std::make_unique<SelectShowCmd>());
}

void AppCommandSet::add(int id, std::unique_ptr<Command> command) { commands_[id] = std::move(command); }

Command* AppCommandSet::find(int id) const {
  auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second.get();
}

Command* get_command(int id) {
  // Built on the first lookup and kept for the whole run: menus, keys and buttons look commands
  // up until the last window closes.
  static const AppCommandSet* set = new AppCommandSet;
  return set->find(id);
}

}  // namespace paint
