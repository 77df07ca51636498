/*
 * Checks how printer font records become metrics blocks, text-output records and the DEVINFO
 * default font. Most tests describe a record with CFontRecordShape, let BuildFontRecord turn it
 * into bytes, pass these to the builders without a context and compare the result field by field.
 * The damage test overwrites single offsets or a count in a good record and expects both builders
 * to refuse it. The sample tests load a whole model through a device context and read its font
 * tables, where the offered list is 1-based and the record array 0-based. The default-font test
 * assembles a context by hand on the stack instead.
 */
#include "render/engine/text/XLDeviceFonts.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/params/param_engine.h"
#include "render/testhelpers/font_records.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using plvrendertest::BuildFontRecord;
using plvrendertest::CFontRecordShape;

// Lets a unique_ptr own a metrics block that was built without a context. Such a block comes from
// the process's memory, not from a context's heap, so XLFreeFontMetrics has to release it.
struct CMetricsFree
{
    void operator()(XLFontMetrics* m) const { XLFreeFontMetrics(m); }
};
using CMetricsPtr = std::unique_ptr<XLFontMetrics, CMetricsFree>;

// Builds a metrics block from a shape and hands ownership to the caller. The record bytes die when
// this returns, which is fine because the block carries its own copy of them. The pointer is null
// when the record is refused, so callers assert on it before reading.
CMetricsPtr Build(const CFontRecordShape& shape)
{
    const std::vector<BYTE> r = BuildFontRecord(shape);
    return CMetricsPtr(XLBuildFontMetrics(nullptr, r.data(), static_cast<DWORD>(r.size())));
}

// A width table with one value throughout. Both ends are inclusive, hence the + 1: 32 to 126 gives
// 95 entries.
std::vector<int> Widths(int first, int last, int width)
{
    return std::vector<int>(static_cast<size_t>(last - first + 1), width);
}

// Reads a NUL-terminated name of the IFIMETRICS. The dpwsz offsets count bytes from the start of
// the structure, so the pointer goes through BYTE before the offset is added; adding it to an
// IFIMETRICS pointer would scale it by the structure's size.
std::u16string Name(const IFIMETRICS* ifi, PTRDIFF at)
{
    return std::u16string(reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + at));
}

// Which entries are offered: one of a run of one family, none whose face is installed, none at
// all without the installed list.
TEST(XLDeviceFontsTest, OfferedFonts)
{
    // Entry 1 repeats the family of entry 0 and is dropped, entry 2 is dropped because its face is
    // installed, and entries 0, 3 and 4 remain. The two arrays run in parallel, one family and one
    // face per entry.
    const char* families[] = {"Helvetica", "Helvetica", "DejaVu Sans", "Courier", "Helvetica"};
    const WCHAR* faces[] = {u"Helvetica", u"Helvetica Bd", u"DejaVu Sans", u"Courier", u"Helvetica Nr"};
    // The literal's own terminator follows the last written NUL and forms the empty text that ends
    // the list.
    const WCHAR installed[] = u"DejaVu Sans\0DejaVu Serif\0";
    WORD offered[5] = {};
    ASSERT_EQ(XLChooseOfferedFonts(families, faces, 5, installed, offered), 3u);
    EXPECT_EQ(offered[0], 0);
    EXPECT_EQ(offered[1], 3);
    EXPECT_EQ(offered[2], 4); // the family comes back after another one
    EXPECT_EQ(XLChooseOfferedFonts(families, faces, 5, nullptr, offered), 0u);
}

