/*
 * Turns fixed layout rows and the job's settings into placed texts, then encodes them as bytes.
 * XLMeasureCoverSheetText and XLBuildCoverSheetText both start from XLComposeCoverTexts, which
 * asks RowText for a row's text, splits it where the row allows several lines, and places the
 * lines. The build step then gets the character widths through FontOf and writes font and size
 * items only where they change. The measuring step repeats those change rules, so the two must be
 * altered together. XLBuildFileNameStamp stands apart and encodes only the document's title.
 */
#include "render/engine/stream/XLCoverSheet.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/text_conversions.h"

#include "platform/codepage.h"
#include "platform/resources.h"

#include <cstring>
#include <string>

namespace {

// One layout row: which text it takes and where that text goes. Positions are in tenths of a
// millimetre and sizes in decipoints, so y 518 is 51.8 mm and size 145 is 14.5 points.
struct CRow
{
    // Selects the text in RowText. Apart from 1, the meaning depends on the table: 4 is a
    // destination text in table B but a settings text in table C.
    SHORT kind;
    WORD strings[2]; // variant 0 and 1; 0 none
    // When set, x is the right edge, and XLComposeCoverTexts moves the text left by its estimated
    // width.
    bool right;
    SHORT size;
    SHORT x[2];
    SHORT y;
    // Bytes per line, number of lines and distance between lines. They take effect from 2 lines
    // up, so the 40 bytes of a one-line row cut nothing.
    SHORT bytes, lines, step;
    bool variantZeroOnly;
};

// Ends a table. The row loop has no other bound, so a table without this row would be read past
// its end.
constexpr SHORT kEnd = 11;

// The four layout tables (font number 1 in every row).
const CRow kTableA[] = {
    {1, {1774, 1775}, true, 100, {1750, 1750}, 518, 0, 1, 0, false},
    {0, {0, 0}, true, 100, {1397, 1715}, 518, 0, 1, 0, false},
    {kEnd, {}, false, 0, {}, 0, 0, 0, 0, false},
};
const CRow kTableB[] = {
    {1, {1776, 1777}, false, 110, {350, 350}, 680, 0, 1, 0, false},
    {2, {0, 0}, false, 145, {680, 680}, 669, 40, 1, 0, false},
    {3, {0, 0}, false, 120, {1708, 1708}, 676, 0, 1, 0, true},
    {4, {0, 0}, false, 90, {680, 680}, 762, 40, 2, 40, false},
    {5, {0, 0}, true, 90, {1750, 1750}, 762, 0, 1, 0, true},
    {7, {1778, 1779}, false, 90, {350, 350}, 870, 0, 1, 0, false},
    {8, {0, 0}, false, 120, {680, 680}, 864, 100, 1, 0, false},
    {kEnd, {}, false, 0, {}, 0, 0, 0, 0, false},
};
// The five lines of the kind 4 row lie at y 1101 to 1261 (1101 + 4 x 40), clear of the next row at
// 1335.
const CRow kTableC[] = {
    {1, {1780, 1781}, false, 110, {350, 350}, 1021, 0, 1, 0, false},
    {2, {0, 0}, false, 145, {680, 680}, 1010, 40, 1, 0, false},
    {4, {0, 0}, false, 90, {680, 680}, 1101, 40, 5, 40, false},
    {1, {1782, 1783}, false, 90, {350, 350}, 1335, 0, 1, 0, false},
    {6, {0, 0}, false, 140, {680, 680}, 1323, 30, 1, 0, false},
    {1, {1784, 1785}, false, 90, {350, 350}, 1418, 0, 1, 0, false},
    {8, {0, 0}, false, 140, {680, 680}, 1406, 30, 1, 0, false},
    {kEnd, {}, false, 0, {}, 0, 0, 0, 0, false},
};
// The sixteen lines of the last text reach y 1744 + 15 x 49 = 2479, which is 247.9 mm.
const CRow kTableD[] = {
    {1, {1786, 1787}, false, 100, {350, 350}, 1650, 0, 1, 0, false},
    {9, {0, 0}, false, 130, {680, 680}, 1640, 40, 1, 0, false},
    {1, {1788, 1789}, false, 90, {350, 350}, 1744, 0, 1, 0, false},
    {10, {0, 0}, false, 110, {680, 680}, 1744, 40, 16, 49, false},
    {kEnd, {}, false, 0, {}, 0, 0, 0, 0, false},
};

// A null pointer reads as the empty text, which later means no entry. The limit counts WCHARs, not
// ANSI bytes.
std::u16string Text(const WCHAR* text, size_t limit = 4096)
{
    std::u16string out(text ? text : u"");
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Id 0 stands for no label and gives the empty text without a lookup.
std::u16string ResourceString(WORD id, size_t limit)
{
    WCHAR buffer[256] = {};
    if (!id || LoadStringW(XLGetResourceModule(), id, buffer, 256) <= 0) return {};
    return Text(buffer, limit);
}

// A failed conversion gives the empty string, so callers cannot tell it from an empty text.
std::string Ansi(const std::u16string& text)
{
    CXLBufferPtr<char> ansi(XLWideToAnsiDup(0, text.c_str()));
    return ansi ? std::string(ansi.get()) : std::string();
}

// The text a row takes, by table and kind; empty for none.
std::u16string RowText(char table, const CRow& row, int variant, const XLCoverDestination& d,
                       const XLCoverSettings& s, const XLCoverPrefixes& p)
{
    const bool several = s.severalDestinations == 1;
    // Kind 1 is a label in whichever table it stands, so it is settled before the table is looked
    // at.
    if (row.kind == 1) return ResourceString(row.strings[variant], 50);
    switch (table) {
    case 'A':
        return row.kind == 0 ? Text(s.senderCode, 4) : std::u16string();
    case 'B':
        switch (row.kind) {
        // With several destinations the joint text replaces the single one here, and kinds 3, 4,
        // 5, 7 and 8 of this table give nothing.
        case 2: return several ? Text(s.destinations) : Text(d.texts[1]);
        case 3:
            if (several) return {};
            return s.option1807 == 1 ? ResourceString(1770, 50) : s.option1807 == 2 ? ResourceString(1771, 50)
                                                                                    : std::u16string();
        case 4: return several ? std::u16string() : Text(d.texts[2]);
        case 5:
            if (several) return {};
            return s.option1808 == 1 ? ResourceString(1772, 50) : s.option1808 == 2 ? ResourceString(1773, 50)
                                                                                    : std::u16string();
        case 7: return several || d.flag == 1 ? std::u16string() : ResourceString(row.strings[variant], 50);
        case 8: {
            if (several || d.flag == 1) return {};
            std::u16string prefix;
            // A prefix needs option1809 at 1 and a selector of 1 or 2. It is joined to the text
            // here so that the 51-byte test in XLComposeCoverTexts counts both.
            if (s.option1809 == 1)
                prefix = d.prefixSelector == 2 ? Text(p.prefix5141) : d.prefixSelector == 1 ? Text(p.prefix5143)
                                                                                            : std::u16string();
            return prefix + Text(d.texts[0]);
        }
        default: return {};
        }
    case 'C':
        // Kinds 2, 4, 6 and 8 map to texts 0 to 3: kind 6 gives 6 / 2 - 1 = 2.
        return row.kind >= 2 && row.kind <= 8 && row.kind % 2 == 0 ? Text(s.texts[row.kind / 2 - 1]) : std::u16string();
    case 'D':
        return row.kind == 9 ? Text(d.texts[3]) : row.kind == 10 ? Text(d.texts[4]) : std::u16string();
    default:
        return {};
    }
}

// High byte first: 0x0102 is written as 01 02.
void PutBe16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

// Copies the float's bit pattern into an integer and writes it from the top byte down: 1.0 becomes
// 3F 80 00 00.
void PutBeFloat(std::vector<BYTE>& out, float f)
{
    DWORD bits = 0;
    std::memcpy(&bits, &f, 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(bits >> shift));
}

size_t CountNames(const std::vector<XLCoverText>& texts)
{
    return texts.size();
}

// Little-endian, unlike the records written here; 0xFFFFFFFF when fewer than four bytes remain.
// Comparing `at` with the size first keeps the subtraction from wrapping.
DWORD ReadU32(const std::vector<BYTE>& b, size_t at)
{
    if (at > b.size() || b.size() - at < 4) return 0xFFFFFFFF;
    return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) | (static_cast<DWORD>(b[at + 2]) << 16) |
           (static_cast<DWORD>(b[at + 3]) << 24);
}

} // namespace

