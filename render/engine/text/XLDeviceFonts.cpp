/*
 * Turns the font records of the device data into the tables a context keeps: a short text-output
 * record for each usable font and full metrics for the fonts that are offered. XLLoadDeviceFonts
 * drives it: XLSelectDeviceFonts lists the ordinals and picks the offered ones against the
 * installed TrueType families, then the two builders run over each loaded record. Both builders
 * first pass the record through RecordIsSound, and the unchecked field reads after it rest on that
 * check. XLGetDefaultDeviceFont needs the finished tables and reads only the text-output records.
 */
#include "render/engine/text/XLDeviceFonts.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/engine/stream/XLCoverSheet.h"
#include "render/engine/text/XLFontQueries.h"
#include "render/engine/text_conversions.h"
#include "render/shell/bridges/oem_bridges.h"

#include "platform/codepage.h"
#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// XLBuildFontMetrics passes this table as raw bytes to OemFindFontEntry and casts the answer back
// to a row, so the layout of XLDeviceFontName is part of the contract. The array has one slot more
// than kXLDeviceFontNameRows; a slot without an initializer holds null pointers. The first two
// texts of a row are equal throughout.
const XLDeviceFontName XLDeviceFontNames[kXLDeviceFontNameRows + 1] = {
    {u"Albertus XBd", u"Albertus XBd", u"Albertus Extra Bold"},
    {u"Albertus Md", u"Albertus Md", u"Albertus Medium"},
    {u"AntiqueOlv", u"AntiqueOlv", u"Antique Olive"},
    {u"AntiqueOlv Bd", u"AntiqueOlv Bd", u"Antique Olive Bd"},
    {u"AntiqueOlv It", u"AntiqueOlv It", u"Antique Olive It"},
    {u"Arial", u"Arial", u"Arial"},
    {u"Arial Bd", u"Arial Bd", u"Arial Bd"},
    {u"Arial BdIt", u"Arial BdIt", u"Arial Bd It"},
    {u"Arial Italic", u"Arial Italic", u"Arial It"},
    {u"ITC A G Go Bk", u"ITC A G Go Bk", u"AvantGarde Bk"},
    {u"ITC A G Go BkOb", u"ITC A G Go BkOb", u"AvantGarde Bk Obl"},
    {u"ITC A G Go Dm", u"ITC A G Go Dm", u"AvantGarde Demi"},
    {u"ITC A G Go DmOb", u"ITC A G Go DmOb", u"AvantGarde Demi Obl"},
    {u"ITCBookmanDm", u"ITCBookmanDm", u"Bookman Demi"},
    {u"ITCBookmanDm It", u"ITCBookmanDm It", u"Bookman Demi It"},
    {u"ITCBookman Lt", u"ITCBookman Lt", u"Bookman Light"},
    {u"ITCBookman LtIt", u"ITCBookman LtIt", u"Bookman Light It"},
    {u"CG Omega", u"CG Omega", u"CG Omega"},
    {u"CG Omega Bd", u"CG Omega Bd", u"CG Omega Bd"},
    {u"CG Omega BdIt", u"CG Omega BdIt", u"CG Omega Bd It"},
    {u"CG Omega It", u"CG Omega It", u"CG Omega It"},
    {u"CG Times", u"CG Times", u"CG Times"},
    {u"CG Times Bd", u"CG Times Bd", u"CG Times Bd"},
    {u"CG Times BdIt", u"CG Times BdIt", u"CG Times Bd It"},
    {u"CG Times It", u"CG Times It", u"CG Times It"},
    {u"Clarendon Cd", u"Clarendon Cd", u"Clarendon Condensed"},
    {u"Coronet", u"Coronet", u"Coronet"},
    {u"Courier", u"Courier", u"Courier"},
    {u"Courier Bd", u"Courier Bd", u"Courier Bd"},
    {u"Courier BdIt", u"Courier BdIt", u"Courier Bd It"},
    {u"Courier Italic", u"Courier Italic", u"Courier It"},
    {u"CourierPS", u"CourierPS", u"CourierPS"},
    {u"CourierPS Bd", u"CourierPS Bd", u"CourierPS Bd"},
    {u"CourierPS BdOb", u"CourierPS BdOb", u"CourierPS Bd Obl"},
    {u"CourierPS Ob", u"CourierPS Ob", u"CourierPS Obl"},
    {u"GaramondAntiqua", u"GaramondAntiqua", u"Garamond Antiqua"},
    {u"Garamond Hlb", u"Garamond Hlb", u"Garamond Halbfett"},
    {u"Garamond Krsv", u"Garamond Krsv", u"Garamond Kursiv"},
    {u"GaramondKrsvHlb", u"GaramondKrsvHlb", u"Garamond Kurs Halb"},
    {u"Helvetica", u"Helvetica", u"Helvetica"},
    {u"Helvetica Bd", u"Helvetica Bd", u"Helvetica Bd"},
    {u"Helvetica BdOb", u"Helvetica BdOb", u"Helvetica Bd Obl"},
    {u"HelveticaNr", u"HelveticaNr", u"Helvetica-Narrow"},
    {u"HelveticaNr Bd", u"HelveticaNr Bd", u"Helvetica-Narrow Bd"},
    {u"HelveticaNrBdOb", u"HelveticaNrBdOb", u"Helvetica-Narrow Bd Obl"},
    {u"HelveticaNr Ob", u"HelveticaNr Ob", u"Helvetica-Narrow Obl"},
    {u"Helvetica Ob", u"Helvetica Ob", u"Helvetica Obl"},
    {u"LetterGothic", u"LetterGothic", u"Letter Gothic"},
    {u"LetterGothic Bd", u"LetterGothic Bd", u"Letter Gothic Bd"},
    {u"LetterGothic It", u"LetterGothic It", u"Letter Gothic It"},
    {u"Marigold", u"Marigold", u"Marigold"},
    {u"N C Schbk Bd", u"N C Schbk Bd", u"NewCenturySchlbk Bd"},
    {u"N C Schbk BdIt", u"N C Schbk BdIt", u"NewCenturySchlbk Bd It"},
    {u"N C Schbk It", u"N C Schbk It", u"NewCenturySchlbk It"},
    {u"N C Schbk Roman", u"N C Schbk Roman", u"NewCenturySchlbk Rm"},
    {u"Palatino Roman", u"Palatino Roman", u"Palatino"},
    {u"Palatino Bd", u"Palatino Bd", u"Palatino Bd"},
    {u"Palatino BdIt", u"Palatino BdIt", u"Palatino Bd It"},
    {u"Palatino It", u"Palatino It", u"Palatino It"},
    {u"Symbol", u"Symbol", u"Symbol"},
    {u"SymbolPS", u"SymbolPS", u"SymbolPS"},
    {u"Times Bd", u"Times Bd", u"Times Bd"},
    {u"Times BdIt", u"Times BdIt", u"Times Bd It"},
    {u"Times It", u"Times It", u"Times It"},
    {u"Times New", u"Times New", u"Times New Roman"},
    {u"Times New Bd", u"Times New Bd", u"Times New Roman Bd"},
    {u"Times New BdIt", u"Times New BdIt", u"Times New Roman Bd It"},
    {u"Times New It", u"Times New It", u"Times New Roman It"},
    {u"Times Roman", u"Times Roman", u"Times Rm"},
    {u"Univers Bd", u"Univers Bd", u"Univers Bd"},
    {u"Univers BdIt", u"Univers BdIt", u"Univers Bd It"},
    {u"Univers BdCd", u"Univers BdCd", u"Univers Condensed Bd"},
    {u"Univers BdCdIt", u"Univers BdCdIt", u"Univers Condensed Bd It"},
    {u"Univers MdCd", u"Univers MdCd", u"Univers Condensed Md"},
    {u"Univers MdCdIt", u"Univers MdCdIt", u"Univers Condensed Md It"},
    {u"Univers Md", u"Univers Md", u"Univers Md"},
    {u"Univers MdIt", u"Univers MdIt", u"Univers Md It"},
    {u"Wingdings", u"Wingdings", u"Wingdings"},
    {u"ZapfC MdIt", u"ZapfC MdIt", u"ZapfChancery"},
    {u"ZapfDingbats", u"ZapfDingbats", u"ZapfDingbats"},
};

