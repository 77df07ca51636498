#pragma once
// Message boxes of the headless window system.
//
// Nobody sits in front of this machine's screen, so a message box is not drawn: each box is
// recorded (owner, caption, text, style, whether it carries a "don't show again" check box) and
// answered at once, by the first of:
//   - the hook a test or a program set with PlvSetMessageBoxHook, acting as the user: it sees
//     the box and answers its button (and whether it ticked the check box);
//   - the next answer queued with PlvQueueMessageBoxAnswer;
//   - else what the system answers when no user can see the box: the default button
//     (MB_DEFBUTTON1 to MB_DEFBUTTON3 of its button set: IDOK for MB_OK and MB_OKCANCEL, IDYES
//     for MB_YESNO ...), the check box left clear.
// An observer (PlvSetMessageBoxObserver) then sees every box with its answer: the main job
// prints the boxes a run shows that way. A box whose owner is not a window, or whose button set
// is unknown, is not shown (not recorded): it fails as the system's does.
//
// Records, queued answers, the hook and the observer are per process and cleared by
// PlvResetProcessState(); every call may come from any thread. The hook and the observer run
// on the thread that shows the box, without any lock of this layer held, so they may show
// boxes themselves.

#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

// Button sets.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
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
// The box comes to the foreground (no effect here: it has no window to raise).
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

inline constexpr DWORD ERROR_INVALID_MSGBOX_STYLE = 1438;

// Shows the box (see above) and answers the button pressed; 0 when it cannot be shown:
// ERROR_INVALID_WINDOW_HANDLE for an owner that is not a window (null is no owner),
// ERROR_INVALID_MSGBOX_STYLE for a button set above MB_CANCELTRYCONTINUE. A null text or
// caption is shown as empty.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The key below HKEY_CURRENT_USER where the shell keeps the boxes that the user asked not to
// see again: one REG_SZ value "no" per box, named by the caller's value name.
inline constexpr const WCHAR* kDontShowAgainKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

// The shell's message box with a "don't show again" check box. When the current user's value
// `valueName` below kDontShowAgainKey reads "no" (without regard to case), nothing is shown and
// the answer is `defaultResult`. Otherwise the box is shown as MessageBoxW shows it, recorded
// with its check box; when the user ticked the box and did not cancel (any answer but IDCANCEL),
// the value is written as "no", so this user does not see the box again. -1 when the box cannot
// be shown (MessageBoxW's errors) and for a null or empty value name (ERROR_INVALID_PARAMETER).
// A failed write of the value does not change the answer.
int SHMessageBoxCheckW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int defaultResult,
                       LPCWSTR valueName);

struct PlvMessageBoxRecord
{
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    bool withCheck = false;   // SHMessageBoxCheckW's box
    std::u16string valueName; // its value name
};

// What the user did with a box: the button, and whether the check box was ticked. A hook's
// button is answered as it is (a test may answer 0 to stand for a box that failed).
struct PlvMessageBoxAnswer
{
    int button = IDOK;
    bool checked = false;
};

using PlvMessageBoxHook = std::function<PlvMessageBoxAnswer(const PlvMessageBoxRecord&)>;
using PlvMessageBoxObserver = std::function<void(const PlvMessageBoxRecord&, int answer)>;

// Sets the hook that acts as the user (an empty one removes it).
void PlvSetMessageBoxHook(PlvMessageBoxHook hook);
// Sets the observer of the boxes shown (an empty one removes it).
void PlvSetMessageBoxObserver(PlvMessageBoxObserver observer);
// The button the system answers for a box that no user sees (see above).
int PlvDefaultMessageBoxAnswer(UINT type);

// The boxes shown since the last reset, oldest first.
std::vector<PlvMessageBoxRecord> PlvMessageBoxRecords();
// Queues the answer of the next box that the hook does not answer.
void PlvQueueMessageBoxAnswer(int answer, bool checked = false);