// Works on the ANSI bytes, because the limit is in bytes, and converts each finished line back to
// wide text. A `maxBytes` of 0 or less sets no width limit, and text left after `maxLines` lines
// is dropped.
std::vector<std::u16string> XLSplitCoverText(const std::u16string& text, int maxBytes, int maxLines)
{
    std::vector<std::u16string> lines;
    const std::string ansi = Ansi(text);
    const UINT cp = GetACP();
    std::string line;
    auto emit = [&](std::string& l) {
        CXLBufferPtr<WCHAR> wide(XLAnsiToWideDup(0, l.c_str(), nullptr));
        lines.emplace_back(wide ? wide.get() : u"");
        l.clear();
    };
    for (size_t i = 0; i < ansi.size() && static_cast<int>(lines.size()) < maxLines;) {
        // Tested before the width, so a line that is exactly full and then ends with CR LF gives
        // no extra blank line: "abc\r\nd" at 3 bytes gives "abc" and "d". A lone CR or LF is kept
        // as an ordinary character.
        if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') {
            emit(line);
            i += 2;
            continue;
        }
        const size_t step = IsDBCSLeadByteEx(cp, static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
        // `i` stays where it is, so the character that did not fit is tried again on the new line.
        // The loop still ends, because each emitted line counts towards `maxLines`.
        if (maxBytes > 0 && static_cast<int>(line.size() + step) > maxBytes) {
            emit(line);
            continue;
        }
        line.append(ansi, i, step);
        i += step;
    }
    // The last line has no line break to end it; an empty rest adds no line.
    if (!line.empty() && static_cast<int>(lines.size()) < maxLines) emit(line);
    return lines;
}

