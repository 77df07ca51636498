/*
 * Checks the quality items in two ways. The table tests run one item per row on a set of options
 * and compare the whole text it writes. The last test installs a printer whose description has
 * constraint rules, sets up a CDeviceModelMgr on it and looks first at the header CPjlMaker makes,
 * then at single items after the quality has changed. This second way is needed for dimmed and
 * hidden features, whose levels come from the manager. There the order matters: levels change only
 * when they are computed again.
 */
#include "framework/jobheader/CPjlCommand_ImageQuality.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/jobheader/CPjlMaker.h"
#include "framework/jobheader/testhelpers/item_rows.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/testing/table_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::RunItem;
using plvtest::SetLine;

// Covers items that map one option to one word, with rows for unlisted options and for jobs in
// which an item must stay silent. RENDERMODE stands apart: it writes without any setting, and also
// in PostScript and form jobs.
TEST(CPjlCommandImageQualityTest, RenderingTonerAndOnOffItems)
{
    const auto render = RunItem<CPjlCommand_RENDERMODE>();
    const auto econo = RunItem<CPjlCommand_ECONOMODE>();
    const auto text = RunItem<CPjlCommand_TGRT>();
    const auto line = RunItem<CPjlCommand_GGRT>();
    const auto trap = RunItem<CPjlCommand_TRAP>();
    const auto sharp = RunItem<CPjlCommand_DSHP>();
    const auto barcode = RunItem<CPjlCommand_AOTB>();
    const auto transparency = RunItem<CPjlCommand_FSCM>();
    // Rows without a PDL kind run as PCL jobs, which is why the barcode row without one expects
    // nothing. The PostScript row spells out its line in full, with CR LF as the line end.
    plvtest::RunItemRows({
        {"automatic colour", render, {{"OutputColor", "Auto"}}, SetLine("RENDERMODE", "COLOR")},
        {"a dual colour", render, {{"OutputColor", "DualColorCyan"}}, SetLine("RENDERMODE", "COLOR")},
        {"grey", render, {{"OutputColor", "Gray"}}, SetLine("RENDERMODE", "GRAYSCALE")},
        {"another colour option", render, {{"OutputColor", "Color"}}, ""},
        {"no colour setting prints grey", render, {}, SetLine("RENDERMODE", "GRAYSCALE")},
        {"a PostScript job",
         render,
         {{"OutputColor", "Auto"}},
         "@PJL SET RENDERMODE=COLOR\r\n",
         kPdlPostScript},
        {"a fax job", render, {{"OutputColor", "Auto"}}, "", kPdlPcl, "Fax"},
        {"a form job renders",
         render,
         {{"OutputColor", "Gray"}},
         SetLine("RENDERMODE", "GRAYSCALE"),
         kPdlPcl,
         "Form"},
        {"toner saving", econo, {{"TonerSave", "Lighter"}}, SetLine("ECONOMODE", "MODE2")},
        {"toner saving on", econo, {{"TonerSave", "On"}}, SetLine("ECONOMODE", "ON")},
        {"toner saving unknown", econo, {{"TonerSave", "Half"}}, ""},
        {"toner saving in PostScript", econo, {{"TonerSave", "On"}}, "", kPdlPostScript},
        {"toner saving for a fax", econo, {{"TonerSave", "On"}}, "", kPdlPcl, "Fax"},
        {"text smoothing", text, {{"TextSmoothing", "On"}}, AttrLine("TGRT", "ON")},
        {"line smoothing off", line, {{"LineSmoothing", "Off"}}, AttrLine("GGRT", "OFF")},
        {"trapping, another option", trap, {{"Trapping", "Auto"}}, ""},
        {"sharpness for a form", sharp, {{"MTFCorrection", "On"}}, "", kPdlPcl, "Form"},
        {"sharpness", sharp, {{"MTFCorrection", "On"}}, AttrLine("DSHP", "ON"), kPdlKvl},
        {"barcodes in KVL", barcode, {{"BarcodeMode", "On"}}, AttrLine("AOTB", "ON"), kPdlKvl},
        {"barcodes not in PCL", barcode, {{"BarcodeMode", "On"}}, ""},
        {"transparencies", transparency, {{"TransparentProcessing", "Automatic"}}, AttrLine("FSCM", "BOTH")},
        {"transparencies for a fax",
         transparency,
         {{"TransparentProcessing", "ROP"}},
         AttrLine("FSCM", "ROP"),
         kPdlPcl,
         "Fax"},
        {"transparencies for a form", transparency, {{"TransparentProcessing", "ROP"}}, "", kPdlPcl, "Form"},
    });
}