namespace {

constexpr DWORD kMetricsVersion = 0x10000;
// Room between the IFIMETRICS and the kerning pairs in the metrics block. BuildIfi refuses a
// larger result, which would otherwise run into the pairs.
constexpr DWORD kIfiSpace = kXLFontMetricsKernOffset - kXLFontMetricsIfiOffset;
constexpr WORD kDefaultSymbolSet = 590;
// Smallest record whose fixed fields may be read. The last one read is the 4-byte offset at 79, so
// the direct reads stay below this size.
constexpr size_t kRecordHeader = 87;

// Checked little-endian reads over a font record (offsets from the record's first byte).
struct CRecord
{
    // Borrowed from the caller; the texts that Text answers point into it and last no longer than
    // it does.
    const BYTE* bytes;
    DWORD size;
    // Compares by subtraction so that a large `at` plus `length` cannot wrap round. With size 100,
    // at 90 and length 20 the test is 20 <= 10 and fails. An offset that At rejects comes back as
    // size + 1, which fails here even for a length of 0.
    bool Has(DWORD at, DWORD length) const { return at <= size && length <= size - at; }
    // Unchecked, like I16 and U32 built on it: the caller must have tested the range, through the
    // header size or Has.
    WORD U16(DWORD at) const { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); }
    SHORT I16(DWORD at) const { return static_cast<SHORT>(U16(at)); }
    DWORD U32(DWORD at) const { return U16(at) | (static_cast<DWORD>(U16(at + 2)) << 16); }
    // The record's position of a stored offset, counted from the seventh byte.
    DWORD At(DWORD offset) const { return offset > size - 6 ? size + 1 : offset + 6; }
    // A NUL-terminated text at `at` that ends inside the record; null otherwise.
    const char* Text(DWORD at) const
    {
        // Also catches At's size + 1 and a position exactly at the end, so that `size - at` below
        // cannot wrap.
        if (at >= size) return nullptr;
        const void* nul = std::memchr(bytes + at, 0, size - at);
        return nul ? reinterpret_cast<const char*>(bytes + at) : nullptr;
    }
};

// These four sets are the ones XLCodePageOfCharset maps to the double-byte code pages 932, 949,
// 936 and 950.
bool IsDoubleByteCharset(BYTE set)
{
    return set == 128 || set == 129 || set == 134 || set == 136;
}

// The names of a record's face block: the display name and the family text after it.
bool FaceTexts(const CRecord& r, const char** display, const char** family)
{
    // Needs a record of at least kRecordHeader bytes, since the offset at 45 is read unchecked.
    // The family text begins right after the display name's terminator: a display name "Arial" at
    // 100 puts the family at 106. Both answers point into the record.
    const DWORD at = r.At(r.U32(45));
    *display = r.Text(at);
    if (!*display) return false;
    *family = r.Text(at + static_cast<DWORD>(std::strlen(*display)) + 1);
    return *family != nullptr;
}