// Walks tables A to D in order, so the entries come out in table order. A row whose text is empty
// leaves no entry, and the rows after it keep their places.
int XLComposeCoverTexts(const XLCoverDestination* destination, const XLCoverSettings* settings,
                        const XLCoverPrefixes* prefixes, std::vector<XLCoverText>* texts)
{
    if (!destination || !settings || !prefixes || !texts) return -1;
    texts->clear();
    const int variant = settings->variant ? 1 : 0;
    const std::pair<char, const CRow*> tables[] = {{'A', kTableA}, {'B', kTableB}, {'C', kTableC}, {'D', kTableD}};
    for (const auto& [name, rows] : tables) {
        for (const CRow* row = rows; row->kind != kEnd; ++row) {
            if (row->variantZeroOnly && variant == 1) continue;
            const std::u16string text = RowText(name, *row, variant, *destination, *settings, *prefixes);
            if (text.empty()) continue;
            const std::vector<std::u16string> lines =
                row->lines < 2 ? std::vector<std::u16string>{text} : XLSplitCoverText(text, row->bytes, row->lines);
            // Taken from the unsplit text, prefix included, for the shrink rule below.
            const size_t wholeBytes = Ansi(text).size();
            for (size_t k = 0; k < lines.size(); ++k) {
                // With every row filled, the tables give 2 + 8 + 11 + 19 = 40 entries, exactly the
                // maximum. A new row or a higher line count would make this cut off the end of
                // table D.
                if (texts->size() >= kXLCoverTextMax) return static_cast<int>(texts->size());
                XLCoverText entry{};
                const double points = row->size / 10.0;
                LONG x = row->x[variant];
                // The width is estimated at half the text size per byte, with 25.4 / 72 turning
                // points into millimetres. Three bytes at 10 points take 52.9 tenths, cut to 52,
                // so an edge at 1750 gives x 1698.
                if (row->right)
                    x -= static_cast<LONG>(points * 25.4 / 72 * (static_cast<double>(Ansi(lines[k]).size()) * 0.5) * 10);
                entry.x = static_cast<WORD>(x);
                // A blank line from the split still takes its step, so the lines below it stay in
                // place.
                entry.y = static_cast<WORD>(row->y + static_cast<LONG>(k) * row->step);
                entry.size = static_cast<WORD>(row->size);
                // Applies to kind 8 in tables B and C. It solves the same half-size estimate for a
                // width of 107 mm, 0.3528 being one point in millimetres: 52 bytes give 116
                // decipoints, 104 bytes give 58.
                if (row->kind == 8 && wholeBytes > 51)
                    entry.size = static_cast<WORD>(107.0 / static_cast<double>(wholeBytes) * 2 / 0.35277777777777775 * 10);
                entry.font = 1;
                // The entry starts zeroed and at most 128 of its 129 characters are filled, so the
                // text keeps its terminator.
                for (size_t i = 0; i < lines[k].size() && i < 128; ++i) entry.text[i] = lines[k][i];
                texts->push_back(entry);
            }
        }
    }
    return static_cast<int>(CountNames(*texts));
}

