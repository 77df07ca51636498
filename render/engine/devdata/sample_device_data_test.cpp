/*
 * Reads the sample model's device data through the installed driver and compares it with fixed
 * expectations. The fixture opens the data set once for each test and closes it afterwards; its
 * Get helper turns a query and a key into a typed, owned node. The tests walk through the header,
 * the papers, the value lists and the fonts, by key as well as by position. A last test needs no
 * data set: it reads parameters through a renderer context filled in by hand.
 */
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The sample model's device data through every query, from the installed driver.
class SampleDeviceDataTest : public ::testing::Test
{
protected:
    // The driver is installed before its printer is opened by name. The fatal assertion keeps a
    // test body from running without data.
    void SetUp() override
    {
        plvrendertest::InstallSamplePrinter();
        plvrendertest::CPrinter printer(plvmodels::kSampleModelName);
        m_data = XLLoadDeviceData(printer.Get());
        ASSERT_NE(m_data, nullptr);
    }
    // GoogleTest runs this even after a failed SetUp, when m_data is still null; XLFreeDeviceData
    // accepts that.
    void TearDown() override { XLFreeDeviceData(m_data); }

    // T must be the node struct of the query's type, because the cast is unchecked. On failure the
    // node stays null, so callers assert on the result before using it.
    template <typename T> CXLDddNodePtr<T> Get(WORD query, WORD key)
    {
        XLDddNode* node = nullptr;
        WORD type = 0;
        EXPECT_EQ(XLDddGetValue(true, &m_data->keys, &m_data->values, query, &key, &type, &node), kXLDddOk)
            << key;
        return CXLDddNodePtr<T>(static_cast<T*>(node));
    }

    XLDeviceData* m_data = nullptr;
};

TEST_F(SampleDeviceDataTest, HeaderAndFixedFields)
{
    XLDddHeaderNode* header = nullptr;
    ASSERT_EQ(XLDddReadHeaderNode(&m_data->keys, &header), kXLDddOk);
    // The owner takes the header over at once, so a failing check further down does not leak it.
    CXLDddNodePtr<XLDddHeaderNode> owned(header);
    EXPECT_EQ(header->modelName, u"PLV Aurora C4530 MFP");
    EXPECT_EQ(header->fileName, u"AURC4530.ddd");
    // This revision is high enough for each optional field: flags from 0x200, second names and
    // font items from 0x400, the third paper attribute from 0x500.
    EXPECT_EQ(header->revision, 0x500u);
    EXPECT_EQ(m_data->values.fileName, u"AURC4530.cdd");
    // Field 27: the keys of the cover sheet's two device fonts.
    EXPECT_EQ(XLDddGetFieldU32(&m_data->keys, kXLDddFieldValues, 2, 0), 2u);
    EXPECT_EQ(XLDddGetFieldU32(&m_data->keys, kXLDddFieldValues, 2, 1), 3u);
    CXLBufferPtr<WCHAR> name(XLDddGetEntry(&m_data->keys, kXLDddFieldTexts, 0));
    CXLBufferPtr<WCHAR> number(XLDddGetEntry(&m_data->keys, kXLDddFieldTexts, 1));
    CXLBufferPtr<WCHAR> library(XLDddGetEntry(&m_data->keys, kXLDddFieldLibraries, 0));
    // Stops here on a missing entry, since building a string from a null pointer is undefined.
    ASSERT_TRUE(name && number && library);
    EXPECT_EQ(std::u16string(name.get()), u"AURFAXPG.PXL");
    EXPECT_EQ(std::u16string(number.get()), u"4530"); // a reference into AURSTR.DLL
    EXPECT_EQ(std::u16string(library.get()), u"AURSTR.DLL");
}