// A record whose fixed header and every block it points to lie inside it.
bool RecordIsSound(const CRecord& r)
{
    // Must come first: the checks below read fixed header positions, and both At and the parser
    // call subtract 6 from the size.
    if (r.size < kRecordHeader) return false;
    const char* display = nullptr;
    const char* family = nullptr;
    if (!FaceTexts(r, &display, &family)) return false;
    // 52 bytes are the 26 signed 16-bit values that XLBuildFontMetrics copies into `etm` and
    // BuildIfi reads by index.
    if (!r.Has(r.At(r.U32(59)), 52)) return false;
    const BYTE first = r.bytes[35], last = r.bytes[36];
    // Keeps the character count last - first + 1 at 1 or more; BuildIfi divides by it when it has
    // to work out an average width.
    if (first > last) return false;
    // A zero offset means the record has no width list. Otherwise there are two bytes for each
    // character from first to last: 32 to 255 needs 224 * 2 = 448 bytes.
    if (const DWORD widths = r.U32(63); widths && !r.Has(r.At(widths), 2u * (last - first + 1u)))
        return false;
    // The block is a 16-bit pair count followed by 4 bytes for each pair. The count itself must be
    // inside the record before it can be used to size the rest.
    if (const DWORD kerning = r.U32(71); kerning) {
        const DWORD at = r.At(kerning);
        if (!r.Has(at, 2) || !r.Has(at + 2, 4u * r.U16(at))) return false;
    }
    if (!r.Text(r.At(r.U32(79)))) return false;
    // The double-byte width block and its three tables.
    XLGlyphMetricsParser parser{};
    // The parser starts at the seventh byte, the point from which stored offsets are counted, and
    // gets the size reduced to match.
    return XLParseGlyphMetrics(r.bytes + 6, &parser, r.size - 6) == 0 && !parser.failed;
}

// A null text, or one without leading hexadecimal digits, gives 0; "1F" gives 31.
DWORD HexValue(const char* text)
{
    return text ? static_cast<DWORD>(std::strtoul(text, nullptr, 16)) : 0;
}