// AJCH writes several lines, so the expected text is built from the table the item walks. Codes
// and order come from there; what the test pins down is which rows are written and with which
// values.
TEST(CPjlCommandImageQualityTest, ColourBalanceRows)
{
    const auto item = RunItem<CPjlCommand_AJCH>();
    // Builds the lines of the rows from `from` up to but not including `to`, adding the same 3 as
    // the item does.
    const auto rows = [](size_t from, size_t to, const std::vector<int>& values) {
        std::string text;
        for (size_t row = from; row < to; ++row)
            text += AttrLine(std::string(kColorBalanceTable[row].code), std::to_string(values[row] + 3));
        return text;
    };
    const std::vector<int> zero(12, 0);
    plvtest::ItemOptions all{{"AdjustColorBalance", "On"}};
    std::vector<int> values(12, 0);
    for (size_t i = 0; i < 12; ++i) {
        // Gives -3 to 3 for rows 0 to 6 and -3 to 1 for rows 7 to 11. The whole permitted range
        // occurs, and the written numbers are 0 to 6 and then 0 to 4.
        values[i] = int(i % 7) - 3;
        all[std::string(kColorBalanceTable[i].feature)] = std::to_string(values[i]);
    }
    // The variants are copies of the full set with one setting changed, so a different result can
    // be put down to that setting.
    plvtest::ItemOptions mono = all;
    mono["ColorSwitch"] = "Mono";
    plvtest::ItemOptions stop = all;
    // Row 4 gets 5, above the limit of 3. Rows 0 to 3 are expected, and the valid values from row
    // 5 on must not appear.
    stop["MiddleDensity_Magenta"] = "5";
    // In the fax row most colour densities are not zero and still come out as 3, which shows that
    // they are not used. The black rows hold -1, 0 and 1 and give 2, 3 and 4.
    plvtest::RunItemRows({
        {"every row, the value plus 3", item, all, rows(0, 12, values)},
        {"unread densities give 3", item, {{"AdjustColorBalance", "On"}}, rows(0, 12, zero)},
        {"off: nothing", item, {{"AdjustColorBalance", "Off"}}, ""},
        {"monochrome: the black rows only", item, mono, rows(9, 12, values)},
        {"a value out of range ends the item at its row", item, stop, rows(0, 4, values)},
        {"a fax job's colour rows are 3", item, all, rows(0, 9, zero) + rows(9, 12, values), kPdlPcl, "Fax"},
        {"a form job", item, all, "", kPdlPcl, "Form"},
        {"PostScript", item, all, "", kPdlPostScript},
    });
}

// GRGU can depend on five settings, so its rows vary imager, quality, guarantee print and output
// colour around the option itself. The other three items are those that ask whether their feature
// is enabled, run here with nothing dimmed.
TEST(CPjlCommandImageQualityTest, GreyGuaranteeAndTheEnabledItems)
{
    const auto grgu = RunItem<CPjlCommand_GRGU>();
    const auto irec = RunItem<CPjlCommand_IREC>();
    const auto pblk = RunItem<CPjlCommand_PBLK>();
    const auto ret = RunItem<CPjlCommand_RET>();
    // The two QCILED rows with "Standard" differ only in GuaranteePrint: "Off" turns the guarantee
    // off, "On" lets "GraphicOnly" through as GRAPHICS. For an unlisted option IREC writes OFF
    // ("Fine"), while PBLK writes nothing ("Auto").
    plvtest::RunItemRows({
        {"text only",
         grgu,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Brak"}},
         AttrLine("GRGU", "TEXT")},
        {"an imager without the guarantee",
         grgu,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Other"}},
         ""},
        {"no imager type", grgu, {{"GrayGuaranteed", "TextOnly"}}, ""},
        {"high quality on QCILED",
         grgu,
         {{"GrayGuaranteed", "TextGraphic"}, {"pfsst_ImagerType", "QCILED"}, {"ImageQuality", "HighQuality"}},
         AttrLine("GRGU", "OFF")},
        {"standard quality without guarantee print on QCILED",
         grgu,
         {{"GrayGuaranteed", "GraphicOnly"},
          {"pfsst_ImagerType", "QCILED"},
          {"ImageQuality", "Standard"},
          {"GuaranteePrint", "Off"}},
         AttrLine("GRGU", "OFF")},
        {"standard quality with guarantee print",
         grgu,
         {{"GrayGuaranteed", "GraphicOnly"},
          {"pfsst_ImagerType", "QCILED"},
          {"ImageQuality", "Standard"},
          {"GuaranteePrint", "On"}},
         AttrLine("GRGU", "GRAPHICS")},
        {"grey output",
         grgu,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ZERO"}, {"OutputColor", "Gray"}},
         AttrLine("GRGU", "OFF")},
        {"smoothing on", irec, {{"BitmapSmoothing", "On"}}, AttrLine("IREC", "ON")},
        {"smoothing with another option is off",
         irec,
         {{"BitmapSmoothing", "Fine"}},
         AttrLine("IREC", "OFF")},
        {"no smoothing setting", irec, {}, ""},
        {"grey printing", pblk, {{"PrintAsGray", "On"}}, AttrLine("PBLK", "ON"), kPdlKvl},
        {"grey printing off", pblk, {{"PrintAsGray", "Off"}}, AttrLine("PBLK", "OFF"), kPdlKvl},
        {"grey printing, another option", pblk, {{"PrintAsGray", "Auto"}}, "", kPdlKvl},
        {"image enhancement", ret, {{"ImageEnhancement", "On"}}, SetLine("RET", "ON")},
        {"image enhancement in PostScript", ret, {{"ImageEnhancement", "On"}}, "", kPdlPostScript},
    });
}

