#include "render/engine/text/XLFontSubst.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/text/XLDeviceFonts.h"
#include "render/engine/text/XLFontDownload.h"
#include "render/engine/text/XLText.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/memory.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A substitution table of the tests' own: pairs of texts, ended by an empty one.
struct CTableFree
{
    void operator()(XLFontSubTable* t) const { std::free(t); }
};
std::unique_ptr<XLFontSubTable, CTableFree> Table(const std::u16string& pairs)
{
    const size_t bytes = pairs.size() * sizeof(WCHAR);
    auto* t = static_cast<XLFontSubTable*>(std::calloc(1, sizeof(XLFontSubTable) + bytes));
    t->bytes = static_cast<DWORD>(bytes);
    std::memcpy(t->text, pairs.data(), bytes);
    return std::unique_ptr<XLFontSubTable, CTableFree>(t);
}

const XLSubstEntry kEntries[] = {
    {u"Helv", 0x21, 0, 400, 0},        {u"Courier", 0x30, 0, 400, 0},    {u"Times Roman", 0x11, 0, 400, 0},
    {u"Helvetica", 0x21, 128, 400, 0}, {u"Helvetica", 0x21, 0, 400, 1},  {u"Helvetica", 0x21, 0, 400, 0},
    {u"Helvetica", 0x21, 0, 700, 0},   {u"平成明朝", 0x11, 128, 400, 0},
};
constexpr WORD kCount = static_cast<WORD>(std::size(kEntries));

XLSubstFace Face(const WCHAR* name, BYTE charSet = 0, BYTE pitch = 0x22, WORD weight = 400,
                 USHORT selection = 0)
{
    return XLSubstFace{name, charSet, pitch, weight, selection, false};
}

