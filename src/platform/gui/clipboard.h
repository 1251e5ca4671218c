#pragma once
// The platform's clipboard over Qt's.
//
// A program opens the clipboard (one opener at a time), empties it to become its owner, puts
// global memory blocks on it by format (the clipboard takes them) and closes it; what was put
// is published when it closes. Reading gives blocks that the clipboard keeps until it is closed.
//
// Formats: CF_TEXT (the program's 8-bit text, UTF-8, zero-terminated) and CF_DIB (a packed DIB).
// A DIB is published twice: as a picture other programs can paste, and as a private type with
// the exact bytes, beside a token of this process. The token decides ownership: the clipboard
// is this program's (GetClipboardOwner answers the window that emptied it) exactly while the
// token on it is ours, because Qt's own ownership test does not work on every window system.
// Reading CF_DIB gives the private bytes when they are there (checked first: a damaged block
// is refused with a message), else the picture of another program as a bottom-up 24-bit DIB,
// composited over white where it is transparent.

#include "platform/gui/global_memory.h"
#include "platform/gui/win_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Needs the clipboard open; makes the opener its owner.
BOOL EmptyClipboard();
// Needs the clipboard open; the clipboard takes the block (also when it fails, it frees it) and
// returns it, null for a format it does not keep.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// Needs the clipboard open; the block belongs to the clipboard and lives until it is closed.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The window that owns the clipboard's present content; null when another program put it there
// or the window is gone.
HWND GetClipboardOwner();

// The clipboard held open for a scope; the destructor closes it when open succeeded.
class c_clipboard {
 public:
  c_clipboard() = default;
  virtual ~c_clipboard();
  c_clipboard(const c_clipboard&) = delete;
  c_clipboard& operator=(const c_clipboard&) = delete;
  bool open(HWND owner);
  bool opened = false;
};
