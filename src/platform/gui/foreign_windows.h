#pragma once
// The other programs' windows: found by enumerating the top-level windows and reading their
// titles, sent messages, and sending records to the program's own windows (WM_COPYDATA). Linux
// has no such traffic between programs' windows, so it goes through a transport whose default
// sees no other program and delivers nothing; the logic above it works the same with any
// transport, and tests script one.
//
// Another program's window is a handle of its own (a stand-in control that forwards every
// message sent to it through the transport); the handle of a window stays the same for the
// whole run, also after the window has gone (messages to it then go nowhere).

#include <cstdint>
#include <vector>

#include "platform/ansi_string.h"
#include "platform/gui/win_types.h"
#include "platform/hook.h"

struct COPYDATASTRUCT {
  uintptr_t dwData = 0;
  DWORD cbData = 0;
  void* lpData = nullptr;
};

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM data);

struct foreign_window {
  uint64_t id = 0;  // the transport's name for the window
  AnsiString title;
};

class window_transport {
 public:
  virtual ~window_transport() = default;
  // The other programs' top-level windows, in the window system's order.
  virtual std::vector<foreign_window> windows() = 0;
  // Delivers a message and waits for the answer.
  virtual LRESULT send(uint64_t id, UINT msg, WPARAM wp, LPARAM lp) = 0;
};

// The transport in use; the default sees no other program.
extern hook<window_transport*()> window_transport_hook;

// Calls proc for the program's own top-level windows, then for the other programs' ones, until
// it returns FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM data);
// Copies at most size - 1 bytes of the window's title and a zero; returns the bytes copied.
int GetWindowTextA(HWND w, char* buffer, int size);

// What a transport calls when another program sends a record to one of our windows: the window
// receives WM_COPYDATA with the record (the sender's handle in wParam); returns its answer.
LRESULT receive_copy_data(HWND target, HWND sender, uintptr_t tag, const void* data, DWORD size);

// Lets go of the stand-ins of other programs' windows (at the end of the run).
void forget_foreign_windows();