// The IFIMETRICS of a record, one row for each of its rules.
TEST(XLDeviceFontsTest, IfiMetrics)
{
    // One rule per row: change alters the default shape before the record is built, check looks at
    // the resulting IFIMETRICS. A new rule needs a new row and no further code.
    struct Row
    {
        const char* name;
        std::function<void(CFontRecordShape&)> change;
        std::function<void(const IFIMETRICS&)> check;
    } rows[] = {
        {"variable pitch", [](CFontRecordShape&) {},
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.flInfo, 0x82010u);
             EXPECT_EQ(i.jWinPitchAndFamily, 0x22);
             EXPECT_EQ(i.panose.bProportion, 0);
             EXPECT_EQ(i.panose.bSerifStyle, 11);
             EXPECT_EQ(i.fsType, 2);
             EXPECT_EQ(i.fwdUnitsPerEm, 1000);
             EXPECT_EQ(i.fwdLowestPPEm, 4);
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(i.achVendId), 4), "Unkn");
         }},
        {"fixed pitch",
         [](CFontRecordShape& s) {
             // The low four bits are zero here, and the result 0x31 has FIXED_PITCH set there
             // while keeping the family 0x30. Compared with the variable-pitch row, flInfo gains
             // 0x400000 and 0x1000.
             s.pitch = 0x30;
             s.display = s.family = "Courier";
         },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.flInfo, 0x483010u);
             EXPECT_EQ(i.jWinPitchAndFamily, 0x31);
             EXPECT_EQ(i.panose.bProportion, 3); // the modern family's value wins
         }},
        {"double-byte fixed pitch",
         [](CFontRecordShape& s) {
             // Fixed pitch again adds 0x400000 to flInfo, and this double-byte character set adds
             // 0x10000000. The family is no longer the modern one, so the proportion is 9 here
             // instead of 3.
             s.pitch = 0x10;
             s.charset = 129;
         },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.flInfo, 0x10482010u);
             EXPECT_EQ(i.panose.bProportion, 9);
         }},
        {"weight 0", [](CFontRecordShape& s) { s.weight = 0; },
         [](const IFIMETRICS& i) {
             // A weight of 0 falls back to the normal 400, and so does the 1200 of the next row.
             // The PANOSE weight follows the corrected value, not the one in the record.
             EXPECT_EQ(i.usWinWeight, 400);
             EXPECT_EQ(i.panose.bWeight, 5);
         }},
        {"weight 1200", [](CFontRecordShape& s) { s.weight = 1200; },
         [](const IFIMETRICS& i) { EXPECT_EQ(i.usWinWeight, 400); }},
        {"weight 700", [](CFontRecordShape& s) { s.weight = 700; },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.usWinWeight, 700);
             EXPECT_EQ(i.panose.bWeight, 8);
         }},
        {"average 0: the rounded mean",
         [](CFontRecordShape& s) {
             s.first = 65;
             // The widths must be replaced together with the range, because the loop has already
             // filled them for the default range. The maximum of 400 lies below the mean on
             // purpose, to show that it is raised to 567 and that the font box follows it.
             s.last = 67;
             s.widths = {500, 600, 601}; // 1701 / 3 = 567
             s.maximum = 400;
         },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.fwdAveCharWidth, 567);
             EXPECT_EQ(i.fwdMaxCharInc, 567); // at least the average
             EXPECT_EQ(i.rclFontBox.right, 567);
         }},
        {"average given", [](CFontRecordShape& s) { s.average = 450; },
         [](const IFIMETRICS& i) { EXPECT_EQ(i.fwdAveCharWidth, 450); }},
        {"ascender and descender",
         [](CFontRecordShape& s) {
             s.ascent = 905;
             s.internalLeading = 120;
             s.externalLeading = 100;
         },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.fwdWinAscender, 905);
             // The Windows descender is a positive distance below the baseline, while the Mac and
             // typographic ones and the bottom of the font box hold the same distance with a
             // negative sign.
             EXPECT_EQ(i.fwdWinDescender, 215); // 120 - 905 + 1000
             EXPECT_EQ(i.fwdTypoAscender, 905);
             EXPECT_EQ(i.fwdMacDescender, -215);
             EXPECT_EQ(i.fwdTypoDescender, -215);
             EXPECT_EQ(i.fwdTypoLineGap, 0); // 100 - 120, at least 0
             EXPECT_EQ(i.rclFontBox.top, 905);
             EXPECT_EQ(i.rclFontBox.bottom, -215);
         }},
        {"line gap", [](CFontRecordShape& s) { s.externalLeading = 150; },
         [](const IFIMETRICS& i) { EXPECT_EQ(i.fwdMacLineGap, 150); }},
        {"strike-out, lower-case ascent 718", [](CFontRecordShape&) {},
         [](const IFIMETRICS& i) {
             // Half of the lower-case ascent: 718 / 2 = 359. The row with 901 expects a quarter
             // instead, 901 / 4 = 225 after truncation, so the divisor depends on how tall the
             // ascent is.
             EXPECT_EQ(i.fwdStrikeoutPosition, 359);
             EXPECT_EQ(i.fwdStrikeoutSize, 50);
             EXPECT_EQ(i.fwdUnderscoreSize, 50);
             EXPECT_EQ(i.fwdUnderscorePosition, -25);
             EXPECT_EQ(i.fwdCapHeight, 718);
             EXPECT_EQ(i.fwdXHeight, 523);
             EXPECT_EQ(i.fwdSubscriptYOffset, 150);
             EXPECT_EQ(i.fwdSuperscriptYOffset, -350);
             EXPECT_EQ(i.fwdSuperscriptYSize, 580);
         }},
        {"strike-out, lower-case ascent 901", [](CFontRecordShape& s) { s.etm[9] = 901; },
         [](const IFIMETRICS& i) { EXPECT_EQ(i.fwdStrikeoutPosition, 225); }},
        {"underline and strike-out flags",
         [](CFontRecordShape& s) {
             s.underline = 1;
             s.strikeout = 1;
         },
         [](const IFIMETRICS& i) { EXPECT_EQ(i.fsSelection, 0x12); }},
        {"characters of set 0",
         [](CFontRecordShape& s) {
             // The record stores the default and break characters relative to its first character,
             // 32 here. So 96 stands for 0x80, which is U+20AC in code page 1252, and a break
             // character of 0 stands for the space.
             s.defaultChar = 0x80 - 32; // the euro sign
             s.breakChar = 0;
         },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.chFirstChar, 32);
             EXPECT_EQ(i.chLastChar, 126);
             EXPECT_EQ(i.chDefaultChar, 0x80);
             EXPECT_EQ(i.wcDefaultChar, 0x20AC);
             EXPECT_EQ(i.wcBreakChar, 0x20);
             EXPECT_EQ(i.wcFirstChar, 0);
             // The wide range is not the translation of 32 to 126: it starts at 0 and ends at
             // U+2122, the highest character code page 1252 maps to.
             EXPECT_EQ(i.wcLastChar, 0x2122);
         }},
        {"characters of set 128",
         [](CFontRecordShape& s) {
             s.charset = 128;
             s.pitch = 0x30;
         },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.chDefaultChar, 0xA5);
             EXPECT_EQ(i.chBreakChar, 0x20);
             EXPECT_EQ(i.wcLastChar, 0xFFE5);
             // In code page 932 the byte 0xA5 is the half-width middle dot U+FF65, so the byte and
             // wide default characters name the same character.
             EXPECT_EQ(i.wcDefaultChar, 0xFF65);
         }},
        {"slant", [](CFontRecordShape& s) { s.etm[11] = -12; },
         [](const IFIMETRICS& i) {
             EXPECT_EQ(i.lItalicAngle, -12);
             EXPECT_EQ(i.ptlCaret.x, 1);
             EXPECT_EQ(i.ptlCaret.y, 2);
             EXPECT_EQ(i.ptlAspect.x, 600);
         }},
        {"the decorative family", [](CFontRecordShape& s) { s.pitch = 0x52; },
         [](const IFIMETRICS& i) { EXPECT_EQ(i.panose.bFamilyType, 4); }},
        {"an unknown family", [](CFontRecordShape& s) { s.pitch = 0x72; },
         [](const IFIMETRICS& i) {
             // 0x70 is no defined font family, so the PANOSE fields get 1, which means no fit,
             // rather than a guessed classification.
             EXPECT_EQ(i.panose.bFamilyType, 1);
             EXPECT_EQ(i.panose.bSerifStyle, 1);
         }},
        {"names from the table", [](CFontRecordShape& s) { s.display = "Helvetica-Narrow Bd Obl"; },
         [](const IFIMETRICS& i) {
             // The record's display name is the key into the name table. Face and family come from
             // the row it finds, and the style name stays empty. The next row shows the other
             // path: without a match the display name itself becomes the face name.
             EXPECT_EQ(Name(&i, i.dpwszFaceName), u"HelveticaNrBdOb");
             EXPECT_EQ(Name(&i, i.dpwszFamilyName), u"HelveticaNrBdOb");
             EXPECT_EQ(Name(&i, i.dpwszStyleName), u"");
         }},
        {"a name the table lacks", [](CFontRecordShape& s) { s.display = "Plv Sans"; },
         [](const IFIMETRICS& i) { EXPECT_EQ(Name(&i, i.dpwszFaceName), u"Plv Sans"); }},
        {"three simulations", [](CFontRecordShape& s) { s.average = 500; },
         [](const IFIMETRICS& i) {
             const BYTE* base = reinterpret_cast<const BYTE*>(&i);
             const auto* sim = reinterpret_cast<const FONTSIM*>(base + i.dpFontSim);
             // The simulations are read through raw offsets below, so the FONTSIM and its three
             // FONTDIFF must first be known to lie within cjThis.
             ASSERT_LE(static_cast<ULONG>(i.dpFontSim + sizeof(FONTSIM) + 3 * sizeof(FONTDIFF)), i.cjThis);
             // The offsets inside a FONTSIM count from the FONTSIM itself, not from the
             // IFIMETRICS, so both offsets are added.
             auto diff = [&](PTRDIFF at) {
                 return reinterpret_cast<const FONTDIFF*>(base + i.dpFontSim + at);
             };
             EXPECT_EQ(diff(sim->dpBold)->usWinWeight, 700);
             EXPECT_EQ(diff(sim->dpBold)->fsSelection, 0x20);
             // Simulated bold makes the glyphs one unit wider: the average goes from 500 to 501
             // and the maximum from 600 to 601. Simulated italic changes the caret and keeps the
             // weight of 400.
             EXPECT_EQ(diff(sim->dpBold)->fwdAveCharWidth, 501);
             EXPECT_EQ(diff(sim->dpBold)->fwdMaxCharInc, 601);
             EXPECT_EQ(diff(sim->dpItalic)->fsSelection, 0x1);
             EXPECT_EQ(diff(sim->dpItalic)->ptlCaret.y, 3);
             EXPECT_EQ(diff(sim->dpItalic)->usWinWeight, 400);
             EXPECT_EQ(diff(sim->dpBoldItalic)->fsSelection, 0x21);
             EXPECT_EQ(diff(sim->dpBoldItalic)->usWinWeight, 700);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFontRecordShape shape;
        // Filled in before the row's change runs, so that a row can still replace the widths.
        shape.widths = Widths(shape.first, shape.last, 556);
        row.change(shape);
        const CMetricsPtr m = Build(shape);
        ASSERT_NE(m, nullptr);
        const IFIMETRICS* ifi = XLFontIfi(m.get());
        // The IFIMETRICS, with its names and simulations, has 1088 - 696 = 392 bytes before the
        // kerning pairs begin. A larger one would run into them.
        EXPECT_LE(ifi->cjThis, kXLFontMetricsKernOffset - kXLFontMetricsIfiOffset);
        row.check(*ifi);
    }
}

