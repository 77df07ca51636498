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
// DCs draw into real pixels: a memory DC into the bitmap selected in it, a window DC into the
// window's own surface (see "pixels" below). An information context draws nothing.

#include "platform/types.h"

#include <cstddef>

// GDI object handles; HGDIOBJ takes any of them, as the system's does.
using HGDIOBJ = void*;
PLV_DECLARE_HANDLE(HFONT);
PLV_DECLARE_HANDLE(HBRUSH);
PLV_DECLARE_HANDLE(HPEN);
PLV_DECLARE_HANDLE(HBITMAP);
PLV_DECLARE_HANDLE(HICON);
PLV_DECLARE_HANDLE(HPALETTE);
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
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_MEMDC = 10;

// Stock objects (GetStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;
inline constexpr int DEFAULT_PALETTE = 15;

// A stock object; null for an index that names none. The stock fonts are logical fonts of the
// screen's resolution at the time they are realized: SYSTEM_FONT is "System" of 16 pixels at 96
// dots per inch, weight 700; DEFAULT_GUI_FONT "MS Shell Dlg" of 8 points; the fixed fonts
// "Courier New" of 10 points, ANSI_VAR_FONT "MS Sans Serif" of 8 points (all substituted as
// below). A DC starts with SYSTEM_FONT, WHITE_BRUSH, BLACK_PEN and DEFAULT_PALETTE (the 20
// static colours) selected; a memory DC also with a 1 x 1 monochrome bitmap of the system.
HGDIOBJ GetStockObject(int index);

// The object's kind (OBJ_...); 0 for a value that is no live DC or object.
DWORD GetObjectType(HGDIOBJ object);

// Selects a font, brush, pen or (into a memory DC) bitmap and answers the one it replaces; null
// (with ERROR_INVALID_HANDLE) for a DC or object that is not live, or a kind that cannot be
// selected. A bitmap is selected into one memory DC at a time: selecting one that another DC
// holds fails (ERROR_INVALID_PARAMETER), and a DC of another kind takes no bitmap.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The object of a kind selected in a DC (OBJ_FONT, OBJ_BRUSH, OBJ_PEN, OBJ_BITMAP, OBJ_PAL);
// null otherwise.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// Deletes a font, brush, pen, bitmap or palette. FALSE for a value that is no object, and for
// one that is selected in a DC (it stays). A stock object is not deleted and answers TRUE.
BOOL DeleteObject(HGDIOBJ object);

// Copies at most `size` bytes of the object's description into `buffer` (a font's LOGFONTW, a
// brush's LOGBRUSH, a pen's LOGPEN, a bitmap's BITMAP, a palette's entry count as a WORD) and
// answers the bytes copied; with a null buffer, the size of the whole description. 0 for a
// value that is no object.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

// --- colours, brushes and pens ----------------------------------------------------------------

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r | (g << 8) | (static_cast<DWORD>(b) << 16));
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// System colours (GetSysColor, GetSysColorBrush).
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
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
inline constexpr UINT BS_PATTERN = 3;

// The colour of a system colour index of the machine's one colour scheme; 0 for an unknown one.
DWORD GetSysColor(int index);
// The stock brush of a system colour (never deleted); null for an unknown index.
HBRUSH GetSysColorBrush(int index);
// A solid brush of one colour; the caller deletes it with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color);
// A brush that tiles a copy of a bitmap's pixels from the DC's origin; a monochrome pattern
// paints its 0 bits in the DC's text colour and its 1 bits in its background colour. Null
// (ERROR_INVALID_HANDLE) for a value that is no bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap);

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
struct LOGPEN
{
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);
// A pen; every style but PS_NULL draws a solid line of its width (0 draws 1 pixel).
// ERROR_INVALID_PARAMETER for another style.
HPEN CreatePen(int style, int width, COLORREF color);

