/*
 * Holds the state of an open picture and keeps its parts in step: layers, paths, tile flags,
 * composites, listeners and undo records. The constructor builds the parts and destroy() releases
 * them, also after a construction that failed half-way. A change that alters what is seen marks
 * tiles dirty, raises their counters and resets the work surface's tile states before recomposing.
 * Setters for the current layer, reference layer and path store the new value first and then tell
 * the listeners. Sub-path pointers for the ruler and the tool refer to objects with an owner
 * elsewhere or, for a handed-over tool sub-path, own them, so they are cleared along with their
 * target.
 */
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"

#include "document/anime_logger.h"
#include "document/brush_engine_ref.h"
#include "document/app_services.h"
#include "document/compose/dib_cache.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/compose/layer_node.h"
#include "document/paint/paper.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/edits/pic_layer_ops.h"
#include "document/pic_listener.h"
#include "document/undo/undo_data.h"
#include "foundation/config_globals.h"
#include "foundation/dib.h"

namespace paint {

CPicture::CPicture(TileMgr* pool, int w, int h) : width(w), height(h), tile_mgr(pool) {
  number = register_picture(this);
}

CPicture::~CPicture() {
  anime_logger.reset();
  // A negative number means there is no registration to mark.
  if (number >= 0) mark_picture_deleted(number);
}

Pic::Pic(TileMgr* pool, int w, int h) : CPicture(pool, w, h) {
  // Members are released by destroy() whether construction finishes or throws half-way, so a
  // failed allocation leaves nothing behind.
  try {
    layer_ops = std::make_unique<PicLayerOps>(this);
    layer_serial = 0;
    sc_tile_mgr = get_sc_tile_mgr();
    tile_mgr->alloc(&paper);
    fill_tile(&paper, 255, 255, 255, 255);
    // Rounds up to whole 64-pixel tiles: a width of 64 gives 1 and 65 gives 2. The members made
    // below take these counts, so they have to be set first.
    tiles_x = (width + 63) >> 6;
    tiles_y = (height + 63) >> 6;
    CreateCompositeImages();
    work = std::make_unique<c_paper>(this, width, height);
    tile_info = std::make_unique<PicTilesInfo>(tiles_x, tiles_y);
    cached_composite = std::make_unique<Tiles>(tile_mgr, tiles_x, tiles_y);
    layers = std::make_unique<c_layer_list>(this);
    // The stack starts with a record at its bottom; CanUndo refuses a top record whose kind is 0.
    undo_stack.push_back(new c_undo_none);
    tool_path = new Path;
    ruler_path = new Path;
    // Comes after the composite, caches, work surface, tile info and layers, because it reads them
    // all.
    CheckSizes(width, height);
    anime_logger = std::make_unique<c_anime_logger>();
  } catch (...) {
    // ~Pic does not run when its constructor throws, so the plain pointers would leak without this
    // call. The base class is complete by then and its destructor still runs.
    destroy();
    throw;
  }
}

Pic::~Pic() { destroy(); }

// Members may still be null here, after a failed construction. The tree goes before the layers,
// since DiscardTree walks the layer list to clear pointers into it.
void Pic::destroy() {
  DiscardTree();
  // Precedes the tool path's deletion: a sub-path inside it must be taken off its list first, and
  // one outside it would not be freed with it.
  drop_tool_sub_path();
  delete tool_path;
  tool_path = nullptr;
  delete ruler_path;
  ruler_path = nullptr;
  ruler_sub_path = nullptr;
  perspective_grid.reset();
  delete_all(undo_stack);
  delete_all(redo_stack);
  // A stroke still open when the picture closes: its record never reached the stack.
  delete stroke_record;
  stroke_record = nullptr;
  paint_record = nullptr;
  delete_all(channels);
  // This and the next two pointers only refer to channels and layers owned by the lists, so they
  // are cleared, not deleted.
  current_channel = nullptr;
  current_layer = nullptr;
  reference_layer = nullptr;
  layers.reset();
  float_object.reset();
  delete preview_object;
  preview_object = nullptr;
  work.reset();
  tile_info.reset();
  cached_composite.reset();
  delete_paths(paths);
  temp_path = current_path = nullptr;
  current_sub_path = nullptr;
  composite.reset();
  for (auto& c : caches) c.reset();
  delete_all(image_resources);
  if (tile_mgr) tile_mgr->release(&paper);
  layer_ops.reset();
}

void Pic::DiscardTree() {
  delete root;
  root = nullptr;
  // A construction that failed early has no layer list yet.
  if (!layers) return;
  for (Layer* l : layers->layers) {
    l->clip_cache.reset();
    // The nodes went with the tree, so a pointer left here would dangle.
    l->node = nullptr;
  }
}

// Everything is built in locals and moved into the members at the end, so running out of memory
// leaves the former composite and caches in place.
void Pic::CreateCompositeImages() {
  auto image = std::make_unique<c_dib24>();
  // The bitmap is 3 larger each way than the picture; pixel (x, y) is found at (x + 1, y + 1), as
  // GetCompositeColor reads it.
  if (!create_framed_dib(*image, width + 3, height + 3)) throw qv_bad_alloc();
  std::unique_ptr<c_dib_cache> fresh[3];
  for (int i = 0; i < 3; ++i) {
    // The last argument runs 2, 4, 8 for the three caches.
    fresh[i] = std::make_unique<c_dib_cache>(this, width, height, 2 << i);
    if (!fresh[i]->has_pixels()) throw qv_bad_alloc();
  }
  composite = std::move(image);
  for (int i = 0; i < 3; ++i) caches[i] = std::move(fresh[i]);
}

void Pic::CheckSizes(int w, int h) {
  if (w != width || h != height) throw "error";
  if (tiles_x != ((w + 63) >> 6) || tiles_y != ((h + 63) >> 6)) throw "error";
  if (tile_info->cols() != tiles_x || tile_info->rows() != tiles_y) throw "error";
  if (!composite || composite->width != w + 3 || composite->height != h + 3) throw "error";
  for (auto& c : caches) c->check_size(w, h);
  work->check_size(w, h);
  layers->check_size(w, h);
}

// The whole number sits in the upper 16 bits: a stored 72 * 65536 gives 72.
int Pic::GetResolution() { return h_res >> 16; }

void Pic::GetCompositeColor(int x, int y, unsigned char* rgb) {
  // Composing may still be under way, and the pixel could be out of date without this.
  finish_whole_compose();
  const unsigned char* p = composite->pixel_address(x + 1, y + 1);
  // The bitmap stores blue, green, red; the caller gets red, green, blue.
  rgb[0] = p[2];
  rgb[1] = p[1];
  rgb[2] = p[0];
}

void Pic::SetCurrentCommand(int id, c_cmd_scope* scope) {
  if (anime_log_enabled(this) && !scope) anime_logger->LogCommand(id);
  if (id != 0 && command_scope) {
    // Only a new non-zero command notifies the scope of the one before. Both fields are cleared
    // before the call, so a nested SetCurrentCommand from within it does not find the same scope
    // again.
    c_cmd_scope* previous = command_scope;
    current_command = 0;
    command_scope = nullptr;
    previous->OnNextCommand(id, scope);
  }
  current_command = id;
  // Id 0 means no command, so a scope passed with it is not kept.
  command_scope = id ? scope : nullptr;
}

void Pic::SetCurrentLayer(Layer* layer) {
  // Refuses silently while painting is open or when the layer is not in the list, null included. A
  // caller that depends on the switch has to compare GetCurrentLayer() afterwards, as the stroke
  // edits do.
  if (paint_kind != 0 || layer == current_layer || IndexOfLayer(layer) < 0) return;
  // The float is dropped while the old layer is still current.
  if (float_object) DropFloat();
  Layer* old = current_layer;
  current_layer = layer;
  work->bind_layer(layer);
  notify_listeners([&](PicListener* l) { l->OnCurrentLayerChanged(layer, old); });
  // With only the active layer shown, a switch changes the whole image; otherwise the composite
  // stays valid.
  if (show_active_only) {
    flag_all_tiles();
    RecomposeAll(2);
  }
}

void Pic::SetReferenceLayer(Layer* layer) {
  Layer* old = reference_layer;
  reference_layer = layer;
  notify_listeners([&](PicListener* l) { l->OnReferenceLayerChanged(layer, old); });
  PrepareRect(0, 0, width, height);
}

Layer* Pic::GetCurrentLayer() { return current_layer; }

// The stored pointer is looked up in the list on each call, so a reference layer that has left the
// picture reads as null.
Layer* Pic::GetReferenceLayer() { return IndexOfLayer(reference_layer) >= 0 ? reference_layer : nullptr; }

int Pic::GetLayerCount() { return layers->layers.size(); }

Layer* Pic::GetLayer(int index) { return layers->layers.at(static_cast<unsigned>(index)); }

int Pic::IndexOfLayer(Layer* layer) { return layer ? layers->layers.index_of(layer) : -1; }

Layer* Pic::PickLayerAt(int x, int y, int threshold) { return layers->pick(x, y, threshold); }

Layer* Pic::PickRasterLayerAt(int x, int y, int threshold) { return layers->pick_raster(x, y, threshold); }

void Pic::ShowPathSegment(c_path_item* a, c_path_item* b, int mode, int flag) {
  notify_listeners([&](PicListener* l) { l->OnShowPathSegment(a, b, mode, flag); });
}

void Pic::ShowSubPath(SubPath* sub, int mode, int flag) {
  notify_listeners([&](PicListener* l) { l->OnShowSubPath(sub, mode, flag); });
}

void Pic::ShowPath(Path* path, int mode, int flag) {
  int n = path->sub_paths.size();
  // The flag goes with the last sub-path only: three sub-paths and flag 1 send 0, 0, 1. An empty
  // path sends nothing.
  for (int i = 0; i < n; ++i) ShowSubPath(path->sub_paths[i], mode, i == n - 1 ? flag : 0);
}

Path* Pic::NewPath(const AnsiString& name) {
  auto path = std::make_unique<Path>();
  path->name = name;
  // The picture's list owns the path from here on; the unique_ptr frees it if the list cannot
  // grow.
  paths.push_back(path.get());
  Path* p = path.release();
  notify_listeners([&](PicListener* l) { l->OnPathAdded(p); });
  return p;
}

void Pic::PathNoOp(Path*) {}

void Pic::SetCurrentPath(Path* path) {
  if (path == current_path) return;
  Path* old = current_path;
  current_path = path;
  // The sub-path belonged to the former path, so it cannot stay current.
  current_sub_path = nullptr;
  notify_listeners([&](PicListener* l) { l->OnCurrentPathChanged(path, old); });
}

int Pic::GetPathCount() { return paths.size(); }

Path* Pic::GetPath(int index) { return paths.at(static_cast<unsigned>(index)); }

void Pic::BeginSubPath() {
  if (!current_path) {
    // The fallback path is created once and used again whenever no path is current.
    if (!temp_path) temp_path = NewPath("temp");
    current_path = temp_path;
  }
  auto sub = std::make_unique<SubPath>();
  current_path->sub_paths.push_back(sub.get());
  current_sub_path = sub.release();
}

void Pic::ResetRulerPath() {
  ruler_sub_path = nullptr;
  // Allocated before the old path is deleted, so a failure cannot leave ruler_path pointing at
  // freed memory.
  auto fresh = std::make_unique<Path>();
  delete ruler_path;
  ruler_path = fresh.release();
}

void Pic::ToggleRuler() {
  const bool showing = ruler_shown == 0;
  // Mode 2 shows and -2 hides, the same pair SetToolSubPath uses.
  if (ruler_path) ShowPath(ruler_path, showing ? 2 : -2, 1);
  ruler_shown = showing ? 1 : 0;
  if (CBrushEngine* engine = get_brush_engine()) engine->ruler_kind = g_setting_30501;
  const AnsiString text(showing ? "ruler_on" : "ruler_off");
  notify_listeners([&](PicListener* l) { l->OnPicMessage(text); });
}

void Pic::NewRulerSubPath() {
  auto sub = std::make_unique<SubPath>();
  ruler_path->sub_paths.push_back(sub.get());
  ruler_sub_path = sub.release();
}

void Pic::AddRulerSubPath(SubPath* sub) {
  // The ruler path gets its own clone; the caller keeps the sub-path it passed.
  std::unique_ptr<SubPath> copy(sub->Clone());
  ruler_path->sub_paths.push_back(copy.get());
  ruler_sub_path = copy.release();
}

void Pic::RemoveRulerSubPath() {
  if (!ruler_sub_path) return;
  // Unlisted before it is deleted, or the ruler path would still hold a freed sub-path.
  ruler_path->sub_paths.remove(ruler_sub_path);
  delete ruler_sub_path;
  ruler_sub_path = nullptr;
}

// The current tool sub-path is the picture's: inside the tool path when NewToolSubPath made it,
// outside when a tool handed it over through SetToolSubPath.
void Pic::drop_tool_sub_path() {
  if (!tool_sub_path) return;
  SubPath* old = tool_sub_path;
  tool_sub_path = nullptr;
  // Without this the tool path would keep a pointer to the deleted sub-path and free it again
  // later.
  if (tool_path) tool_path->sub_paths.remove(old);
  delete old;
}

void Pic::ResetToolPath() {
  auto fresh = std::make_unique<Path>();
  drop_tool_sub_path();
  delete tool_path;
  tool_path = fresh.release();
}

void Pic::NewToolSubPath() {
  auto sub = std::make_unique<SubPath>();
  // Only a handed-over sub-path, found outside the tool path, is dropped. One made here earlier
  // stays in the path as a finished part of it.
  if (tool_sub_path && tool_path->sub_paths.index_of(tool_sub_path) < 0) drop_tool_sub_path();
  tool_path->sub_paths.push_back(sub.get());
  tool_sub_path = sub.release();
}

void Pic::SetToolSubPath(SubPath* sub) {
  // Handing over the current sub-path again shows it anew; deleting it would leave the picture
  // holding a deleted sub-path.
  if (sub && sub == tool_sub_path) {
    ShowSubPath(sub, -2, 1);
    ShowSubPath(sub, 2, 1);
    return;
  }
  if (tool_sub_path) {
    // Hidden while it still exists, since listeners receive the pointer.
    ShowSubPath(tool_sub_path, -2, 1);
    drop_tool_sub_path();
  }
  if (sub) {
    tool_sub_path = sub;
    ShowSubPath(sub, 2, 1);
  }
}

c_pic_tile_info* Pic::GetTileInfo(int col, int row) { return &tile_info->get(col, row); }

int Pic::GetTileStamp(int col, int row) { return tile_info->peek(col, row).counter; }

void Pic::InvalidateTile(Layer* layer, int col, int row) {
  // Positions outside the picture are ignored, so callers may pass neighbouring tiles without
  // clipping.
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y) return;
  work->states->get(col, row).state = 0;
  c_pic_tile_info& e = tile_info->get(col, row);
  e.dirty = 1;
  // The counter only goes up here; comparing GetTileStamp results shows whether a tile was flagged
  // in between.
  e.counter++;
  if (layer) {
    layer->FlagTile(col, row, 1);
    return;
  }
  // Without a given layer, the tile is flagged on every layer.
  for (Layer* l : layers->layers) l->FlagTile(col, row, 1);
}