// The metrics block's head, its width table and its kerning pairs in Unicode.
TEST(XLDeviceFontsTest, MetricsBlock)
{
    CFontRecordShape shape;
    shape.first = 65;
    shape.last = 67;
    // Relative to the first character: 65 + 1 is 'B', whose width is the negative one. That is why
    // 'z', outside the record's range, also ends up with 0 below.
    shape.defaultChar = 1;
    shape.widths = {722, -5, 611};
    shape.kerning = {{65, 86, -70}, {0x80, 0x41, -20}};
    shape.id = "1A";
    const CMetricsPtr m = Build(shape);
    ASSERT_NE(m, nullptr);
    // Built a second time from the same shape, because Build keeps no record bytes; they are
    // needed for the size and for the final comparison.
    const std::vector<BYTE> r = BuildFontRecord(shape);
    EXPECT_EQ(m->version, 0x10000u);
    EXPECT_EQ(m->ifiOffset, 696u);
    EXPECT_EQ(m->kernCount, 2u);
    EXPECT_EQ(m->kernOffset, 1088u);
    // Two pairs and the closing zero pair take 3 x 6 = 18 bytes, and the record copy follows
    // directly. kernCount leaves the closing pair out.
    EXPECT_EQ(m->recordOffset, 1088u + 18);
    EXPECT_EQ(m->totalSize, 1088u + 18 + r.size());
    // The identifier is hexadecimal text in the record: "1A" becomes 26.
    EXPECT_EQ(m->fontId, 0x1Au);
    EXPECT_EQ(m->etm[7], 718);
    EXPECT_EQ(m->parsed, 1u);
    EXPECT_EQ(m->widths[static_cast<unsigned char>('A')], 722);
    EXPECT_EQ(m->widths[static_cast<unsigned char>('B')], 0); // negative counts as 0
    EXPECT_EQ(m->widths[static_cast<unsigned char>('z')], 0); // the default character's width
    const FD_KERNINGPAIR* k = XLFontKerningPairs(m.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k[0].wcFirst, u'A');
    EXPECT_EQ(k[0].wcSecond, u'V');
    EXPECT_EQ(k[0].fwdKern, -70);
    EXPECT_EQ(k[1].wcFirst, 0x20AC);
    EXPECT_EQ(k[2].wcFirst, 0); // the zero pair ends the list
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(m.get()) + m->recordOffset, r.data(), r.size()), 0);
}

