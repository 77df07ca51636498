#pragma once
// The TrueType tables of a face, read for a font download from the engine's copy of the font
// file.
//
// The file is outside input: every table offset and length is checked against the file before
// a table is kept, every "loca" offset and the glyph data it names against the "glyf" table,
// glyph indexes against the face's glyph count, and the walk of composite glyphs is bounded in
// depth (by the depth "maxp" declares, and never beyond kXLMaxComponentDepth) and in the number
// of components, so that a damaged font can neither read past its file nor recurse without end.
// A collection's name records are compared within their own length.

#include "platform/types.h"

#include <vector>

// A table of the face: its tag (four letters, big-endian), where it lies and its length.
struct XLFontTable
{
    DWORD tag;
    const BYTE* data;
    DWORD length;
};

inline constexpr int kXLMaxFontTables = 18;
inline constexpr DWORD kXLTagEnd = 0xFFFFFFFF;
inline constexpr DWORD kXLTagCollection = 0x74746366; // "ttcf"
inline constexpr int kXLMaxComponentDepth = 8;
inline constexpr int kXLMaxComponents = 1024;

struct XLFontTables
{
    DWORD sfntVersion;
    XLFontTable tables[kXLMaxFontTables + 1]; // ended by the tag kXLTagEnd
    WORD glyphCount;
    WORD hMetricCount;
    WORD locaFormat;
    WORD componentDepth; // "maxp"'s maxComponentDepth, 0 when it declares none
};

constexpr DWORD XLTag(const char (&t)[5])
{
    return (DWORD(BYTE(t[0])) << 24) | (DWORD(BYTE(t[1])) << 16) | (DWORD(BYTE(t[2])) << 8) | DWORD(BYTE(t[3]));
}

// Reads the face of `file`: a plain font file, or the face of a collection whose full name (a
// "name" record of platform 3, name 4) is `faceName` (UTF-16, terminated). 0, or -1 when the
// file is damaged, no face matches, or "maxp", "hhea" or "head" is missing or too short.
int XLScanFontFile(const BYTE* file, DWORD size, const WCHAR* faceName, XLFontTables* tables);
// The offset of the table directory of the collection's face named `faceName`; 0 or -1.
int XLFindInCollection(const WCHAR* faceName, const BYTE* file, DWORD size, DWORD* offsetTable);
// 0 with the table's length and data, or -1 when the face lacks it.
int XLFindTable(const XLFontTables* tables, DWORD tag, DWORD* length, const BYTE** data);
int XLGetNumGlyphs(XLFontTables* tables);
// The glyph's data in "glyf" (length 0 for an empty glyph) and whether it is composite; -1 for
// a glyph index past the face's glyphs, a face without "loca" or "glyf", or offsets that do not
// lie within them.
int XLLocateGlyph(const XLFontTables* tables, WORD glyph, const BYTE** data, DWORD* length, bool* composite);
// The glyph's advance width and left side bearing from "hmtx"; -1 when the table is missing or
// too short for the entry.
int XLGetHMetrics(const XLFontTables* tables, WORD glyph, WORD* advance, SHORT* leftBearing);
// Every component glyph of a composite glyph, in record order with the components of each
// component after it, bounded in depth and count; 0, or -1 for a damaged record (the components
// found before it stay in *components).
int XLCollectComponents(const XLFontTables* tables, const BYTE* glyph, DWORD length, std::vector<WORD>* components);
// Clears the flag by which a component gives its metrics to the composite glyph in every
// component record of `glyph` (a composite glyph's data, changed in place), so that the glyph is
// placed by the metrics it carries itself; 0, or -1 for a damaged record.
int XLClearComponentMetrics(BYTE* glyph, DWORD length);
// The sum of a table's big-endian 32-bit words over its length rounded up to 4 bytes.
DWORD XLTableChecksum(const BYTE* data, DWORD length);