// Unlike InvalidateTile, this leaves the layers' own flags alone. It serves changes in how the
// picture is put together, such as the paper colour, where the layers' pixels stay the same.
void Pic::flag_all_tiles() {
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      c_pic_tile_info& e = tile_info->get(c, r);
      e.dirty = 1;
      work->states->get(c, r).state = 0;
      e.counter++;
    }
}

void Pic::SetPaperColor(int red, int green, int blue) {
  {
    // The inner block closes the write view before the tiles are recomposed from the paper.
    c_tile_w view(&paper);
    unsigned char* p = view.data();
    // Pixels are four bytes in blue, green, red order; the fourth byte keeps its former value.
    for (int i = 0; i < 64 * 64; ++i, p += 4) {
      p[0] = static_cast<unsigned char>(blue);
      p[1] = static_cast<unsigned char>(green);
      p[2] = static_cast<unsigned char>(red);
    }
  }
  flag_all_tiles();
  RecomposeAll(2);
}

void Pic::SetShowActiveLayerOnly(unsigned char flag) {
  show_active_only = flag;
  flag_all_tiles();
  RecomposeAll(2);
}

c_pen_points* Pic::FindNearestPenStroke(double x, double y) {
  c_pen_points* best = nullptr;
  double best_distance = 0;
  // The best stroke and its distance carry over from layer to layer, so the result is the nearest
  // across all visible ones, or null when they hold no stroke in reach.
  for (Layer* l : layers->layers)
    if (l->visible) find_nearer_stroke(l->pen_strokes, x, y, best, best_distance);
  return best;
}

