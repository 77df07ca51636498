#pragma once
// The classic open and save file dialogs of the headless window system.
//
// Nobody sits in front of this machine's screen, so the dialog is not drawn: each showing is
// recorded (PlvFileDialogRecords: kind, owner, title, folder, filters, filter index, flags, the
// default name and extension) and answered by the first of the hook (PlvSetFileDialogHook, acting
// as the user), the next queued answer (PlvQueueFileDialogAnswer), else cancelled: the call
// answers FALSE and CommDlgExtendedError 0.
//
// An answer is a path the user chose (a Windows path; a relative one is taken in the dialog's
// initial folder) and the filter picked (0 keeps nFilterIndex), or cancel. What the user chose is
// checked as the dialog checks it, and a refused choice lets the user choose again (the hook is
// asked again, or the next queued answer taken; none left cancels): OFN_PATHMUSTEXIST refuses a
// folder that does not exist, OFN_FILEMUSTEXIST a file that does not exist, and for a save
// OFN_OVERWRITEPROMPT asks "<name> already exists.\nDo you want to replace it?" in a message box
// (MB_YESNO, warning, No the default: platform/message_box.h), where No refuses. A name without
// an extension gets lpstrDefExt. The path then goes to lpstrFile as chosen (nothing outside it),
// with nFileOffset and nFileExtension; lpstrFileTitle (when given) gets the file name, cut to
// nMaxFileTitle. A path longer than nMaxFile is not written: FALSE, FNERR_BUFFERTOOSMALL, and the
// first WORD of lpstrFile holds the length needed. The process's current folder is not changed
// (as with OFN_NOCHANGEDIR).
//
// OFN_ENABLEHOOK with OFN_EXPLORER makes the dialog's window and, inside it, a child dialog whose
// procedure is the hook: it gets WM_INITDIALOG with the OPENFILENAMEW, then WM_NOTIFY
// CDN_INITDONE (an OFNOTIFYW whose hwndFrom is the dialog's window, which holds the IDOK and
// IDCANCEL buttons), and for each choice CDN_FILEOK, where a non-zero DWLP_MSGRESULT refuses it.
// The windows go when the call returns.
//
// Records, the queued answers and the hook are per process and cleared by
// PlvResetProcessState(); CommDlgExtendedError is per thread.

#include "platform/types.h"
#include "platform/window.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using LPOFNHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct OPENFILENAMEW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, lpstrFile) == 48 &&
              offsetof(OPENFILENAMEW, Flags) == 96 && offsetof(OPENFILENAMEW, lpfnHook) == 120);
using LPOPENFILENAMEW = OPENFILENAMEW*;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;
inline constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

// Notifications to an explorer dialog's hook.
inline constexpr UINT CDN_FIRST = static_cast<UINT>(-601);
inline constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
inline constexpr UINT CDN_FILEOK = CDN_FIRST - 5;

struct OFNOTIFYW
{
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;
};
static_assert(sizeof(OFNOTIFYW) == 40);

// CommDlgExtendedError's codes.
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE with the chosen path (see above); FALSE when cancelled (CommDlgExtendedError 0) or on an
// error: CDERR_STRUCTSIZE for a record of another size, CDERR_INITIALIZATION for no lpstrFile,
// FNERR_BUFFERTOOSMALL.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// The error of the calling thread's last file dialog (0 when it succeeded or was cancelled).
DWORD CommDlgExtendedError();

struct PlvFileDialogRecord
{
    bool save = false;
    HWND owner = nullptr;
    std::u16string title;
    std::u16string folder;
    std::vector<std::pair<std::u16string, std::u16string>> filters; // description, pattern
    DWORD filterIndex = 0;
    DWORD flags = 0;
    std::u16string defaultName; // what lpstrFile held
    std::u16string defaultExtension;
    bool itemDialog = false; // an item-based dialog (platform/shobjidl.h): flags hold its options
    std::u16string okLabel;  // the item dialog's SetOkButtonLabel
};

struct PlvFileDialogAnswer
{
    bool cancel = false;
    std::u16string path;
    DWORD filterIndex = 0;
};

// Sees each showing (and each choice again after a refusal) and answers as the user.
using PlvFileDialogHook = std::function<PlvFileDialogAnswer(const PlvFileDialogRecord&)>;
void PlvSetFileDialogHook(PlvFileDialogHook hook);
// Queues the answer of a later choice the hook does not make.
void PlvQueueFileDialogAnswer(PlvFileDialogAnswer answer);
// The dialogs shown since the last reset, oldest first.
std::vector<PlvFileDialogRecord> PlvFileDialogRecords();
