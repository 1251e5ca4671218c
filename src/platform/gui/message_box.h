#pragma once
// Message boxes with the platform's flags and answers. Every box goes through message_box_hook,
// so a test answers it instead of a person. With no application, or once the application has
// been told to end, no box is shown (nothing may hold up shutdown): the text goes to stderr and
// the answer is the box's cancelling one.

#include "platform/ansi_string.h"
#include "platform/gui/win_types.h"
#include "platform/hook.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box and returns the answer's id. The default shows Qt's message box.
extern hook<int(const AnsiString& text, const AnsiString& caption, UINT flags)> message_box_hook;

int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);
// A plain box with an OK button and the application's title.
void ShowMessage(const AnsiString& text);

// The answer of a box that is closed without a choice (Esc or the close box, or no box at all).
int cancel_answer(UINT flags);
