#pragma once
// Dropped files: a window that accepts them (DragAcceptFiles) receives WM_DROPFILES with a drop
// handle in wParam when files from another program are dropped on it or on a child that does
// not take them itself. The handle lists the files in the order of the drop, as local paths in
// the program's 8-bit text; the window releases it with DragFinish (if it does not, the
// platform does once the message is handled).

#include "platform/gui/win_types.h"

struct c_drop_files;
using HDROP = c_drop_files*;

void DragAcceptFiles(HWND w, BOOL accept);
// With index 0xFFFFFFFF: the number of files. Otherwise the length of file index's path in
// bytes (without the closing zero) when buffer is null; else copies at most size - 1 bytes of
// it and a zero and returns the bytes copied. 0 for an index past the end.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// Where the files were dropped, in the window's client coordinates.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// Registers the drag-and-drop events' translation (once per process).
void register_drop_translators();