// Text of a wide name, at most `limit` characters, into `out` (limit + 1 slots).
void CopyWide(WCHAR* out, const WCHAR* text, size_t limit)
{
    // A null text leaves an empty string, which callers rely on when DisplayNameWide could not
    // convert a name. The terminator is written in every case, at index `limit` at the latest.
    size_t n = 0;
    while (text && text[n] && n < limit) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

// The caller owns the answer and releases it with XLFreeBuffer; it can be null when neither
// conversion works.
WCHAR* DisplayNameWide(const char* display)
{
    int count = 0;
    // Names are kept in the Japanese code page; a record written in UTF-8 is read as such.
    if (WCHAR* w = XLAnsiToWideDup(932, display, &count)) {
        // 0xFFFD is the Unicode replacement character. One of them in the result means that the
        // bytes were not valid in code page 932, so the whole name is converted again as UTF-8
        // instead of being kept with holes.
        bool bad = false;
        for (int i = 0; i < count; ++i) bad = bad || w[i] == 0xFFFD;
        if (!bad) return w;
        XLFreeBuffer(w);
    }
    return XLAnsiToWideDup(CP_UTF8, display, &count);
}

// A byte that does not convert to exactly one character keeps its own number, so the result is
// usable without an error check.
WCHAR Unicode1252(BYTE c)
{
    const char byte = static_cast<char>(c);
    WCHAR w = 0;
    return MultiByteToWideChar(1252, 0, &byte, 1, &w, 1) == 1 ? w : c;
}

size_t WideLength(const WCHAR* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Memory is zeroed on both branches. The loaders depend on it: unfilled table slots are null, and
// the metrics block's spare kerning pair is already zero. Release a block through FreeBlock with
// the same context, because the context's heap decides which allocator it came from.
void* HeapBlock(XLPDEV* pdev, size_t bytes)
{
    if (pdev && pdev->heap) return HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, bytes);
    return std::calloc(1, bytes);
}

// Repeats HeapBlock's choice of allocator, so `pdev->heap` must not change between the two calls.
// Null is accepted, which lets the cleanup paths pass on whatever they have.
void FreeBlock(XLPDEV* pdev, void* block)
{
    if (!block) return;
    if (pdev && pdev->heap)
        (void)HeapFree(pdev->heap, 0, block);
    else
        std::free(block);
}

// The IFIMETRICS of a sound record at `ifi`, at most kIfiSpace bytes; its size, or 0 when its
// names and simulations would not fit.
ULONG BuildIfi(const CRecord& r, const XLDeviceFontName* row, const WCHAR* ownName, const WORD widths[256],
               BYTE* out)
{
    // The result is one run of bytes: the IFIMETRICS, face name, family name, padding, a FONTSIM
    // and three FONTDIFFs. The dp fields written below are distances from the start of the
    // IFIMETRICS, so the run can be moved as a whole.
    auto* ifi = reinterpret_cast<IFIMETRICS*>(out);
    const SHORT h1 = r.I16(14), h2 = r.I16(16), h3 = r.I16(18);
    const BYTE underline = r.bytes[21], strikeout = r.bytes[22];
    const WORD weight = r.U16(23);
    const BYTE charset = r.bytes[25];
    const BYTE pitch = r.bytes[30];
    const WORD average = r.U16(31), maximum = r.U16(33);
    const BYTE first = r.bytes[35], last = r.bytes[36];
    const DWORD etmAt = r.At(r.U32(59));
    auto etm = [&](int i) { return r.I16(etmAt + 2 * static_cast<DWORD>(i)); };
    // Fixed pitch is stored as a zero low half of the pitch byte: 0x30 is fixed, 0x31 is not.
    const bool fixed = (pitch & 0x0F) == 0;

    // A table row supplies both names; without one the record's own display name serves as face
    // and family alike.
    const WCHAR* face = row ? row->face : ownName;
    const WCHAR* family = row ? row->family : ownName;
    const size_t faceChars = std::min<size_t>(WideLength(face), 32),
                 familyChars = std::min<size_t>(WideLength(family), 32);
    const size_t faceAt = sizeof(IFIMETRICS);
    const size_t familyAt = faceAt + (faceChars + 1) * sizeof(WCHAR);
    // Rounds up to a multiple of 8 so that the FONTSIM starts aligned: an end at 101 becomes 104,
    // and 104 stays.
    const size_t simAt = (familyAt + (familyChars + 1) * sizeof(WCHAR) + 7) / 8 * 8;
    const size_t total = simAt + sizeof(FONTSIM) + 3 * sizeof(FONTDIFF);
    // Tested before anything is written, so a refusal leaves the output untouched.
    // XLBuildFontMetrics takes the 0 as failure and frees its block.
    if (total > kIfiSpace) return 0;
    // Supplies the terminators of both names, which are copied without them, and zero for the
    // fields not set below.
    std::memset(out, 0, total);
    std::copy(face, face + faceChars, reinterpret_cast<WCHAR*>(out + faceAt));
    std::copy(family, family + familyChars, reinterpret_cast<WCHAR*>(out + familyAt));
    ifi->cjThis = static_cast<ULONG>(total);
    ifi->dpwszFaceName = static_cast<PTRDIFF>(faceAt);
    ifi->dpwszFamilyName = static_cast<PTRDIFF>(familyAt);
    // The style and unique names are empty: both point at the family name's terminator.
    ifi->dpwszStyleName = ifi->dpwszUniqueName = static_cast<PTRDIFF>(familyAt + familyChars * sizeof(WCHAR));
    ifi->dpFontSim = static_cast<PTRDIFF>(simAt);

    FLONG info = 0x82010;
    if (fixed) info |= 0x401000;
    // A fixed font starts here with 0x483010. For a double-byte set the constant-width flag is
    // taken out and the other bits put in, which gives 0x10482010. The test needs the fixed bits
    // already set, so it has to follow them.
    if (IsDoubleByteCharset(charset) && (info & FM_INFO_CONSTANT_WIDTH))
        info = (info & ~FM_INFO_CONSTANT_WIDTH) | 0x10400000;
    ifi->flInfo = info;
    ifi->jWinCharSet = charset;
    // The low half changes its coding on the way: the record's zero for fixed becomes 1, and other
    // values become 2, while the family half is kept. So 0x30 becomes 0x31 and 0x21 becomes 0x22.
    ifi->jWinPitchAndFamily = static_cast<BYTE>((pitch & 0xF0) | (fixed ? 1 : 2));
    // A weight of 0 or above 1000 counts as unusable and becomes 400, the normal weight.
    ifi->usWinWeight = weight == 0 || weight > 1000 ? 400 : weight;
    ifi->fsSelection = static_cast<USHORT>((underline ? 0x2 : 0) | (strikeout ? 0x10 : 0));
    ifi->fsType = 2;
    ifi->fwdUnitsPerEm = 1000;
    ifi->fwdLowestPPEm = etm(4);
    // Ascender and descender together make the 1000-unit em plus h2. With h1 = 905, h2 = 117 and
    // h3 = 150 the descent is 212, which the Win field keeps positive and the Mac and Typo fields
    // negate; the line gap is 150 - 117 = 33, held at 0 if h3 is the smaller.
    const LONG descent = h2 - h1 + 1000;
    ifi->fwdWinAscender = h1;
    ifi->fwdWinDescender = static_cast<FWORD>(descent);
    ifi->fwdMacAscender = ifi->fwdTypoAscender = h1;
    ifi->fwdMacDescender = ifi->fwdTypoDescender = static_cast<FWORD>(-descent);
    ifi->fwdMacLineGap = ifi->fwdTypoLineGap = static_cast<FWORD>(std::max(0, h3 - h2));
    LONG ave = average;
    // A record without an average gets the mean of its widths from first to last, rounded to the
    // nearest unit: 500, 500 and 601 give (1601 + 1) / 3 = 534. This is why the caller must fill
    // `widths` before this call.
    if (ave == 0) {
        LONG sum = 0;
        for (int c = first; c <= last; ++c) sum += widths[c];
        const LONG n = last - first + 1;
        ave = (sum + n / 2) / n;
    }
    ifi->fwdAveCharWidth = static_cast<FWORD>(ave);
    // The maximum is raised to the average when the record's own figure is smaller, or 0.
    ifi->fwdMaxCharInc = static_cast<FWORD>(std::max<LONG>(maximum, ave));
    ifi->fwdCapHeight = etm(7);
    ifi->fwdXHeight = etm(8);
    ifi->fwdSubscriptYSize = etm(15);
    ifi->fwdSubscriptYOffset = etm(13);
    ifi->fwdSuperscriptYSize = etm(14);
    ifi->fwdSuperscriptYOffset = etm(12);
    ifi->fwdUnderscoreSize = etm(17);
    ifi->fwdUnderscorePosition = static_cast<FWORD>(-(etm(17) / 2));
    ifi->fwdStrikeoutSize = etm(23);
    const SHORT lowerAscent = etm(9);
    // Puts the strikeout at a quarter of the value above 880 and at half of it otherwise: 900
    // gives 225, 500 gives 250.
    ifi->fwdStrikeoutPosition = static_cast<FWORD>(lowerAscent > 880 ? lowerAscent / 4 : lowerAscent / 2);
    ifi->chFirstChar = first;
    ifi->chLastChar = last;
    // The default and break characters are stored as distances from the first character: with
    // first 32, a stored 0 means character 32.
    ifi->chDefaultChar = static_cast<BYTE>(first + r.bytes[37]);
    ifi->chBreakChar = static_cast<BYTE>(first + r.bytes[38]);
    // For this set the range and the characters are constants, as the byte-by-byte mapping through
    // code page 1252 below does not describe it. 0xA5 and 0xFF65 are the same character in code
    // page 932 and in Unicode.
    if (charset == 128) {
        ifi->chDefaultChar = 0xA5;
        ifi->chBreakChar = 0x20;
        ifi->wcFirstChar = 0;
        ifi->wcLastChar = 0xFFE5;
        ifi->wcDefaultChar = 0xFF65;
        ifi->wcBreakChar = 0x20;
    } else {
        // The Unicode range spans the whole of code page 1252, whatever first and last are. Both
        // ends are searched for because the mapping is not in ascending order.
        WCHAR low = 0xFFFF, high = 0;
        for (int c = 0; c < 256; ++c) {
            const WCHAR w = Unicode1252(static_cast<BYTE>(c));
            low = std::min(low, w);
            high = std::max(high, w);
        }
        ifi->wcFirstChar = low;
        ifi->wcLastChar = high;
        ifi->wcDefaultChar = Unicode1252(ifi->chDefaultChar);
        ifi->wcBreakChar = Unicode1252(ifi->chBreakChar);
    }
    const SHORT slant = etm(11);
    ifi->lItalicAngle = slant;
    ifi->ptlBaseline = POINTL{1, 0};
    ifi->ptlAspect = POINTL{r.U16(12), r.U16(10)};
    ifi->ptlCaret = slant ? POINTL{1, 2} : POINTL{0, 1};
    // Reads the ascender, the maximum width and the descender back from the structure, so it must
    // stay below their assignments.
    ifi->rclFontBox = RECTL{0, ifi->fwdTypoAscender, ifi->fwdMaxCharInc, ifi->fwdTypoDescender};
    std::memcpy(ifi->achVendId, "Unkn", 4);
    // Comes from the 26 values, with a negative number taken as 0. It is separate from the metrics
    // block's `kernCount`, which is the count in the kerning block itself.
    ifi->cKerningPairs = static_cast<ULONG>(std::max<SHORT>(etm(24), 0));
    PANOSE& p = ifi->panose;
    // Weight 400 gives 5 and 700 gives 8.
    p.bWeight = static_cast<BYTE>(ifi->usWinWeight / 100 + 1);
    p.bProportion = fixed ? 9 : 0;
    // Works on the family half of the pitch byte. Family 0x30 replaces the proportion set just
    // above, so the switch has to come after it.
    switch (pitch & 0xF0) {
    case 0x00:
    case 0x10:
        break;
    case 0x20:
        p.bSerifStyle = 11;
        break;
    case 0x30:
        p.bProportion = 3;
        break;
    case 0x40:
        p.bFamilyType = 3;
        break;
    case 0x50:
        p.bFamilyType = 4;
        break;
    default:
        p.bFamilyType = p.bSerifStyle = 1;
        break;
    }
    auto* sim = reinterpret_cast<FONTSIM*>(out + simAt);
    auto* diffs = reinterpret_cast<FONTDIFF*>(out + simAt + sizeof(FONTSIM));
    // These distances count from the FONTSIM, not from the IFIMETRICS.
    sim->dpBold = sizeof(FONTSIM);
    sim->dpItalic = sizeof(FONTSIM) + sizeof(FONTDIFF);
    sim->dpBoldItalic = sizeof(FONTSIM) + 2 * sizeof(FONTDIFF);
    // The differences lie in the order bold, italic, bold italic, as the three offsets above say.
    // Bold adds 300 to the weight and one unit to the widths, so 400 becomes 700; italic sets the
    // caret to 1:3 and leaves the widths alone. The PANOSE weight remains the base font's.
    for (int i = 0; i < 3; ++i) {
        FONTDIFF& d = diffs[i];
        const bool bold = i != 1, italic = i != 0;
        d.usWinWeight = static_cast<USHORT>(ifi->usWinWeight + (bold ? 300 : 0));
        d.fsSelection =
            static_cast<USHORT>(ifi->fsSelection | (bold ? FM_SEL_BOLD : 0) | (italic ? FM_SEL_ITALIC : 0));
        d.fwdAveCharWidth = static_cast<FWORD>(ifi->fwdAveCharWidth + (bold ? 1 : 0));
        d.fwdMaxCharInc = static_cast<FWORD>(ifi->fwdMaxCharInc + (bold ? 1 : 0));
        d.ptlCaret = italic ? POINTL{1, 3} : ifi->ptlCaret;
        d.bWeight = p.bWeight;
    }
    return ifi->cjThis;
}

WCHAR CharToUnicode(BYTE c, UINT codePage)
{
    const char byte = static_cast<char>(c);
    WCHAR w = 0;
    return MultiByteToWideChar(codePage, 0, &byte, 1, &w, 1) == 1 ? w : c;
}

// The installed TrueType families as NUL-separated texts ending in an empty one; null when they
// cannot be listed. The names are enumerated twice: first counted, then copied.
std::vector<WCHAR>* InstalledFamilies()
{
    // The caller deletes the list. An empty list and null are different answers: with no family
    // found the list holds just the empty end text, and nothing counts as installed.
    HDC dc = GetDC(nullptr);
    if (!dc) return nullptr;
    XLFamilyCollector counted{nullptr, 0, 0};
    (void)EnumFontFamiliesW(dc, nullptr, XLCollectTrueTypeFamily, reinterpret_cast<LPARAM>(&counted));
    auto* list = new (std::nothrow) std::vector<WCHAR>;
    bool ok = list != nullptr;
    if (ok) {
        try {
            // The names and the empty text that ends them; a family added between the two
            // enumerations does not fit and is left out, as are the names after it.
            list->assign(static_cast<size_t>(counted.count) + 1, 0);
        } catch (const std::bad_alloc&) {
            // Caught here so that the device context is still released below.
            ok = false;
        }
    }
    if (ok) {
        // Is told of `count` slots although the list has one more, so the last slot stays zero and
        // ends the list.
        XLFamilyCollector filled{list->data(), counted.count, 0};
        (void)EnumFontFamiliesW(dc, nullptr, XLCollectTrueTypeFamily, reinterpret_cast<LPARAM>(&filled));
    }
    (void)ReleaseDC(nullptr, dc);
    if (!ok) {
        delete list;
        return nullptr;
    }
    return list;
}

// Compares whole names exactly, including case: "Arial" does not match "Arial Bd". The walk stops
// at the empty text, which the list must therefore end with.
bool IsInstalled(const WCHAR* installed, const WCHAR* face)
{
    for (const WCHAR* name = installed; *name; name += WideLength(name) + 1)
        if (std::u16string_view(name) == std::u16string_view(face)) return true;
    return false;
}

// A device-data font entry with its record loaded; null when it cannot be read.
XLDddFontNode* ReadEntry(XLPDEV* pdev, WORD ordinal, bool load)
{
    // The node answered belongs to the caller, who releases it with FreeEntry. A node of another
    // type is freed here and reported like a missing one, so the cast at the end is valid.
    if (!pdev->deviceKeys) return nullptr;
    XLDddNode* node = nullptr;
    if (XLDddGetByOrdinal(load, pdev->deviceKeys, pdev->deviceValues, kXLDddNodeFont, ordinal, &node) !=
            kXLDddOk ||
        !node)
        return nullptr;
    if (node->type != kXLDddNodeFont) {
        XLDddFreeNode(&node, -1);
        return nullptr;
    }
    return static_cast<XLDddFontNode*>(node);
}

void FreeEntry(XLDddFontNode* entry)
{
    XLDddNode* node = entry;
    if (node) XLDddFreeNode(&node, -1);
}

// Copes with tables at any stage of loading: arrays not yet made are null, and so are unfilled
// slots. The elements go before the arrays that hold them, and `t` itself goes last, since its
// counts bound the loops.
void FreeTables(XLPDEV* pdev, XLDeviceFontTables* t)
{
    if (!t) return;
    for (WORD i = 0; t->metrics && i < t->offeredCount; ++i) FreeBlock(pdev, t->metrics[i]);
    for (WORD i = 0; t->records && i < t->allCount; ++i) FreeBlock(pdev, t->records[i]);
    FreeBlock(pdev, t->metrics);
    FreeBlock(pdev, t->records);
    FreeBlock(pdev, t->offered);
    FreeBlock(pdev, t->all);
    FreeBlock(pdev, t);
}

} // namespace