int XLMeasureCoverSheetText(const XLCoverDestination* destination, const XLCoverSettings* settings,
                            const XLCoverPrefixes* prefixes)
{
    std::vector<XLCoverText> texts;
    if (XLComposeCoverTexts(destination, settings, prefixes, &texts) < 0) return -1;
    // The 19 bytes are the fixed head that XLBuildCoverSheetText starts its record with.
    int size = 19;
    WORD font = 0, points = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // A font item is a 2-byte tag and a 2-byte code; a size item is a tag and six 4-byte
        // floats.
        if (i == 0 || texts[i].font != font) size += 4;
        if (texts[i].size != points) size += 26;
        // The 15 bytes are the tag (2), position (8), marker (1) and two counts (4); each text
        // byte adds itself and a 4-byte advance, so "Hi" takes 25. A double-byte character has
        // only one advance and a blank line writes no text item, so both are counted too high.
        size += 15 + 5 * static_cast<int>(Ansi(texts[i].text).size());
        font = texts[i].font;
        points = texts[i].size;
    }
    return size;
}

// Fills `table` only after the checks have passed; on false it is left as it was.
bool XLUnpackWidthTable(const std::vector<BYTE>& r, XLWidthTable* table)
{
    if (!table || r.size() < 87) return false;
    const BYTE charset = r[25];
    const LONG maximum = r[33] | (r[34] << 8);
    const BYTE first = r[35], last = r[36];
    // The default character is stored relative to the first one: first 65 and a stored 1 give 66.
    const BYTE defaultChar = static_cast<BYTE>(first + r[37]);
    const DWORD widthOffset = ReadU32(r, 63);
    if (first > last) return false;
    // Offset 0 means there is no table of single widths, so one width serves all codes.
    if (widthOffset == 0) {
        const bool wide = charset == 128 || charset == 129 || charset == 134 || charset == 136;
        for (LONG& w : table->widths) w = wide ? maximum / 2 : maximum;
        table->others = wide ? maximum / 2 : maximum;
        return true;
    }
    const size_t count = static_cast<size_t>(last - first) + 1;
    // The stored offset counts from byte 6 of the record, so 81 points to byte 87.
    const size_t at = 6 + static_cast<size_t>(widthOffset);
    // The first test keeps the subtraction from wrapping; dividing the remaining bytes by 2
    // compares whole 2-byte entries with the count.
    if (at > r.size() || (r.size() - at) / 2 < count) return false;
    // -1 marks a code that has no width yet. Negative table entries are stored as 0 below, so the
    // last loop can only replace codes outside the range.
    for (LONG& w : table->widths) w = -1;
    for (size_t i = 0; i < count; ++i) {
        const auto w = static_cast<SHORT>(r[at + 2 * i] | (r[at + 2 * i + 1] << 8));
        table->widths[first + i] = w < 0 ? 0 : w;
    }
    // Read after the table is filled. A default character outside the range gives 0.
    const LONG fallback = defaultChar >= first && defaultChar <= last ? table->widths[defaultChar] : 0;
    for (LONG& w : table->widths)
        if (w < 0) w = fallback;
    table->others = fallback;
    return true;
}

