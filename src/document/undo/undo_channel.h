#pragma once
// Records of selection and alpha-channel edits. A channel record refers to its channel while the
// channel is in the picture's list; an UndoDelAlpha owns the channel it took out of the list, and
// an UndoAlphaSaveSelect owns the grid the channel had before the selection was saved into it.

#include <memory>

#include "document/tiles/tiles.h"
#include "document/undo/undo_data.h"
#include "platform/ansi_string.h"

namespace paint {

class AlphaChannel;

constexpr uint8_t undo_kind_select_reverse = 8;
constexpr uint8_t undo_kind_channel_name = 22;
constexpr uint8_t undo_kind_alpha_save_select = 29;
constexpr uint8_t undo_kind_new_alpha = 30;
constexpr uint8_t undo_kind_del_alpha = 31;

// Inverting is its own inverse: the record needs nothing.
class UndoSelectReverse : public UndoData {
 public:
  UndoSelectReverse() { kind = undo_kind_select_reverse; }
};

class UndoChannelName : public UndoData {
 public:
  UndoChannelName(const AnsiString& old_name, AlphaChannel* ch) : name(old_name), channel(ch) {
    kind = undo_kind_channel_name;
  }
  AnsiString name;
  AlphaChannel* channel;
};

class UndoAlphaSaveSelect : public UndoData {
 public:
  UndoAlphaSaveSelect(AlphaChannel* ch, std::unique_ptr<ScTiles> former) : channel(ch), grid(std::move(former)) {
    kind = undo_kind_alpha_save_select;
  }
  AlphaChannel* channel;
  std::unique_ptr<ScTiles> grid;
};

class UndoNewAlpha : public UndoData {
 public:
  explicit UndoNewAlpha(AlphaChannel* ch) : channel(ch) { kind = undo_kind_new_alpha; }
  AlphaChannel* channel;
};

class UndoDelAlpha : public UndoData {
 public:
  explicit UndoDelAlpha(AlphaChannel* ch) : channel(ch) { kind = undo_kind_del_alpha; }
  ~UndoDelAlpha() override;
  AlphaChannel* channel;  // owned while the record holds it
  int index = -1;
};

}  // namespace paint