// Sets without a case of their own, 0 among them, fall to code page 1252.
UINT XLCodePageOfCharset(BYTE charSet)
{
    switch (charSet) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 238:
        return 1250;
    case 204:
        return 1251;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 163:
        return 1258;
    default:
        return 1252;
    }
}

// Fills `offered` with zero-based indexes, so it needs room for `count` of them. Entries of one
// family are expected side by side, because only the direct predecessor is compared: families A,
// A, B, A with nothing installed give 0, 2, 3. Without a list of installed families the answer is
// 0.
size_t XLChooseOfferedFonts(const char* const* families, const WCHAR* const* faces, size_t count,
                            const WCHAR* installed, WORD* offered)
{
    if (!installed || !offered) return 0;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const char* family = families[i] ? families[i] : "";
        // The comparison is with the previous entry even if that one was not offered. When the
        // first font of a family is installed, the rest of its run is dropped with it. Neighbours
        // without a readable family text compare equal as empty strings.
        const bool sameAsPrevious = i > 0 && std::strcmp(family, families[i - 1] ? families[i - 1] : "") == 0;
        if (sameAsPrevious) continue;
        if (faces[i] && IsInstalled(installed, faces[i])) continue;
        offered[n++] = static_cast<WORD>(i);
    }
    return n;
}