// Codes from 256 up, which are the double-byte ones, share the single width `others`.
LONG XLWidthOf(const XLWidthTable& table, UINT code)
{
    return code < 256 ? table.widths[code] : table.others;
}

namespace {

// The width table of the device font of `fontNumber`, and the code written for it.
bool FontOf(XLDeviceData* data, WORD fontNumber, XLWidthTable* table, WORD* code)
{
    // Font number 2 takes index 1 of field 27 and other numbers index 0; the value found is the
    // key of the font node, with 0 meaning none.
    const DWORD id = XLDddGetFieldU32(&data->keys, 27, 2, fontNumber == 2 ? 1 : 0);
    if (id == 0) return false;
    // Walks the font nodes by ordinal until one has the wanted key; the first ordinal that yields
    // no node ends the search as a failure.
    for (WORD ordinal = 1;; ++ordinal) {
        XLDddNode* node = nullptr;
        const WORD status = XLDddGetByOrdinal(false, &data->keys, &data->values, kXLDddNodeFont, ordinal, &node);
        CXLDddNodePtr<XLDddNode> owned(node);
        if (status != kXLDddOk || !node) return false;
        if (node->key != id) continue;
        XLDddNode* loaded = nullptr;
        // The walk only matched the key; the node fetched here is the one whose font data is
        // unpacked.
        if (XLDddLookup(true, &data->keys, &data->values, kXLDddNodeFont, node->key, &loaded) != kXLDddOk) return false;
        CXLDddNodePtr<XLDddNode> font(loaded);
        if (loaded->type != kXLDddNodeFont) return false;
        const auto* f = static_cast<const XLDddFontNode*>(loaded);
        if (f->fontData.empty() || !XLUnpackWidthTable(f->fontData, table)) return false;
        *code = static_cast<WORD>(id | 2);
        return true;
    }
}

} // namespace

