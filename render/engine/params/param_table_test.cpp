/*
 * Checks the constant parameter table against itself, against the DEVMODEW and LOGFONTW layouts
 * and against the default block images. Most tests walk the ranges up to the row with null entries
 * and each entry list up to identifier 0, so a missing terminator would send them out of bounds.
 * Expected counts, bounds and offsets are written out by hand here, so a deliberate change to the
 * table has to be made in both places. The tests share no state and can run in any order.
 */
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"

#include "platform/devmode.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Width of an entry in the block image, which can differ from the width callers see. Texts and
// fonts give their capacity, already counted in bytes; the default covers flags, the 32-bit
// numbers and font members, 4 bytes each.
size_t StoredBytes(const XLParamEntry& e)
{
    switch (e.storageType) {
    case kXLTypeByte:
        return 1;
    case kXLTypeShort:
    case kXLTypeUShort:
        return 2;
    case kXLTypeText:
    case kXLTypeLogFont:
        return e.capacity;
    default:
        return 4;
    }
}

// These four runs are the identifiers that name one bit of a word. Their entries repeat the word's
// location, so up to 32 of them point at the same four bytes and an overlap check has to leave
// them out.
bool IsBit(WORD id)
{
    return (id >= 1281 && id <= 1376) || (id >= 2305 && id <= 2560) || (id >= 4097 && id <= 4160) ||
           (id >= 4609 && id <= 4640);
}

// Members of the two fonts point into bytes that the font entries 304 and 357 already cover, so
// they too would look like overlaps.
bool IsFontMember(WORD id)
{
    for (WORD m : {306, 307, 309, 310, 311, 319, 359, 360, 362, 363, 364, 372})
        if (id == m) return true;
    return false;
}

// The rows, their order, their bounds and their entry counts; identifiers ascend inside their
// row and every list ends with 0.
TEST(XLParamTableTest, RangesAndEntryCounts)
{
    // Order counts because a lookup takes the first range that holds an identifier. The public
    // DEVMODE fields, 1 to 25, therefore stand last here just as in the table. The thirteen entry
    // counts add up to 1158.
    struct Row
    {
        WORD block, lowest, highest;
        size_t entries;
    } rows[] = {{0, 257, 303, 45},   {0, 304, 351, 46},   {0, 352, 399, 47},   {0, 400, 447, 28},
                {0, 448, 483, 36},   {0, 1281, 1376, 96}, {1, 1793, 1887, 88}, {1, 2305, 2560, 256},
                {2, 4097, 4371, 83}, {2, 4609, 4640, 32}, {2, 5121, 5215, 79}, {2, 5633, 8216, 297},
                {0, 1, 25, 25}};
    size_t total = 0;
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(rows[r].lowest);
        const XLParamRange& range = kXLParamRanges[r];
        EXPECT_EQ(range.block, rows[r].block);
        EXPECT_EQ(range.lowest, rows[r].lowest);
        EXPECT_EQ(range.highest, rows[r].highest);
        // Stops the test here, since the loop below would read through a null list.
        ASSERT_NE(range.entries, nullptr);
        size_t n = 0;
        // Starting from 0 and asking for strictly greater identifiers makes a duplicate fail as
        // well as a wrong order.
        WORD previous = 0;
        for (const XLParamEntry* e = range.entries; e->id; ++e, ++n) {
            EXPECT_GE(e->id, range.lowest);
            EXPECT_LE(e->id, range.highest);
            EXPECT_GT(e->id, previous);
            previous = e->id;
        }
        EXPECT_EQ(n, rows[r].entries);
        total += n;
    }
    // The other tests end their walk over the ranges on this null.
    EXPECT_EQ(kXLParamRanges[kXLParamRangeCount].entries, nullptr);
    EXPECT_EQ(total, kXLParamEntryCount);
}