// Answers 0 with both counts 0 and null arrays when the device data has no fonts, and -1 when
// memory runs out. The arrays hold one-based ordinals and go to the caller, who frees them with
// FreeBlock.
int XLSelectDeviceFonts(XLPDEV* pdev, WORD** offered, WORD* offeredCount, WORD** all, WORD* allCount)
{
    if (!pdev || !offered || !offeredCount || !all || !allCount) return -1;
    *offered = *all = nullptr;
    *offeredCount = *allCount = 0;
    std::vector<XLDddFontNode*> entries;
    std::vector<std::string> familyTexts;
    auto release = [&] {
        for (XLDddFontNode* e : entries) FreeEntry(e);
    };
    try {
        // Ordinals run from 1 without gaps: the first one that cannot be read ends the list. The
        // condition stops the loop when the WORD wraps to 0 after 65535.
        for (WORD ordinal = 1; ordinal != 0; ++ordinal) {
            XLDddFontNode* e = ReadEntry(pdev, ordinal, true);
            if (!e) break;
            entries.push_back(e);
            const CRecord r{e->fontData.data(), static_cast<DWORD>(e->fontData.size())};
            const char* display = nullptr;
            const char* family = nullptr;
            // The size is tested first because FaceTexts reads the header unchecked. A damaged
            // record still adds an empty text, which keeps `familyTexts` in step with `entries`.
            familyTexts.emplace_back(r.size >= kRecordHeader && FaceTexts(r, &display, &family) ? family
                                                                                                : "");
        }
    } catch (const std::bad_alloc&) {
        release();
        return -1;
    }
    const size_t count = entries.size();
    if (count == 0) return 0;
    *all = static_cast<WORD*>(HeapBlock(pdev, count * sizeof(WORD)));
    *offered = static_cast<WORD*>(HeapBlock(pdev, count * sizeof(WORD)));
    std::vector<WCHAR>* installed = InstalledFamilies();
    if (!*all || !*offered) {
        release();
        delete installed;
        FreeBlock(pdev, *all);
        FreeBlock(pdev, *offered);
        *all = *offered = nullptr;
        return -1;
    }
    std::vector<const char*> families(count);
    std::vector<const WCHAR*> faces(count);
    for (size_t i = 0; i < count; ++i) {
        (*all)[i] = static_cast<WORD>(i + 1);
        // These pointers borrow from `familyTexts` and the loaded entries, so neither may change
        // or be released until the fonts have been chosen.
        families[i] = familyTexts[i].c_str();
        faces[i] = entries[i]->name.text.c_str();
    }
    *allCount = static_cast<WORD>(count);
    // Without the list of installed families nothing can be told apart from them: none is offered.
    const size_t n = XLChooseOfferedFonts(families.data(), faces.data(), count,
                                          installed ? installed->data() : nullptr, *offered);
    // Turns the zero-based indexes into the one-based ordinals that ReadEntry takes.
    for (size_t i = 0; i < n; ++i) ++(*offered)[i];
    *offeredCount = static_cast<WORD>(n);
    delete installed;
    release();
    return 0;
}