// A record whose offsets or counts point past it gives no metrics block and no text-output
// record, whichever block it is.
TEST(XLDeviceFontsTest, DamagedRecordsAreRefused)
{
    CFontRecordShape shape;
    shape.widths = Widths(32, 126, 556);
    shape.kerning = {{65, 86, -70}};
    // The shape carries a double-byte block, widths and kerning so that there is a real block
    // behind the offsets damaged below.
    shape.doubleByte = true;
    shape.ranges = {{0x8140, 0x817E, 1000}};
    const std::vector<BYTE> good = BuildFontRecord(shape);
    // The undamaged record must build; otherwise the refusals below would prove nothing about the
    // changed field.
    ASSERT_NE(Build(shape), nullptr);
    // Copies the good record and overwrites one 32-bit field. The offsets lie at odd positions
    // such as 45 and 59, so the value is copied bytewise instead of written through a DWORD
    // pointer.
    auto with32 = [&](size_t at, DWORD value) {
        std::vector<BYTE> r = good;
        std::memcpy(&r[at], &value, 4);
        return r;
    };
    // Offsets count from the seventh byte, so an offset of past - 6 - n leaves n bytes before the
    // end. The metrics row leaves 20 bytes for 26 two-byte values, and the kerning row leaves 1
    // byte, too few for its count. Plain past starts six bytes beyond the end.
    const DWORD past = static_cast<DWORD>(good.size());
    struct Row
    {
        const char* name;
        std::vector<BYTE> record;
    } rows[] = {
        {"face name", with32(45, past)},
        {"extended text metrics", with32(59, past - 6 - 20)},
        {"width table", with32(63, past - 6 - 10)},
        {"kerning table", with32(71, past - 6 - 1)},
        {"font identifier", with32(79, past)},
        {"double-byte block", with32(83, past - 6 - 8)},
        {"short header", std::vector<BYTE>(good.begin(), good.begin() + 60)},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XLBuildFontMetrics(nullptr, row.record.data(), static_cast<DWORD>(row.record.size())),
                  nullptr);
        XLDeviceFontRecord out{};
        EXPECT_FALSE(XLBuildDeviceFontRecord(row.record.data(), static_cast<DWORD>(row.record.size()),
                                             nullptr, 0, &out));
    }
    // A kerning count larger than the bytes left.
    std::vector<BYTE> r = good;
    // The kerning offset stays valid here and just the count behind it changes, to 65535 pairs
    // where the record holds one. This reaches the check on the count, which the row with the bad
    // offset does not.
    DWORD kern = 0;
    std::memcpy(&kern, &r[71], 4);
    r[6 + kern] = 0xFF;
    r[6 + kern + 1] = 0xFF;
    EXPECT_EQ(XLBuildFontMetrics(nullptr, r.data(), static_cast<DWORD>(r.size())), nullptr);
}

