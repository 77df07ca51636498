#pragma once
// Message boxes of the headless window system.
//
// Nobody sits in front of this machine's screen, so a message box is not drawn: each call is
// recorded (owner, text, caption, style) and answered at once. The answer is the next one that
// a test or a scripted run queued with PlvQueueMessageBoxAnswer, else the box's default button
// (MB_DEFBUTTON1 to MB_DEFBUTTON3 of its button set: IDOK for MB_OK, IDOK for MB_OKCANCEL, IDYES
// for MB_YESNO ...). Records and queued answers are per process and cleared by
// PlvResetProcessState(); every call may come from any thread.

#include "platform/types.h"

#include <string>
#include <vector>

// Button sets.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Default buttons.
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Records the box and answers it (see above). A null text or caption is recorded as empty.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

struct PlvMessageBoxRecord
{
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
};

// The boxes shown since the last reset, oldest first.
std::vector<PlvMessageBoxRecord> PlvMessageBoxRecords();
// Queues the answer of the next box.
void PlvQueueMessageBoxAnswer(int answer);
