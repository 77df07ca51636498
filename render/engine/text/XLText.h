#pragma once
// Text output: the engine's text call as page-stream Text operators.
//
// Per string the renderer chooses a device font, a TrueType font downloaded as outlines or a
// font downloaded as bitmaps;
// derives the character size, scale, shear and angle from the font's transform; writes the
// character attributes (each only when it changed) and the text with explicit advances; draws
// the engine's opaque background and extra rectangles (underline and strike-out); and, with the
// emphasis feature on, marks saturated red text with an underline band or a shading pattern.

#include "render/engine/text/XLFontDownload.h"

#include "platform/ddi_text.h"
#include "platform/types.h"

struct XLPDEV;

// The hooked DrvTextOut: TRUE or FALSE (ERROR_INVALID_PARAMETER without string, font, brush or
// context).
BOOL XLDrvTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                  BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
// One batch of glyphs; 1 or 0.
int XLTextRun(XLPDEV* pdev, BRUSHOBJ* brush, ULONG count, GLYPHPOS* positions, FONTOBJ* font, STROBJ* str,
              const WCHAR* text, MIX mix, bool secondPass);
// 0 with the kind (kXLFont...), the device font index (0xFFFF for none) and whether the string
// is glyph indexes; -1 when a device font is not in the list.
int XLChooseFontKind(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, int* kind, WORD* deviceFont, bool* glyphIndexes);
// The characters of a run in device font `deviceFont` become its codes: character set 128 maps
// 0xA0 and 0xA5, sets 2 and 255 the private range 0xF000-0xF0FF; for a TrueType face mapped onto
// the device font each character becomes its ANSI code, and one without a code or a width in the
// device font turns *kind into a download.
void XLMapDeviceFontChars(XLPDEV* pdev, FONTOBJ* font, ULONG count, int* kind, WCHAR* chars, WORD deviceFont);
int XLPrepareFontInfo(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, int* kind, WORD deviceFont, XLTextRunInfo* run,
                      XLFontTables* tables, IFIMETRICS* metrics);
// The run's font name and symbol set. A name longer than a font node holds is cut to 86 bytes
// followed by "#" and eight hexadecimal digits of a hash of the whole name, so that two fonts
// never share a name by the cut.
void XLMakeFontName(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, int kind, WORD deviceFont, IFIMETRICS* metrics,
                    XLTextRunInfo* run);
void XLDecomposeFontTransform(const float m[4], WORD* angle, float* scaleX, float* scaleY, float* shearX,
                              float* shearY);
int XLWriteText(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, ULONG count, const GLYPHPOS* positions, const WORD* codes,
                const XLTextRunInfo* run);
// 1 for saturated red text that is not all spaces and runs horizontally or vertically.
int XLIsRedText(ULONG color, STROBJ* str);
// 1 horizontal, 2 vertical, 0 neither (or fewer than two glyphs).
int XLTextDirection(STROBJ* str, ULONG count, const GLYPHPOS* positions);
int XLDrawRedTextEmphasis(XLPDEV* pdev, BRUSHOBJ* foreground, STROBJ* str, FONTOBJ* font, DWORD mode);
// Marks the text state of the graphics-state cache unknown.
void XLMarkTextStateUnknown(XLPDEV* pdev);
// Reads the face's TrueType tables for a download; 0, or -1 when it cannot be downloaded so.
int XLScanTrueTypeTables(XLPDEV* pdev, FONTOBJ* font, const WCHAR* faceName, XLFontTables* tables);

// The arithmetic of the font transform.
float XLSin(float x);
float XLSqrtNewton(float x);
float XLHypotF(float a, float b);
float XLAtan(float x);
LONG XLVectorAngle(float a, float b);
LONG XLIntHypot(LONG a, LONG b);
