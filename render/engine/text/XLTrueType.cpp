/*
 * Turns a font file held in memory into an index of its tables, then answers glyph, metric and
 * component questions from that index. XLScanFontFile must succeed first: it picks the face,
 * records where each recognised table lies, and fills in the counts and formats that the lookups
 * rely on. Nothing is copied, so the index points into the caller's file buffer, which must
 * outlive it. Composite glyphs are walked by locating each component through "loca" and descending
 * when it is composite too. Failures come back as -1, not as exceptions.
 */
#include "render/engine/text/XLTrueType.h"

#include <algorithm>

namespace {

// The tags kept from a face's directory, in this order of recognition.
constexpr DWORD kKnownTags[kXLMaxFontTables] = {
    XLTag("cmap"), XLTag("cvt "), XLTag("fpgm"), XLTag("glyf"), XLTag("GSUB"), XLTag("head"),
    XLTag("hhea"), XLTag("hmtx"), XLTag("loca"), XLTag("maxp"), XLTag("mort"), XLTag("name"),
    XLTag("OS/2"), XLTag("PCLT"), XLTag("post"), XLTag("prep"), XLTag("vhea"), XLTag("vmtx"),
};

// Does no bounds check, so callers prove the range first. Building the value bytewise also works
// at odd addresses.
WORD U16(const BYTE* p)
{
    return static_cast<WORD>((p[0] << 8) | p[1]);
}

DWORD U32(const BYTE* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

// Whether [offset, offset + length) lies within `size` bytes.
bool Within(ULONGLONG offset, ULONGLONG length, ULONGLONG size)
{
    // Comparing against size - offset, once offset is known to fit, means no sum is formed that
    // could wrap.
    return offset <= size && length <= size - offset;
}

// The table `tag` of the directory at `base`, or false.
bool DirectoryTable(const BYTE* file, DWORD size, DWORD base, DWORD tag, DWORD* offset, DWORD* length)
{
    // A directory is a 12-byte header, with the table count at byte 4, followed by 16-byte
    // entries.
    if (!Within(base, 12, size)) return false;
    const WORD count = U16(file + base + 4);
    if (!Within(base + 12ull, 16ull * count, size)) return false;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = file + base + 12 + 16 * i;
        if (U32(entry) != tag) continue;
        const DWORD at = U32(entry + 8), bytes = U32(entry + 12);
        // Table offsets count from the start of the file, even for a face inside a collection, so
        // base is not added.
        if (!Within(at, bytes, size)) return false;
        *offset = at;
        *length = bytes;
        return true;
    }
    return false;
}

// Whether the naming table at [offset, offset + length) has a full name of platform 3 equal to
// `name` (UTF-16 code units, big-endian in the file).
bool HasFullName(const BYTE* table, DWORD length, const WCHAR* name)
{
    if (length < 6) return false;
    const WORD count = U16(table + 2), strings = U16(table + 4);
    if (!Within(6, 12ull * count, length)) return false;
    size_t nameLength = 0;
    while (name[nameLength]) ++nameLength;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* r = table + 6 + 12 * i;
        if (U16(r) != 3 || U16(r + 6) != 4) continue;
        const WORD bytes = U16(r + 8), at = U16(r + 10);
        // The byte length must match exactly, so a name that is only a prefix of the other is
        // passed over. A record pointing outside the table is skipped, and later records can still
        // match.
        if (bytes != nameLength * 2 || !Within(ULONGLONG(strings) + at, bytes, length)) continue;
        const BYTE* text = table + strings + at;
        bool same = true;
        for (size_t c = 0; same && c < nameLength; ++c) same = U16(text + 2 * c) == name[c];
        if (same) return true;
    }
    return false;
}

const XLFontTable* Table(const XLFontTables* tables, DWORD tag)
{
    for (int i = 0; i < kXLMaxFontTables && tables->tables[i].tag != kXLTagEnd; ++i)
        if (tables->tables[i].tag == tag) return &tables->tables[i];
    return nullptr;
}

// Appends each component before descending into it, which gives parent-first order. The vector is
// shared by all levels, so the component limit covers the whole tree.
int Walk(const XLFontTables* tables, const BYTE* glyph, DWORD length, int depth, int limit,
         std::vector<WORD>* components)
{
    // Component records start after the 10-byte glyph header.
    DWORD at = 10;
    for (;;) {
        if (!Within(at, 4, length)) return -1;
        const WORD flags = U16(glyph + at), index = U16(glyph + at + 2);
        // Flags and index take 4 bytes, then two arguments take 4 bytes as words or 2 as bytes.
        // Flags 0x0221 give a record of 8 bytes.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        // An optional transform follows: one scale (2 bytes), separate x and y scales (4) or a 2x2
        // matrix (8).
        if (flags & 0x0008) at += 2;
        else if (flags & 0x0040) at += 4;
        else if (flags & 0x0080) at += 8;
        // Checked before the append, so the caller's list never receives an index past the glyph
        // count.
        if (at > length || index >= tables->glyphCount) return -1;
        if (components->size() >= static_cast<size_t>(kXLMaxComponents)) return -1;
        components->push_back(index);
        const BYTE* data = nullptr;
        DWORD bytes = 0;
        bool composite = false;
        if (XLLocateGlyph(tables, index, &data, &bytes, &composite) != 0) return -1;
        if (composite) {
            // Deeper than the face says it nests, or than any real face does: a loop.
            if (depth + 1 > limit) return -1;
            if (Walk(tables, data, bytes, depth + 1, limit, components) != 0) return -1;
        }
        // Bit 0x0020 says another record follows; instructions after the last record are not read.
        if (!(flags & 0x0020)) return 0;
    }
}

} // namespace

