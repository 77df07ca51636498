/*
 * Writes downloaded fonts and their glyphs into the printer stream while a list hanging off the
 * device context mirrors what has been sent. For each run, XLEnsureFontDownloaded has to come
 * first: it drops a font that could run out of codes, finds or creates the list node and writes a
 * header for a new one. XLDownloadGlyphs then looks that node up by name, gives each unseen glyph
 * the next code, sends its data and replaces the caller's glyph handles with codes. A node's
 * glyphCount and map decide what is skipped as already sent, so they must stay in step with the
 * stream.
 */
#include "render/engine/text/XLFontDownload.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/engine/probes/locks.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/text/XLText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr BYTE kOpEndFontHeader = 0x51;
constexpr BYTE kOpBeginChar = 0x52;
constexpr BYTE kOpEndChar = 0x54;
constexpr WORD kAttrFontName = 168;
constexpr WORD kEmboldenLock = 7;
// The code under which a composite glyph's components are sent.
constexpr WORD kComponentCode = 0xFFFF;

// Stops at kXLFontNameMax, so the result fits a WORD and an unterminated buffer is not read past
// that length.
WORD NameLength(const char* name)
{
    return static_cast<WORD>(strnlen(name, kXLFontNameMax));
}

// Stores the low 16 bits high byte first, so 0x1234 becomes 12 34; higher bits are dropped. The
// vector must already reach at + 2, as nothing here grows it.
void PutBE16(std::vector<BYTE>& out, size_t at, DWORD value)
{
    out[at] = static_cast<BYTE>(value >> 8);
    out[at + 1] = static_cast<BYTE>(value);
}

void PutBE32(std::vector<BYTE>& out, size_t at, DWORD value)
{
    PutBE16(out, at, value >> 16);
    PutBE16(out, at + 2, value & 0xFFFF);
}

// Returns a reference to the context's own field, so assigning through it changes the list for
// every later caller.
XLFontNode*& Head(XLPDEV* pdev)
{
    return reinterpret_cast<XLFontNode*&>(pdev->downloadedFonts);
}

XLFontNode* FindFont(XLFontNode* fonts, const char* name)
{
    // Comparing one character more than the longest name takes in the terminator, so a name never
    // matches a longer one that it begins.
    for (XLFontNode* n = fonts; n; n = n->next)
        if (std::strncmp(n->name, name, kXLFontNameMax + 1) == 0) return n;
    return nullptr;
}

// Both maps are indexed by character code and hold the glyph, with only the first glyphCount
// entries meaningful.
WORD* MapOf(XLFontNode* node)
{
    return node->large ? node->largeMap : node->glyphMap;
}

int EndFontHeader(XLPDEV* pdev)
{
    return XLPutByte(pdev, kOpEndFontHeader);
}

int BeginChar(XLPDEV* pdev, const char* name)
{
    // The operand and its attribute id go out before the operator that uses them; the && chain
    // stops at the first failed write.
    return XLPutUByteArray(pdev, NameLength(name), reinterpret_cast<const BYTE*>(name)) == 0 &&
                   XLPutAttrId(pdev, kAttrFontName) == 0 && XLPutByte(pdev, kOpBeginChar) == 0
               ? 0
               : -1;
}

} // namespace

XLFontNode* XLDownloadedFonts(XLPDEV* pdev)
{
    return pdev ? Head(pdev) : nullptr;
}

void XLFreeFontNode(XLFontNode* node)
{
    if (!node) return;
    // The map goes first because its address is kept in the node. A normal font's largeMap is
    // still null from the zeroed allocation.
    XLFreeBuffer(node->largeMap);
    XLFreeBuffer(node);
}

// A key that cannot be read counts as false, which keeps "hhea" and "hmtx" in the header. The
// header and the glyph code both ask here, and must get the same answer: metrics travel either in
// the tables or with each character.
bool XLFontHeaderWithoutMetrics(XLPDEV* pdev)
{
    bool value = false;
    return XLReadFontHeaderMetricsKey(pdev, &value) == 0 && value;
}

