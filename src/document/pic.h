#pragma once
// One open picture: its size, layer list, paths, work surface, composite image, undo history and
// listeners. CPicture is the interface views, tools, commands, files and scripts reach it through.
//
// Ownership: the picture owns its layer list (and through it the layers), the compositing tree,
// the alpha channels, the named, ruler and tool paths, the floating and preview objects, the work
// surface, the per-tile information, the cached-composite grid, the composite image and its three
// reduced caches, the paper tile's block, every undo and redo record, the PSD image resources,
// the drawing recorder and the layer operations object. Listeners, views and the tile pools are
// only referred to: the application owns the pools and they outlive every picture.
// Main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/cmd_scope.h"
#include "document/tiles/tiles.h"
#include "document/tiles/tile_info.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

class c_dib24;

namespace vec {
class Path;
}

namespace paint {

class i_anime_logger;
class CLayer;
class Layer;
class LayerNode;
class c_layer_list;
class AlphaChannel;
class Path;
class SubPath;
class c_path_item;
class FloatObject;
class ImageObject;
class PicListener;
class PicView;
class UndoData;
class UndoPaintData;
class UndoMoveSelect;
class UndoSelectReverse;
class UndoChannelName;
class UndoNewAlpha;
class UndoDelAlpha;
class UndoCanvasSize;
class RedoCanvasSize;
class c_canvas_size_temp;
class ClipObject;
class c_trans_object;
template <typename T>
class c_bitmap;
template <typename T>
class c_bitmap_shift;
class c_paper;
class c_dib_cache;
class PicLayerOps;
class c_pen_points;
class PsdImageResource;
class c_redo_vec_brush;
class c_undo_vec_brush;
class c_undo_vec_brush_transform;
class c_undo_vec_transform3;
class CBrushEngine;
class c_brush;

// Per picture tile: what views and the work surface need to know about it.
struct c_pic_tile_info {
  int32_t dirty = 0;       // bit value 1 stale for display, 2 changed by the work surface
  int32_t counter = 0;     // raised whenever the tile is invalidated or recomposed
  int32_t one = 1;         // set to 1 and otherwise unused here
  Layer* cached_layer = nullptr;
  Layer* reference_layer = nullptr;  // whose alpha the work surface holds for this tile
  int32_t reference_stamp = 0;       // that layer's tile counter when it was loaded
  // Set by a write-back that changed only this box of the tile (tile coordinates, right and
  // bottom exclusive; empty while right is 0) while its composite was current, for the recompose
  // that follows it at once, which composes and reduces that box alone and clears it.
  uint8_t boxed = 0;
  uint8_t box[4] = {};
};

// The change serial of the picture tile records: one number for every picture, raised each time a
// record is handed out for writing (the non-const `get`, `[]`, `Pic::GetTileInfo`) and each time a
// grid is made or exchanged. Reads that must not count go through `peek`. While the serial stands
// still, no picture's `dirty` or `counter` has changed, so a view that has found nothing to
// recompose or flag since may pass its walk over. Any thread may raise it (the pooled recompose).
inline std::atomic<uint64_t> g_pic_tile_change_serial{1};
inline uint64_t pic_tile_change_serial() { return g_pic_tile_change_serial.load(std::memory_order_relaxed); }
inline void raise_pic_tile_change_serial() { g_pic_tile_change_serial.fetch_add(1, std::memory_order_relaxed); }

class PicTilesInfo : public t_tile_info<c_pic_tile_info> {
 public:
  PicTilesInfo(int columns, int rows) : t_tile_info(columns, rows) { raise_pic_tile_change_serial(); }

