#include "render/engine/params/param_engine.h"

#include "render/engine/XLPDEV.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A context without a plug-in PDEV: every value comes from the images, the rules and the
// neutral values.
XLPDEV ImagesOnlyContext(BYTE colorDevice)
{
    XLPDEV pdev{};
    pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
    pdev.colorDevice = colorDevice;
    XLInitParamOverrides(&pdev, false);
    return pdev;
}

std::u16string TextOf(XLPDEV* pdev, WORD id)
{
    return reinterpret_cast<const WCHAR*>(static_cast<uintptr_t>(XLGetParam(pdev, id, kXLTypeText)));
}

// The images and the rules, for the colour image (colour byte 2, and 0 or 18 alike) and the
// monochrome one (colour byte 1).
TEST(XLParamEngineTest, ImagesOnlyValuesAndRules)
{
    struct Row
    {
        const char* name;
        WORD id;
        WORD type;
        UINT64 colour;
        UINT64 monochrome;
    } rows[] = {
        // One byte in the image, exchanged as 16 bits: its neighbour 265 (3) stays out.
        {"264 zero-extended", 264, kXLTypeUShort, 1, 1},
        {"265 beside it", 265, kXLTypeUShort, 3, 3},
        {"270 output colour", 270, kXLTypeUShort, 0, 1},
        {"dmColor", 15, kXLTypeShort, 2, 1},
        {"print quality", 20, kXLTypeShort, 600, 600},
        // 293 is 2 in the colour image and 0 in the monochrome one.
        {"287 under ICM 2 and 0", 287, kXLTypeUShort, 2, 0},
        {"288 under ICM 2 and 0", 288, kXLTypeUShort, 2, 0},
        // 454 stands only under black and white; 455 has no rule.
        {"454 under 270", 454, kXLTypeByte, 0, 7},
        {"455", 455, kXLTypeByte, 7, 0},
        // No image default for fixed quality; its rule refuses it under black and white.
        {"392 neutral", 392, kXLTypeLong, 0, 0},
        // 346 stands at 600 dpi; 8205 keeps its value while 336 is 0.
        {"346 at 600 dpi", 346, kXLTypeByte, 1, 1},
        {"8205 while 336 = 0", 8205, kXLTypeULong, 0x2000000, 0x2000000},
        // Bits have no image default: the neutral value.
        {"bit 1335", 1335, kXLTypeFlag, 0, 0},
        {"block 1 version", 1793, kXLTypeUShort, 25152, 25152},
        {"model identifier", 5137, kXLTypeUShort, 0x0C40, 0x0C48},
        // Outside the tables: nothing, whatever the type.
        {"289 has no entry", 289, kXLTypeUShort, 0, 0},
        {"unknown as text", 29999, kXLTypeText, 0, 0},
        {"type 7", 20, kXLTypeUnused, 0, 0},
    };
    for (const BYTE colorDevice : {BYTE(0), BYTE(1), BYTE(2), BYTE(18)}) {
        XLPDEV pdev = ImagesOnlyContext(colorDevice);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " colour byte " + std::to_string(colorDevice));
            EXPECT_EQ(XLGetParam(&pdev, row.id, row.type), colorDevice == 1 ? row.monochrome : row.colour);
        }
    }
    EXPECT_EQ(XLGetParam(nullptr, 20, kXLTypeShort), 0u);
}

// What the lookup refuses, and the widths of what it finds.
TEST(XLParamEngineTest, LookupAndReadWidths)
{
    XLPDEV pdev = ImagesOnlyContext(2);
    XLParamInfo info{};
    EXPECT_FALSE(XLLookupParam(&pdev, 289, &info));  // in a range, no entry
    EXPECT_FALSE(XLLookupParam(&pdev, 1000, &info)); // in no range
    EXPECT_FALSE(XLLookupParam(&pdev, 0, &info));
    ASSERT_TRUE(XLLookupParam(&pdev, 264, &info));
    EXPECT_EQ(info.type, kXLTypeUShort);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.storageType, kXLTypeByte);
    ASSERT_TRUE(XLLookupParam(&pdev, 304, &info));
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.capacity, 92);

    // The table decides with length 0; an unknown identifier reads as 16 bits of width 0.
    WORD type = 0;
    DWORD length = 0;
    BYTE value[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_EQ(XLReadParam(20, &pdev, &type, &length, value), kXLParamOk);
    EXPECT_EQ(type, kXLTypeShort);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(value[0] | value[1] << 8, 600);
    type = 0;
    length = 0;
    ASSERT_EQ(XLReadParam(29999, &pdev, &type, &length, value), kXLParamOk);
    EXPECT_EQ(type, kXLTypeUShort);
    // A caller-given width stands: a neutral value of the two outside identifiers is 10000.
    type = kXLTypeLong;
    length = 4;
    ASSERT_EQ(XLReadParam(29244, &pdev, &type, &length, value), kXLParamOk);
    DWORD number = 0;
    std::memcpy(&number, value, 4);
    EXPECT_EQ(number, 10000u);
    // A LOGFONT is delivered as zeros; a text from the image with its size.
    type = 0;
    length = 0;
    ASSERT_EQ(XLReadParam(304, &pdev, &type, &length, value), kXLParamOk);
    EXPECT_EQ(type, kXLTypeLogFont);
    EXPECT_EQ(std::memcmp(value, "\0\0\0\0\0\0\0\0", 8), 0);
    type = 0;
    length = 0;
    ASSERT_EQ(XLReadParam(259, &pdev, &type, &length, value), kXLParamOk);
    EXPECT_EQ(type, kXLTypeText);
    EXPECT_EQ(length, 2 * std::u16string(u"PLV Aurora C4530 MFP").size() + 2);
    EXPECT_EQ(TextOf(&pdev, 259), u"PLV Aurora C4530 MFP");
    EXPECT_EQ(TextOf(&pdev, 19), u"A4");
    // A text that has no value anywhere is the empty text, not a failure.
    EXPECT_EQ(TextOf(&pdev, 297), u"");
}