// Builds everything in a single block: the fixed part, the IFIMETRICS, the kerning pairs and a
// copy of the record. One free therefore releases it all. Null stands for a damaged record as well
// as for missing memory.
XLFontMetrics* XLBuildFontMetrics(XLPDEV* pdev, const BYTE* record, DWORD size)
{
    if (!record) return nullptr;
    const CRecord r{record, size};
    if (!RecordIsSound(r)) return nullptr;
    std::vector<BYTE> copy(record, record + size);
    XLWidthTable table{};
    if (!XLUnpackWidthTable(copy, &table)) return nullptr;
    const DWORD kernAt = r.U32(71) ? r.At(r.U32(71)) : 0;
    const DWORD pairs = kernAt ? r.U16(kernAt) : 0;
    // An output pair takes 6 bytes, and one extra pair stays zero to end the list: 10 pairs need
    // 66 bytes. Without pairs the record copy starts directly at kXLFontMetricsKernOffset.
    const DWORD total = kXLFontMetricsKernOffset + (pairs ? 6 * (pairs + 1) : 0) + size;
    auto* m = static_cast<XLFontMetrics*>(HeapBlock(pdev, total));
    if (!m) return nullptr;
    m->version = kMetricsVersion;
    m->totalSize = total;
    m->ifiOffset = kXLFontMetricsIfiOffset;
    m->kernCount = pairs;
    m->kernOffset = pairs ? kXLFontMetricsKernOffset : 0;
    m->recordSize = size;
    m->recordOffset = kXLFontMetricsKernOffset + (pairs ? 6 * (pairs + 1) : 0);
    m->fontId = HexValue(r.Text(r.At(r.U32(79))));
    const DWORD etmAt = r.At(r.U32(59));
    for (int i = 0; i < 26; ++i) m->etm[i] = r.I16(etmAt + 2 * static_cast<DWORD>(i));
    // Widths are forced into a WORD's range, so a negative one becomes 0 instead of wrapping to a
    // huge value.
    for (int c = 0; c < 256; ++c)
        m->widths[c] = static_cast<WORD>(std::clamp<LONG>(table.widths[c], 0, 0xFFFF));
    const char* display = nullptr;
    const char* family = nullptr;
    (void)FaceTexts(r, &display, &family);
    // The table's row of the record's display name, looked up as the shell looks up every
    // device font name (code page 932, else UTF-8).
    const auto* row = reinterpret_cast<const XLDeviceFontName*>(
        OemFindFontEntry(reinterpret_cast<const BYTE*>(XLDeviceFontNames), display));
    WCHAR own[33] = {};
    if (!row) {
        // A name the table does not hold is offered under the record's own display name.
        WCHAR* wide = DisplayNameWide(display);
        CopyWide(own, wide, 32);
        XLFreeBuffer(wide);
    }
    BYTE* base = reinterpret_cast<BYTE*>(m);
    // Has to follow the width loop, as BuildIfi may take the average from `m->widths`.
    if (BuildIfi(r, row, own, m->widths, base + m->ifiOffset) == 0) {
        FreeBlock(pdev, m);
        return nullptr;
    }
    if (pairs) {
        // Sets 1, 2 and 255 are converted through code page 1252, the others through the page of
        // their own set.
        const UINT codePage =
            XLCodePageOfCharset(r.bytes[25] == 1 || r.bytes[25] == 2 || r.bytes[25] == 255 ? 0 : r.bytes[25]);
        auto* out = reinterpret_cast<FD_KERNINGPAIR*>(base + m->kernOffset);
        // A stored pair is two character bytes and a signed 16-bit amount: 41 56 B0 FF becomes
        // 'A', 'V' and -80. The loop leaves the spare last pair at zero.
        for (DWORD i = 0; i < pairs; ++i) {
            const DWORD at = kernAt + 2 + 4 * i;
            out[i].wcFirst = CharToUnicode(r.bytes[at], codePage);
            out[i].wcSecond = CharToUnicode(r.bytes[at + 1], codePage);
            out[i].fwdKern = r.I16(at + 2);
        }
    }
    // The parse below runs over this copy rather than over `record`, which XLLoadDeviceFonts frees
    // soon after the call.
    std::memcpy(base + m->recordOffset, record, size);
    m->parsed =
        XLParseGlyphMetrics(base + m->recordOffset + 6, &m->parser, size - 6) == 0 && !m->parser.failed ? 1
                                                                                                        : 0;
    if (!m->parsed) {
        // A double-byte block that points outside the record is a damaged record.
        FreeBlock(pdev, m);
        return nullptr;
    }
    return m;
}

// Fits metrics that HeapBlock took from calloc, that is, built without a context or with one that
// has no heap. Blocks from a context's heap go through FreeBlock instead.
void XLFreeFontMetrics(XLFontMetrics* metrics)
{
    std::free(metrics);
}

// On success `out` holds a self-contained copy that no longer needs the record. After a false
// answer its content may be partly filled and is not to be used; XLLoadDeviceFonts discards it.
bool XLBuildDeviceFontRecord(const BYTE* record, DWORD size, const WCHAR* pclName, WORD symbolSet,
                             XLDeviceFontRecord* out)
{
    if (!record || !out) return false;
    const CRecord r{record, size};
    if (!RecordIsSound(r)) return false;
    *out = XLDeviceFontRecord{};
    const char* display = nullptr;
    const char* family = nullptr;
    (void)FaceTexts(r, &display, &family);
    WCHAR* wide = DisplayNameWide(display);
    CopyWide(out->faceName, wide, 32);
    XLFreeBuffer(wide);
    // The name field is 16 characters padded with spaces, so "Courier" is followed by nine of
    // them. The copies below leave out the terminator to keep the padding, and longer names are
    // cut at 16 bytes. If the conversion fails, the field stays blank.
    std::memset(out->pclName, ' ', 16);
    if (pclName && pclName[0]) {
        char* ansi = XLWideToAnsiDup(0, pclName);
        const size_t n = ansi ? std::min<size_t>(std::strlen(ansi), 16) : 0;
        if (ansi) std::memcpy(out->pclName, ansi, n);
        XLFreeBuffer(ansi);
    } else {
        std::memcpy(out->pclName, "Courier", 7);
    }
    out->pclName[16] = 0;
    out->symbolSet = symbolSet ? symbolSet : kDefaultSymbolSet;
    out->pitchAndFamily = r.bytes[30];
    out->charSet = r.bytes[25];
    // Kept as stored, unlike in BuildIfi, which replaces weights outside 1 to 1000.
    out->weight = r.U16(23);
    out->italic = r.bytes[20];
    out->fontId = HexValue(r.Text(r.At(r.U32(79))));
    std::vector<BYTE> copy(record, record + size);
    XLWidthTable table{};
    if (!XLUnpackWidthTable(copy, &table)) return false;
    for (int c = 0; c < 256; ++c)
        out->widths[c] = static_cast<WORD>(std::clamp<LONG>(table.widths[c], 0, 0xFFFF));
    out->otherWidth = static_cast<WORD>(std::clamp<LONG>(table.others, 0, 0xFFFF));
    return true;
}

