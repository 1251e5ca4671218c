#pragma once
// Small panel widgets: an image view the size of the control, a framed group box drawn behind
// other controls, and a panel without bevels.
//
// TBitmapView owns its image and makes it anew, the control's size, on every resize; its owner
// draws into image. With a zero side (or when the image cannot be made) there is no image, and
// the view draws nothing.

#include <memory>

#include "foundation/dib.h"
#include "platform/gui/stdctrls.h"
#include "widgets/control_bases.h"

class TBitmapView : public sgui::TGraphicControl2 {
 public:
  explicit TBitmapView(TComponent* owner);
  ~TBitmapView() override;

  // Null until the first resize, and after a resize to an image that cannot be made.
  c_dib24* image() const { return image_.get(); }

  void Draw() override;
  void Resized() override;

 private:
  std::unique_ptr<c_dib24> image_;
};

namespace paint {

class s_group : public sgui::TGraphicControl2 {
 public:
  explicit s_group(TComponent* owner);

  TColor background = clBtnFace;

  // Fill, a 0x5A5A5A frame, and the caption (Caption) at (2, 6) in 0x1E1E1E.
  void Draw() override;
};

class TPanel2 : public TPanel {
 public:
  explicit TPanel2(TComponent* owner);
};

}  // namespace paint
