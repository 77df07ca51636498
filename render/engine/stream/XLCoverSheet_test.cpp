#include "render/engine/stream/XLCoverSheet.h"

#include "render/engine/XLPDEV.h"

#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct CBigEndian
{
    const std::vector<BYTE>& b;
    size_t at = 0;
    WORD U16()
    {
        const WORD v = static_cast<WORD>((b.at(at) << 8) | b.at(at + 1));
        at += 2;
        return v;
    }
    float Float()
    {
        const DWORD bits = (static_cast<DWORD>(b.at(at)) << 24) | (b.at(at + 1) << 16) | (b.at(at + 2) << 8) | b.at(at + 3);
        at += 4;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Tag()
    {
        const std::string t{static_cast<char>(b.at(at)), static_cast<char>(b.at(at + 1))};
        at += 2;
        return t;
    }
};

XLCoverDestination NoDestination()
{
    return XLCoverDestination{0, 0, {nullptr, nullptr, nullptr, nullptr, nullptr}};
}

// The texts the tables take and where they go.
TEST(XLCoverSheetTest, Composition)
{
    XLCoverDestination d = NoDestination();
    XLCoverSettings s{};
    const XLCoverPrefixes p{nullptr, nullptr};
    std::vector<XLCoverText> texts;
    // No text at all (and no label in the string library) gives no entry.
    ASSERT_EQ(XLComposeCoverTexts(&d, &s, &p, &texts), 0);

    // A right-aligned 10-point text of 8 bytes moves left by 141 tenths (141.1 truncated).
    s.senderCode = u"ABCDEFGH";
    ASSERT_EQ(XLComposeCoverTexts(&d, &s, &p, &texts), 1);
    // Only 4 characters of the sender code are taken: 70.5 truncated.
    EXPECT_EQ(texts[0].x, 1397 - 70);
    EXPECT_EQ(std::u16string(texts[0].text), u"ABCD");
    EXPECT_EQ(std::vector<std::u16string>({u"ABCDEFGH"}), XLSplitCoverText(u"ABCDEFGH", 0, 1));

    // A kind-8 text over 51 bytes shrinks to fit 107 mm: 60 bytes give 101 decipoints.
    s.senderCode = nullptr;
    const std::u16string sixty(60, u'x'), fiftyOne(51, u'y');
    d.texts[0] = sixty.c_str();
    ASSERT_EQ(XLComposeCoverTexts(&d, &s, &p, &texts), 1);
    EXPECT_EQ(texts[0].size, 101);
    d.texts[0] = fiftyOne.c_str();
    ASSERT_EQ(XLComposeCoverTexts(&d, &s, &p, &texts), 1);
    EXPECT_EQ(texts[0].size, 120);
    // Several destinations skip it.
    s.severalDestinations = 1;
    ASSERT_EQ(XLComposeCoverTexts(&d, &s, &p, &texts), 0);

    // Splitting: CR LF ends a line, a line ends before a character that would not fit, and the
    // lines stop at the maximum.
    const std::vector<std::u16string> lines = XLSplitCoverText(u"ab\r\ncdefg\r\n\r\nh", 3, 4);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"ab", u"cde", u"fg", u""}));
}