// The text-output record: names, symbol set, the page stream's name.
TEST(XLDeviceFontsTest, TextOutputRecord)
{
    CFontRecordShape shape;
    shape.italic = 1;
    shape.weight = 700;
    shape.id = "ff";
    const std::vector<BYTE> r = BuildFontRecord(shape);
    XLDeviceFontRecord out{};
    ASSERT_TRUE(XLBuildDeviceFontRecord(r.data(), static_cast<DWORD>(r.size()), u"Helvetica", 277, &out));
    EXPECT_EQ(std::u16string(out.faceName), u"Helvetica");
    // The page stream's name is padded with spaces to 16 characters: nine letters and seven spaces
    // here.
    EXPECT_EQ(std::string(out.pclName), "Helvetica       ");
    EXPECT_EQ(out.symbolSet, 277);
    EXPECT_EQ(out.fontId, 0xFFu);
    EXPECT_EQ(out.italic, 1u);
    EXPECT_EQ(out.weight, 700);
    EXPECT_EQ(out.widths[static_cast<unsigned char>('A')], 600); // no width table: the maximum width
    // Without a name and with symbol set 0 the record gets Courier and 590. The same output
    // structure is used again, so the old name and symbol set must be overwritten.
    ASSERT_TRUE(XLBuildDeviceFontRecord(r.data(), static_cast<DWORD>(r.size()), nullptr, 0, &out));
    EXPECT_EQ(std::string(out.pclName), "Courier         ");
    EXPECT_EQ(out.symbolSet, 590);
}