int XLFindOrAddFont(XLPDEV* pdev, int, bool large, WORD capacity, const char* name, bool* existed)
{
    if (!pdev || !name || !existed) return -1;
    XLFontNode*& head = Head(pdev);
    XLFontNode* previous = nullptr;
    for (XLFontNode* n = head; n; previous = n, n = n->next) {
        if (std::strncmp(n->name, name, kXLFontNameMax + 1) != 0) continue;
        // A match already at the front needs no relinking. Otherwise the predecessor is joined to
        // the successor before n->next is overwritten, or the rest of the list would be lost.
        if (previous) {
            previous->next = n->next;
            n->next = head;
            head = n;
        }
        *existed = true;
        return 0;
    }
    *existed = false;
    auto* node = static_cast<XLFontNode*>(XLAllocZero(sizeof(XLFontNode)));
    if (!node) return -1;
    // The node was allocated zeroed and at most kXLFontNameMax characters are copied, so the last
    // byte stays as the terminator.
    std::strncpy(node->name, name, kXLFontNameMax);
    node->capacity = large ? capacity : kXLNormalFontCapacity;
    if (large) {
        node->large = 1;
        // At least one entry is requested, so a capacity of 0 does not turn into a zero-byte
        // allocation.
        node->largeMap = static_cast<WORD*>(XLAllocZero(sizeof(WORD) * std::max<WORD>(capacity, 1)));
        if (!node->largeMap) {
            XLFreeBuffer(node);
            return -1;
        }
    }
    // Linked and counted only once every allocation has succeeded, so a failure leaves the list
    // and the count as they were.
    node->next = head;
    head = node;
    ++pdev->downloadedFontCount;
    return 0;
}

int XLAssignCharCode(WORD glyph, WORD* code, const char* name, bool* known, XLFontNode* fonts)
{
    XLFontNode* node = name ? FindFont(fonts, name) : nullptr;
    if (!node || !code || !known) return -1;
    WORD* map = MapOf(node);
    // A glyph's code is its index in the map, so the search runs in code order and costs more as
    // the font fills.
    for (WORD i = 0; i < node->glyphCount; ++i) {
        if (map[i] == glyph) {
            *code = i;
            *known = true;
            return 0;
        }
    }
    // Only a new glyph can fail for lack of room; one already in a full font is still found above.
    // With capacity 1024 the last code given is 1023.
    if (node->glyphCount >= node->capacity) return -1;
    *known = false;
    *code = node->glyphCount;
    // The glyph is recorded before its data is sent. A caller whose download then fails must put
    // glyphCount back, as XLDownloadGlyphs does.
    map[node->glyphCount++] = glyph;
    return 0;
}

int XLRemoveDownloadedFont(XLPDEV* pdev, const char* name)
{
    if (!pdev || !name) return -1;
    XLFontNode*& head = Head(pdev);
    XLFontNode* previous = nullptr;
    for (XLFontNode* n = head; n; previous = n, n = n->next) {
        if (std::strncmp(n->name, name, kXLFontNameMax + 1) != 0) continue;
        (previous ? previous->next : head) = n->next;
        const int written = XLRemoveFont(pdev, NameLength(n->name), reinterpret_cast<const BYTE*>(n->name));
        if (pdev->downloadedFontCount) --pdev->downloadedFontCount;
        XLFreeFontNode(n);
        return written == 0 ? 0 : -1;
    }
    return -1;
}

