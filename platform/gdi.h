#pragma once
// GDI: device contexts, the objects selected into them, fonts and the measuring of text.
//
// Display DCs (GetDC) and information contexts of printers (CreateICW) exist so far. A display
// DC's resolution comes from settings (platform/settings.h): "ScreenDpi" for both axes (default
// 96), "ScreenDpiX" and "ScreenDpiY" for one axis each, read whenever it is asked. Every GetDC
// gives a new DC that ReleaseDC frees.
//
// DCs and GDI objects (fonts and brushes so far) live in one process-wide table of handles:
// each kind is told apart by GetObjectType, a handle is never reused, and a stale or foreign
// value fails instead of naming another object. Stock objects (GetStockObject) are never
// deleted. Every call may come from any thread. Tests: PlvResetProcessState() frees every DC
// and every object that is not a stock one.
//
// Nothing is drawn yet: DrawTextW measures (and answers what it would draw).

#include "platform/types.h"

#include <cstddef>

// GDI object handles; HGDIOBJ takes any of them, as the system's does.
using HGDIOBJ = void*;
PLV_DECLARE_HANDLE(HFONT);
PLV_DECLARE_HANDLE(HBRUSH);
PLV_DECLARE_HANDLE(HPEN);
PLV_DECLARE_HANDLE(HBITMAP);
PLV_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;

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
// Frees an information context, or a printer DC (printer_dc.h, with its deletion event);
// FALSE for a value that is neither.
BOOL DeleteDC(HDC dc);
// The DC's graphics mode (GM_COMPATIBLE or GM_ADVANCED); returns the previous one, 0 for a
// bad mode or a value that is no live DC.
int SetGraphicsMode(HDC dc, int mode);

// --- objects -------------------------------------------------------------------------------

// Kinds of GetObjectType and GetCurrentObject.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;

// Stock objects (GetStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// A stock object; null for an index that names none. The stock fonts are logical fonts of the
// screen's resolution at the time they are realized: SYSTEM_FONT is "System" of 16 pixels at 96
// dots per inch, weight 700; DEFAULT_GUI_FONT "MS Shell Dlg" of 8 points; the fixed fonts
// "Courier New" of 10 points, ANSI_VAR_FONT "MS Sans Serif" of 8 points (all substituted as
// below). A DC starts with SYSTEM_FONT and WHITE_BRUSH selected.
HGDIOBJ GetStockObject(int index);

// The object's kind (OBJ_...); 0 for a value that is no live DC or object.
DWORD GetObjectType(HGDIOBJ object);

// Selects a font or brush into a DC and answers the one it replaces; null (with
// ERROR_INVALID_HANDLE) for a DC or object that is not live, or a kind that cannot be selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The object of a kind selected in a DC (OBJ_FONT, OBJ_BRUSH); null otherwise.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// Deletes a font or brush. FALSE for a value that is no object, and for one that is selected in
// a DC (it stays). A stock object is not deleted and answers TRUE.
BOOL DeleteObject(HGDIOBJ object);

// Copies at most `size` bytes of the object's description into `buffer` (a font's LOGFONTW, a
// brush's LOGBRUSH) and answers the bytes copied; with a null buffer, the size of the whole
// description. 0 for a value that is no object.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

// --- colours and brushes (no pixels yet) ---------------------------------------------------

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r | (g << 8) | (static_cast<DWORD>(b) << 16));
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// System colours (GetSysColor, GetSysColorBrush).
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;

// The colour of a system colour index of the machine's one colour scheme; 0 for an unknown one.
DWORD GetSysColor(int index);
// The stock brush of a system colour (never deleted); null for an unknown index.
HBRUSH GetSysColorBrush(int index);
// A solid brush of one colour; the caller deletes it with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color);

// Colours and the background mode kept by a DC (nothing is painted with them yet). Each
// answers the previous value; CLR_INVALID (or 0 for SetBkMode) for a DC that is not live.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// --- fonts and text -------------------------------------------------------------------------
//
// A logical font is realized, at its first use, as one face of an installed family: the face
// name as installed (compared without regard to case); else the face that the machine's
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\FontSubstitutes" key names for it (a value
// per face name); else "DejaVu Sans", as the system's font mapper substitutes a face that is not
// installed. Within the family, a weight of 600 or more picks its bold face and lfItalic its
// italic or oblique face where the family has one. Every machine root has the faces of Debian's
// fonts-dejavu-core installed (its set-up writes them into the Fonts key, data: the file's
// path on drive Z), and "MS Shell Dlg" and "MS Shell Dlg 2" substituted by "DejaVu Sans".
//
// Sizes are pixels of the DC (MM_TEXT): a negative lfHeight is the em height, a positive one the
// cell height (the em height is then lfHeight x unitsPerEm / (winAscent + winDescent), rounded),
// 0 an em height of 16. With the em height E in pixels and the face's values in font units U:
//   tmAscent = round(usWinAscent x E / U), tmDescent = round(usWinDescent x E / U),
//   tmHeight = tmAscent + tmDescent, tmInternalLeading = tmHeight - E,
//   tmExternalLeading = max(0, round((hhea ascender - descender + line gap - usWinAscent -
//                                     usWinDescent) x E / U)),
//   tmAveCharWidth = round(xAvgCharWidth x E / U), tmMaxCharWidth = round(advanceWidthMax x E / U),
// and each character advances by round(its advance width x E / U) pixels (a character the face
// lacks by its missing glyph's); a non-zero lfWidth scales every advance by
// lfWidth / xAvgCharWidth. round() rounds halves up. The same face and size therefore measure
// alike on every machine.

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
// tmPitchAndFamily bits: note that TMPF_FIXED_PITCH set means a variable pitch, as on the system.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// A font from its logical description; null for a null description. The caller deletes it with
// DeleteObject.
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);

// The metrics of the DC's font (see above). FALSE with ERROR_INVALID_HANDLE for a DC that is not
// live, ERROR_FILE_NOT_FOUND when no face of the font can be read.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The family name of the face the DC's font was realized with; GetWindowTextW's size rule.
// With a null buffer, the length including the terminator.
int GetTextFaceW(HDC dc, int count, LPWSTR faceName);
// The width of `count` UTF-16 units of text in the DC's font (a surrogate pair is one
// character) and the font's tmHeight. FALSE as GetTextMetricsW, and ERROR_INVALID_PARAMETER for
// a negative count or a null size.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);

// Multiplies and divides in 64 bits, rounding halves away from zero; -1 when c is 0 or the
// result does not fit 32 bits.
int MulDiv(int a, int b, int c);

// DrawTextW formats.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_TABSTOP = 0x00000080;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Lays text out in `rect` in the DC's font and answers the height of the laid-out text (0 on
// failure). Lines end at CR LF, CR or LF (DT_SINGLELINE: one line, breaks shown as they are);
// DT_WORDBREAK breaks lines between words to fit the rectangle's width (a word wider than it
// stays whole on its own line; the spaces at a break are dropped); DT_EXPANDTABS expands tabs
// to every 8 average character widths. Unless DT_NOPREFIX, "&&" stands for "&" and a single "&"
// marks the next character as the mnemonic and takes no room. DT_CALCRECT changes nothing else:
// it sets `rect`'s right edge to left + the widest line and its bottom to top + the height; an
// empty text then has a width and a height of 0. Without DT_CALCRECT the layout follows the
// alignment flags (DT_CENTER, DT_RIGHT, DT_VCENTER and DT_BOTTOM for a single line), and the
// answer is the height measured from the rectangle's top (nothing is drawn yet). A count of -1
// means the text up to its terminator.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