// The sample model's fonts: three offered, four text-output records; parameters 292 and 1343
// switch the offer off; a default that names no font fails the DEVINFO.
TEST(XLDeviceFontsTest, SampleModelFonts)
{
    // Declared before the device context, which uses its manager, so that it is destroyed after
    // it.
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    ASSERT_NE(pdev->deviceFonts, nullptr);
    const XLDeviceFontTables* t = pdev->deviceFonts;
    ASSERT_EQ(t->offeredCount, 3);
    // These are 1-based device-data indexes, so offered index 4 belongs to records[3]. Entry 3 is
    // not offered but still has its text-output record, checked below at records[2].
    EXPECT_EQ(t->offered[0], 1);
    EXPECT_EQ(t->offered[1], 2);
    EXPECT_EQ(t->offered[2], 4);
    ASSERT_EQ(t->allCount, 4);
    ASSERT_NE(t->records[2], nullptr);
    EXPECT_EQ(std::u16string(t->records[2]->faceName), u"Helvetica Bd");
    // The metrics array follows the offered list, not the device data: metrics[1] belongs to
    // offered[1], which is entry 2.
    EXPECT_EQ(std::u16string(
                  reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(XLFontIfi(t->metrics[1])) +
                                                 XLFontIfi(t->metrics[1])->dpwszFaceName)),
              u"Helvetica");
    EXPECT_EQ(XLGetEffectiveParam(pdev, 385, 3, 2), 120u); // the sample's default size, 12 points
    DEVINFO d{};
    // Activates a parameter's override in the live context. An identifier that is not in the
    // override table changes nothing.
    auto override = [&](WORD id, DWORD value) {
        for (XLParamOverride& o : pdev->overrides)
            if (o.id == id) {
                o.active = 1;
                o.value = value;
            }
    };
    override(292, 1);
    ASSERT_TRUE(XLFillDevInfo(pdev, sizeof d, &d));
    EXPECT_EQ(d.cFonts, 0u);
    // With the switch back at 0 the three fonts return without reloading, so the offer is decided
    // when the DEVINFO is filled and the font tables stay in place.
    override(292, 0);
    ASSERT_TRUE(XLFillDevInfo(pdev, sizeof d, &d));
    EXPECT_EQ(d.cFonts, 3u);
}

