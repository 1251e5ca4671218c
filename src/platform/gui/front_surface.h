#pragma once
// The front surface of a windowed control is its backing image (controls.h): what the window
// shows, written by every drawing call, also outside a paint message, and presented by the
// paint event. Reading it back is a BitBlt from the control's device context (GetDC). This file
// adds what the platform does with the window's pixels as a whole: scrolling them, and the
// colour of a pixel anywhere on the screen.

#include <optional>

#include "platform/gui/controls.h"
#include "platform/gui/draw/region.h"
#include "platform/hook.h"

// ScrollWindowEx flags.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// Moves the pixels of the area where the scroll rectangle and the clip rectangle meet (each the
// client area when null) by (dx, dy) inside that area, and reports what was uncovered: the part
// of the area that no pixel moved into, as a region (update, when given, receives it) and as its
// bounding box. Pixels that leave the area are lost. With SW_INVALIDATE the uncovered part is
// scheduled for painting (always erased first); without it the caller draws it. Child windows
// keep their places (SW_SCROLLCHILDREN is accepted and ignored). Returns the region's kind,
// RGN_ERROR for a window without a front surface.
int ScrollWindowEx(HWND w, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* update_box,
                   UINT flags);

// The colour of the screen pixel at (x, y) in virtual-screen coordinates: read from the desktop
// when the window system allows it, otherwise from the front surface of the program's window
// there; CLR_INVALID when neither has the pixel.
COLORREF screen_pixel_color(int x, int y);
// How the desktop is read; the default asks the screen. Tests make it refuse (nullopt).
extern hook<std::optional<COLORREF>(int x, int y)> desktop_pixel_hook;