// Answers 1 only when at least one font ended up offered. With fonts present but none offered it
// answers 0 and still leaves the tables on the context, since the text-output records are of use
// without metrics.
int XLLoadDeviceFonts(XLPDEV* pdev)
{
    if (!pdev) return 0;
    // Cleared first so that each early return leaves the context without fonts; the tables are
    // attached only once they are complete.
    pdev->deviceFontCount = 0;
    pdev->deviceFonts = nullptr;
    auto* t = static_cast<XLDeviceFontTables*>(HeapBlock(pdev, sizeof(XLDeviceFontTables)));
    if (!t) return 0;
    if (XLSelectDeviceFonts(pdev, &t->offered, &t->offeredCount, &t->all, &t->allCount) != 0 ||
        t->allCount == 0) {
        FreeTables(pdev, t);
        return 0;
    }
    t->names = XLDeviceFontNames;
    // The extra slot keeps the request above zero bytes when no font is offered.
    t->metrics =
        static_cast<XLFontMetrics**>(HeapBlock(pdev, (t->offeredCount + 1u) * sizeof(XLFontMetrics*)));
    t->records =
        static_cast<XLDeviceFontRecord**>(HeapBlock(pdev, t->allCount * sizeof(XLDeviceFontRecord*)));
    if (!t->metrics || !t->records) {
        FreeTables(pdev, t);
        return 0;
    }
    // Counts the offered fonts whose metrics could be built and closes the gaps left by the
    // others. Writing into `offered` while it is still searched works because its ordinals ascend
    // and `kept` never passes the current one: with 1, 3, 4 offered and 1 damaged, the list goes
    // to 3, 3, 4 and then 3, 4, 4 with `kept` at 2.
    WORD kept = 0;
    for (WORD i = 0; i < t->allCount; ++i) {
        XLDddFontNode* e = ReadEntry(pdev, t->all[i], true);
        // An entry that was there during selection and cannot be read now gives up the whole load,
        // whereas a damaged record costs only its own font.
        if (!e) {
            FreeTables(pdev, t);
            return 0;
        }
        const bool isOffered =
            std::find(t->offered, t->offered + t->offeredCount, t->all[i]) != t->offered + t->offeredCount;
        const BYTE* bytes = e->fontData.data();
        const auto size = static_cast<DWORD>(e->fontData.size());
        auto* record = static_cast<XLDeviceFontRecord*>(HeapBlock(pdev, sizeof(XLDeviceFontRecord)));
        if (!record) {
            FreeEntry(e);
            FreeTables(pdev, t);
            return 0;
        }
        // A damaged record leaves its font without a text-output record and unoffered.
        if (XLBuildDeviceFontRecord(bytes, size, e->secondName.text.c_str(), e->attribute, record)) {
            CopyWide(record->name, e->name.text.c_str(), 32);
            // Stored under `i`, not packed, so that slot and ordinal keep matching; a damaged font
            // leaves its slot null.
            t->records[i] = record;
        } else {
            FreeBlock(pdev, record);
        }
        if (isOffered && t->records[i]) {
            XLFontMetrics* m = XLBuildFontMetrics(pdev, bytes, size);
            if (m) {
                t->metrics[kept] = m;
                t->offered[kept] = t->all[i];
                ++kept;
            }
        }
        FreeEntry(e);
    }
    // Lowered only after the loop, because the search above and FreeTables both work with the
    // original count until then.
    t->offeredCount = kept;
    pdev->deviceFonts = t;
    pdev->deviceFontCount = kept;
    return kept ? 1 : 0;
}

// Looks for the text-output record whose id equals parameter 384. With no match it answers 0 and
// leaves `font` unchanged.
int XLGetDefaultDeviceFont(XLPDEV* pdev, LOGFONTW* font)
{
    if (!pdev || !font || !pdev->deviceFonts) return 0;
    const XLDeviceFontTables* t = pdev->deviceFonts;
    const DWORD id = XLGetEffectiveParam(pdev, 384, kXLTypeUShort, 2);
    const XLDeviceFontRecord* chosen = nullptr;
    // The first match wins. A null slot met before a match ends the search with the first font,
    // and if the null slot is the first one, nothing is chosen.
    for (WORD i = 0; i < t->allCount && !chosen; ++i) {
        if (!t->records[i]) {
            // A record that cannot be read stands for the first font.
            chosen = t->records[0];
            break;
        }
        if (t->records[i]->fontId == id) chosen = t->records[i];
    }
    if (!chosen) return 0;
    *font = LOGFONTW{};
    const LONG quality = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    const LONG size = static_cast<LONG>(XLGetEffectiveParam(pdev, 385, kXLTypeUShort, 2));
    // The negative divisor makes lfHeight negative, which GDI takes as character height rather
    // than cell height. Quality 600 and size 120 give 72000 / -720 = -100.
    font->lfHeight = quality * size / -720;
    font->lfWeight = 400;
    font->lfCharSet = chosen->charSet;
    font->lfPitchAndFamily = chosen->pitchAndFamily;
    // LF_FACESIZE - 1 is 31, one less than the 32 characters the record can hold, so a name of
    // full length loses its last character here.
    CopyWide(font->lfFaceName, chosen->faceName, LF_FACESIZE - 1);
    return 1;
}