// 58 entries are exchanged in another type than they are stored in: 48 bytes exchanged as
// 16-bit, 7 bits as bytes, 2 bits as 16-bit and 1 bit as unsigned 32-bit.
TEST(XLParamTableTest, ExchangeTypesThatDifferFromTheStorage)
{
    // Counts by whether the entry is a bit and by the type it is handed out in; {true,
    // kXLTypeByte} holds the bits exchanged as bytes.
    std::map<std::pair<bool, WORD>, int> kinds;
    int differing = 0;
    for (const XLParamRange* r = kXLParamRanges; r->entries; ++r) {
        for (const XLParamEntry* e = r->entries; e->id; ++e) {
            // Zero means the storage type is also the exchange type, so such an entry does not
            // count as differing.
            if (e->exchangeType == 0) continue;
            ++differing;
            if (IsBit(e->id)) {
                EXPECT_EQ(e->storageType, kXLTypeFlag) << e->id;
                ++kinds[{true, e->exchangeType}];
            } else {
                EXPECT_EQ(e->storageType, kXLTypeByte) << e->id;
                EXPECT_EQ(e->exchangeType, kXLTypeUShort) << e->id;
                ++kinds[{false, e->exchangeType}];
            }
        }
    }
    EXPECT_EQ(differing, 58);
    // A kind that never occurred is created with count 0 and fails the comparison. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((kinds[{false, kXLTypeUShort}]), 48);
    EXPECT_EQ((kinds[{true, kXLTypeByte}]), 7);
    EXPECT_EQ((kinds[{true, kXLTypeUShort}]), 2);
    EXPECT_EQ((kinds[{true, kXLTypeULong}]), 1);
}

// Every field lies inside its block, no two fields of a block share a byte (bits share their
// flag word, LOGFONT members lie inside their font), and the public fields sit where DEVMODEW
// keeps them.
TEST(XLParamTableTest, FieldsOfABlockDoNotOverlap)
{
    const size_t sizes[3] = {kXLBlock0Size, kXLBlock1Size, kXLBlock2Size};
    // One slot for each byte of a block, holding the identifier that claimed it, or 0 while the
    // byte is free. A clash can then name the earlier owner.
    std::vector<int> owner[3];
    for (int b = 0; b < 3; ++b) owner[b].assign(sizes[b], 0);
    std::map<WORD, std::pair<WORD, WORD>> flagWords; // word location -> first bit id, block
    for (const XLParamRange* r = kXLParamRanges; r->entries; ++r) {
        for (const XLParamEntry* e = r->entries; e->id; ++e) {
            SCOPED_TRACE(e->id);
            // Must be an ASSERT and come before the marking: a field past the end of its block
            // would index outside the owner vector. Bits and font members are held to this bound
            // too, although the next line leaves them out of the marking.
            ASSERT_LE(e->location + StoredBytes(*e), sizes[r->block]);
            // 14 and 20 both lie on dmPrintQuality, as the list of public fields below expects, so
            // marking them would report a clash that is intended.
            if (IsBit(e->id) || IsFontMember(e->id) || e->id == 14 || e->id == 20 || e->id == 15) continue;
            for (size_t i = 0; i < StoredBytes(*e); ++i) {
                EXPECT_EQ(owner[r->block][e->location + i], 0)
                    << "shares with " << owner[r->block][e->location + i];
                owner[r->block][e->location + i] = e->id;
            }
            if (e->storageType == kXLTypeText || e->storageType == kXLTypeLogFont) {
                EXPECT_GT(e->capacity, 0);
            }
        }
    }
    // The private part's header lies before the renderer's fields.
    for (size_t i = kXLPrivatePartOffset; i < kXLPrivateFieldsOffset; ++i) EXPECT_EQ(owner[0][i], 0);
    struct Public
    {
        WORD id;
        size_t offset;
    } publicFields[] = {{1, offsetof(DEVMODEW, dmDeviceName)},    {6, offsetof(DEVMODEW, dmFields)},
                        {7, offsetof(DEVMODEW, dmOrientation)},   {12, offsetof(DEVMODEW, dmCopies)},
                        {14, offsetof(DEVMODEW, dmPrintQuality)}, {15, offsetof(DEVMODEW, dmColor)},
                        {19, offsetof(DEVMODEW, dmFormName)},     {20, offsetof(DEVMODEW, dmPrintQuality)},
                        {21, offsetof(DEVMODEW, dmYResolution)},  {25, offsetof(DEVMODEW, dmDitherType)}};
    for (const Public& p : publicFields) {
        // 9 is no block of the table, so a lookup that leaves the block unset fails the check
        // below.
        WORD block = 9;
        const XLParamEntry* e = XLFindParamEntry(p.id, &block);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(block, 0);
        EXPECT_EQ(e->location, p.offset) << p.id;
    }
}