// Through the framework's device model manager, whose constraint rules dim features.
TEST(CPjlCommandImageQualityTest, DimmedOrHiddenFeaturesAreWrittenOff)
{
    // Installed before the manager is set up, since the whole test rests on computed constraint
    // levels.
    InstallConstraintEngine();
    // Quality starts as Draft, which meets the condition of all three arrays, and the three
    // switches start as On. An OFF in the header therefore comes from the rules and not from the
    // option. DIMOUT and HIDE are expected to disable a feature, SHOW is not.
    const std::string text = R"(
*Feature: RESDLL
{
    *Option: StringRes
    {
        *Name: "NONE.DLL"
    }
}
*Feature: PDLKind
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: KVL
    *Option: KVL
    {
    }
}
*Feature: Quality
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Draft
    *Option: Draft
    {
    }
    *Option: Fine
    {
    }
}
*Feature: PrintAsGray
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: ImageEnhancement
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: BitmapSmoothing
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*ConstraintsArray: DraftDimsGray
{
    *Constraint: LIST(Quality.Draft, NORMAL, NONE,)
    *Constraint: LIST(PrintAsGray, DIMOUT, NONE,)
}
*ConstraintsArray: DraftHidesEnhancement
{
    *Constraint: LIST(Quality.Draft, NORMAL, NONE,)
    *Constraint: LIST(ImageEnhancement, HIDE, NONE,)
}
*ConstraintsArray: DraftMarksSmoothing
{
    *Constraint: LIST(Quality.Draft, NORMAL, NONE,)
    *Constraint: LIST(BitmapSmoothing, SHOW, NONE,)
}
)";
    // A printer of that description: the manager takes its rules from the printer's description.
    const std::string folder = plvtest::Root() + "/quality";
    // The folder has to exist before the description file is written into it.
    PlvCreateHostFolders(folder);
    plvtest::WriteHostFile(folder + "/QUALITY.dxd", text);
    ASSERT_TRUE(plvtest::InstallPrinterFromFolder(u"PLV Quality", u"PLV Quality", folder, {u"QUALITY.dxd"}));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"PLV Quality", &printer, nullptr));
    // Closes the printer on every way out of the test, also when a later ASSERT returns early.
    // Being declared before the manager, it is destroyed after it, so the handle is still open
    // while the manager is torn down.
    struct CClose
    {
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{printer};
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(printer);
    // The manager is given pointers to this helper, the DEVMODEW and the buffer below. They are
    // declared before it and so outlive it; moving them after the manager would reverse that.
    plvtest::CTableHelperUni core;
    DEVMODEW devmode{};
    // Windows expects dmSize to hold the size of the structure, which zeroing alone does not give.
    devmode.dmSize = sizeof(DEVMODEW);
    std::vector<BYTE> part(32 + 1024, 0);
    CDeviceModelMgr manager;
    // The description, the printer, the helper and the data are all handed over before Initialize
    // is called.
    manager.SetPlugInDescription(description);
    manager.SetContext(printer);
    manager.SetCoreHelperUni(&core);
    manager.SetPublicData(&devmode);
    manager.SetPlugInParameter(part.data());
    ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
    CJobInfo info;

    // The maker refreshes the levels before its items run.
    std::string header;
    ASSERT_TRUE(CPjlMaker(&manager, &info).MakeHeader(header));
    // PrintAsGray still has the option On; the dimming alone turns its word to OFF, as the hiding
    // does for RET in the next check.
    EXPECT_NE(header.find(AttrLine("PBLK", "OFF")), std::string::npos) << header;
    EXPECT_NE(header.find(SetLine("RET", "OFF")), std::string::npos);
    EXPECT_NE(header.find(AttrLine("IREC", "ON")), std::string::npos) << "a mark does not dim";
    // An item run on its own, without the maker, uses the levels the maker's pass left in the
    // manager.
    EXPECT_EQ(CPjlCommand_PBLK(&manager, &info).Run(kPdlKvl), AttrLine("PBLK", "OFF"));

    // With "Fine" the Draft condition no longer holds, but setting an option does not compute the
    // levels again, so PBLK still comes out as OFF.
    ASSERT_EQ(manager.SetOptionString("Quality", "Fine"), S_OK);
    EXPECT_EQ(CPjlCommand_PBLK(&manager, &info).Run(kPdlKvl), AttrLine("PBLK", "OFF"))
        << "the levels of the last pass";
    // This call brings the levels up to date for "Fine". PBLK and RET then return to ON although
    // their own options were not touched, and IREC stays ON as before.
    ASSERT_TRUE(manager.EnsureConstraintHandler());
    EXPECT_EQ(CPjlCommand_PBLK(&manager, &info).Run(kPdlKvl), AttrLine("PBLK", "ON"));
    EXPECT_EQ(CPjlCommand_RET(&manager, &info).Run(kPdlKvl), SetLine("RET", "ON"));
    EXPECT_EQ(CPjlCommand_IREC(&manager, &info).Run(kPdlKvl), AttrLine("IREC", "ON"));
}

} // namespace
} // namespace Zqpf
