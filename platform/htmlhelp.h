#pragma once
// HTML Help: the HTML Help control, "hhctrl.ocx", a built-in module of the system in
// "C:\Windows\System32", which every machine root's set-up registers as the in-process server of
// its class under HKEY_CLASSES_ROOT "CLSID\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\InprocServer32".
// Programs load it from that path and find the wide help function by its ordinal 15 (or by the
// name "HtmlHelpW").
//
// No help file is shown on this machine: the function records each call (the caller's window, the
// file and topic, the window type, the command) and keeps one help window per file and window
// type: HH_DISPLAY_TOPIC opens one (a top-level window of class "HH Parent" on the caller's thread,
// titled with the file and topic) or reuses it, and answers it; HH_GET_WIN_HANDLE answers the
// window of a file and type while it lives; HH_CLOSE_ALL closes them all. The file argument may
// carry the topic after "::" and the window type after ">"; a topic given in dwData wins, and a
// window without a type is the file's "main" window. Other commands are recorded and answer null.
// Tests: PlvResetProcessState() clears the records.

#include "platform/types.h"

#include <string>
#include <vector>

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;
inline constexpr UINT HH_GET_WIN_HANDLE = 0x0020;

// The HTML Help control's class, and the place of its server.
inline constexpr const char16_t* kHtmlHelpClsid = u"{ADB880A6-D8FF-11CF-9377-00AA003B7A11}";
inline constexpr const char16_t* kHtmlHelpServerPath = u"C:\\Windows\\System32\\hhctrl.ocx";
inline constexpr WORD kHtmlHelpOrdinal = 15;

using HTMLHELPW_PROC = HWND (*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

struct PlvHtmlHelpCall
{
    HWND caller = nullptr;
    std::u16string file;   // without its "::topic" and ">window" parts
    std::u16string topic;  // empty when none was given
    std::u16string window; // the window type, "main" when none was given
    UINT command = 0;
    HWND answer = nullptr;
};

// The calls made since the last reset, oldest first.
std::vector<PlvHtmlHelpCall> PlvHtmlHelpCalls();
