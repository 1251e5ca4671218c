// Picture operations whose subsystems are not in this library yet: each throws "nop", the answer
// of an operation the picture does not carry out. The few that the picture's own operations
// depend on do what can be done without them, as noted.

#include "document/pic.h"

namespace paint {

void Pic::LiftSelection() { throw "nop"; }
void Pic::DropFloat() { throw "nop"; }
void Pic::CopySelection() { throw "nop"; }
void Pic::CutSelection() { throw "nop"; }
void Pic::PasteAsLayer() { throw "nop"; }
void Pic::BeginTransform() {}
void Pic::ResizeCanvas(int, int, int, int) { throw "nop"; }
void Pic::TransformPenStroke() { throw "nop"; }
void Pic::MoveFloat(int, int) { throw "nop"; }
void Pic::DeletePenStroke(c_pen_points*) { throw "nop"; }
void Pic::SelectAll() { throw "nop"; }
void Pic::SelectLayerAlpha(Layer*, int) { throw "nop"; }
void Pic::Deselect() { throw "nop"; }
void Pic::SetCurrentChannel(AlphaChannel*) { throw "nop"; }
void Pic::RenameChannel(AlphaChannel*, const AnsiString&) { throw "nop"; }
int Pic::SelectionLeft() { throw "nop"; }
int Pic::SelectionTop() { throw "nop"; }
int Pic::SelectionRight() { throw "nop"; }
int Pic::SelectionBottom() { throw "nop"; }
void Pic::DrawPenStroke(c_pen_points*) { throw "nop"; }
void Pic::EraseSelection() { throw "nop"; }
void Pic::ApplyPreviewObject() { throw "nop"; }

}  // namespace paint