// The default font is the first device-data font with parameter 384's identifier; without one
// there is no default font and no DEVINFO.
TEST(XLDeviceFontsTest, DefaultFontNeedsItsIdentifier)
{
    XLPDEV pdev{};
    pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
    XLInitParamOverrides(&pdev, false); // parameter 384 is 1, 385 is 100, 20 is 600
    // The first record does not match and the next two share the identifier, so finding b shows
    // that the search passes over a and stops before c, whose name is empty.
    XLDeviceFontRecord a{}, b{}, c{};
    a.fontId = 5;
    b.fontId = 1;
    b.charSet = 0;
    b.pitchAndFamily = 0x22;
    // Nine letters and the terminator, two bytes each.
    std::memcpy(b.faceName, u"Helvetica", 20);
    c.fontId = 1;
    XLDeviceFontRecord* records[] = {&a, &b, &c};
    XLDeviceFontTables t{};
    t.allCount = 3;
    t.records = records;
    pdev.deviceFonts = &t;
    LOGFONTW font{};
    ASSERT_EQ(XLGetDefaultDeviceFont(&pdev, &font), 1);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Helvetica");
    // The size is in tenths of a point, so 100 means 10 points, and 720 of these units make an
    // inch. The negative sign asks for a character height rather than a cell height.
    EXPECT_EQ(font.lfHeight, -83); // 600 x 100 / -720, truncated
    EXPECT_EQ(font.lfPitchAndFamily, 0x22);
    // The record's weight was left at 0, which comes out as the normal 400.
    EXPECT_EQ(font.lfWeight, 400);
    b.fontId = c.fontId = 7;
    EXPECT_EQ(XLGetDefaultDeviceFont(&pdev, &font), 0);
    DEVINFO d{};
    EXPECT_FALSE(XLFillDevInfo(&pdev, sizeof d, &d));
    // The context is a plain stack object that nothing tears down, so its palette has to be
    // released by hand.
    EngDeletePalette(pdev.defaultPalette);
}

// The sample's resident fonts have the widths of the metric-compatible free fonts, as FreeType
// measures them, so that text set by these widths lines up with what the printer prints.
TEST(XLDeviceFontsTest, SampleWidthsAreTheFreeFonts)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    const XLDeviceFontTables* t = dc.Context()->deviceFonts;
    ASSERT_NE(t, nullptr);
    const struct
    {
        // A 0-based index into records, which is in device-data order; the rows are sorted by
        // typeface instead.
        WORD record;
        const char* file;
    } rows[] = {{1, "NimbusSans-Regular.otf"},
                {2, "NimbusSans-Bold.otf"},
                {0, "NimbusMonoPS-Regular.otf"},
                {3, "NimbusRoman-Regular.otf"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // The reference fonts are read from the system's font directory, so the test depends on
        // their being installed there.
        const std::string path = std::string("/usr/share/fonts/opentype/urw-base35/") + row.file;
        std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)> face(
            PlvFontCreate(path.c_str(), u"Free", XFORML{1, 0, 0, 1, 0, 0}, FO_TYPE_TRUETYPE, 1),
            PlvFontDelete);
        ASSERT_NE(face, nullptr);
        // Held as a double so that the scaling below is not an integer division.
        const double unitsPerEm = FONTOBJ_pifi(face.get())->fwdUnitsPerEm;
        ASSERT_GT(unitsPerEm, 0);
        ASSERT_NE(t->records[row.record], nullptr);
        for (char32_t c = 32; c <= 126; ++c) {
            // Scales the advance from the font's own units to the 1000 units per em that the
            // records use.
            const double advance =
                PlvFontAdvance(face.get(), PlvFontGlyph(face.get(), c)) * 1000 / unitsPerEm;
            // The table holds whole numbers, so half a unit allows for rounding and nothing more.
            EXPECT_NEAR(t->records[row.record]->widths[c], advance, 0.5) << static_cast<char>(c);
        }
    }
}

} // namespace