int XLEnsureFontDownloaded(XLPDEV* pdev, FONTOBJ*, STROBJ*, ULONG count, int kind, const XLTextRunInfo* run,
                           const XLFontTables* tables)
{
    if (!pdev || !run || (kind == kXLFontOutline && !tables)) return -1;
    // The test counts all the run's glyphs as new, even repeats and those already downloaded. A
    // normal font with 1000 codes used is therefore replaced for a run of 24 (1000 + 24 >= 1024)
    // but kept for a run of 23.
    if (XLFontNode* old = FindFont(Head(pdev), run->fontName)) {
        // A normal font that this run would fill, or a large one it would overflow, starts
        // again; a large TrueType font holds every glyph of its face and never overflows.
        const bool full = old->large ? old->glyphCount + count > old->capacity
                                     : old->glyphCount + count >= kXLNormalFontCapacity;
        if (full) {
            if (XLRemoveDownloadedFont(pdev, run->fontName) != 0) return -1;
            XLMarkTextStateUnknown(pdev);
        }
    }
    // A run this long also makes any normal font of the same name count as full above, so the old
    // node is gone and the lookup below creates a large one.
    const bool large = count >= kXLNormalFontCapacity;
    WORD capacity = kXLNormalFontCapacity;
    // The bitmap count is capped before the cast because a WORD would wrap: 70000 gives 65535, not
    // 4464.
    if (large)
        capacity = kind == kXLFontBitmap ? static_cast<WORD>(std::min<ULONG>(count, 0xFFFF)) : tables->glyphCount;
    bool existed = false;
    if (XLFindOrAddFont(pdev, kind, large, capacity, run->fontName, &existed) != 0) return -1;
    if (existed) return 0;
    return kind == kXLFontBitmap ? XLDownloadBitmapHeader(pdev, capacity, run)
                                 : XLDownloadTrueTypeHeader(pdev, capacity, run, tables);
}