// Colours and the background mode of a DC: text is drawn in the text colour, on a cell of the
// background colour in OPAQUE mode; they also convert monochrome pixels (below). Each answers
// the previous value; CLR_INVALID (or 0 for SetBkMode) for a DC that is not live.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// --- pixels ---------------------------------------------------------------------------------
//
// A colour bitmap keeps 24-bit colours whatever its nominal depth (CreateBitmap's, which
// GetObjectW reports); a monochrome one keeps bits. The screen and every window are colour
// surfaces of 32 bits. Rows are top-down, (0, 0) the top-left pixel.
//
// Raster operations are the 256 ternary codes: bit (P << 2 | S << 1 | D) of the code's byte
// (rop >> 16) is the result for pattern P, source S and destination D, applied to each bit of
// the pixels. Where a blit changes depth:
// - colour to monochrome: pixels of the source DC's background colour become 1, all others 0;
// - monochrome to colour: 1 takes the destination DC's background colour, 0 its text colour
//   (a monochrome pattern brush likewise);
// - a solid colour brush or pen on a monochrome surface is 1 when it is nearer white than black
//   (its R + G + B of at least 383).
// StretchBlt maps each destination pixel to the source pixel under its top-left corner
// (negative extents mirror); every stretch mode does so.
// Drawing is clipped to the surface, and in a window DC to its area (client area, or the
// update rectangle in BeginPaint's).
// On a printer DC BitBlt, StretchBlt, PatBlt and StretchDIBits hand its core one bitmap drawing
// each: the source's pixels as a DIB (a monochrome source with the printer DC's text and
// background colours as its table), the device rectangle and the raster operation, with the DC's
// brush, clip and stretch mode; the core draws them.

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int RC_PALETTE = 0x0100;

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmBits) == 24);

// A memory DC like `dc` (null: the screen) with the system's 1 x 1 monochrome bitmap selected;
// DeleteDC frees it.
HDC CreateCompatibleDC(HDC dc);
// A bitmap of the DC's format: the format of the bitmap selected in a memory DC, else colour of
// 32 bits; a width or height of 0 gives a 1 x 1 monochrome bitmap. White when monochrome, black
// otherwise. Null with ERROR_NOT_ENOUGH_MEMORY beyond 64 Mi pixels.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of 1 (monochrome) or 4, 8, 16, 24 or 32 bits (colour), filled from `bits` (rows of
// bmWidthBytes, i.e. even byte counts, top-down; monochrome and 24 and 32 bits only) or zero.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A DC of the whole window, frame included (GetWindowDC); ReleaseDC frees it.
HDC GetWindowDC(HWND window);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// A raster operation of the pattern and destination only.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
// Source over destination (AC_SRC_OVER) with a constant alpha and, with AC_SRC_ALPHA, the
// source's own (premultiplied) alpha; and a transfer that leaves out the source's pixels of one
// colour. On printer DCs, from the pixels of a memory or window DC, with the source
// rectangle stretched onto the target; other targets answer FALSE with ERROR_NOT_SUPPORTED,
// negative extents or a blend operation other than AC_SRC_OVER ERROR_INVALID_PARAMETER.
inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION
{
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent);
int GetStretchBltMode(HDC dc);

// The pixel's colour (a monochrome bitmap's as black or white); CLR_INVALID outside the
// surface or the DC's area.
COLORREF GetPixel(HDC dc, int x, int y);
// Sets a pixel and answers the colour it got (CLR_INVALID as GetPixel).
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD CBM_INIT = 4;

// Device-independent bitmaps: a BITMAPINFOHEADER (or a larger header of the same start) with
// 1, 4, 8, 16, 24 or 32 bits per pixel, BI_RGB or (16 and 32 bits) BI_BITFIELDS with its three
// masks, a colour table of biClrUsed entries (0: all of 1, 4 and 8 bits), rows of whole DWORDs,
// bottom-up for a positive biHeight and top-down for a negative one. A header that breaks these
// rules fails with ERROR_INVALID_PARAMETER before any pixel is read (ERROR_NOT_ENOUGH_MEMORY
// beyond 64 Mi pixels). DIB_PAL_COLORS is not supported (ERROR_INVALID_PARAMETER).
//
// Sets scan lines [start, start + lines) of the bitmap (counted from the bottom of the DIB);
// answers the lines set, 0 on failure.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Reads scan lines as 1, 24 or 32-bit BI_RGB rows (a monochrome table of black and white for 1
// bit); with null bits and a biBitCount of 0 it fills the header with the bitmap's width,
// height, depth and image size instead. Answers the lines read (the header: 1), 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Draws a DIB stretched into the DC with a raster operation; answers the lines drawn (0 on
// failure).
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Sets a DIB's pixels into the DC one to one: the source rectangle (sourceX, sourceY, width,
// height; rows counted from the DIB's bottom, or from its top for a top-down DIB) at (x, y).
// `bits` holds only scan lines [start, start + lines) of the DIB; what lies outside them is not
// drawn. Answers the lines given, 0 on failure. On printer DCs (DIB_PAL_COLORS there too), whose
// core draws it; other DCs answer 0 with ERROR_NOT_SUPPORTED.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// A colour bitmap of the header's size, set from the DIB when `init` is CBM_INIT.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);

