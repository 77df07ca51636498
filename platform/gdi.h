#pragma once
// Device contexts: the screen and window DCs of the headless window system.
//
// Only display DCs exist so far (GetDC); their resolution comes from settings
// (platform/settings.h): "ScreenDpi" for both axes (default 96), "ScreenDpiX" and "ScreenDpiY"
// for one axis each, read whenever GetDeviceCaps is asked. Every GetDC gives a new DC that
// ReleaseDC frees. Tests: PlvResetProcessState() frees every DC.

#include "platform/types.h"

#include <cstddef>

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

// --- fonts and information contexts ---------------------------------------------------------
//
// The fonts installed on the machine are the values of HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts", as the system keeps them: each value
// name is a face's full name followed by " (TrueType)" (value data: the font file's name). Faces
// whose names end in a style word (" Bold", " Italic", " Bold Italic", " Oblique", " Regular",
// " Light") belong to the family named by the rest; every other face is a family of its own.
// Names without the " (TrueType)" suffix are no fonts of this machine.
//
// Every DC enumerates the installed TrueType fonts. An information context of a printer
// (CreateICW) does too; it offers no device fonts of its own (the printer's resident fonts are
// not known to this platform).

inline constexpr int LF_FACESIZE = 32;
inline constexpr int LF_FULLFACESIZE = 64;
inline constexpr DWORD RASTER_FONTTYPE = 0x1;
inline constexpr DWORD DEVICE_FONTTYPE = 0x2;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x4;
inline constexpr DWORD NTM_PS_OPENTYPE = 0x20000;
inline constexpr DWORD NTM_TT_OPENTYPE = 0x40000;
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;

// A logical font as the system describes one: 92 bytes, the face name at most 31 characters and
// a NUL.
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

// The same logical font with a narrow face name (in the system's ANSI code page): 60 bytes, as
// older programs exchange it.
struct LOGFONTA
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
    CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);
static_assert(offsetof(LOGFONTA, lfItalic) == 20 && offsetof(LOGFONTA, lfFaceName) == 28);
using PLOGFONTA = LOGFONTA*;
using LPLOGFONTA = LOGFONTA*;

struct ENUMLOGFONTW
{
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTW) == 284);

struct TEXTMETRICW
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

struct NEWTEXTMETRICW
{
    TEXTMETRICW tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76 && offsetof(NEWTEXTMETRICW, ntmFlags) == 60);

// The callback gets an ENUMLOGFONTW and a NEWTEXTMETRICW (as their first members' types), the
// font type and the caller's value; 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD fontType, LPARAM lParam);

// With `family` null: one call per family, in the order of the family names (UTF-16 code
// units); the face name is the family's, the full name its first face's. With a family: one
// call per face of it, in the order of the full names. Returns the last callback's answer, or
// 1 when nothing was enumerated. 0 with ERROR_INVALID_HANDLE for a value that is no live DC.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);

// An information context of the printer `device` (the driver, output and DEVMODE are not
// used). Null with ERROR_INVALID_PRINTER_NAME when no such printer is installed.
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devmode);
// Frees an information context; FALSE for a value that is not one.
BOOL DeleteDC(HDC dc);
// The DC's graphics mode (GM_COMPATIBLE or GM_ADVANCED); returns the previous one, 0 for a
// bad mode or a value that is no live DC.
int SetGraphicsMode(HDC dc, int mode);
