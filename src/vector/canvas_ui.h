#pragma once
// What the free-transform window, the sub views and the guide grids reach of a view: its outline
// overlay. A view serves these with its own operations of the same names. It sits down here so
// that the grids, below the window half, can drive it.

namespace paint {

class SubPath;

class CCanvasUI {
 public:
  virtual ~CCanvasUI() = default;
  virtual void ClearOutlinePath() = 0;
  // Takes ownership of the sub-path.
  virtual void AddOutlinePath(SubPath* sub) = 0;
  virtual void RefreshOverlay() = 0;
};

}  // namespace paint