// The matchers over the table's substitutes and the scoring.
TEST(XLFontSubstTest, Matchers)
{
    XLUseFullAliasTable();
    const auto table = Table(u"Arial\0Helvetica\0Courier New\0Courier\0Lost\0Nowhere\0\0"s);
    struct Row
    {
        const char* name;
        XLSubstFace face;
        bool byFamily;
        int code;
        WORD index;
    } rows[] = {
        // Among the four named Helvetica: the Latin ones, then the upright one of the face's
        // weight.
        {"table, upright regular", Face(u"Arial"), false, kXLMatchFound, 5},
        {"table, upright bold", Face(u"Arial", 0, 0x22, 700), false, kXLMatchFound, 6},
        {"table, italic", Face(u"Arial", 0, 0x22, 400, FM_SEL_ITALIC), false, kXLMatchFound, 4},
        {"table, double-byte face", Face(u"Arial", 128), false, kXLMatchFound, 3},
        {"table, no such face", Face(u"Verdana"), false, kXLMatchNotFound, 0},
        {"table, substitute no entry has", Face(u"Lost"), false, kXLMatchNotFound, 0},
        {"table, character set of another group", Face(u"Courier New", 134), false, kXLMatchNotFound, 0},
        // By family a face finds some font however unlike it is.
        {"family, no similarity", Face(u"Wingbats", 77, 0x51, 100), true, kXLMatchFound, 0xFFFF},
        {"family, the table first", Face(u"Courier New"), true, kXLMatchFound, 1},
        // "Helv" and "Arial" are one alias group: 2 (and 16 for the character set) beat the
        // other Latin fonts' 1.
        {"family, aliases", Face(u"Helvetica"), true, kXLMatchFound, 0xFFFE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WORD index = 0xABCD;
        const int code = row.byFamily ? XLMatchByFamily(table.get(), &row.face, kCount, kEntries, &index)
                                      : XLMatchByTable(table.get(), &row.face, kCount, kEntries, &index);
        EXPECT_EQ(code, row.code);
        if (row.code == kXLMatchFound && row.index < 0xFFFE) {
            EXPECT_EQ(index, row.index);
        }
        if (row.code == kXLMatchFound) {
            EXPECT_LT(index, kCount);
        }
    }
    // Bad input and a broken entry list.
    WORD index = 0;
    const XLSubstFace arial = Face(u"Arial");
    EXPECT_EQ(XLMatchByTable(nullptr, &arial, kCount, kEntries, &index), kXLMatchBadInput);
    EXPECT_EQ(XLMatchByTable(table.get(), &arial, 0, kEntries, &index), kXLMatchNotFound);
    const XLSubstFace empty = Face(u"");
    EXPECT_EQ(XLMatchByTable(table.get(), &empty, kCount, kEntries, &index), kXLMatchNotFound);
    const XLSubstEntry unnamed[] = {{u"Helvetica", 0x21, 0, 400, 0}, {nullptr, 0, 0, 0, 0}};
    EXPECT_EQ(XLMatchByTable(table.get(), &arial, 2, unnamed, &index), kXLMatchBadInput);
}

// The alias step: a group member 2, another name 1, the same name outside any group 4; a
// vertical face scores nothing against horizontal fonts; during a job only the Latin groups count.
TEST(XLFontSubstTest, NameAliases)
{
    const XLSubstEntry entries[] = {{u"Helv", 0, 0, 0, 0},        {u"Courier", 0, 0, 0, 0},
                                    {u"Plv Sans", 0, 0, 0, 0},    {u"平成明朝", 0, 128, 0, 0},
                                    {u"@平成明朝", 0, 128, 0, 0}, {u"", 0, 0, 0, 0}};
    struct Row
    {
        const char* name;
        bool latin;
        const WCHAR* face;
        std::vector<int> scores;
    } rows[] = {
        {"Arial, full table", false, u"Arial", {2, 1, 1, 1, 0, 0}},
        {"Arial, Latin table", true, u"Arial", {2, 1, 1, 1, 0, 0}},
        {"Helvetica, Latin table", true, u"Helvetica", {2, 1, 1, 1, 0, 0}},
        {"an unknown face named like a font", false, u"Plv Sans", {1, 1, 4, 1, 0, 0}},
        {"Japanese face, full table", false, u"ＭＳ 明朝", {1, 1, 1, 2, 0, 0}},
        {"Japanese face during a job", true, u"ＭＳ 明朝", {1, 1, 1, 1, 0, 0}},
        {"vertical face", false, u"@ＭＳ 明朝", {0, 0, 0, 0, 2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.latin)
            XLUseLatinAliasTable();
        else
            XLUseFullAliasTable();
        BYTE scores[6] = {};
        const XLSubstFace face = Face(row.face);
        XLScoreNameAliases(&face, 6, entries, scores);
        EXPECT_EQ(std::vector<int>(scores, scores + 6), row.scores);
    }
    XLUseLatinAliasTable();
    WCHAR* name = nullptr;
    EXPECT_EQ(XLAliasList(1, 0, 0, &name), 3);
    ASSERT_EQ(XLAliasList(2, 2, 5, &name), 1);
    EXPECT_EQ(std::u16string(name), u"Times");
    XLFreeBuffer(name);
    EXPECT_EQ(XLAliasList(2, 0, 9, &name), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(XLAliasList(2, 3, 0, &name), 0);
    XLUseFullAliasTable();
    EXPECT_EQ(XLAliasList(1, 0, 0, &name), 15);
}

// The family step: pitch, family and the Swiss face's roman and modern lists; the style step.
TEST(XLFontSubstTest, FamilyAndStyle)
{
    const XLSubstEntry entries[] = {
        {u"a", 0x21, 0, 400, 0}, {u"b", 0x20, 0, 400, 0}, {u"c", 0x11, 0, 400, 0}, {u"d", 0x31, 0, 400, 0}};
    BYTE scores[4] = {};
    const XLSubstFace garamond = Face(u"Garamond", 0, 0x22);
    XLScoreFamily(&garamond, 4, entries, scores, 0);
    EXPECT_EQ(std::vector<int>(scores, scores + 4), (std::vector<int>{24, 8, 20, 16}));
    BYTE modern[4] = {};
    const XLSubstFace arialBlack = Face(u"Arial Black", 0, 0x22);
    XLScoreFamily(&arialBlack, 4, entries, modern, 0);
    EXPECT_EQ(modern[3], 20);
    BYTE fixed[4] = {};
    const XLSubstFace mono = Face(u"Mono", 0, 0x31);
    XLScoreFamily(&mono, 4, entries, fixed, 0);
    EXPECT_EQ(fixed[1], 16); // a bit 0 clear entry is fixed pitch
    const XLSubstEntry styles[] = {{u"a", 0, 0, 400, 1}, {u"b", 0, 0, 400, 0}, {u"c", 0, 0, 900, 0}};
    BYTE s[3] = {};
    XLSubstFace italic = Face(u"x", 0, 0x22, 400, 0);
    italic.simulatedItalic = true;
    XLScoreStyle(&italic, 3, styles, s, 0);
    EXPECT_EQ(std::vector<int>(s, s + 3), (std::vector<int>{97, 85, 50}));
}

// The choice for a TrueType face on the sample model: parameter 17 must be 3; 292 = 2 takes the
// table only (a face missing from it is downloaded), 292 = 0 always gives some font.
TEST(XLFontSubstTest, SampleModelSubstitution)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    auto override = [&](WORD id, DWORD value) {
        for (XLParamOverride& o : pdev->overrides)
            if (o.id == id) {
                o.active = 1;
                o.value = value;
            }
    };
    const XFORML x{0.05f, 0, 0, 0.05f, 0, 0};
    const std::string folder = "/usr/share/fonts/truetype/dejavu/";
    struct Face
    {
        const char* file;
        const WCHAR* name;
        FLONG simulations;
    };
    auto font = [&](const Face& f) {
        return std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)>(
            PlvFontCreate((folder + f.file).c_str(), f.name, x, FO_TYPE_TRUETYPE | f.simulations, 7),
            PlvFontDelete);
    };
    struct Row
    {
        const char* name;
        DWORD p17, p292;
        Face face;
        WORD index;
    } rows[] = {
        {"table: sans", 3, 2, {"DejaVuSans.ttf", u"DejaVu Sans", 0}, 1},
        {"table: bold sans", 3, 2, {"DejaVuSans-Bold.ttf", u"DejaVu Sans", 0}, 2},
        {"table: serif, not listed, downloaded", 3, 2, {"DejaVuSerif.ttf", u"DejaVu Serif", 0}, 0xFFFF},
        {"table: mono", 3, 2, {"DejaVuSansMono.ttf", u"DejaVu Sans Mono", 0}, 0},
        {"table: not listed, downloaded", 3, 2, {"DejaVuSans.ttf", u"Plv Missing", 0}, 0xFFFF},
        {"scoring: not listed, some font", 3, 0, {"DejaVuSans.ttf", u"Plv Missing", 0}, 0xFFFE},
        {"TrueType downloaded", 2, 0, {"DejaVuSans.ttf", u"DejaVu Sans", 0}, 0xFFFF},
        {"switched off", 3, 1, {"DejaVuSans.ttf", u"DejaVu Sans", 0}, 0xFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        override(17, row.p17);
        override(292, row.p292);
        auto f = font(row.face);
        ASSERT_NE(f, nullptr);
        WORD index = 0xABCD;
        ASSERT_EQ(XLFindSubstituteDeviceFont(pdev, f.get(), &index), 0);
        if (row.index == 0xFFFE) {
            EXPECT_LT(index, pdev->deviceFonts->allCount);
        } else {
            EXPECT_EQ(index, row.index);
        }
    }
}

// A TrueType face printed in a device font takes the device font's codes, whatever the
// system's ANSI code page is: with 932 the Latin letters keep their Latin codes (932 would give
// no "é" at all, so the run would be downloaded).
TEST(XLFontSubstTest, SubstitutedTextTakesTheDeviceFontsCodes)
{
    PlvSetSetting("AnsiCodePage", "932");
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    const XFORML x{0.05f, 0, 0, 0.05f, 0, 0};
    std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)> font(
        PlvFontCreate("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"DejaVu Sans", x, FO_TYPE_TRUETYPE, 7),
        PlvFontDelete);
    ASSERT_NE(font, nullptr);
    WCHAR chars[] = {u'\u00E9', u'A', u'\u00FC'};
    int kind = kXLFontDevice;
    XLMapDeviceFontChars(pdev, font.get(), 3, &kind, chars, 1);
    PlvClearSetting("AnsiCodePage");
    EXPECT_EQ(kind, kXLFontDevice);
    EXPECT_EQ(std::vector<WCHAR>(chars, chars + 3), (std::vector<WCHAR>{0xE9, 0x41, 0xFC}));
}

} // namespace
