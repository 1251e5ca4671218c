/*
 * The three classes are thin layers over library controls, and what they add is what they paint or
 * hold. TBitmapView links its two methods through image_, which Resized replaces and Draw copies
 * to the canvas. s_group paints from its own properties at each call, and TPanel2 only sets
 * properties at construction.
 */
#include "widgets/small_widgets.h"

#include "platform/gui/draw/dib_draw.h"

// --- TBitmapView -------------------------------------------------------------------------------

TBitmapView::TBitmapView(TComponent* owner) : sgui::TGraphicControl2(owner) {}

TBitmapView::~TBitmapView() = default;

void TBitmapView::Resized() {
  // Dropping the old image first means that an early return leaves none, not one of the old size.
  image_.reset();
  if (Width() <= 0 || Height() <= 0) return;
  auto next = std::make_unique<c_dib24>();
  // A section that cannot be made leaves null bits, which the owner would draw into.
  if (!next->create(Width(), Height()) || next->is_null()) return;
  image_ = std::move(next);
}

void TBitmapView::Draw() {
  if (image_) blt_dib24_to_canvas(Canvas(), image_.get(), 0, 0);
}

namespace paint {

// --- s_group -----------------------------------------------------------------------------------

s_group::s_group(TComponent* owner) : sgui::TGraphicControl2(owner) {}

void s_group::Draw() {
  TCanvas* c = Canvas();
  c->Font->SetColor(0x1E1E1E);
  c->Brush->SetColor(background);
  c->FillRect(TRect(0, 0, Width(), Height()));
  // FrameRect draws with the brush, so the frame colour replaces the fill colour here.
  c->Brush->SetColor(0x5A5A5A);
  c->FrameRect(TRect(0, 0, Width(), Height()));
  c->Brush->SetStyle(bsClear);
  c->TextOut(2, 6, Caption());
}

// --- TPanel2 -----------------------------------------------------------------------------------

TPanel2::TPanel2(TComponent* owner) : TPanel(owner) {
  BevelInner = bvNone;
  BevelOuter = bvNone;
}

}  // namespace paint