  c_pic_tile_info& get(int col, int row) {
    raise_pic_tile_change_serial();
    return t_tile_info::get(col, row);
  }
  const c_pic_tile_info& get(int col, int row) const { return t_tile_info::get(col, row); }
  const c_pic_tile_info& peek(int col, int row) const { return t_tile_info::get(col, row); }
  c_pic_tile_info& operator[](size_t i) {
    raise_pic_tile_change_serial();
    return t_tile_info::operator[](i);
  }
  const c_pic_tile_info& operator[](size_t i) const { return t_tile_info::operator[](i); }
};

class CPicture {
 public:
  CPicture(TileMgr* pool, int width, int height);
  virtual ~CPicture();
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  virtual int GetResolution() = 0;
  virtual void GetCompositeColor(int x, int y, unsigned char* rgb) = 0;
  virtual void SetCurrentCommand(int id, c_cmd_scope* scope) = 0;
  virtual void SetCurrentLayer(Layer* layer) = 0;
  virtual void SetReferenceLayer(Layer* layer) = 0;
  virtual Layer* GetCurrentLayer() = 0;
  virtual void InvalidateLayer(CLayer* layer) = 0;
  virtual Layer* GetReferenceLayer() = 0;
  virtual Layer* NewLayer(int index) = 0;
  virtual int GetLayerCount() = 0;
  virtual Layer* GetLayer(int index) = 0;
  virtual int IndexOfLayer(Layer* layer) = 0;
  virtual Layer* PickLayerAt(int x, int y, int threshold) = 0;
  virtual Layer* PickRasterLayerAt(int x, int y, int threshold) = 0;
  virtual void ShowPathSegment(c_path_item* a, c_path_item* b, int mode, int flag) = 0;
  virtual void ShowSubPath(SubPath* sub, int mode, int flag) = 0;
  virtual void ShowPath(Path* path, int mode, int flag) = 0;
  virtual void BeginSubPath() = 0;
  virtual void LiftSelection() = 0;
  virtual void DropFloat() = 0;
  virtual void ResetRulerPath() = 0;
  virtual void RemoveRulerSubPath() = 0;
  virtual void NewRulerSubPath() = 0;
  virtual void AddRulerSubPath(SubPath* sub) = 0;
  virtual void ResetToolPath() = 0;
  virtual void NewToolSubPath() = 0;
  virtual void SetToolSubPath(SubPath* sub) = 0;
  virtual void RecomposeTile(int col, int row, int mask) = 0;
  virtual void FlushPaper() = 0;
  virtual void LoadRect(int x, int y, int w, int h) = 0;
  virtual void LoadTile(int col, int row) = 0;
  virtual void BeginTilePaint(int col, int row) = 0;
  virtual void BeginTileSelect(int col, int row) = 0;
  virtual void PrepareRect(int x, int y, int w, int h) = 0;
  virtual void SetLayerKind(Layer* layer, int kind) = 0;
  virtual void RebuildTree() = 0;
  virtual ClipObject* CopySelection() = 0;
  virtual ClipObject* CutSelection() = 0;
  virtual Layer* PasteAsLayer(ClipObject* clip) = 0;
  virtual void BeginTransform() = 0;
  virtual void BeginOperation(PicView* view, int kind) = 0;
  virtual void BeginPaint(PicView* view, int kind) = 0;
  virtual void EndPaint() = 0;
  virtual void FinishPaint() = 0;
  virtual void ClearLayer(Layer* layer) = 0;
  virtual void MarkSaved() = 0;
  virtual bool ResizeCanvas(int left, int top, int right, int bottom) = 0;
  virtual c_pic_tile_info* GetTileInfo(int col, int row) = 0;
  virtual void Update() = 0;
  virtual int GetTileStamp(int col, int row) = 0;
  virtual void TransformPenStroke(CBrushEngine* engine, Layer* layer, PicView* view, c_pen_points* stroke,
                                  c_pen_points* saved) = 0;
  virtual void MoveFloat(int dx, int dy) = 0;
  virtual void InvalidateTile(Layer* layer, int col, int row) = 0;
  virtual void PushUndo(UndoData* record, int unused = 0) = 0;
  virtual void DeletePenStroke(Layer* layer, c_pen_points* stroke) = 0;
  virtual c_pen_points* FindNearestPenStroke(double x, double y) = 0;
  virtual void SetPaperColor(int red, int green, int blue) = 0;
  virtual void AddListener(PicListener* listener) = 0;
  virtual void RemoveListener(PicListener* listener) = 0;
  virtual void SelectAll() = 0;
  virtual void SelectLayerAlpha(Layer* layer, int add) = 0;
  virtual void Deselect() = 0;
  virtual void SetCurrentChannel(AlphaChannel* channel) = 0;
  virtual void RenameChannel(AlphaChannel* channel, const AnsiString& name) = 0;
  virtual int SelectionLeft() = 0;
  virtual int SelectionTop() = 0;
  virtual int SelectionRight() = 0;
  virtual int SelectionBottom() = 0;
  virtual void* GetSelectionMask() = 0;
  virtual void* GetPaperBuffer() = 0;
  virtual c_undo_vec_brush* DrawPenStroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) = 0;
  virtual void SetCurrentPath(Path* /*path*/) {}
  virtual int GetPathCount() { return 0; }
  virtual Path* GetPath(int /*index*/) { return nullptr; }
  virtual CLayer* GetCurrentCLayer() = 0;
  virtual int GetListenerCount() = 0;
  virtual PicListener* GetListener(int index) = 0;
  virtual int IndexOfCLayer(CLayer* layer) = 0;
  virtual void SetCurrentCLayer(CLayer* layer) = 0;
  virtual void SetReferenceCLayer(CLayer* layer) = 0;
  virtual CLayer* GetReferenceCLayer() = 0;
  virtual CLayer* GetCLayer(int index) = 0;
  virtual void SelectCLayerAlpha(CLayer* layer, int add) = 0;
  virtual CLayer* NewCLayer(int index) = 0;
  virtual c_paper* GetPaper() = 0;

