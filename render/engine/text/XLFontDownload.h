#pragma once
// Fonts the renderer builds on the printer for text that no device font serves: a TrueType
// font made of a subset of the face's tables, to which the glyph outlines are added as they are
// first used, or a bitmap font of the engine's glyph bitmaps.
//
// The job's downloaded fonts are a list in the context, the most recently used first. A font
// gives each glyph the next character code as it is downloaded; a normal font holds 1024 codes
// and is removed and made again when a run would reach that; a run of 1024 glyphs or more makes
// a large font (the face's glyph count for TrueType, the run's length for bitmaps).

#include "render/engine/text/XLTrueType.h"

#include "platform/ddi_text.h"
#include "platform/types.h"

struct XLPDEV;

// Font kinds of a run.
inline constexpr int kXLFontDevice = 0;
inline constexpr int kXLFontOutline = 1;
inline constexpr int kXLFontBitmap = 2;

inline constexpr WORD kXLNormalFontCapacity = 1024;
// The longest font name a node holds (without its terminator).
inline constexpr size_t kXLFontNameMax = 95;

// The text attributes of one run.
struct XLTextRunInfo
{
    WORD angle;
    float scaleX, scaleY;
    float shearX, shearY;
    float bold;
    BYTE subMode;
    BYTE writingMode;
    char fontName[kXLFontNameMax + 1];
    float charSize;
    WORD symbolSet;
};

struct XLFontNode
{
    XLFontNode* next;
    char name[kXLFontNameMax + 1];
    WORD glyphCount; // downloaded so far: the next character code
    WORD glyphMap[kXLNormalFontCapacity];
    WORD* largeMap;  // a large font's map of `capacity` entries
    DWORD large;
    WORD capacity;
};

// Makes sure the run's font exists on the printer: removes a full font of its name first, makes
// a new font with its header. 0 or -1.
int XLEnsureFontDownloaded(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, ULONG count, int kind,
                           const XLTextRunInfo* run, const XLFontTables* tables);
// The font of `name` moved to the front, or a new one in front; *existed says which. 0, or -1
// without memory.
int XLFindOrAddFont(XLPDEV* pdev, int kind, bool large, WORD capacity, const char* name, bool* existed);
// The code of glyph `glyph` in font `name` of the list, appending it when new (*known false).
// -1 when the font is missing or full.
int XLAssignCharCode(WORD glyph, WORD* code, const char* name, bool* known, XLFontNode* fonts);
// Writes RemoveFont for the font and frees it; 0, or -1 when the font is missing or the write
// failed.
int XLRemoveDownloadedFont(XLPDEV* pdev, const char* name);
int XLDownloadTrueTypeHeader(XLPDEV* pdev, WORD capacity, const XLTextRunInfo* run, const XLFontTables* tables);
int XLDownloadBitmapHeader(XLPDEV* pdev, WORD capacity, const XLTextRunInfo* run);
// Downloads the run's new glyphs and turns `codes` (glyph handles in) into character codes.
int XLDownloadGlyphs(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, ULONG count, GLYPHPOS* positions, int kind,
                     const XLTextRunInfo* run, const XLFontTables* tables, WORD* codes);
int XLDownloadTrueTypeGlyph(XLPDEV* pdev, WORD glyph, WORD code, const XLTextRunInfo* run,
                            const XLFontTables* tables);
int XLDownloadBitmapGlyph(XLPDEV* pdev, FONTOBJ* font, GLYPHPOS* position, WORD code, const XLTextRunInfo* run);
// The emboldening margins of a simulated bold bitmap glyph (left, top, right, bottom).
void XLEmboldenMargins(XLPDEV* pdev, float charSize, LONG margins[4]);
// The glyph's bitmap (rows of (width + 7) / 8 bytes) OR-ed into `out` (rows of (width + left +
// right + 7) / 8 bytes, zeroed by the caller) at every offset of the margins' border.
void XLEmboldenBitmap(const BYTE* bits, LONG width, LONG height, const LONG margins[4], BYTE* out);
// Whether the device takes character data without metrics in the font header
// ("*CapSupport_FONTHDR_WO_METRICS:" is "True").
bool XLFontHeaderWithoutMetrics(XLPDEV* pdev);
// The front of the context's font list.
XLFontNode* XLDownloadedFonts(XLPDEV* pdev);
// Frees the node and its map without writing anything.
void XLFreeFontNode(XLFontNode* node);
