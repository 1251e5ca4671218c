#pragma once
// Observer interfaces of the picture, the application and the colour manager. Every notification
// does nothing by default, so a listener overrides only what it cares about. Senders never own a
// listener: whoever registers one removes it before deleting it.

#include "foundation/color_helpers.h"
#include "platform/ansi_string.h"

namespace paint {

class CPicture;
class Pic;
class Layer;
class AlphaChannel;
class Path;
class SubPath;
class c_path_item;

// Registered with one picture (Pic::AddListener); told of its changes synchronously, in
// registration order, on the main thread.
class PicListener {
 public:
  explicit PicListener(const AnsiString& name);
  virtual ~PicListener();
  PicListener(const PicListener&) = delete;
  PicListener& operator=(const PicListener&) = delete;

  virtual void OnUndoRecord() {}
  virtual void OnPicUpdate() {}
  virtual void OnPicResizing(Pic* /*pic*/, int /*width*/, int /*height*/) {}
  virtual void OnPicResized(Pic* /*pic*/) {}
  virtual void Reserved5() {}
  virtual void OnShowPathSegment(c_path_item* /*a*/, c_path_item* /*b*/, int /*mode*/, int /*flag*/) {}
  virtual void OnShowSubPath(SubPath* /*sub*/, int /*mode*/, int /*flag*/) {}
  // what: 0 visible, 1 opacity, 2 blend mode, 3 clipping, 4 name, 5 preserve transparency.
  virtual void OnLayerChanged(Layer* /*layer*/, int /*what*/) {}
  virtual void Reserved9() {}
  virtual void OnFolderStateChanged(Layer* /*layer*/) {}
  virtual void OnLayerAdded(Layer* /*layer*/) {}
  virtual void OnLayerRemoved(Layer* /*layer*/) {}
  virtual void OnLayerMoved(Layer* /*layer*/) {}
  virtual void OnLayerThumbnail(Layer* /*layer*/) {}
  virtual void OnReferenceLayerChanged(Layer* /*now*/, Layer* /*before*/) {}
  virtual void OnCurrentLayerChanged(Layer* /*now*/, Layer* /*before*/) {}
  virtual void OnCurrentChannelChanged(AlphaChannel* /*now*/, AlphaChannel* /*before*/) {}
  virtual void OnChannelAdded(AlphaChannel* /*channel*/) {}
  virtual void OnChannelRemoved(AlphaChannel* /*channel*/) {}
  virtual void OnChannelRenamed(AlphaChannel* /*channel*/) {}
  virtual void OnPathAdded(Path* /*path*/) {}
  virtual void Reserved22() {}
  virtual void OnCurrentPathChanged(Path* /*now*/, Path* /*before*/) {}
  virtual void OnPicMessage(AnsiString /*text*/) {}

  unsigned char enabled = 0;  // 1 while the object lives; the picture never reads it
  AnsiString name;
};

// Observer of the application: the active picture and the tool and its options.
class AppListener {
 public:
  virtual void OnActivePicChanged(CPicture* /*pic*/) {}
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual void OnToolChanged(int /*tool*/) {}
  virtual void OnToolOptionChanged(int /*tool*/, int /*option*/) {}

 protected:
  // Not deleted through this interface: the application only refers to its listeners.
  ~AppListener() = default;
};

// Observer of the colour manager's drawing and background colours (slot 0 and 1).
class ColorListener {
 public:
  virtual void OnColorChanged(RgbHsv /*color*/, int /*slot*/) {}
  // A colour slot became the active one; by default this is one more colour change.
  virtual void OnActiveChanged(RgbHsv color, int slot) { OnColorChanged(color, slot); }
  virtual void OnTransparentChanged() {}

 protected:
  ~ColorListener() = default;
};

}  // namespace paint
