/*
 * Runs CModifyDevmode against a settings model built from a small printer description, and checks
 * which way each value travels between the driver's features and the public DEVMODE. A test sets
 * features through the manager, calls one or more steps, and then reads driver features back
 * through the model and public fields straight from the devmode structure. The fixture builds a
 * new model for each test. Inside a test the model keeps its state, so rows and repeated calls
 * start from what the previous ones left unless they set it again.
 */
#include "framework/model/devmode/CModifyDevmode.h"

#include "framework/model/testing/text_manager.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CModifyDevmode;

// A temporary pick-one feature of the test description.
std::string Feature(const std::string& name, const std::string& defaultOption,
                    const std::vector<std::string>& options)
{
    // With name "PDLKind" and default "PCL" this gives a "*Feature: PDLKind" block holding
    // "*DefaultOption: PCL" and an empty block for each option. The default is not checked against
    // the list, so a caller must name it there too.
    std::string text = "*Feature: " + name +
                       "\n{\n    *OEMDataType: TEMPORARY\n    *DataType: BYTE\n"
                       "    *InputType: PickOne\n    *DefaultOption: " +
                       defaultOption + "\n";
    for (const std::string& option : options) text += "    *Option: " + option + "\n    {\n    }\n";
    return text + "}\n";
}

// The defaults matter as much as the options, because tests set only what they change. The tray
// method starts at "Driver", which leaves the tray steps idle, "MetafileSpool" starts at "True"
// and "PDLKind" at "PCL". "InputBin" is written out by hand because Feature cannot give an option
// a "*DdmMap:" number.
const std::string kModifyDescription =
    "*ModelName: \"Sync Test\"\n*DXDSpecVersion: 1.2\n" +
    Feature("TrueTypeFont", "UseTrueTypeFontReplacePrinterFont",
            {"UseTrueTypeFont", "UseTrueTypeFontReplacePrinterFont", "UsePrinterFont"}) +
    Feature("PDLKind", "PCL", {"PCL", "KVL", "PS"}) +
    Feature("GraphicsMode", "General", {"General", "Other"}) +
    Feature("ImageAdjustmentMode", "None", {"None", "ICMAdjustment"}) +
    Feature("OutputColor", "Color", {"Color", "Gray"}) + Feature("LimitColorMode", "Off", {"On", "Off"}) +
    Feature("ApplicationSpecifyDmColor", "On", {"On", "Off"}) +
    Feature("HalftonePrint", "On", {"On", "Off"}) + Feature("ApplyZoomToApplication", "Off", {"On", "Off"}) +
    Feature("MetafileSpool", "True", {"True", "False"}) +
    Feature("PaperTraySelectionMethod", "Driver", {"Driver", "Application"}) +
    Feature("IsSetByPrintTicket", "False", {"True", "False"}) +
    // The driver's trays, with the public paper source number of each.
    "*Feature: InputBin\n{\n    *OEMDataType: TEMPORARY\n    *DataType: BYTE\n    *InputType: PickOne\n"
    "    *DefaultOption: Auto\n"
    "    *Option: Auto\n    {\n        *DdmMap: 7\n    }\n"
    "    *Option: Tray1\n    {\n        *DdmMap: 257\n    }\n"
    "    *Option: Tray2\n    {\n        *DdmMap: 0x102\n    }\n"
    "    *Option: Unnumbered\n    {\n    }\n}\n";

class CModifyDevmodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Country 49 is neither Greek nor Cyrillic, so the locale rule for PCL stays out of play.
        // It is set before each test because the TrueType rows change it and the last one leaves
        // 7.
        PlvSetSetting("Locale_ICOUNTRY", "49");
        ASSERT_TRUE(m_model.Build(kModifyDescription));
    }
    // Options are applied in the map's order, sorted by feature name, not in the order a test
    // writes them. A failed assertion leaves only this helper, so the calling test goes on.
    void Set(const std::map<std::string, std::string>& options)
    {
        for (const auto& [feature, option] : options)
            ASSERT_EQ(m_model.manager->SetOptionString(feature, option), S_OK) << feature << "=" << option;
    }
    // Reads the structure itself rather than the "DMFields" feature, which proves that a step's
    // write reached the public DEVMODE.
    DWORD Fields() const { return m_model.devmode.dmFields; }

    plvtest::CTextManager m_model;
};

