// Alpha channels: the list and the current channel, copies between the channels and the
// selection, renaming.

#include <algorithm>
#include <memory>

#include "document/selection/alpha_channels.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/pic_view.h"
#include "document/selection/selection_tiles.h"
#include "document/tiles/tile_dib.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_channel.h"

namespace paint {

AnsiString next_channel_name(const Pic* pic) {
  for (int n = 1; n <= 9999; ++n) {
    const AnsiString name = AnsiString("アルファ") + AnsiString(std::to_string(n));
    if (!find_channel_by_name(pic->channels, name)) return name;
  }
  return AnsiString();
}

AlphaChannel* find_channel_by_name(const ptrvector<AlphaChannel>& list, const AnsiString& name) {
  for (AlphaChannel* channel : list)
    if (channel->name == name) return channel;
  return nullptr;
}

void merge_tiles_max(ScTiles& target, const ScTiles& source) {
  for (int r = 0; r < target.rows(); ++r)
    for (int c = 0; c < target.cols(); ++c) {
      c_sc_tile_r from(source.get(c, r));
      if (!from.data()) continue;
      tile1* to = target.get(c, r);
      if (!to->data) {
        target.mgr()->alloc(to);
        copy_sc_tile(to, source.get(c, r));
        continue;
      }
      c_sc_tile_w out(to);
      for (int i = 0; i < tile1::pixels; ++i) out.data()[i] = std::max(out.data()[i], from.data()[i]);
    }
}

Pic* get_current_pic() {
  PicView* view = get_current_pic_view();
  return view ? view->pic : nullptr;
}

namespace {

// The channel's bytes as a bitmap of the mask window's size; empty tiles give 0.
std::unique_ptr<c_bitmap<unsigned char>> channel_bitmap(const AlphaChannel& channel, const c_bitmap_shift<unsigned char>& mask) {
  auto bitmap = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(mask.width), mask.height);
  sc_tiles_to_bitmap(*channel.grid, *bitmap);
  return bitmap;
}

}  // namespace

void Pic::LoadChannelAsSelection(AlphaChannel* channel) {
  SetSelection(*channel_bitmap(*channel, *work->selection));
}

void Pic::AddChannelToSelection(AlphaChannel* channel) {
  auto bitmap = channel_bitmap(*channel, *work->selection);
  work->selection->merge_max_into(*bitmap);
  SetSelection(*bitmap);
}

void Pic::FillChannelFromMask(ScTiles* grid, const c_bitmap_shift<unsigned char>* mask) {
  if (!grid || !mask) return;
  for (int r = 0; r < grid->rows(); ++r)
    for (int c = 0; c < grid->cols(); ++c) {
      tile1* tile = grid->get(c, r);
      grid->mgr()->alloc(tile);
      mask_block_to_tile(*mask, c, r, tile);
    }
}

// The new grid is filled before the channel gives up its old one, so a failure leaves the
// channel as it was.
void Pic::SaveSelectionToChannel(AlphaChannel* channel) {
  auto fresh = std::make_unique<ScTiles>(sc_tile_mgr, tiles_x, tiles_y);
  FillChannelFromMask(fresh.get(), work->selection.get());
  channel->grid.swap(fresh);
  PushUndo(new UndoAlphaSaveSelect(channel, std::move(fresh)));
}

void Pic::AddSelectionToChannel(AlphaChannel* channel) {
  auto fresh = std::make_unique<ScTiles>(sc_tile_mgr, tiles_x, tiles_y);
  FillChannelFromMask(fresh.get(), work->selection.get());
  merge_tiles_max(*fresh, *channel->grid);
  channel->grid.swap(fresh);
  PushUndo(new UndoAlphaSaveSelect(channel, std::move(fresh)));
}

AlphaChannel* Pic::NewChannel() {
  auto channel = std::make_unique<AlphaChannel>(this);
  channel->name = next_channel_name(this);
  const int index = current_channel ? channels.index_of(current_channel) + 1 : 0;
  AlphaChannel* added = channel.get();
  std::unique_ptr<UndoNewAlpha> record(InsertChannel(channel.release(), index));
  PushUndo(record.release());
  return added;
}

void Pic::DeleteChannel(AlphaChannel* channel) {
  if (!channel) return;
  PushUndo(RemoveChannel(channel));
}

UndoNewAlpha* Pic::InsertChannel(AlphaChannel* channel, int index) {
  auto record = std::make_unique<UndoNewAlpha>(channel);
  channels.insert(static_cast<unsigned>(std::clamp(index, 0, channels.size())), channel);
  notify_listeners([&](PicListener* l) { l->OnChannelAdded(channel); });
  SetCurrentChannel(channel);
  return record.release();
}

// A channel that is not listed stays with its holder: a record must never own what the list owns.
UndoDelAlpha* Pic::RemoveChannel(AlphaChannel* channel) {
  const int index = channels.index_of(channel);
  if (index < 0) throw "error";
  channels.erase(static_cast<unsigned>(index));
  auto record = std::make_unique<UndoDelAlpha>(channel);
  record->index = index;
  notify_listeners([&](PicListener* l) { l->OnChannelRemoved(channel); });
  if (current_channel == channel) SetCurrentChannel(nullptr);
  return record.release();
}

void Pic::SetCurrentChannel(AlphaChannel* channel) {
  if (channel == current_channel) return;
  AlphaChannel* old = current_channel;
  current_channel = channel;
  notify_listeners([&](PicListener* l) { l->OnCurrentChannelChanged(channel, old); });
}

void Pic::RenameChannel(AlphaChannel* channel, const AnsiString& name) {
  if (!channel) return;
  if (float_object) DropFloat();
  PushUndo(DoRenameChannel(channel, name));
}

UndoChannelName* Pic::DoRenameChannel(AlphaChannel* channel, const AnsiString& name) {
  if (!channel) throw "error";
  auto record = std::make_unique<UndoChannelName>(channel->name, channel);
  channel->name = name;
  notify_listeners([&](PicListener* l) { l->OnChannelRenamed(channel); });
  return record.release();
}

UndoData* Pic::apply_channel_record(UndoData* record) {
  switch (record->kind) {
    case undo_kind_channel_name: {
      auto* r = static_cast<UndoChannelName*>(record);
      return DoRenameChannel(r->channel, r->name);
    }
    case undo_kind_alpha_save_select: {
      auto* r = static_cast<UndoAlphaSaveSelect*>(record);
      auto inverse = std::make_unique<UndoAlphaSaveSelect>(r->channel, std::move(r->channel->grid));
      r->channel->grid = std::move(r->grid);
      return inverse.release();
    }
    case undo_kind_new_alpha:
      return RemoveChannel(static_cast<UndoNewAlpha*>(record)->channel);
    case undo_kind_del_alpha: {
      auto* r = static_cast<UndoDelAlpha*>(record);
      AlphaChannel* channel = r->channel;
      r->channel = nullptr;
      return InsertChannel(channel, r->index);
    }
    default:
      throw "error";
  }
}

}  // namespace paint