// Works in two passes over the same table list: the first adds up padded lengths to size the
// buffer, the second fills in the directory and copies the tables. The buffer is 8 bytes of font
// header, a 'GT' segment with its 4-byte size, the font data from byte 14, and a 6-byte closing
// segment.
int XLDownloadTrueTypeHeader(XLPDEV* pdev, WORD capacity, const XLTextRunInfo* run, const XLFontTables* tables)
{
    if (!pdev || !run || !tables) return -1;
    // Tags stand in ascending order, as an sfnt table directory requires; a tag added here must
    // keep that order and change the count n below.
    static constexpr DWORD kWithMetrics[] = {XLTag("cvt "), XLTag("fpgm"), XLTag("gdir"), XLTag("head"),
                                             XLTag("hhea"), XLTag("hmtx"), XLTag("maxp"), XLTag("prep")};
    static constexpr DWORD kWithoutMetrics[] = {XLTag("cvt "), XLTag("fpgm"), XLTag("gdir"),
                                                XLTag("head"), XLTag("maxp"), XLTag("prep")};
    const bool withoutMetrics = XLFontHeaderWithoutMetrics(pdev);
    const DWORD* list = withoutMetrics ? kWithoutMetrics : kWithMetrics;
    const DWORD n = withoutMetrics ? 6 : 8;
    ULONGLONG data = 0;
    for (DWORD i = 0; i < n; ++i) {
        DWORD length = 0;
        // Each table is padded to a multiple of 4, so 5 bytes take 8. "gdir" adds no data, and a
        // table the face lacks adds none either.
        if (list[i] != XLTag("gdir") && XLFindTable(tables, list[i], &length, nullptr) == 0) data += (length + 3ull) / 4 * 4;
    }
    const ULONGLONG segment = 12 + 16ull * n + data;
    // The segment size is written as a 32-bit field, so the sum is kept in 64 bits until it has
    // been checked.
    if (segment > 0xFFFFFFF0ull) return -1;
    const WORD nameLength = NameLength(run->fontName);
    if (XLBeginFontHeader(pdev, nameLength, reinterpret_cast<const BYTE*>(run->fontName)) != 0) return -1;
    std::vector<BYTE> header;
    try {
        header.assign(static_cast<size_t>(14 + segment + 6), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    header[2] = static_cast<BYTE>(run->symbolSet >> 8);
    header[3] = static_cast<BYTE>(run->symbolSet);
    header[4] = 1; // TrueType
    PutBE16(header, 6, capacity);
    header[8] = 'G';
    header[9] = 'T';
    PutBE32(header, 10, static_cast<DWORD>(segment));
    PutBE32(header, 14, tables->sfntVersion);
    PutBE16(header, 18, n);
    // Derives the directory's binary search fields from the largest power of two not above n. For
    // n = 8 they are 128, 3 and 0; for n = 6 the power is 4 and they are 64, 2 and 32.
    DWORD power = 1, log = 0;
    while (power * 2 <= n) power *= 2, ++log;
    PutBE16(header, 20, 16 * power);
    PutBE16(header, 22, log);
    PutBE16(header, 24, 16 * n - 16 * power);
    // Table offsets count from the start of the font data at byte 14, not from the buffer. With 8
    // tables the first offset is 12 + 128 = 140, which is byte 154 of the buffer.
    DWORD offset = 12 + 16 * n;
    for (DWORD i = 0; i < n; ++i) {
        const size_t entry = 26 + 16 * i;
        DWORD length = 0;
        const BYTE* bytes = nullptr;
        // Only the tag is written; checksum, offset and length stay 0, since the outlines arrive
        // later as separate characters.
        if (list[i] == XLTag("gdir")) {
            PutBE32(header, entry, list[i]);
            continue;
        }
        // A missing table leaves its 16-byte entry zero, though n still counts it.
        if (XLFindTable(tables, list[i], &length, &bytes) != 0) continue;
        PutBE32(header, entry, list[i]);
        PutBE32(header, entry + 4, XLTableChecksum(bytes, length));
        PutBE32(header, entry + 8, offset);
        PutBE32(header, entry + 12, length);
        if (length) std::memcpy(header.data() + 14 + offset, bytes, length);
        // Must advance by the same padding as the sizing pass, or the copies would no longer fit
        // the buffer.
        offset += (length + 3) / 4 * 4;
    }
    PutBE16(header, static_cast<size_t>(14 + segment), 0xFFFF);
    // The null segment's size stays 0.
    for (size_t at = 0; at < header.size();) {
        // One read takes a WORD length, so a 70000-byte header goes out as 65535 and then 4465
        // bytes.
        const size_t piece = std::min<size_t>(header.size() - at, 0xFFFF);
        if (XLReadFontHeader(pdev, static_cast<WORD>(piece), header.data() + at) != 0) return -1;
        at += piece;
    }
    return EndFontHeader(pdev);
}

int XLDownloadBitmapHeader(XLPDEV* pdev, WORD capacity, const XLTextRunInfo* run)
{
    if (!pdev || !run) return -1;
    if (XLBeginFontHeader(pdev, NameLength(run->fontName), reinterpret_cast<const BYTE*>(run->fontName)) != 0)
        return -1;
    // The 24 bytes are 8 of font header, 10 for the 'BR' segment (tag, size 4, two 16-bit values)
    // and 6 for the closing segment, whose size stays 0.
    std::vector<BYTE> header(24, 0);
    PutBE16(header, 2, run->symbolSet);
    header[4] = 254; // bitmap
    PutBE16(header, 6, capacity);
    header[8] = 'B';
    header[9] = 'R';
    PutBE32(header, 10, 4);
    PutBE16(header, 14, static_cast<WORD>(XLGetParam(pdev, 20, kXLTypeShort)));
    PutBE16(header, 16, static_cast<WORD>(XLGetParam(pdev, 21, kXLTypeShort)));
    PutBE16(header, 18, 0xFFFF);
    if (XLReadFontHeader(pdev, 24, header.data()) != 0) return -1;
    return EndFontHeader(pdev);
}

int XLDownloadGlyphs(XLPDEV* pdev, FONTOBJ* font, STROBJ*, ULONG count, GLYPHPOS* positions, int kind,
                     const XLTextRunInfo* run, const XLFontTables* tables, WORD* codes)
{
    // codes and positions run in parallel, one entry per glyph of the run.
    if (!pdev || !run || !codes || (count && !positions)) return -1;
    XLFontNode* node = FindFont(Head(pdev), run->fontName);
    if (!node) return -1;
    // A glyph the face does not hold refuses the run before anything of it is written.
    if (kind != kXLFontBitmap)
        for (ULONG i = 0; i < count; ++i) {
            const BYTE* data = nullptr;
            DWORD length = 0;
            bool composite = false;
            if (XLLocateGlyph(tables, codes[i], &data, &length, &composite) != 0) return -1;
        }
    // A glyph that cannot be sent after all ends the download begun, so that the stream stays
    // whole, and takes back the codes this run gave out, so that no later run counts on them.
    const WORD given = node->glyphCount;
    bool begun = false;
    auto refuse = [&] {
        // Lowering the count is enough to forget the new glyphs: map entries beyond it are not
        // searched and get overwritten by later ones.
        node->glyphCount = given;
        if (begun) (void)XLPutByte(pdev, kOpEndChar);
        return -1;
    };
    for (ULONG i = 0; i < count; ++i) {
        WORD code = 0;
        bool known = false;
        // A glyph repeated within the run is found on its second appearance. In an empty font,
        // handles 36, 40, 36 become codes 0, 1, 0 with two downloads.
        if (XLAssignCharCode(codes[i], &code, run->fontName, &known, Head(pdev)) != 0) return refuse();
        if (!known) {
            // The character block opens at the first new glyph and is shared by those that follow,
            // so a run whose glyphs are all known writes nothing.
            if (!begun && BeginChar(pdev, run->fontName) != 0) return refuse();
            begun = true;
            const int sent = kind == kXLFontBitmap ? XLDownloadBitmapGlyph(pdev, font, &positions[i], code, run)
                                                   : XLDownloadTrueTypeGlyph(pdev, codes[i], code, run, tables);
            if (sent != 0) return refuse();
        }
        // Overwritten only after the handle has been used for the download. If a later glyph
        // fails, the entries before it already hold codes, so the array cannot be passed in again.
        codes[i] = code;
    }
    return begun ? XLPutByte(pdev, kOpEndChar) : 0;
}

namespace {

// The character data of one TrueType glyph: class 1 carries its metrics, class 0 leaves them
// to the font's tables. A class-1 font has no "hmtx", so a composite glyph whose component says
// the composite takes that component's metrics would be placed by metrics the printer does not
// have (its bearing taken as 0, the letter drawn a bearing to the left): such a composite goes
// with the flag cleared and is placed by the metrics its own data carry, which the face gives
// it as its own.
int SendTrueTypeChar(XLPDEV* pdev, WORD glyph, WORD code, bool withMetrics, const XLFontTables* tables,
                     const BYTE** data, DWORD* length, bool* composite)
{
    if (XLLocateGlyph(tables, glyph, data, length, composite) != 0) return -1;
    // Both layouts hold format, class, a 16-bit size and the glyph id, 6 bytes in all; class 1
    // adds bearing and advance, making 10.
    const DWORD head = withMetrics ? 10 : 6;
    if (*length > 0xFFFF - head) return -1;
    std::vector<BYTE> out(head + *length, 0);
    out[0] = 1;
    out[1] = withMetrics ? 1 : 0;
    // The size leaves out the format and class bytes: 100 bytes of outline with metrics make a
    // 110-byte record whose size field is 108.
    PutBE16(out, 2, static_cast<DWORD>(out.size() - 2));
    if (withMetrics) {
        WORD advance = 0;
        SHORT bearing = 0;
        if (XLGetHMetrics(tables, glyph, &advance, &bearing) != 0) return -1;
        PutBE16(out, 4, static_cast<WORD>(bearing));
        PutBE16(out, 6, advance);
        PutBE16(out, 8, glyph);
    } else {
        PutBE16(out, 4, glyph);
    }
    if (*length) std::memcpy(out.data() + head, *data, *length);
    // The flag is cleared in the outgoing copy, so the face's own glyph data stays unchanged.
    if (withMetrics && *composite && XLClearComponentMetrics(out.data() + head, *length) != 0) return -1;
    return XLReadChar(pdev, code, static_cast<DWORD>(out.size()), out.data());
}

} // namespace

// Sends the glyph under its code and, for a composite, each collected component after it under the
// component code. Components get no entry in the font node, so one shared by two composites is
// sent with both.
int XLDownloadTrueTypeGlyph(XLPDEV* pdev, WORD glyph, WORD code, const XLTextRunInfo* run, const XLFontTables* tables)
{
    if (!pdev || !run || !tables) return -1;
    const bool withMetrics = XLFontHeaderWithoutMetrics(pdev);
    const BYTE* data = nullptr;
    DWORD length = 0;
    bool composite = false;
    // Covers the buffers built in SendTrueTypeChar as well as the component list, so running out
    // of memory becomes an ordinary -1.
    try {
        if (SendTrueTypeChar(pdev, glyph, code, withMetrics, tables, &data, &length, &composite) != 0) return -1;
        if (!composite) return 0;
        std::vector<WORD> components;
        if (XLCollectComponents(tables, data, length, &components) != 0) return -1;
        for (WORD component : components) {
            const BYTE* part = nullptr;
            DWORD partLength = 0;
            bool nested = false;
            if (SendTrueTypeChar(pdev, component, kComponentCode, withMetrics, tables, &part, &partLength, &nested) != 0)
                return -1;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Gives zero margins on Windows XP or later, and otherwise margins that grow in steps with the
// character size scaled to 7200 units per inch. At resolution 600 a charSize of 50 scales to 600
// and gets none, while 100 scales to 1200 and gets one pixel at the top and right.
void XLEmboldenMargins(XLPDEV* pdev, float charSize, LONG margins[4])
{
    // The system check is made once and kept for later calls; -1 means not asked yet. The lock
    // covers both the test and the store.
    static int later = -1;
    XLEnterLock(kEmboldenLock);
    if (later < 0) later = XLIsWindowsXPOrLater() ? 1 : 0;
    const bool none = later == 1;
    XLLeaveLock(kEmboldenLock);
    std::fill(margins, margins + 4, 0);
    if (none) return;
    LONG resolution = static_cast<LONG>(static_cast<SHORT>(XLGetParam(pdev, 20, kXLTypeShort)));
    // Guards the division below against a zero or negative resolution.
    if (resolution <= 0) resolution = 72;
    const LONG s = static_cast<LONG>(charSize * 7200.0f / static_cast<float>(resolution));
    if (s < 650) return;
    LONG l = 0, t = 0, r = 0, b = 0;
    if (s < 1500) t = 1, r = 1;
    else if (s < 2100) l = t = r = b = 1;
    else if (s < 2500) l = 1, t = 2, r = 2, b = 1;
    else if (s < 2900) l = t = r = b = 2;
    else {
        // From 2900 the total thickening k starts at 5 and gains 1 per 600 units; an odd k puts
        // the extra pixel at the top and right. 2900 gives 2, 3, 3, 2 and 3600 gives 3 on every
        // side.
        const LONG k = (s - 2900) / 600 + 5, m = k / 2;
        l = m, t = k - m, r = k - m, b = m;
    }
    margins[0] = l, margins[1] = t, margins[2] = r, margins[3] = b;
}

void XLEmboldenBitmap(const BYTE* bits, LONG width, LONG height, const LONG margins[4], BYTE* out)
{
    const LONG left = margins[0], top = margins[1], right = margins[2], bottom = margins[3];
    const LONG inRow = (width + 7) / 8, outWidth = width + left + right, outRow = (outWidth + 7) / 8;
    // The glyph OR-ed in with its top-left at (x, y) of the new bitmap.
    auto stamp = [&](LONG x, LONG y) {
        // Bits are moved one at a time, highest bit leftmost, because the shift x need not be a
        // multiple of 8.
        for (LONG row = 0; row < height; ++row)
            for (LONG col = 0; col < width; ++col)
                if (bits[row * inRow + col / 8] & (0x80 >> (col % 8))) {
                    const LONG ox = x + col, oy = y + row;
                    out[oy * outRow + ox / 8] |= static_cast<BYTE>(0x80 >> (ox % 8));
                }
    };
    // Offsets (dx, dy) from (-left, -top) to (right, bottom); the glyph's own place is (left, top).
    for (LONG dx = -left; dx <= right; ++dx) stamp(left + dx, top - top);
    // The four loops follow the top, left, bottom and right edges. Corners are stamped twice,
    // which is harmless because stamping only ORs.
    for (LONG dy = -top; dy <= bottom; ++dy) stamp(left - left, top + dy);
    for (LONG dx = -left; dx <= right; ++dx) stamp(left + dx, top + bottom);
    for (LONG dy = -top; dy <= bottom; ++dy) stamp(left + right, top + dy);
    stamp(left, top);
}

int XLDownloadBitmapGlyph(XLPDEV* pdev, FONTOBJ* font, GLYPHPOS* position, WORD code, const XLTextRunInfo* run)
{
    if (!pdev || !position || !run) return -1;
    const GLYPHBITS* bits = position->pgdf ? position->pgdf->pgb : nullptr;
    // When the position carries no bitmap, the font engine is asked for that one glyph; the
    // returned memory is only read here.
    if (!bits) {
        GLYPHDATA* data = nullptr;
        HGLYPH hg = position->hg;
        if (!font || FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
            !data->gdf.pgb)
            return -1;
        bits = data->gdf.pgb;
    }
    const LONG width = bits->sizlBitmap.cx, height = bits->sizlBitmap.cy;
    // An empty bitmap is a failure too, and makes XLDownloadGlyphs refuse the run.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return -1;
    LONG margins[4] = {0, 0, 0, 0};
    if (font && (font->flFontType & FO_SIM_BOLD)) XLEmboldenMargins(pdev, run->charSize, margins);
    const LONG outWidth = width + margins[0] + margins[2], outHeight = height + margins[1] + margins[3];
    const LONG outRow = (outWidth + 7) / 8;
    const ULONGLONG size = 10ull + static_cast<ULONGLONG>(outRow) * outHeight;
    if (size > 0xFFFFFFF0ull) return -1;
    std::vector<BYTE> out;
    try {
        out.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Growing moves the top-left corner out by the left and top margins. The vertical offset is
    // the negated origin: origin (3, -20) with margins of 1 is written as 2 and 21.
    PutBE16(out, 2, static_cast<WORD>(static_cast<SHORT>(bits->ptlOrigin.x - margins[0])));
    PutBE16(out, 4, static_cast<WORD>(static_cast<SHORT>(margins[1] - bits->ptlOrigin.y)));
    PutBE16(out, 6, static_cast<WORD>(outWidth));
    PutBE16(out, 8, static_cast<WORD>(outHeight));
    const bool grow = margins[0] || margins[1] || margins[2] || margins[3];
    if (grow) {
        XLEmboldenBitmap(bits->aj, width, height, margins, out.data() + 10);
    } else {
        // Without margins the input and output rows have the same byte width, so the whole bitmap
        // is copied at once.
        const LONG row = (width + 7) / 8;
        std::memcpy(out.data() + 10, bits->aj, static_cast<size_t>(row) * height);
    }
    return XLReadChar(pdev, code, static_cast<DWORD>(out.size()), out.data());
}
