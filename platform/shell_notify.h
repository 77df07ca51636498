#pragma once
// The notification area: the icons programs put there (Shell_NotifyIconW), kept as the machine's
// record under HKEY_CURRENT_USER "Software\PlvNotificationArea", one key per icon
// ("<process id>.<window>.<id>") with the owner's process id, window, id, tip, callback message
// and whether it has an icon, so that every
// process of the machine sees the same icons. An icon whose process has ended is dropped from the
// record the next time the icons are listed, as the shell drops it when it notices.

#include "platform/types.h"

#include <string>
#include <vector>

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x01;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_TIP = 0x04;

// The fields of the system's record that the notification area keeps here.
struct NOTIFYICONDATAW
{
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HANDLE hIcon;
    WCHAR szTip[128];
};

// NIM_ADD (FALSE when the icon is there already), NIM_MODIFY and NIM_DELETE (FALSE when it is
// not), for the calling process's window and id. cbSize must be the record's size.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

struct PlvNotifyIcon
{
    DWORD processId = 0;
    UINT id = 0;
    std::u16string tip;
    // The window that gets the icon's events, as the message it asked for (0: none), and
    // whether an icon was given.
    HWND window = nullptr;
    UINT callbackMessage = 0;
    bool hasIcon = false;
};
// The icons of running processes.
std::vector<PlvNotifyIcon> PlvNotificationAreaIcons();
// Drops every icon of the process (one that was ended, whose icons no window will delete); the
// number dropped.
DWORD PlvRemoveNotifyIconsOfProcess(DWORD processId);
