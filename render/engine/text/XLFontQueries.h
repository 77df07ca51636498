#pragma once
// The graphics engine's queries on the offered device fonts: glyph sets, device and glyph
// metrics and advance widths, answered from the context's metrics blocks; and the width lookup
// over a font record, with its double-byte width block.
//
// The double-byte width block (offset B from the record's seventh byte, as every offset in it):
// a u16, 4 bytes, then three u32 offsets: at B + 6 the range table (u16 count; per range u16
// first, u16 last, u16 width), at B + 10 the indirect range table (u32, u16 count; per range u16
// first, u16 last, u32 offset of a u16 width array indexed by code minus first), at B + 14 the
// pair table (u16 count; per entry u16 code, u16 width, sorted by code). A table offset of 0 is
// no table. Every read lies wholly within the record or yields 0 and marks the parser failed.

#include "render/engine/text/XLDeviceFonts.h"

#include "platform/ddi_text.h"
#include "platform/gdi.h"
#include "platform/types.h"

struct XLPDEV;

// Sets `state` over a record's bytes from its seventh byte (`size` of them); 0, or -1 without
// record or state. A table whose entries run past the record marks the state failed.
int XLParseGlyphMetrics(const BYTE* data, XLGlyphMetricsParser* state, DWORD size);
// The advance width of a character code; 0xFFFF when the record gives none.
WORD XLQueryGlyphWidths(XLGlyphMetricsParser* state, DWORD code);

// The glyph set of offered font `face` (1-based); null for a context without fonts, an index
// outside the offered fonts, or a character-set-128 font whose glyph-set resource is missing or
// does not fit. Not synchronised: the caller holds the glyph-set lock (OEMQueryFontTree).
FD_GLYPHSET* XLDrvQueryFontTree(XLPDEV* pdev, ULONG face);
// The process-wide 256-glyph set of the ANSI code page.
FD_GLYPHSET* XLGetDefaultGlyphSet();
// Frees the process-wide glyph sets (at unload; also for tests).
void XLFreeGlyphSets();
// The glyph set of a glyph-set resource image (header, 8-byte runs, 4-byte handles) copied into
// the process-wide area; null when its runs or handles lie outside `size` or do not fit the area.
FD_GLYPHSET* XLCopyGlyphSetImage(const BYTE* image, DWORD size);

// DrvQueryFontData: mode QFD_MAXEXTENTS (the FD_DEVICEMETRICS, 124) or QFD_GLYPHANDBITMAP (the
// GLYPHDATA, 0); -1 for another mode, a bad context or index, or a font without transform.
LONG XLDrvQueryFontData(SURFOBJ* surface, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                        PVOID buffer, ULONG size);
// DrvQueryAdvanceWidths for the offered font of `font`: `count` widths (28.4, whole pixels) of
// the glyph handles; FALSE for a bad context, font or index.
BOOL XLQueryAdvanceWidths(XLPDEV* pdev, FONTOBJ* font, const HGLYPH* glyphs, USHORT* widths, ULONG count);
// The offered font of a 1-based face number; null outside the offered fonts.
XLFontMetrics* XLOfferedFont(XLPDEV* pdev, ULONG face);

// What XLCollectTrueTypeFamily gathers: the face names, each with its terminator, one after the
// other in `buffer` (when one is given, of `capacity` characters), and `count`, the characters
// they need. A first enumeration without a buffer counts, a second one fills.
struct XLFamilyCollector
{
    WCHAR* buffer;
    DWORD capacity;
    DWORD count;
};
// The enumeration callback (EnumFontFamiliesW, `lParam` an XLFamilyCollector) of the TrueType
// families: only fonts of type TRUETYPE_FONTTYPE count; a name that does not fit in what is left
// of the buffer is counted but not written. Always 1, so that the enumeration goes on.
int XLCollectTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD fontType, LPARAM lParam);
