#pragma once
// How a view's pixels reach its window: the grey of a view without picture, the copy of a buffer
// rectangle to the window, and the move of the window's pixels when the view scrolls. Each is a
// hook. The defaults draw on the view's canvas and move its control's front surface when the view
// has them, and otherwise (a headless view) draw nothing; the scroll then reports the strips a
// window of the client's size would uncover, so rendering goes on the same way. Tests install a
// recording sink with hook_scope to count what reaches the window.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gui/draw/dib_draw.h"
#include "platform/hook.h"

class c_dib24;
class TControl;

namespace paint {

class c_pic_view;

// Fills the client rectangle (0, 0, w, h) with a colour (red in the low byte) through the canvas
// brush.
extern hook<void(c_pic_view* view, int w, int h, uint32_t colour)> view_window_fill;
// Copies the rectangle (already clipped to the buffer) from the same place of one of the view's
// client-size buffers to the window. `memory` is a memory context that holds that buffer, or null
// to make one for this call.
extern hook<void(c_pic_view* view, const c_dib24* from, int x, int y, int w, int h, HDC memory)>
    view_window_blit;
// Moves the window's client pixels by (dx, dy) without scheduling a paint and returns the part of
// the client that nothing moved into, as rectangles.
extern hook<std::vector<TRect>(c_pic_view* view, int dx, int dy)> view_window_scroll;

// The strips of a w x h client that a move by (dx, dy) uncovers.
std::vector<TRect> uncovered_by_scroll(int w, int h, int dx, int dy);

// True when the control is a window that exists (its handle is allocated).
bool has_window_handle(TControl* control);

// A memory context holding a view's buffer for a run of window blits, or nothing for a view
// without canvas.
class view_window_dc {
 public:
  view_window_dc(c_pic_view* view, const c_dib24* buffer);
  HDC get() const { return dc_ ? dc_->dc : nullptr; }

 private:
  std::optional<c_dib_dc> dc_;
};

}  // namespace paint