void Pic::AddListener(PicListener* listener) { listeners.push_back(listener); }

void Pic::RemoveListener(PicListener* listener) {
  // Removing a listener that was not added does nothing.
  int i = listeners.index_of(listener);
  if (i >= 0) listeners.erase(static_cast<unsigned>(i));
}

int Pic::GetListenerCount() { return listeners.size(); }

PicListener* Pic::GetListener(int index) { return listeners.at(static_cast<unsigned>(index)); }

bool pic_is_saved(CPicture* pic) {
  // Null and pictures of another class both count as not saved.
  Pic* p = dynamic_cast<Pic*>(pic);
  return p && p->IsSaved();
}

bool Pic::CanUndo() const { return paint_kind == 0 && !undo_stack.empty() && undo_stack.back()->kind != 0; }

bool Pic::CanRedo() const { return paint_kind == 0 && !redo_stack.empty() && redo_stack.back()->kind != 0; }

// The record now belongs to the caller, who must delete or store it; nothing is undone and no redo
// record is made.
UndoData* Pic::PopUndo() {
  if (undo_stack.empty()) return nullptr;
  UndoData* top = undo_stack.back();
  undo_stack.pop_back();
  return top;
}

PicLayerOps* Pic::GetLayerOps(Pic* pic) { return pic ? pic->layer_ops.get() : nullptr; }