int XLFindInCollection(const WCHAR* faceName, const BYTE* file, DWORD size, DWORD* offsetTable)
{
    if (!faceName || !file || !offsetTable || size < 12 || U32(file) != kXLTagCollection) return -1;
    const DWORD fonts = U32(file + 8);
    if (!Within(12, 4ull * fonts, size)) return -1;
    for (DWORD i = 0; i < fonts; ++i) {
        const DWORD base = U32(file + 12 + 4 * i);
        DWORD at = 0, length = 0;
        // A face without a usable "name" table is skipped, and the search goes on to the next one.
        if (!DirectoryTable(file, size, base, XLTag("name"), &at, &length)) continue;
        if (HasFullName(file + at, length, faceName)) {
            *offsetTable = base;
            return 0;
        }
    }
    return -1;
}

int XLScanFontFile(const BYTE* file, DWORD size, const WCHAR* faceName, XLFontTables* tables)
{
    if (!file || !tables || size < 12) return -1;
    *tables = XLFontTables{};
    DWORD base = 0;
    if (U32(file) == kXLTagCollection) {
        if (XLFindInCollection(faceName ? faceName : u"", file, size, &base) != 0) return -1;
        tables->sfntVersion = kXLTagCollection;
    } else {
        tables->sfntVersion = U32(file);
    }
    // The header is known to be in range: size is at least 12 for a plain file, and the collection
    // search has already checked base.
    const WORD count = U16(file + base + 4);
    if (!Within(base + 12ull, 16ull * count, size)) return -1;
    int kept = 0;
    for (WORD i = 0; i < count && kept < kXLMaxFontTables; ++i) {
        const BYTE* entry = file + base + 12 + 16 * i;
        const DWORD tag = U32(entry), at = U32(entry + 8), length = U32(entry + 12);
        // Unrecognised tables are dropped before their range is checked, so a bad offset in one
        // does not refuse the face.
        if (std::find(std::begin(kKnownTags), std::end(kKnownTags), tag) == std::end(kKnownTags)) continue;
        if (!Within(at, length, size)) return -1;
        // When a tag occurs twice, the first entry wins. That also keeps the count within the
        // number of known tags.
        bool seen = false;
        for (int k = 0; k < kept; ++k) seen = seen || tables->tables[k].tag == tag;
        if (!seen) tables->tables[kept++] = XLFontTable{tag, file + at, length};
    }
    // The array has one slot more than the known tags, so the end mark fits even when all are
    // present. Unused slots hold tag 0, which would not stop a lookup.
    tables->tables[kept].tag = kXLTagEnd;
    const XLFontTable* maxp = Table(tables, XLTag("maxp"));
    const XLFontTable* hhea = Table(tables, XLTag("hhea"));
    const XLFontTable* head = Table(tables, XLTag("head"));
    // The lengths cover the last fields read below: bytes 34-35 of "hhea" and 50-51 of "head".
    if (!maxp || !hhea || !head || hhea->length < 36 || head->length < 52) return -1;
    if (XLGetNumGlyphs(tables) != 0) return -1;
    // Only a version 1.0 "maxp" carries the depth, at byte 30; otherwise the field keeps the 0
    // from the reset above.
    if (maxp->length >= 32 && U32(maxp->data) == 0x00010000) tables->componentDepth = U16(maxp->data + 30);
    tables->hMetricCount = U16(hhea->data + 34);
    tables->locaFormat = U16(head->data + 50);
    return 0;
}

int XLFindTable(const XLFontTables* tables, DWORD tag, DWORD* length, const BYTE** data)
{
    const XLFontTable* t = tables ? Table(tables, tag) : nullptr;
    if (!t) return -1;
    // Either output may be null when the caller needs only the other, or just wants to know
    // whether the table exists.
    if (length) *length = t->length;
    if (data) *data = t->data;
    return 0;
}

int XLGetNumGlyphs(XLFontTables* tables)
{
    const XLFontTable* maxp = tables ? Table(tables, XLTag("maxp")) : nullptr;
    if (!maxp || maxp->length < 6) return -1;
    tables->glyphCount = U16(maxp->data + 4);
    return 0;
}