  unsigned char prompt_on_close = 1;
  int number = -1;  // index in the application's picture registry
  int tiles_x = 0, tiles_y = 0;
  int current_command = 0;
  c_cmd_scope* command_scope = nullptr;  // not owned
  AnsiString folder, file_name;
  int width, height;
  UndoPaintData* paint_record = nullptr;  // the open layer stroke's record; on the undo stack later
  PicView* paint_view = nullptr;          // not owned
  int16_t paint_kind = 0;
  unsigned char has_selection = 0;
  std::unique_ptr<c_dib24> composite;
  std::unique_ptr<c_dib_cache> caches[3];  // factors 2, 4, 8
  std::unique_ptr<i_anime_logger> anime_logger;
  Path* ruler_path = nullptr;
  SubPath* ruler_sub_path = nullptr;  // inside ruler_path
  SubPath* tool_sub_path = nullptr;   // owned; not inside tool_path
  Path* tool_path = nullptr;
  Path* temp_path = nullptr;  // one of the named paths
  Path* current_path = nullptr;
  SubPath* current_sub_path = nullptr;
  std::unique_ptr<FloatObject> float_object;
  FloatObject* preview_object = nullptr;  // set by the free-transform window; owned from then on
  // The selection transform and its state: 0 none, 1 turning, 2 held (trans_object.h).
  c_trans_object* transform_object = nullptr;  // not owned
  int transform_state = 0;
  AlphaChannel* current_channel = nullptr;
  ptrvector<AlphaChannel> channels;  // owned
  int layer_serial = 0;
  Layer* reference_layer = nullptr;
  std::unique_ptr<c_layer_list> layers;
  TileMgr* tile_mgr;
  ScTileMgr* sc_tile_mgr = nullptr;
  int untitled_number = 0;
};

// What the picture keeps for a library above it and only deletes: the perspective guide grid of
// the vector library sits in one of these.
class c_pic_keepsake {
 public:
  c_pic_keepsake() = default;
  virtual ~c_pic_keepsake() = default;
  c_pic_keepsake(const c_pic_keepsake&) = delete;
  c_pic_keepsake& operator=(const c_pic_keepsake&) = delete;
};

class Pic : public CPicture {
 public:
  // Throws paint::qv_bad_alloc when memory runs out, leaving nothing behind.
  Pic(TileMgr* pool, int width, int height);
  ~Pic() override;

