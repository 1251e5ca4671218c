#pragma once
// What the clipboard offers, for the paste commands and the script interface, and the window
// copies open the clipboard with.

#include <utility>

#include "platform/gui/global_memory.h"
#include "platform/gui/win_types.h"
#include "platform/hook.h"

namespace paint {

enum class app_operation;
class ClipObject;

// The window that owns the clipboard after a copy: the hidden host form by default. A paste uses
// the application's clip object only while this window still owns the clipboard.
extern hook<HWND()> clipboard_host_window;

// The clip object's pixels with alpha other than 0, in the rectangle that bounds them, as a
// bottom-up DIB block (BITMAPINFOHEADER, then the rows): 24 bits composited over white, rows
// padded to 4 bytes, or 32 bits with alpha. Null when there is no such pixel or no memory.
HGLOBAL clip_dib_block(const ClipObject* clip, int bits);

// The clipboard offers a device-independent bitmap.
bool clipboard_has_dib();
// The width and height of the clipboard's bitmap; (0, 0) when there is none, or one that cannot
// be read (damaged, compressed, a bit count other than 8, 24 or 32).
std::pair<int, int> clipboard_dib_size();

// Whether the application builds the operation (the command services' provides): the clipboard
// copies and cut and the free transform always, the canvas size while its dialog exists.
bool app_provides_clipboard_and_transform(app_operation op);

}  // namespace paint