int XLLocateGlyph(const XLFontTables* tables, WORD glyph, const BYTE** data, DWORD* length, bool* composite)
{
    if (!tables || glyph >= tables->glyphCount) return -1;
    const XLFontTable* loca = Table(tables, XLTag("loca"));
    const XLFontTable* glyf = Table(tables, XLTag("glyf"));
    if (!loca || !glyf) return -1;
    DWORD first = 0, next = 0;
    if (tables->locaFormat != 0) {
        // A glyph's end is the next glyph's start, so two neighbouring entries are needed: glyph 3
        // reads bytes 12 to 19 here.
        if (!Within(4ull * glyph, 8, loca->length)) return -1;
        first = U32(loca->data + 4 * glyph);
        next = U32(loca->data + 4 * glyph + 4);
    } else {
        if (!Within(2ull * glyph, 4, loca->length)) return -1;
        // The short format stores offsets halved: a stored 15 means byte 30.
        first = DWORD(U16(loca->data + 2 * glyph)) * 2;
        next = DWORD(U16(loca->data + 2 * glyph + 2)) * 2;
    }
    // The order test comes first because next - first would wrap for offsets that run backwards.
    if (next < first || !Within(first, next - first, glyf->length)) return -1;
    const DWORD bytes = next - first;
    // A glyph's header alone takes 10 bytes.
    if (bytes != 0 && bytes < 10) return -1;
    if (data) *data = glyf->data + first;
    if (length) *length = bytes;
    // The header opens with a signed contour count, negative for a composite, so its top bit
    // decides. An empty glyph may start at the very end of "glyf", where there is no byte to read.
    if (composite) *composite = bytes != 0 && (glyf->data[first] & 0x80) != 0;
    return 0;
}

int XLGetHMetrics(const XLFontTables* tables, WORD glyph, WORD* advance, SHORT* leftBearing)
{
    const XLFontTable* hmtx = tables ? Table(tables, XLTag("hmtx")) : nullptr;
    if (!hmtx || !advance || !leftBearing) return -1;
    const DWORD metrics = tables->hMetricCount;
    DWORD advanceAt = 0, bearingAt = 2;
    // Handled apart because metrics - 1 in the last branch would wrap at 0.
    if (metrics == 0) {
        advanceAt = 0;
        bearingAt = 2;
    } else if (metrics == tables->glyphCount || metrics > glyph) {
        // Glyphs with their own entry use 4-byte pairs of advance and bearing: glyph 1 has its
        // advance at 4 and bearing at 6.
        advanceAt = 4 * DWORD(glyph);
        bearingAt = advanceAt + 2;
    } else {
        // Later glyphs share the last advance and take their bearing from an array of 2-byte
        // values after the pairs. With 2 metrics, glyph 3 has its advance at 4 and its bearing at
        // (2 + 3) * 2 = 10.
        advanceAt = 4 * (metrics - 1);
        bearingAt = (metrics + DWORD(glyph)) * 2;
    }
    // Both ranges are checked before either output is written.
    if (!Within(advanceAt, 2, hmtx->length) || !Within(bearingAt, 2, hmtx->length)) return -1;
    *advance = U16(hmtx->data + advanceAt);
    *leftBearing = static_cast<SHORT>(U16(hmtx->data + bearingAt));
    return 0;
}

int XLCollectComponents(const XLFontTables* tables, const BYTE* glyph, DWORD length, std::vector<WORD>* components)
{
    // The glyph must be composite, since its bytes after the header are read as component records.
    // The vector is not cleared, and entries already in it count toward the limit.
    if (!tables || !glyph || !components || length < 10) return -1;
    const int declared = tables->componentDepth;
    const int limit = declared > 0 ? std::min<int>(declared, kXLMaxComponentDepth) : kXLMaxComponentDepth;
    try {
        // The outer glyph is level 1. With a limit of 2, a composite of a composite of simple
        // glyphs is accepted, as simple glyphs add no level.
        return Walk(tables, glyph, length, 1, limit, components);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int XLClearComponentMetrics(BYTE* glyph, DWORD length)
{
    if (!glyph || length < 10) return -1;
    constexpr WORD kUseMyMetrics = 0x0200;
    DWORD at = 10;
    for (;;) {
        if (!Within(at, 4, length)) return -1;
        const WORD flags = U16(glyph + at);
        // The flag lies in the high byte, so one byte is rewritten: 0x0308 becomes 0x0108. The
        // size bits stay as they were, and records changed before a failure remain changed.
        glyph[at] = static_cast<BYTE>((flags & ~kUseMyMetrics) >> 8);
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008) at += 2;
        else if (flags & 0x0040) at += 4;
        else if (flags & 0x0080) at += 8;
        if (at > length) return -1;
        if (!(flags & 0x0020)) return 0;
    }
}

DWORD XLTableChecksum(const BYTE* data, DWORD length)
{
    DWORD sum = 0;
    for (DWORD i = 0; i < length; i += 4) {
        DWORD word = 0;
        // Bytes past the end count as zero, and the sum wraps at 32 bits. The bytes 01 02 03 04 05
        // give 0x01020304 + 0x05000000 = 0x06020304.
        for (DWORD k = 0; k < 4; ++k) word = (word << 8) | (i + k < length ? data[i + k] : 0);
        sum += word;
    }
    return sum;
}