  int GetResolution() override;
  void GetCompositeColor(int x, int y, unsigned char* rgb) override;
  void SetCurrentCommand(int id, c_cmd_scope* scope) override;
  void SetCurrentLayer(Layer* layer) override;
  void SetReferenceLayer(Layer* layer) override;
  Layer* GetCurrentLayer() override;
  void InvalidateLayer(CLayer* layer) override;
  Layer* GetReferenceLayer() override;
  Layer* NewLayer(int index) override;
  int GetLayerCount() override;
  Layer* GetLayer(int index) override;
  int IndexOfLayer(Layer* layer) override;
  Layer* PickLayerAt(int x, int y, int threshold) override;
  Layer* PickRasterLayerAt(int x, int y, int threshold) override;
  void ShowPathSegment(c_path_item* a, c_path_item* b, int mode, int flag) override;
  void ShowSubPath(SubPath* sub, int mode, int flag) override;
  void ShowPath(Path* path, int mode, int flag) override;
  void BeginSubPath() override;
  void LiftSelection() override;
  void DropFloat() override;
  void ResetRulerPath() override;
  // Shows the whole ruler path and sets the flag, or hides it and clears the flag; the engine's
  // ruler kind follows the ruler setting, and the listeners get "ruler_on" or "ruler_off".
  void ToggleRuler();
  void RemoveRulerSubPath() override;
  void NewRulerSubPath() override;
  void AddRulerSubPath(SubPath* sub) override;
  void ResetToolPath() override;
  void NewToolSubPath() override;
  void SetToolSubPath(SubPath* sub) override;
  void RecomposeTile(int col, int row, int mask) override;
  void FlushPaper() override;
  void LoadRect(int x, int y, int w, int h) override;
  void LoadTile(int col, int row) override;
  void BeginTilePaint(int col, int row) override;
  void BeginTileSelect(int col, int row) override;
  void PrepareRect(int x, int y, int w, int h) override;
  // Whether PrepareRect notes its rectangle as written on paper itself (a layer's paint, on the
  // work paper): its caller need not note it again.
  bool prepare_notes(const c_paper* paper) const;
  void SetLayerKind(Layer* layer, int kind) override;
  void RebuildTree() override;
  ClipObject* CopySelection() override;
  ClipObject* CutSelection() override;
  Layer* PasteAsLayer(ClipObject* clip) override;
  void BeginTransform() override;
  void BeginOperation(PicView* view, int kind) override;
  void BeginPaint(PicView* view, int kind) override;
  void EndPaint() override;
  void FinishPaint() override;
  void ClearLayer(Layer* layer) override;
  void MarkSaved() override;
  // Adds a margin on each side (negative crops) as one undo step; false, changing nothing, when the
  // request is refused.
  bool ResizeCanvas(int left, int top, int right, int bottom) override;
  c_pic_tile_info* GetTileInfo(int col, int row) override;
  void Update() override;
  int GetTileStamp(int col, int row) override;
  // Re-shapes the stroke from the saved stroke (see ReshapePenStroke) as one undo step; the record
  // takes the saved stroke.
  void TransformPenStroke(CBrushEngine* engine, Layer* layer, PicView* view, c_pen_points* stroke,
                          c_pen_points* saved) override;
  void MoveFloat(int dx, int dy) override;
  void InvalidateTile(Layer* layer, int col, int row) override;
  void PushUndo(UndoData* record, int unused = 0) override;
  // Takes the stroke off its layer as one undo step.
  void DeletePenStroke(Layer* layer, c_pen_points* stroke) override;
  c_pen_points* FindNearestPenStroke(double x, double y) override;
  void SetPaperColor(int red, int green, int blue) override;
  void AddListener(PicListener* listener) override;
  void RemoveListener(PicListener* listener) override;
  void SelectAll() override;
  void SelectLayerAlpha(Layer* layer, int add) override;
  void Deselect() override;
  void SetCurrentChannel(AlphaChannel* channel) override;
  void RenameChannel(AlphaChannel* channel, const AnsiString& name) override;
  int SelectionLeft() override;
  int SelectionTop() override;
  int SelectionRight() override;
  int SelectionBottom() override;
  void* GetSelectionMask() override;
  void* GetPaperBuffer() override;
  // Record form: puts a stroke that is not on the layer back on it (last), its pixels rendered anew;
  // the layer becomes current. The stroke keeps its identity.
  c_undo_vec_brush* DrawPenStroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) override;
  void SetCurrentPath(Path* path) override;
  int GetPathCount() override;
  Path* GetPath(int index) override;
  CLayer* GetCurrentCLayer() override;
  int GetListenerCount() override;
  PicListener* GetListener(int index) override;
  int IndexOfCLayer(CLayer* layer) override;
  void SetCurrentCLayer(CLayer* layer) override;
  void SetReferenceCLayer(CLayer* layer) override;
  CLayer* GetReferenceCLayer() override;
  CLayer* GetCLayer(int index) override;
  void SelectCLayerAlpha(CLayer* layer, int add) override;
  CLayer* NewCLayer(int index) override;
  c_paper* GetPaper() override;
  // Closes the open operation without pushing its record, putting back every tile (and mask
  // block) the record saved, and the selection flag: what a stroke that fails on the way calls.
  // Nothing without an open operation. Allocates nothing.
  void AbortPaint();
  virtual void EraseSelection();
  virtual void ApplyPreviewObject();
  virtual void BeginMaskTilePaint(int col, int row);
  // Opens tile (col, row) of the open layer stroke for a paint whose result is known per tile,
  // without the work surface: the tile's block goes into the stroke's record as BeginTilePaint
  // puts it there, and a new block from the pool takes its place. paint gets the prior tile (the
  // record's copy) and the new block's 64 x 64 blue, green, red, alpha pixels, and writes what
  // the work surface would give the layer; a layer that preserves transparency then keeps the
  // prior alpha as the write-back does. The tile is changed in the layer at once, and the work
  // surface's copy of it reloads when next used. False, changing nothing, when the tile cannot be
  // painted so (a mask being painted, stroke opacity, no stroke record, a tile the stroke has
  // opened already, a one-colour tile) or no block can be had: the caller then paints it on the
  // work surface after BeginTilePaint.
  bool PaintTileDirect(int col, int row, const std::function<void(const tile4* prior, unsigned char* pixels)>& paint);

  // The selection as one undoable stroke: BeginSelectionEdit drops a float and opens a selection
  // record, EndSelectionEdit sets the flag and pushes it. SetSelection takes a bitmap of the mask
  // window's (tile-rounded) size and saves and copies only the blocks that differ.
  void BeginSelectionEdit();
  void EndSelectionEdit();
  void SetSelection(const c_bitmap<unsigned char>& bitmap);
  // Grey dilation / erosion by the disc of radius r; nothing without a selection.
  void ExpandSelection(int r);
  void ContractSelection(int r);
  void InvertSelection();
  UndoSelectReverse* DoInvertSelection();
  // Merges a mask into the selection inside an open selection stroke (opacity 0..256, clamped): adds it,
  // takes it away (subtract) or replaces the selection with it (replace: over the whole picture,
  // else over [x0, x1) x [y0, y1)). Only the mask blocks of 64 x 64 tiles that the area reaches
  // are read. Throws "error", changing nothing, when no selection stroke is open; so does
  // SubtractFromSelection.
  void SelectFromMask(const c_bitmap_shift<unsigned char>& source, int x0, int y0, int x1, int y1, int opacity,
                      int subtract, int replace);
  void SubtractFromSelection(const c_bitmap_shift<unsigned char>& source);

  // Alpha channels.
  void LoadChannelAsSelection(AlphaChannel* channel);
  void AddChannelToSelection(AlphaChannel* channel);
  void SaveSelectionToChannel(AlphaChannel* channel);
  void AddSelectionToChannel(AlphaChannel* channel);
  void FillChannelFromMask(ScTiles* grid, const c_bitmap_shift<unsigned char>* mask);
  AlphaChannel* NewChannel();
  void DeleteChannel(AlphaChannel* channel);
  // Record forms; the caller pushes (or, applying a record, returns) the result.
  UndoNewAlpha* InsertChannel(AlphaChannel* channel, int index);
  UndoDelAlpha* RemoveChannel(AlphaChannel* channel);
  UndoChannelName* DoRenameChannel(AlphaChannel* channel, const AnsiString& name);

  // The floating selection. LiftRaster returns the move record unpushed; the picture refers to
  // it (last_lift) only while the float it made exists.
  UndoMoveSelect* LiftRaster();
  void LiftFolder();
  UndoMoveSelect* MoveLayerPixels(Layer* layer, int dx, int dy);
  void DiscardFloat();
  void DiscardPreview();

  static Layer* AsLayer(CLayer* layer);
  static CLayer* AsCLayer(Layer* layer);

  // Throws "error" unless every picture-sized part agrees with (width, height).
  void CheckSizes(int width, int height);
  void CreateCompositeImages();
  Path* NewPath(const AnsiString& name);
  void PathNoOp(Path* path);
  // Forgets every record. The picture stays unsaved when it was: its history is gone, its edits
  // are not.
  void ClearHistory();
  void ClearRedo();
  UndoData* PopUndo();  // the caller owns the record
  // Whether the picture shows what its file (or, new, nothing) holds: the top record is the marker
  // of the latest save, or the sentinel while the sentinel's state is the saved one.
  bool IsSaved() const;
  // The kind of the record undone or redone, 0 when nothing was done.
  int Undo();
  int Redo();
  // Applies one record and returns its inverse (the caller owns it) or null; never deletes the
  // record. Kinds no record has throw "error".
  UndoData* ApplyUndoRecord(UndoData* record);
  // Pen-stroke edits, record forms (the caller pushes or returns the record). Each is whole: when it
  // throws, the picture and its history are as they were and the caller keeps what it offered to
  // hand over. A stroke that is not on the layer (or, to draw, already on it) throws "error".
  //
  // Takes a stroke off its layer: its image object is detached and deleted, and the returned record
  // owns the stroke and remembers its places in the stroke and object lists.
  c_redo_vec_brush* RemovePenStroke(Layer* layer, c_pen_points* stroke);
  // Gives the stroke the saved stroke's points, bounds and path, and the saved stroke the stroke's,
  // and renders the stroke anew in place; the layer becomes current. The record owns the saved
  // stroke, which now holds the former geometry.
  c_undo_vec_brush_transform* ReshapePenStroke(CBrushEngine* engine, Layer* layer, PicView* view,
                                               c_pen_points* stroke, c_pen_points* saved);
  // Gives the stroke a new path and brush (both taken over) and colour words (blue, green, red, each
  // an 8-bit value times 256, as the stroke keeps them), renders it anew in place with the
  // application's engine and makes the layer current. The record owns the former path and brush.
  c_undo_vec_transform3* ReplacePenStroke(Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                                          uint16_t blue, uint16_t green, uint16_t red);
  void PackTilesIdle(uint32_t deadline);
  void SetPaperTileStates(int value);
  void DropTileCache(Layer* layer, int col, int row);
  void FlushPaperToMask();
  void ApplyStrokeOpacity(int col, int row);
  // Puts the saved tile of `from` back into its layer; the layer's current tile goes into `into`.
  void ExchangeStrokeTile(int col, int row, UndoPaintData* from, UndoPaintData* into);
  bool CanUndo() const;
  bool CanRedo() const;
  static PicLayerOps* GetLayerOps(Pic* pic);  // null for a null picture
  bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  void SetShowActiveLayerOnly(unsigned char flag);
  void RecomposeAll(int mask);
  // Composes tile (col, row) into the composite image; leaves dirty flags and counters alone.
  void ComposeTileToDib(int col, int row);
  // Composes every tile twice, the first time only to time it; returns that time in ms.
  int RecomposeAllTimed();
  void InvalidateLayerTiles(Layer* layer);
  // RecomposeTile of every tile from (col0, row0) to (col1, row1) whose dirty flags meet mask,
  // whole tiles spread over the worker pool where there is one. Views redraw through it.
  void RecomposeTiles(int col0, int row0, int col1, int row1, int mask);
  // RecomposeTile of the tiles in columns col0..col1 of rows[0], rows[1], ... (rows given once
  // each): the first row on this thread, then a row at a time on each of the worker pool's
  // threads and this one, the rows begun in the order given until go_on, asked after each row,
  // answers false; the number of rows done, always the first ones of the list.
  int RecomposeRows(const std::vector<int>& rows, int col0, int col1, int mask, const std::function<bool()>& go_on);
  // A picture just read is composed after its first frame: defer_whole_compose flags every tile
  // stale for display and notes the whole compose due; until finish_whole_compose composes every
  // stale tile (the application's idle pass once that frame is on the screen, or a reader of the
  // composite image that cannot wait: GetCompositeColor, the trace), a view composes the tiles it
  // is about to draw and the navigator, which shows them all, waits (c_pic_view::RenderCells).
  void defer_whole_compose();
  bool whole_compose_due() const { return whole_compose_due_; }
  void finish_whole_compose();
  void FlushPaperToLayer();
  void DiscardTree();
  // Layer-list edits of the picture (the layer operations object does the rest).
  Layer* InsertNamedLayer(int index);  // no record, no notification
  Layer* NewFolder(int index);
  UndoData* DoClearLayer(Layer* layer);
  void ExtractLine(Layer* layer);
  void DropAllTileCaches();
  // The index of a folder's end marker, found by depth; -1 when the list holds none.
  int FolderEnd(Layer* folder);
  void FlipLayerHorizontal(Layer* layer);
  void FlipLayerVertical(Layer* layer);
  UndoData* DoFlipLayerHorizontal(Layer* layer);
  UndoData* DoFlipLayerVertical(Layer* layer);
  // Record forms of a canvas size change: all or nothing, each returns the record of its inverse.
  UndoCanvasSize* ResizeCanvasCore(int left, int top, int right, int bottom);
  RedoCanvasSize* RestoreCanvasSize(UndoCanvasSize* record);
  void UpdateLayerThumbnails(int& budget, bool& done, int level);
  // Calls f (listener) for every listener registered when the call starts, in order, skipping one
  // removed meanwhile: a listener may remove itself (or another) from inside a notification.
  template <typename F>
  void notify_listeners(F f) {
    const std::vector<PicListener*> registered(listeners.begin(), listeners.end());
    for (PicListener* l : registered)
      if (listeners.index_of(l) >= 0) f(l);
  }

  int max_depth = 0;
  LayerNode* root = nullptr;  // owned; rebuilt by the compositing
  ptrvector<Layer> composite_targets;
  ptrvector<Path> paths;  // owned
  int composite_x = 0, composite_y = 0;
  int32_t h_res = 600 * 65536, h_res_unit = 1, h_width_unit = 1;
  int32_t v_res = 600 * 65536, v_res_unit = 1, v_height_unit = 1;
  std::unique_ptr<Tiles> cached_composite;
  unsigned char stroke_opacity_mode = 1;
  int stroke_opacity = 80;
  unsigned char mask_edit = 0;
  int operation_counter = 0;
  tile4 paper;  // the paper colour in every pixel; its block comes from tile_mgr
  std::unique_ptr<PicTilesInfo> tile_info;
  std::unique_ptr<c_paper> work;
  std::unique_ptr<PicLayerOps> layer_ops;
  unsigned char show_active_only = 0;
  unsigned char ruler_shown = 0;  // the ruler toggle's flag: strokes snap to the engine's ruler while set
  std::unique_ptr<c_pic_keepsake> perspective_grid;  // the current guide grid; null when none
  UndoData* stroke_record = nullptr;      // the open stroke's record
  UndoMoveSelect* last_lift = nullptr;    // on the undo stack, not owned
  ptrvector<UndoData> undo_stack, redo_stack;  // owned, top = last
  int save_serial = 0;       // raised by every save that changes what the file holds
  int sentinel_serial = 0;   // the save whose state the sentinel's state is; -1 for none
  // Set while a pen-stroke edit replays a stroke: the paint record the replay pushes is taken back
  // at once, so it neither clears the redo stack nor pushes an old record over the undo limit.
  unsigned char rerendering = 0;
  ptrvector<PsdImageResource> image_resources;  // owned
  ptrvector<PicListener> listeners;             // not owned
  Layer* current_layer = nullptr;

 private:
  bool selection_edit_open() const;
  LayerNode* BuildTree();
  void BuildNodes(LayerNode* node, int& index, int opacity, int visible, int clipped);
  // Gives every clipping base that will need one its clip cache grid, and drops the others.
  void prepare_clip_caches(LayerNode* node);
  void flag_all_tiles();
  // The tile range of a rectangle clamped to the picture, with the reference layer's alpha made
  // current in each tile; calls prepare (col, row) for each, rows outer.
  template <typename F>
  void for_each_rect_tile(int x, int y, int w, int h, F prepare);
  void load_reference_tile(int col, int row);
  void begin_tile_paint(int col, int row);
  // The write-back that a recompose follows at once records the boxes it changed
  // (c_pic_tile_info::boxed) while box_flush_ is set; drop_boxes clears them and the flag.
  void drop_boxes();
  void compose_box_to_dib(int col, int row, const uint8_t box[4]);
  bool box_flush_ = false;
  bool whole_compose_due_ = false;
  std::vector<int> boxed_tiles_;
  template <typename F>
  void flush_painted_tiles(F store);
  void discard_record(UndoData* record);
  int apply_top(ptrvector<UndoData>& from, ptrvector<UndoData>& to);
  UndoData* apply_set(UndoData* record);
  UndoData* apply_paint(UndoData* record);
  UndoData* apply_select(UndoData* record);
  UndoData* apply_move_select(UndoData* record);
  UndoData* apply_redo_move_select(UndoData* record);
  UndoData* apply_channel_record(UndoData* record);
  UndoData* apply_pen_stroke_record(UndoData* record);
  // DrawPenStroke at a place in the stroke list and among the layer's objects (-1: last).
  c_undo_vec_brush* draw_pen_stroke_at(CBrushEngine* engine, Layer* layer, c_pen_points* stroke, int stroke_index,
                                       int object_index);
  // Splits the layer's selected pixels (all of them without a selection) into the float,
  // saving each touched tile into the record.
  void lift_into(Layer* layer, FloatObject* object, UndoPaintData* record);
  // Composes the object into the layer's tiles, saving each changed tile into the record first.
  void put_down(Layer* layer, const ImageObject* object, UndoPaintData* record);
  void drop_folder_float();
  // Trades every tile the record marks with the layer's: puts saved tiles back (and the current
  // ones into the record). Allocates nothing.
  void exchange_saved_tiles(UndoPaintData& record);
  void drop_tool_sub_path();
  void extract_line_tiles(Layer* layer);
  // Mirrors the layer's pixels in strips of whole tiles: along rows (horizontal) or columns.
  void flip_layer(Layer* layer, bool horizontal);
  void destroy();
  // The commit of a canvas size change, after everything it needs has been made: trades the
  // picture-level objects and every layer's prepared grids. Allocates nothing.
  void install_canvas(c_canvas_size_temp& temp, UndoCanvasSize& record) noexcept;
  void finish_canvas_change(int width, int height);
};

// IsSaved of a picture that is a Pic; false for any other.
bool pic_is_saved(CPicture* pic);
// The current layer's visible flag; 0 without picture or current layer.
int is_current_layer_visible(Pic* pic);

}  // namespace paint