// A confirmed sheet writes the public fields from the features.
TEST_F(CModifyDevmodeTest, ThePublicFieldsFollowAPropertyChange)
{
    // "DMFields" becomes "2048" (0x800), the colour bit alone. The scale and ICM bits checked
    // further down can therefore only come from the steps.
    Set({{"TrueTypeFont", "UseTrueTypeFont"},
         {"ImageAdjustmentMode", "ICMAdjustment"},
         {"LimitColorMode", "On"},
         {"ApplyZoomToApplication", "On"},
         {"DMFields", std::to_string(CModifyDevmode::kColor)}});
    CModifyDevmode modify(m_model.manager.get());
    EXPECT_TRUE(modify.SyncTrueTypeOption("TTOption"));
    EXPECT_TRUE(modify.SyncInputBin("DefaultSource")) << "the driver chooses the tray: nothing to do";
    EXPECT_TRUE(modify.UpdateICMFields());
    // This step also writes a driver feature: "OutputColor" still has its default "Color" here,
    // and the limit turns it into "Gray" together with the public dmColor.
    EXPECT_TRUE(modify.UpdateColorFields());
    EXPECT_TRUE(modify.UpdateZoomFields());
    EXPECT_EQ(m_model.devmode.dmTTOption, 1) << "Bitmap";
    EXPECT_EQ(m_model.devmode.dmICMMethod, 2u) << "System";
    EXPECT_EQ(m_model.devmode.dmColor, 1) << "Mono";
    EXPECT_EQ(m_model.Option("OutputColor"), "Gray") << "the colour limit";
    EXPECT_EQ(Fields() & (CModifyDevmode::kIcmMethod | CModifyDevmode::kScale | CModifyDevmode::kColor),
              CModifyDevmode::kIcmMethod | CModifyDevmode::kScale | CModifyDevmode::kColor);

    // Turned back: zoom off clears its bit; a colour printer writes Color again.
    Set({{"ApplyZoomToApplication", "Off"},
         {"LimitColorMode", "Off"},
         {"OutputColor", "Color"},
         {"ImageAdjustmentMode", "None"},
         {"PDLKind", "KVL"}});
    // The same object is used again after the features changed, so the steps must read the current
    // settings on each call.
    EXPECT_TRUE(modify.UpdateZoomFields());
    EXPECT_TRUE(modify.UpdateColorFields());
    EXPECT_TRUE(modify.UpdateICMFields());
    EXPECT_EQ(Fields() & CModifyDevmode::kScale, 0u);
    EXPECT_EQ(m_model.devmode.dmColor, 2) << "Color";
    EXPECT_EQ(m_model.devmode.dmICMMethod, 1u) << "None";
}