// Every paper of the description, its ranges and margins, and the custom size.
TEST_F(SampleDeviceDataTest, Papers)
{
    // Sizes are in tenths of a millimetre, also for the inch papers: 8.5 in is 215.9 mm, hence
    // 2159, and 11 in is 279.4 mm, hence 2794.
    struct Row
    {
        WORD code;
        std::u16string name;
        WORD width, height;
    } rows[] = {{8, u"A3 (297 x 420 mm)", 2970, 4200},   {9, u"A4 (210 x 297 mm)", 2100, 2970},
                {11, u"A5 (148 x 210 mm)", 1480, 2100},  {12, u"B4 (257 x 364 mm)", 2570, 3640},
                {13, u"B5 (182 x 257 mm)", 1820, 2570},  {1, u"Letter (8.5 x 11 in)", 2159, 2794},
                {5, u"Legal (8.5 x 14 in)", 2159, 3556}, {3, u"Ledger (11 x 17 in)", 2794, 4318}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const auto paper = Get<XLDddPaperNode>(kXLDddQueryPaper, row.code);
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->name.text, row.name);
        EXPECT_TRUE(XLDddPaperIsFixedSize(*paper));
        EXPECT_EQ(XLDddPaperWidths(*paper).first, row.width);
        EXPECT_EQ(XLDddPaperHeights(*paper).second, row.height);
        // Ties the second range to the third: left and right margin plus the largest printable
        // width must give the full paper width, and likewise for the height.
        const XLDddMargins m = XLDddPaperMargins(*paper);
        EXPECT_EQ(m.left + m.right + XLDddPaperMaxPrintable(*paper).first, row.width);
        EXPECT_EQ(m.top + m.bottom + XLDddPaperMaxPrintable(*paper).second, row.height);
        EXPECT_EQ(paper->secondAttribute, row.code);
        EXPECT_FALSE(XLDddPaperIsOutputMarked(*paper));
        EXPECT_EQ(paper->thirdAttribute, 7);
    }
    const auto custom = Get<XLDddPaperNode>(kXLDddQueryPaper, 262);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->name.text, u"Custom Size");
    EXPECT_FALSE(XLDddPaperIsFixedSize(*custom));
    // The two calls differ only in width, so the second one fails on the lower width limit, which
    // must lie above 800 and not above 1000.
    EXPECT_TRUE(XLDddPaperFits(*custom, 1000, 2000));
    EXPECT_FALSE(XLDddPaperFits(*custom, 800, 2000));
    EXPECT_EQ(XLDddPaperMaxPrintable(*custom).first, 3116);
    // A4 lies in the ".ddd" and has a fourth range; the others lie in the ".cdd".
    const auto a4 = Get<XLDddPaperNode>(kXLDddQueryPaper, 9);
    EXPECT_EQ(a4->source, kXLDddSourceKeys);
    EXPECT_EQ(a4->ranges[3].first.first, 50);
    // Eight fixed papers and the custom size. The index of the ".ddd" counts the papers whose
    // records lie in the ".cdd" too.
    EXPECT_EQ(XLDddIndexCount(&m_data->keys, kXLDddNodePaper), 9);
    // By position, every paper is there.
    for (WORD ordinal = 1; ordinal <= 9; ++ordinal) {
        XLDddNode* node = nullptr;
        ASSERT_EQ(XLDddGetByOrdinal(false, &m_data->keys, &m_data->values, kXLDddNodePaper, ordinal, &node),
                  kXLDddOk);
        // Each successful lookup allocates a node that belongs to the caller, so the loop frees it
        // on every round.
        XLDddFreeNode(&node, -1);
    }
}

// The value tables of paper sources (0x8002) and media types (0x8003).
TEST_F(SampleDeviceDataTest, ValueTables)
{
    const auto tray = Get<XLDddValueNode>(kXLDddQueryValueA, 257);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->name.text, u"Tray 1");
    // Present only from revision 0x400, so this also checks that the optional fields before it
    // were read at their right widths.
    EXPECT_EQ(tray->secondName.text, u"TRAY1");
    // The comparison covers the order of the keys as well as their values.
    EXPECT_EQ(tray->firstKeys, (std::vector<WORD>{9, 11, 13, 1}));
    const auto bypass = Get<XLDddValueNode>(kXLDddQueryValueA, 4);
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->flag, 1);
    EXPECT_EQ(bypass->range.first.second, 3200);
    EXPECT_EQ(XLDddIndexCount(&m_data->keys, kXLDddNodeValueA), 6);
    const auto labels = Get<XLDddValueNode>(kXLDddQueryValueB, 4);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->name.text, u"Labels");
    EXPECT_EQ(labels->secondName.text, u"Labels");
    EXPECT_EQ(labels->firstKeys, (std::vector<WORD>{4}));
    EXPECT_EQ(XLDddIndexCount(&m_data->keys, kXLDddNodeValueB), 4);
}

