#include "render/engine/stream/XLCoverSheet.h"

#include "render/engine/XLPDEV.h"

#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// font of fixed field 27's first record) and the labels of the sample's string library: every
// entry is of one font, so one font item leads; a size item comes only where the size changes.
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
    // The record item by item: the items' tags, and each text with its place, its size (the
    // last size item's) and its advances.
    struct CText
    {
        float x, y, size;
        std::string text;
        std::vector<float> advances;
    };
    std::vector<std::string> tags;
    std::vector<CText> texts;
    CBigEndian r{record, 19};
    float current = 0;
    while (r.at < record.size()) {
        const std::string tag = r.Tag();
        tags.push_back(tag);
        if (tag == "DA") {
            EXPECT_EQ(r.U16(), 2 | 2); // the font's key OR 2
        } else if (tag == "Db") {
            current = r.Float();
            for (int i = 0; i < 5; ++i) r.Float();
        } else if (tag == "Dd") {
            CText t{r.Float(), r.Float(), current, {}, {}};
            EXPECT_EQ(record.at(r.at++), 0x02);
            for (WORD n = r.U16(); n > 0; --n) t.advances.push_back(r.Float());
            const WORD bytes = r.U16();
            t.text.assign(record.begin() + static_cast<long>(r.at),
                          record.begin() + static_cast<long>(r.at + bytes));
            r.at += bytes;
            texts.push_back(t);
        } else {
            ADD_FAILURE() << "unknown item " << tag;
            break;
        }
    }
    EXPECT_EQ(r.at, record.size());
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "DA"), 1);
    EXPECT_EQ(tags.front(), "DA");
    std::vector<std::string> words;
    for (const CText& t : texts) words.push_back(t.text);
    EXPECT_EQ(words, (std::vector<std::string>{"FAX", "AB", "To:", "Hi",
                                               "Fax:", "From:", "Phone:", "Fax:", "Subject:", "Message:"}));
    ASSERT_EQ(texts.size(), 10u);
    // "FAX" and the sender code share the 10-point size: one size item for both, the
    // right-aligned code 35 tenths of a millimetre left of 1397 for its two bytes.
    EXPECT_EQ(tags[1], "Db");
    EXPECT_EQ(tags[2], "Dd");
    EXPECT_EQ(tags[3], "Dd");
    EXPECT_NEAR(texts[1].size, 600 * 100 / 720.0, 1e-3);
    EXPECT_NEAR(texts[1].x, 1362 * 600 / 254.0, 1e-2);
    EXPECT_NEAR(texts[1].y, 518 * 600 / 254.0, 1e-2);
    ASSERT_EQ(texts[1].advances.size(), 2u);
    EXPECT_NEAR(texts[1].advances[0], 55.583, 1e-3); // 'A': 667 x 10 points at 600 dpi
    EXPECT_NEAR(texts[1].advances[1], 55.583, 1e-3); // 'B'
    // The recipient at 14.5 points.
    EXPECT_NEAR(texts[3].size, 600 * 145 / 720.0, 1e-3);
    ASSERT_EQ(texts[3].advances.size(), 2u);
    EXPECT_NEAR(texts[3].advances[0], 87.240, 1e-2); // 'H': 722 at 14.5 points
    EXPECT_NEAR(texts[3].advances[1], 26.825, 1e-2); // 'i': 222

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
