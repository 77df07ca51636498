#pragma once
// Device fonts: the printer's resident fonts, declared by the model's device data, offered to
// the graphics engine.
//
// A device-data font entry carries a font record: a printer font metrics header (without its
// notice text) and the blocks it points to, every offset counted from the record's seventh byte.
// At EnablePDEV the renderer builds, for each font it offers, one metrics block (XLFontMetrics:
// the engine's IFIMETRICS with its names and simulations, a 256-entry width table, the kerning
// pairs and a copy of the record with its width parser), and for every device-data font a short
// text-output record. Every offset and count of a record is checked against the record before it
// is read: a damaged record makes its font unavailable instead of reading past it.

#include "platform/ddi_text.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <cstddef>

struct XLPDEV;

// The width parser over a font record from its seventh byte (XLParseGlyphMetrics).
struct XLGlyphMetricsParser
{
    const BYTE* data;
    DWORD size;
    DWORD failed;
    WORD first;
    WORD last;
    DWORD widthOffset;
    DWORD doubleByteOffset;
    DWORD rangeStart, rangeCount;
    DWORD indirectStart, indirectCount;
    DWORD pairStart, pairCount;
};
static_assert(sizeof(XLGlyphMetricsParser) <= 88);

// One offered font's metrics block, one allocation: this head, the IFIMETRICS at ifiOffset
// (696), the kerning pairs at kernOffset (1088, ended by a zero pair) and the copy of the font
// record at recordOffset.
struct XLFontMetrics
{
    DWORD version; // 0x10000
    DWORD totalSize;
    DWORD ifiOffset;
    DWORD kernCount;
    DWORD kernOffset;
    DWORD recordSize;
    DWORD recordOffset;
    DWORD reserved;
    DWORD fontId;
    SHORT etm[26]; // the extended text metrics
    DWORD parsed;  // 1 when the record copy could be parsed
    DWORD pad;
    XLGlyphMetricsParser parser;
    BYTE parserPad[88 - sizeof(XLGlyphMetricsParser)];
    WORD widths[256];
};
static_assert(offsetof(XLFontMetrics, etm) == 36 && offsetof(XLFontMetrics, parsed) == 88 &&
              offsetof(XLFontMetrics, parser) == 96 && offsetof(XLFontMetrics, widths) == 184 &&
              sizeof(XLFontMetrics) == 696);
inline constexpr DWORD kXLFontMetricsIfiOffset = 696;
inline constexpr DWORD kXLFontMetricsKernOffset = 1088;

inline IFIMETRICS* XLFontIfi(XLFontMetrics* m)
{
    return reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(m) + m->ifiOffset);
}
inline const FD_KERNINGPAIR* XLFontKerningPairs(const XLFontMetrics* m)
{
    return m->kernOffset
               ? reinterpret_cast<const FD_KERNINGPAIR*>(reinterpret_cast<const BYTE*>(m) + m->kernOffset)
               : nullptr;
}

// The text output's record of one device-data font.
struct XLDeviceFontRecord
{
    WCHAR faceName[33]; // the record's display name
    WCHAR name[33];     // the entry's wide face name, as the substitution table names it
    char pclName[17];   // the page stream's font name, 16 bytes
    WORD symbolSet;
    BYTE pitchAndFamily;
    BYTE charSet;
    WORD weight;
    DWORD italic;
    DWORD fontId;
    // The font record's width table (256 entries, the width table's rule) and whether the
    // record had one to read.
    WORD widths[256];
    WORD otherWidth; // of every code above 255
};

// The device font name table: face name, family name and display name, 32 characters each.
struct XLDeviceFontName
{
    WCHAR face[32];
    WCHAR family[32];
    WCHAR display[32];
};
inline constexpr size_t kXLDeviceFontNameRows = 80;
// The rows, then an empty one that ends the table: the shell's font-record lookup
// (OemFindFontEntry, oem_bridges.h) finds a row by its display name.
extern const XLDeviceFontName XLDeviceFontNames[kXLDeviceFontNameRows + 1];

// The font tables of a context (XLPDEV::deviceFonts), from its private heap.
struct XLDeviceFontTables
{
    WORD offeredCount;
    XLFontMetrics** metrics;      // per offered font
    WORD* offered;                // device-data index (1-based) of each offered font
    WORD allCount;                // device-data fonts
    WORD* all;                    // their device-data indexes
    XLDeviceFontRecord** records; // per device-data font, in device-data order
    const XLDeviceFontName* names;
};

// Builds the context's font tables; 1 when fonts were built, 0 otherwise (a model without
// device fonts is no error). Sets XLPDEV::deviceFontCount.
int XLLoadDeviceFonts(XLPDEV* pdev);
// Which device-data fonts are offered: their 1-based indexes and count, and all indexes with
// their count; the lists come from the context's heap. 0, or -1 without memory.
int XLSelectDeviceFonts(XLPDEV* pdev, WORD** offered, WORD* offeredCount, WORD** all, WORD* allCount);
// The same choice over given entries: `families` the family texts (null for an entry whose
// record names none), `faces` the wide face names, `installed` the installed family names as a
// list of NUL-separated texts ending in an empty one (null: the list could not be built).
// Writes the indexes (0-based) of the offered entries and answers their count.
size_t XLChooseOfferedFonts(const char* const* families, const WCHAR* const* faces, size_t count,
                            const WCHAR* installed, WORD* offered);
// One metrics block over a font record, from the context's heap (the process's memory for a
// null context); null for a record that is damaged or without memory.
XLFontMetrics* XLBuildFontMetrics(XLPDEV* pdev, const BYTE* record, DWORD size);
// The text-output record of a font entry; false for a damaged record.
bool XLBuildDeviceFontRecord(const BYTE* record, DWORD size, const WCHAR* pclName, WORD symbolSet,
                             XLDeviceFontRecord* out);
// The DEVINFO default font: 1 with *font filled, 0 when no device-data font carries the
// identifier of parameter 384 (or the context has no fonts).
int XLGetDefaultDeviceFont(XLPDEV* pdev, LOGFONTW* font);
// Frees a metrics block XLBuildFontMetrics made without a context.
void XLFreeFontMetrics(XLFontMetrics* metrics);
// The code page of a character set (1252 for the Latin sets and any unknown one).
UINT XLCodePageOfCharset(BYTE charSet);