// The device fonts, with their records and items; without the load flag no record is copied.
TEST_F(SampleDeviceDataTest, DeviceFonts)
{
    XLDddNode* node = nullptr;
    ASSERT_EQ(XLDddGetByOrdinal(true, &m_data->keys, &m_data->values, kXLDddNodeFont, 2, &node), kXLDddOk);
    // The cast relies on the font type passed to the lookup. Ownership moves here, which leaves
    // the raw pointer free for the next lookup.
    CXLDddNodePtr<XLDddFontNode> font(static_cast<XLDddFontNode*>(node));
    EXPECT_EQ(font->name.text, u"Helvetica");
    EXPECT_EQ(font->secondName.text, u"Helvetica       ");
    ASSERT_EQ(font->firstNames.size(), 2u);
    EXPECT_EQ(font->firstNames[0].text, u"Arial");
    EXPECT_EQ(font->firstNames[1].text, u"DejaVu Sans");
    EXPECT_EQ(font->attribute, 629);
    ASSERT_EQ(font->fontData.size(), font->fontDataLength);
    // The record: its size field, the face name at its offset (from the seventh byte).
    const BYTE* r = font->fontData.data();
    // The fields lie at unaligned offsets such as 45, so they are copied out instead of being read
    // through a cast pointer.
    DWORD size = 0, faceOffset = 0;
    std::memcpy(&size, r + 2, 4);
    std::memcpy(&faceOffset, r + 45, 4);
    EXPECT_EQ(size, font->fontDataLength);
    // Keeps the start of the name inside the record before it is read as a string. The offset
    // counts from byte 6, hence the added 6.
    ASSERT_LT(faceOffset + 6, size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 6 + faceOffset)), "Helvetica");
    EXPECT_EQ(r[35], 32);  // first character
    EXPECT_EQ(r[36], 126); // last character
    WORD length = 0;
    BYTE kind = 0;
    const void* value = nullptr;
    ASSERT_EQ(XLDddGetFontItem(font.get(), 3, &length, &kind, &value), kXLDddOk);
    EXPECT_EQ(kind, 6);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"Sans");
    // A marker value: after the refused numbers 0 and 4 it must still be 77, which shows that
    // nothing was written. Item 3 exists and item 4 does not, so this font has three items.
    length = 77;
    EXPECT_EQ(XLDddGetFontItem(font.get(), 0, &length, &kind, &value), kXLDddNotFound);
    EXPECT_EQ(XLDddGetFontItem(font.get(), 4, &length, &kind, &value), kXLDddNotFound);
    EXPECT_EQ(length, 77);

    ASSERT_EQ(XLDddGetByOrdinal(false, &m_data->keys, &m_data->values, kXLDddNodeFont, 1, &node), kXLDddOk);
    CXLDddNodePtr<XLDddFontNode> courier(static_cast<XLDddFontNode*>(node));
    EXPECT_EQ(courier->name.text, u"Courier");
    // The length is kept although the bytes are not copied, so a caller can learn the record's
    // size without loading it.
    EXPECT_TRUE(courier->fontData.empty());
    EXPECT_GT(courier->fontDataLength, 0u);
    ASSERT_EQ(courier->items.size(), 4u);
    DWORD number = 0;
    ASSERT_EQ(XLDddGetFontItem(courier.get(), 2, &length, &kind, &value), kXLDddOk);
    // Kind 10 carries 4 bytes in the item's slot, so they are copied into a 32-bit number.
    std::memcpy(&number, value, 4);
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(number, 600u);
    EXPECT_EQ(XLDddGetByOrdinal(false, &m_data->keys, &m_data->values, kXLDddNodeFont, 5, &node),
              kXLDddNotFound);
}

// The effective read: the engine's value with its rules, the failure value for what the
// tables do not know.
TEST(XLEffectiveParamTest, EffectiveValues)
{
    // The context is zeroed except for both magic fields and the colour flag, and its overrides
    // are initialised before the first read.
    XLPDEV pdev{};
    pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
    pdev.colorDevice = 1;
    XLInitParamOverrides(&pdev, false);
    EXPECT_EQ(XLGetEffectiveParam(&pdev, 392, 4, 4), 0u);
    EXPECT_EQ(XLGetEffectiveParam(&pdev, 20, 2, 2), 600u);
    EXPECT_EQ(XLGetEffectiveParam(&pdev, 289, 3, 2), kXLParamUnavailable);
    EXPECT_EQ(XLGetEffectiveParam(&pdev, 29999, 3, 2), kXLParamUnavailable);
    // A text comes back as a pointer packed in the integer; it is compared while the context is
    // still alive.
    const auto* text = reinterpret_cast<const WCHAR*>(XLGetEffectiveParam(&pdev, 259, 6, 8));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"PLV Aurora C4530 MFP");
    // Without a printer there is no record, and freeing null must do nothing, as TearDown relies
    // on.
    EXPECT_EQ(XLLoadDeviceData(nullptr), nullptr);
    XLFreeDeviceData(nullptr);
}

} // namespace