int XLBuildCoverSheetText(const XLCoverDestination* destination, const XLCoverSettings* settings,
                          const XLCoverPrefixes* prefixes, XLPDEV* pdev, void*, std::vector<BYTE>* out)
{
    // `out` is written only on success, so a failed call leaves the caller's bytes alone.
    if (!pdev || !out) return -1;
    std::vector<XLCoverText> texts;
    if (XLComposeCoverTexts(destination, settings, prefixes, &texts) < 0) return -1;
    XLDeviceData* data = XLLoadDeviceData(pdev->printer);
    if (!data) return -1;
    // The resolutions are read as signed 16-bit values, and 600 stands in for one that is
    // unavailable.
    const UINT_PTR x = XLGetEffectiveParam(pdev, 20, kXLTypeShort, 2), y = XLGetEffectiveParam(pdev, 21, kXLTypeShort, 2);
    const float hres = x == kXLParamUnavailable ? 600.0f : static_cast<float>(static_cast<SHORT>(x));
    const float vres = y == kXLParamUnavailable ? 600.0f : static_cast<float>(static_cast<SHORT>(y));
    std::vector<BYTE> record = {0x41, 0x52, 0x41, 0x4B, 0x02, 0x41, 0x4C, 0x01, 0x00, 0x00,
                                0x00, 0x0D, 0x41, 0x4D, 0x02, 0x04, 0x00, 0x00, 0x00};
    WORD lastFont = 0, lastSize = 0;
    const UINT cp = GetACP();
    // From here failures clear `ok` and break instead of returning, so that the device data is
    // freed on the way out.
    bool ok = true;
    for (size_t i = 0; ok && i < texts.size(); ++i) {
        const XLCoverText& t = texts[i];
        XLWidthTable table{};
        WORD code = 0;
        // Looked up for each entry, even when the font stays the same, because the advances below
        // need its widths.
        if (!FontOf(data, t.font, &table, &code)) {
            ok = false;
            break;
        }
        if (i == 0 || t.font != lastFont) {
            record.push_back(0x44);
            record.push_back(0x41);
            PutBe16(record, code);
        }
        if (t.size != lastSize) {
            record.push_back(0x44);
            record.push_back(0x62);
            // Decipoints / 720 are inches, so size 100 at 600 dpi gives 83.33. The fourth value
            // uses the vertical resolution with the opposite sign.
            const float values[6] = {hres * t.size / 720.0f, 0, 0, vres * t.size / -720.0f, 0, 0};
            for (float v : values) PutBeFloat(record, v);
        }
        // Updated before a blank text is skipped, since its font and size items are already
        // written and the next entry must not repeat them.
        lastFont = t.font;
        lastSize = t.size;
        std::string ansi = Ansi(t.text);
        if (ansi.size() > 258) ansi.resize(258);
        if (ansi.empty()) continue;
        std::vector<float> advances;
        for (size_t k = 0; k < ansi.size();) {
            UINT c = static_cast<BYTE>(ansi[k]);
            size_t step = 1;
            // A lead byte and its trail byte form one code with one advance. A lead byte at the
            // very end counts as a single character.
            if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(ansi[k])) && k + 1 < ansi.size()) {
                c = c * 256 + static_cast<BYTE>(ansi[k + 1]);
                step = 2;
            }
            const LONG w = XLWidthOf(table, c);
            if (w < 0) {
                ok = false;
                break;
            }
            // Widths are thousandths of the text size: 500 at 90 decipoints is 45 decipoints,
            // which is 37.5 dots at 600 dpi.
            advances.push_back(static_cast<float>(w) * t.size / 1000.0f * hres / 72.0f / 10.0f);
            k += step;
        }
        if (!ok) break;
        record.push_back(0x44);
        record.push_back(0x64);
        // There are 254 tenths of a millimetre to the inch, so x 350 at 600 dpi becomes 826.77.
        PutBeFloat(record, static_cast<float>(t.x) * hres / 254.0f);
        PutBeFloat(record, static_cast<float>(t.y) * vres / 254.0f);
        record.push_back(0x02);
        // This count is in characters, while the one after the advances is in bytes; they differ
        // once a double-byte character occurs.
        PutBe16(record, static_cast<WORD>(advances.size()));
        for (float a : advances) PutBeFloat(record, a);
        PutBe16(record, static_cast<WORD>(ansi.size()));
        record.insert(record.end(), ansi.begin(), ansi.end());
    }
    XLFreeDeviceData(data);
    if (!ok) return -1;
    *out = std::move(record);
    return static_cast<int>(out->size());
}

// Cuts after the last backslash, slash or colon, then at the last dot: "C:\a\b.tar.gz" gives
// "b.tar". A path that ends in a separator gives the empty title.
std::u16string XLFileTitle(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/:");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    // A dot in first place is part of the name, so ".profile" stays whole.
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    if (name.size() > 255) name.resize(255);
    return name;
}

// The record is a 2-byte tag, a 2-byte length, the title's bytes, six floats and a closing zero
// byte, 29 bytes plus the title: "Report" gives 35.
int XLBuildFileNameStamp(XLPDEV* pdev, std::vector<BYTE>* out)
{
    if (!pdev || !out) return -1;
    const auto* path = reinterpret_cast<const WCHAR*>(XLGetParam(pdev, 1830, kXLTypeText));
    const std::u16string title = XLFileTitle(path ? path : u"");
    // No title is not an error: the answer is 0 and `out` stays untouched.
    if (title.empty()) return 0;
    std::string ansi = Ansi(title);
    // Cut before the length is written, so the length field matches the bytes that follow.
    if (ansi.size() > 256) ansi.resize(256);
    std::vector<BYTE> record = {0x45, 0x67};
    PutBe16(record, static_cast<WORD>(ansi.size()));
    record.insert(record.end(), ansi.begin(), ansi.end());
    for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) PutBeFloat(record, v);
    record.push_back(0);
    *out = std::move(record);
    return static_cast<int>(out->size());
}