// A captured value is delivered as captured, in the width of its type (or the caller's 1 to 4
// bytes), and passes no rule; the others are read live.
TEST(XLParamEngineTest, CapturedValuesComeFirst)
{
    XLPDEV pdev = ImagesOnlyContext(2);
    XLInitParamOverrides(&pdev, true);
    EXPECT_TRUE(pdev.stateFlags & kXLStateOverridesCaptured);
    for (const XLParamOverride* o = pdev.overrides; o->id; ++o) EXPECT_EQ(o->active, 1u) << o->id;
    EXPECT_EQ(pdev.overrides[kXLOverrideCount].id, 0);
    // The captured print quality of 300 dpi: 346 (not captured by this hand) reads 0, and a
    // captured 454 stands even under colour output.
    for (XLParamOverride& o : pdev.overrides) {
        if (o.id == 20) o.value = 300;
        if (o.id == 454) o.value = 5;
    }
    EXPECT_EQ(XLGetParam(&pdev, 20, kXLTypeShort), 300u);
    EXPECT_EQ(XLGetParam(&pdev, 454, kXLTypeByte), 5u);
    WORD type = 0;
    DWORD length = 3;
    BYTE value[8] = {};
    ASSERT_EQ(XLReadParam(20, &pdev, &type, &length, value), kXLParamOk);
    EXPECT_EQ(type, kXLTypeShort);
    EXPECT_EQ(length, 3u);
    length = 0;
    ASSERT_EQ(XLReadParam(270, &pdev, &type, &length, value), kXLParamOk);
    EXPECT_EQ(type, kXLTypeByte);
    EXPECT_EQ(length, 1u);
    // Not captured: read live, with the rule on the captured governing value.
    pdev.overrides[4].active = 0; // 346
    EXPECT_EQ(XLGetParam(&pdev, 346, kXLTypeByte), 0u);
    // A capture without the flag copies the template back and clears the flag.
    XLInitParamOverrides(&pdev, false);
    EXPECT_FALSE(pdev.stateFlags & kXLStateOverridesCaptured);
    EXPECT_EQ(XLGetParam(&pdev, 20, kXLTypeShort), 600u);
    XLInitParamOverrides(nullptr, true);
}

// Stores need a settings model; a text or a LOGFONT is never reported stored.
TEST(XLParamEngineTest, StoresWithoutAModelFail)
{
    XLPDEV pdev = ImagesOnlyContext(2);
    const DWORD value = 3;
    EXPECT_EQ(XLSetParam(12, &pdev, &value), kXLParamNoValue);
    EXPECT_EQ(XLSetParam(259, &pdev, &value), kXLParamNoValue);
    EXPECT_EQ(XLSetParam(304, &pdev, &value), kXLParamNoValue);
    EXPECT_EQ(XLSetParam(289, &pdev, &value), kXLParamNoValue);
    EXPECT_EQ(XLSetParam(12, &pdev, nullptr), kXLParamNoValue);
}

// The neutral values and the rules on their own.
TEST(XLParamEngineTest, NeutralValues)
{
    struct Row
    {
        WORD id, type;
        DWORD width;
        bool has;
        DWORD length;
        DWORD value;
    } rows[] = {
        {270, kXLTypeUShort, 2, true, 2, 1},        {29245, kXLTypeLong, 0, true, 4, 10000},
        {29244, kXLTypeShort, 2, true, 2, 10000},   {12, kXLTypeShort, 2, true, 2, 0},
        {346, kXLTypeByte, 1, true, 1, 0},          {1335, kXLTypeFlag, 4, true, 4, 0},
        {306, kXLTypeLogFontMember, 4, true, 4, 0}, {259, kXLTypeText, 8, false, 0, 0},
        {304, kXLTypeLogFont, 8, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        BYTE value[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        DWORD length = 99;
        ASSERT_EQ(XLNeutralParamValue(row.id, row.type, row.width, value, &length), row.has);
        if (!row.has) continue;
        EXPECT_EQ(length, row.length);
        DWORD number = 0;
        std::memcpy(&number, value, length);
        EXPECT_EQ(number, row.value);
    }
}

} // namespace