// Each row sets both sides, runs one direction and checks the target only. The starting value of
// the target differs from the expected one except in the first row, where "SubDev" must leave
// "UsePrinterFont" alone.
TEST_F(CModifyDevmodeTest, TrueTypeChoicesBothWays)
{
    struct Row
    {
        const char* name;
        const char* target;
        std::string ttOption, trueTypeFont, country;
        std::string expected; // the target's value afterwards
    };
    // The two locale rows differ from the plain ones by the country. "UsePrinterFont" gives
    // "SubDev" under 49 but "Bitmap" under 7, so the PCL locale rule must come before the mapping
    // of the font choice.
    const std::vector<Row> rows = {
        {"SubDev keeps the printer font", "TrueTypeFont", "SubDev", "UsePrinterFont", "49", "UsePrinterFont"},
        {"SubDev replaces printer fonts", "TrueTypeFont", "SubDev", "UseTrueTypeFont", "49",
         "UseTrueTypeFontReplacePrinterFont"},
        {"Bitmap uses TrueType", "TrueTypeFont", "Bitmap", "UsePrinterFont", "49", "UseTrueTypeFont"},
        {"TrueType gives Bitmap", "TTOption", "SubDev", "UseTrueTypeFont", "49", "Bitmap"},
        {"printer fonts give SubDev", "TTOption", "Bitmap", "UsePrinterFont", "49", "SubDev"},
        {"Greek locale and PCL", "TTOption", "SubDev", "UseTrueTypeFontReplacePrinterFont", "30", "Bitmap"},
        {"Russian locale and PCL", "TTOption", "SubDev", "UsePrinterFont", "7", "Bitmap"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("Locale_ICOUNTRY", row.country);
        Set({{"TTOption", row.ttOption}, {"TrueTypeFont", row.trueTypeFont}});
        CModifyDevmode modify(m_model.manager.get());
        EXPECT_TRUE(modify.SyncTrueTypeOption(row.target));
        EXPECT_EQ(m_model.Option(row.target), row.expected);
    }
    CModifyDevmode modify(m_model.manager.get());
    // An unknown target is an error here, whereas SyncInputBin answers true for one and changes
    // nothing.
    EXPECT_FALSE(modify.SyncTrueTypeOption("Other"));
}

// After a merge the ICM and scaling fields are corrected; under PostScript the collation, unless
// the job is spooled as metafile or the device collates.
TEST_F(CModifyDevmodeTest, TheFieldsAreCorrectedAfterAMerge)
{
    Set({{"ImageAdjustmentMode", "ICMAdjustment"},
         {"ApplyZoomToApplication", "On"},
         {"Collate", "On"},
         {"DMFields", std::to_string(CModifyDevmode::kCollate)}});
    CModifyDevmode modify(m_model.manager.get());
    EXPECT_TRUE(modify.UpdateAfterMerge(false, nullptr, nullptr));
    EXPECT_EQ(m_model.devmode.dmICMMethod, 2u);
    // An exact comparison: 0x8000 | 0x800000 | 0x10 = 0x808010. The Unidrv steps after a merge add
    // their two bits, keep the collate bit and do not set the colour bit.
    EXPECT_EQ(Fields(), CModifyDevmode::kCollate | CModifyDevmode::kIcmMethod | CModifyDevmode::kScale);

    EXPECT_TRUE(modify.UpdateCollateFields(nullptr, nullptr)) << "metafile spooling keeps collation";
    EXPECT_NE(Fields() & CModifyDevmode::kCollate, 0u);
    // Only the spooling changes between the two calls, so the cleared bit is due to it. With
    // "Collate" on and no printer to ask, nothing else keeps the bit.
    Set({{"MetafileSpool", "False"}});
    EXPECT_TRUE(modify.UpdateCollateFields(nullptr, nullptr));
    EXPECT_EQ(Fields() & CModifyDevmode::kCollate, 0u) << "collate on, no spooling, no printer";

    CModifyDevmode none(nullptr);
    EXPECT_FALSE(none.UpdateAfterMerge(false, nullptr, nullptr));
    // GetValue needs a string it can write to; the temporary one lives until the end of the full
    // expression, which covers the call.
    EXPECT_EQ(none.GetValue("PDLKind", *std::make_unique<std::string>()), E_FAIL);
}

// While the application chooses the tray, the public paper source (dmDefaultSource, the public
// model's "InputBin") and the driver's "InputBin" follow each other by the options' numbers; the
// form's source (15) never becomes the driver's tray.
TEST_F(CModifyDevmodeTest, TheTrayFollowsOnlyWhileTheApplicationChooses)
{
    struct Row
    {
        const char* name;
        const char* method;
        const char* target;
        std::string driver; // the driver's tray before
        short source;       // dmDefaultSource before
        bool result;
        std::string driverAfter;
        short sourceAfter;
    };
    // The numbers come from the description: Tray1 is 257, and Tray2 is 0x102, which is 258 and
    // must be read as hexadecimal. Looking up 999 finds no option and answers false, while 15
    // answers true although the tray stays Tray1. In both cases neither side changes.
    const std::vector<Row> rows = {
        {"the public source follows the driver", "Application", "DefaultSource", "Tray1", 7, true, "Tray1",
         257},
        {"a hexadecimal number", "Application", "DefaultSource", "Tray2", 7, true, "Tray2", 258},
        {"already in line", "Application", "DefaultSource", "Auto", 7, true, "Auto", 7},
        {"an option without a number", "Application", "DefaultSource", "Unnumbered", 7, false, "Unnumbered",
         7},
        {"the driver follows the public source", "Application", "InputBin", "Auto", 258, true, "Tray2", 258},
        {"the form's source stays the application's", "Application", "InputBin", "Tray1", 15, true, "Tray1",
         15},
        {"a number of no tray", "Application", "InputBin", "Tray1", 999, false, "Tray1", 999},
        {"the driver chooses: the public source stays", "Driver", "DefaultSource", "Tray1", 7, true, "Tray1",
         7},
        {"the driver chooses: the driver's tray stays", "Driver", "InputBin", "Tray1", 258, true, "Tray1",
         258},
        {"another target", "Application", "Other", "Tray1", 7, true, "Tray1", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The model is shared by the rows, so each one sets the method, the driver's tray and the
        // public source anew.
        Set({{"PaperTraySelectionMethod", row.method}, {"InputBin", row.driver}});
        // Written into the structure directly, because the name "InputBin" reaches the driver's
        // tray through this manager, not dmDefaultSource.
        m_model.devmode.dmDefaultSource = row.source;
        CModifyDevmode modify(m_model.manager.get());
        EXPECT_EQ(modify.SyncInputBin(row.target), row.result);
        EXPECT_EQ(m_model.Option("InputBin"), row.driverAfter);
        EXPECT_EQ(m_model.devmode.dmDefaultSource, row.sourceAfter);
    }
}

// Checks the order of precedence in UpdateColorFeature: the colour limit, then the application's
// or print ticket's wish, then the driver's own setting. Both results are compared, since
// "OutputColor" and dmColor may differ on purpose.
TEST_F(CModifyDevmodeTest, ColourFromThePublicDevmode)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        std::string outputColor;
        short dmColor;
    };
    const std::string color = std::to_string(CModifyDevmode::kColor);
    // With the limit on, "OutputColor" is "Gray" either way, but dmColor is 2 while
    // "HalftonePrint" has its default "On" and 1 when it is "Off". The last two rows both refuse
    // the application's colour; "IsSetByPrintTicket" and the colour bit in the last one make the
    // public "Mono" count after all.
    const std::vector<Row> rows = {
        {"the application asks for mono",
         {{"ApplicationSpecifyDmColor", "On"}, {"DMFields", color}, {"ColorMode", "Mono"}},
         "Gray",
         1},
        {"the limit wins, halftone keeps Color",
         {{"LimitColorMode", "On"}, {"ColorMode", "Color"}},
         "Gray",
         2},
        {"the limit wins", {{"LimitColorMode", "On"}, {"HalftonePrint", "Off"}}, "Gray", 1},
        {"the driver decides",
         {{"ApplicationSpecifyDmColor", "Off"}, {"ColorMode", "Mono"}, {"HalftonePrint", "On"}},
         "Color",
         2},
        {"a print ticket decides",
         {{"ApplicationSpecifyDmColor", "Off"},
          {"IsSetByPrintTicket", "True"},
          {"DMFields", color},
          {"ColorMode", "Mono"}},
         "Gray",
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows list only the options that differ from the defaults, so the model is rebuilt for
        // each. Otherwise "LimitColorMode" set to "On" in the second row would still decide the
        // later ones.
        ASSERT_TRUE(m_model.Build(kModifyDescription));
        Set(row.options);
        CModifyDevmode modify(m_model.manager.get());
        EXPECT_TRUE(modify.UpdateColorFeature());
        EXPECT_EQ(m_model.Option("OutputColor"), row.outputColor);
        EXPECT_EQ(m_model.devmode.dmColor, row.dmColor);
    }
}

} // namespace