// The positioned-text record's bytes, with the advance widths of the sample's Helvetica (the
// font of fixed field 27's first record): two entries of one font give one font item.
TEST(XLCoverSheetTest, PositionedTextRecord)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    XLCoverDestination d = NoDestination();
    d.texts[1] = u"Hi";
    XLCoverSettings s{};
    s.senderCode = u"AB";
    const XLCoverPrefixes p{nullptr, nullptr};
    std::vector<BYTE> record;
    const int size = XLBuildCoverSheetText(&d, &s, &p, dc.Context(), nullptr, &record);
    ASSERT_EQ(size, static_cast<int>(record.size()));
    EXPECT_EQ(size, XLMeasureCoverSheetText(&d, &s, &p));
    const std::vector<BYTE> head = {0x41, 0x52, 0x41, 0x4B, 0x02, 0x41, 0x4C, 0x01, 0x00, 0x00,
                                    0x00, 0x0D, 0x41, 0x4D, 0x02, 0x04, 0x00, 0x00, 0x00};
    ASSERT_GE(record.size(), head.size());
    EXPECT_EQ(std::vector<BYTE>(record.begin(), record.begin() + 19), head);
    CBigEndian r{record, 19};
    EXPECT_EQ(r.Tag(), "DA");
    EXPECT_EQ(r.U16(), 2 | 2);
    EXPECT_EQ(r.Tag(), "Db");
    EXPECT_NEAR(r.Float(), 600 * 100 / 720.0, 1e-3);
    r.Float();
    r.Float();
    EXPECT_NEAR(r.Float(), -600 * 100 / 720.0, 1e-3);
    r.Float();
    r.Float();
    EXPECT_EQ(r.Tag(), "Dd");
    EXPECT_NEAR(r.Float(), 1362 * 600 / 254.0, 1e-2); // 1397 less 35 for two bytes
    EXPECT_NEAR(r.Float(), 518 * 600 / 254.0, 1e-2);
    EXPECT_EQ(record.at(r.at++), 0x02);
    ASSERT_EQ(r.U16(), 2);
    EXPECT_NEAR(r.Float(), 55.583, 1e-3); // 'A': 667 x 10 points at 600 dpi
    EXPECT_NEAR(r.Float(), 55.583, 1e-3); // 'B'
    ASSERT_EQ(r.U16(), 2);
    EXPECT_EQ(record.at(r.at), 'A');
    EXPECT_EQ(record.at(r.at + 1), 'B');
    r.at += 2;
    EXPECT_EQ(r.Tag(), "Db"); // a new size, no new font
    r.at += 24;
    EXPECT_EQ(r.Tag(), "Dd");
    r.at += 9;
    ASSERT_EQ(r.U16(), 2);
    EXPECT_NEAR(r.Float(), 87.240, 1e-2); // 'H': 722 at 14.5 points
    EXPECT_NEAR(r.Float(), 26.825, 1e-2); // 'i': 222
    ASSERT_EQ(r.U16(), 2);
    EXPECT_EQ(r.at + 2, record.size());

    // A context without device data cannot measure: the record fails whole.
    XLPDEV bare{};
    EXPECT_EQ(XLBuildCoverSheetText(&d, &s, &p, &bare, nullptr, &record), -1);
}

// The width table's rule: the range from the table, the rest the default character's width,
// and no table gives the maximum width (halved for double-byte character sets).
TEST(XLCoverSheetTest, WidthTable)
{
    std::vector<BYTE> r(87 + 6, 0);
    r[33] = 100; // maximum width
    r[35] = 65;  // 'A'
    r[36] = 67;  // 'C'
    r[37] = 1;   // default: 'B'
    const DWORD offset = 87 - 6;
    std::memcpy(&r[63], &offset, 4);
    const SHORT widths[3] = {10, 20, -5};
    std::memcpy(&r[87], widths, 6);
    XLWidthTable table{};
    ASSERT_TRUE(XLUnpackWidthTable(r, &table));
    EXPECT_EQ(XLWidthOf(table, 'A'), 10);
    EXPECT_EQ(XLWidthOf(table, 'C'), 0);
    EXPECT_EQ(XLWidthOf(table, 'z'), 20);
    EXPECT_EQ(XLWidthOf(table, 0x8140), 20);
    std::memset(&r[63], 0, 4);
    r[25] = 128;
    ASSERT_TRUE(XLUnpackWidthTable(r, &table));
    EXPECT_EQ(XLWidthOf(table, 'A'), 50);
    // A table that runs past the record is no table.
    std::memcpy(&r[63], &offset, 4);
    r.resize(90);
    EXPECT_FALSE(XLUnpackWidthTable(r, &table));
    EXPECT_EQ(XLFileTitle(u"C:\\Docs\\Report.final.docx"), u"Report.final");
}

} // namespace