int is_current_layer_visible(Pic* pic) {
  if (!pic || !pic->current_layer) return 0;
  return pic->current_layer->visible;
}

// A null or a layer of another class becomes null. SetCurrentCLayer then changes nothing, while
// SetReferenceCLayer clears the reference.
Layer* Pic::AsLayer(CLayer* layer) { return dynamic_cast<Layer*>(layer); }

CLayer* Pic::AsCLayer(Layer* layer) { return layer; }

CLayer* Pic::GetCurrentCLayer() { return AsCLayer(GetCurrentLayer()); }

int Pic::IndexOfCLayer(CLayer* layer) { return IndexOfLayer(AsLayer(layer)); }

void Pic::SetCurrentCLayer(CLayer* layer) { SetCurrentLayer(AsLayer(layer)); }

void Pic::SetReferenceCLayer(CLayer* layer) { SetReferenceLayer(AsLayer(layer)); }

CLayer* Pic::GetReferenceCLayer() { return AsCLayer(GetReferenceLayer()); }

CLayer* Pic::GetCLayer(int index) { return AsCLayer(GetLayer(index)); }

void Pic::SelectCLayerAlpha(CLayer* layer, int add) { SelectLayerAlpha(AsLayer(layer), add); }

CLayer* Pic::NewCLayer(int index) { return AsCLayer(NewLayer(index)); }

c_paper* Pic::GetPaper() { return work.get(); }

void Pic::UpdateLayerThumbnails(int& budget, bool& done, int level) {
  for (Layer* l : layers->layers) {
    if (budget <= 0) {
      // This loop only ever sets done to false, when a layer is reached with no budget left, so
      // the caller has to start it as true and call again if it comes back false.
      done = false;
      continue;
    }
    l->UpdateThumbnail(budget, done, level);
  }
}

}  // namespace paint
