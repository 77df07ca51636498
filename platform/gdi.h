#pragma once
// Device contexts: the screen and window DCs of the headless window system.
//
// Only display DCs exist so far (GetDC); their resolution comes from settings
// (platform/settings.h): "ScreenDpi" for both axes (default 96), "ScreenDpiX" and "ScreenDpiY"
// for one axis each, read whenever GetDeviceCaps is asked. Every GetDC gives a new DC that
// ReleaseDC frees. Tests: PlvResetProcessState() frees every DC.

#include "platform/types.h"

// Indexes of GetDeviceCaps.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// A DC for the window's client area, or for the screen when `window` is null. Null with
// ERROR_INVALID_WINDOW_HANDLE for a value that is not a window.
HDC GetDC(HWND window);

// Frees a DC from GetDC for the same window (null: the screen); 1 when it was freed, 0 when the
// DC is not one of that window's (nothing changes then).
int ReleaseDC(HWND window, HDC dc);

// LOGPIXELSX and LOGPIXELSY (see above); 0 for other indexes and for a value that is not a
// live DC.
int GetDeviceCaps(HDC dc, int index);

// A logical font as the system describes one: 92 bytes, the face name at most 31 characters and
// a NUL.
inline constexpr int LF_FACESIZE = 32;
struct LOGFONTW
{
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);
using PLOGFONTW = LOGFONTW*;
using LPLOGFONTW = LOGFONTW*;