// Bit identifiers locate the flag word of their run; font members their field in the font.
TEST(XLParamTableTest, BitsAndFontMembersLocateTheirWord)
{
    WORD block = 0;
    const WORD word260 = XLFindParamEntry(260, &block)->location;
    const WORD word261 = XLFindParamEntry(261, &block)->location;
    const WORD word462 = XLFindParamEntry(462, &block)->location;
    // Each run of 32 identifiers counts up from bit 0 of its word. 1281 is bit 0 and 1312 bit 31
    // of word 260; 1313 starts word 261, so 1335 is bit 1335 - 1313 = 22; 1345 starts word 462.
    struct Row
    {
        WORD id;
        WORD location;
        DWORD mask;
    } rows[] = {{1281, word260, 0x1},      {1312, word260, 0x80000000}, {1313, word261, 0x1},
                {1335, word261, 1u << 22}, {1345, word462, 0x1},        {1376, word462, 0x80000000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(XLFindParamEntry(row.id, &block)->location, row.location);
        DWORD mask = 0;
        ASSERT_TRUE(XLParamBitMask(row.id, &mask));
        EXPECT_EQ(mask, row.mask);
    }
    // The mask of a run stops where the runs stop.
    for (WORD none : {WORD(1280), WORD(1377), WORD(2505), WORD(2560), WORD(4161), WORD(4641)}) {
        DWORD mask = 7;
        EXPECT_FALSE(XLParamBitMask(none, &mask)) << none;
    }
    const WORD font304 = XLFindParamEntry(304, &block)->location;
    const WORD font357 = XLFindParamEntry(357, &block)->location;
    // 309 and 311 both stand for lfEscapement, so two identifiers may share one field of a font.
    struct Member
    {
        WORD id, font;
        size_t offset;
    } members[] = {
        {306, font304, offsetof(LOGFONTW, lfHeight)},      {319, font304, offsetof(LOGFONTW, lfWidth)},
        {309, font304, offsetof(LOGFONTW, lfEscapement)},  {311, font304, offsetof(LOGFONTW, lfEscapement)},
        {310, font304, offsetof(LOGFONTW, lfOrientation)}, {307, font304, offsetof(LOGFONTW, lfWeight)},
        {359, font357, offsetof(LOGFONTW, lfHeight)},      {372, font357, offsetof(LOGFONTW, lfWidth)},
        {363, font357, offsetof(LOGFONTW, lfOrientation)}, {360, font357, offsetof(LOGFONTW, lfWeight)}};
    for (const Member& m : members) {
        const XLParamEntry* e = XLFindParamEntry(m.id, &block);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->storageType, kXLTypeLogFontMember);
        EXPECT_EQ(e->location, m.font + m.offset) << m.id;
    }
}

// Every parameter the renderer reads is in the table with the type the renderer reads it in.
TEST(XLParamTableTest, TheRendererReadsEachParameterInItsTableType)
{
    for (size_t i = 0; i < kXLRendererParamCount; ++i) {
        const XLReadParamSpec& spec = kXLRendererParams[i];
        SCOPED_TRACE(spec.id);
        // Cleared for each parameter so that a type left by the previous lookup cannot satisfy the
        // check. The lookup gets no context and has to answer without one.
        XLParamInfo info{};
        ASSERT_TRUE(XLLookupParam(nullptr, spec.id, &info));
        EXPECT_EQ(info.type, spec.type);
    }
}

// Texts of the images end inside their field.
TEST(XLParamTableTest, ImageTextsAreTerminated)
{
    // Both variants of the default images are checked, since each carries its own texts.
    for (const bool mono : {false, true}) {
        for (const XLParamRange* r = kXLParamRanges; r->entries; ++r) {
            const BYTE* image = XLDefaultImage(r->block, mono);
            ASSERT_NE(image, nullptr);
            for (const XLParamEntry* e = r->entries; e->id; ++e) {
                if (e->storageType != kXLTypeText) continue;
                const auto* text = reinterpret_cast<const WCHAR*>(image + e->location);
                bool ends = false;
                // Capacity is in bytes and a WCHAR takes two, so a 64-byte field is searched for
                // 32 characters. The bound keeps an unterminated text from being read into the
                // next field.
                for (size_t c = 0; c < e->capacity / 2u && !ends; ++c) ends = text[c] == 0;
                EXPECT_TRUE(ends) << e->id;
            }
        }
    }
    // Blocks are numbered 0 to 2, so 3 is the first number without an image.
    EXPECT_EQ(XLDefaultImage(3, false), nullptr);
    // Block 2 begins with its size; the private part of block 0 with its header.
    WORD size = 0;
    std::memcpy(&size, XLDefaultImage(2, false), 2);
    EXPECT_EQ(size, kXLBlock2Size);
    DWORD signature = 0;
    // The signature follows the header's 4-byte size, which puts it at byte 220 + 4 = 224 of the
    // block.
    std::memcpy(&signature, XLDefaultImage(0, true) + kXLPrivatePartOffset + 4, 4);
    EXPECT_EQ(signature, 0x5A515046u);
}

} // namespace