// --- palettes -------------------------------------------------------------------------------
//
// The screen has true colour: a palette keeps its entries, a DC the one selected, and
// RealizePalette maps nothing (it answers the entries of the selected palette, which colours
// keep as they are).
struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE
{
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// Null (ERROR_INVALID_PARAMETER) for no palette, a version other than 0x300, or no entries.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Sets `count` entries from `start` (those past the palette's end are not there to set); answers
// how many were set, 0 with ERROR_INVALID_PARAMETER for no entries or a start past the end.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Makes the palette `count` entries long (1 to 1024), new entries black.
BOOL ResizePalette(HPALETTE palette, UINT count);
// Colours that name an entry of the DC's selected palette (PALETTEINDEX; an index past its end
// takes entry 0) or the palette's nearest colour to an RGB value (PALETTERGB: on a true-colour
// device the value itself). Pens, brushes and the text and background colours keep such a
// colour as given; what a printer DC hands its core is resolved against the palette selected
// when it draws.
inline constexpr COLORREF PALETTEINDEX(WORD index)
{
    return 0x01000000u | index;
}
inline constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b)
{
    return 0x02000000u | r | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// --- shapes ---------------------------------------------------------------------------------
//
// Rectangles and ellipses fill with the DC's brush and outline with its pen; the bounding box
// includes the left and top edges and excludes the right and bottom ones. A system colour index
// + 1 stands for its brush wherever a brush is taken.

BOOL FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A frame of 1 pixel in a brush.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverts the pixels of a rectangle.
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Lines in the pen: LineTo draws from the current position to the point, the point excluded,
// and makes it the current one.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);

inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = 0x000F;
inline constexpr UINT BF_ADJUST = 0x2000;
// The 3-D edges of the system's look: an outer and an inner line, raised ones light at the top
// and left (COLOR_3DLIGHT/3DHILIGHT) and dark at the bottom and right (3DDKSHADOW/3DSHADOW),
// sunken ones the other way round. BF_ADJUST shrinks `rect` by the edges drawn.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// A dotted frame (every second pixel inverted), drawn twice it leaves the pixels as they were.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// --- fonts and text -------------------------------------------------------------------------
//
// A logical font is realized, at its first use, as one face of an installed family: the face
// name as installed (compared without regard to case); else the face that the machine's
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\FontSubstitutes" key names for it (a value
// per face name); else, with the name compared without regard to case or blanks ("DejaVuSerif"
// is "DejaVu Serif"), an installed family, a face's full name or its PostScript name (the name of
// a bold or italic face that face itself, "DejaVuSerif-Bold" the bold face whatever the weight);
// else the generic family
// that lfPitchAndFamily gives (FF_ROMAN DejaVu Serif, FF_MODERN or FIXED_PITCH DejaVu Sans
// Mono), else "DejaVu Sans", as the system's font mapper substitutes a face that is not
// installed. Fontconfig makes the match, over the installed faces only and without the machine's
// own set-up, so that a name maps alike everywhere. Within the family, a weight of 600 or more
// picks its bold face and lfItalic its italic or oblique face where the family has one. Every machine root has the faces of Debian's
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

// Draws text with the top-left of its cell at (x, y) in the DC's font and text colour; in OPAQUE
// mode on a cell of the background colour (the text's width x tmHeight). Glyphs are FreeType's,
// smoothed unless the font asks NONANTIALIASED_QUALITY, placed at the advances that
// GetTextExtentPoint32W sums; an underlined font underlines, a struck-out one strikes through.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
// TextOutW with a rectangle: ETO_OPAQUE fills it with the background colour first, ETO_CLIPPED
// clips the text to it; `dx`, when given, holds each character's advance.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);

// Lays text out in `rect` in the DC's font, draws it (clipped to `rect` unless DT_NOCLIP) and
// answers the height of the laid-out text (0 on failure). Lines end at CR LF, CR or LF (DT_SINGLELINE: one line, breaks shown as they are);
// DT_WORDBREAK breaks lines between words to fit the rectangle's width (a word wider than it
// stays whole on its own line; the spaces at a break are dropped); DT_EXPANDTABS expands tabs
// to every 8 average character widths. Unless DT_NOPREFIX, "&&" stands for "&" and a single "&"
// marks the next character as the mnemonic and takes no room. DT_CALCRECT changes nothing else:
// it sets `rect`'s right edge to left + the widest line and its bottom to top + the height; an
// empty text then has a width and a height of 0. Without DT_CALCRECT the layout follows the
// alignment flags (DT_CENTER, DT_RIGHT, DT_VCENTER and DT_BOTTOM for a single line), and the
// answer is the height measured from the rectangle's top. The mnemonic character is underlined
// (not with DT_HIDEPREFIX). A line wider than the rectangle ends in "..." with DT_END_ELLIPSIS
// after as many characters as fit, with DT_WORD_ELLIPSIS after the last whole word that fits.
// A count of -1 means the text up to its terminator.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
