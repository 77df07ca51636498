/*
 * Checks the mirrored trim width against a table-backed model of trimmed A4, from the long edge
 * through the limits to the formatted text, and the tool-tip rule of the transparency separators
 * dialog. The fixture binds one display information to "TrimWidth" and keeps a label only because
 * the formatting functions need a control to reach the model. Tests change options in the shared
 * table between calls, so they also show that units, separator and paper are read afresh.
 */
#include "ui/dialogs/finishing/trimmer.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {

namespace {

// A4 trimmed (297 mm long edge), a trim width of 2.0 to 70.0 mm kept as the other part of half
// the long edge.
class CTrimmerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.data.SetDeviceModelMgr(&t);
        t.options = {{"BookletTrim", "On"}, {"StandardPaperSize", "PaperSize"}, {"PaperSize", "A4"},
                     {"TrimWidth", "1000"},  {"Units", "Millimeter"},           {"DecimalComma", "."}};
        // Sizes are in micrometres, so this long edge comes out as 2970 tenths of a millimetre and
        // its half as 1485.
        t.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
        t.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"293000", "4000", "206000", "4000"};
        // The limits are in the table before the display information is bound to its feature.
        t.featureAttributes[{"TrimWidth", "*MinValue:"}] = {"20"};
        t.featureAttributes[{"TrimWidth", "*MaxValue:"}] = {"700"};
        ASSERT_TRUE(info.SetFeature("TrimWidth"));
    }
    // The range text's bounds in the user's unit.
    std::u16string Bound(int tenths)
    {
        // Converts first, as the range label does, since FormatTrimWidth expects a value in the
        // user's unit.
        const bool inches = t.options["Units"] == "Inches";
        return FormatTrimWidth(label, inches ? TrimTenthsToHundredths(tenths) : tenths);
    }
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    CDspInfo_TrimWidth info{&model.data, nullptr};
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CStaticText_DisplayTrimWidth label{&owner, &model.data, nullptr, "TXT_D059_DisplayTrimWidth", "", 0};
};

TEST_F(CTrimmerTest, TheRangeMirrorsTheLimitsAgainstHalfTheLongEdge)
{
    EXPECT_EQ(GetMaxTrimWidth(0, &model.data), 1485);
    // The limits cross over: 1485 - 700 = 785 is the lower bound and 1485 - 20 = 1465 the upper.
    EXPECT_EQ(info.GetMinValue(), 785);
    EXPECT_EQ(info.GetMaxValue(), 1465);
    EXPECT_EQ(Bound(info.GetMinValue()), u"78.5");
    EXPECT_EQ(Bound(info.GetMaxValue()), u"146.5");
    t.options["Units"] = "Inches";
    // 785 tenths give 309 hundredths of an inch and 1465 give 577, both rounded.
    EXPECT_EQ(Bound(info.GetMinValue()), u"3.09");
    EXPECT_EQ(Bound(info.GetMaxValue()), u"5.77");
    t.options["Units"] = "Millimeter";
    t.options["DecimalComma"] = ",";
    EXPECT_EQ(Bound(info.GetMinValue()), u"78,5");

    // Trimming off: the long edge stored when the dialog was last confirmed.
    t.options["DecimalComma"] = ".";
    t.options["BookletTrim"] = "Off";
    // The stored edge equals A4's, so the range must come out as it did with trimming on.
    t.options["TrimWidthLongEdgeSize"] = "2970";
    EXPECT_EQ(info.GetMinValue(), 785);
    EXPECT_EQ(info.GetMaxValue(), 1465);

    struct CCase
    {
        const char* name;
        const char* feature;
        const char* value; // null: unreadable
    };
    // Each entry breaks a different step of the search for the long edge; "Legal" is readable but
    // has no dimensions in the table.
    const CCase lost[] = {
        {"no trimming setting", "BookletTrim", nullptr},
        {"no stored long edge", "TrimWidthLongEdgeSize", nullptr},
        {"no paper feature", "StandardPaperSize", nullptr},
        {"a paper without a size", "PaperSize", "Legal"},
    };
    const auto base = t.options;
    for (const CCase& c : lost) {
        SCOPED_TRACE(c.name);
        // Restored on every pass so that one loss does not carry over into the next. Trimming is
        // then turned on, except for the stored edge, which is read only when it is "Off".
        t.options = base;
        t.options["BookletTrim"] = "On";
        if (std::string(c.feature) == "TrimWidthLongEdgeSize") t.options["BookletTrim"] = "Off";
        if (c.value)
            t.options[c.feature] = c.value;
        else
            t.options.erase(c.feature);
        // A missing edge gives a plain 0, not 0 - 20 = -20.
        EXPECT_EQ(GetMaxTrimWidth(20, &model.data), 0);
        EXPECT_EQ(info.GetMaxValue(), 0);
    }
}

TEST_F(CTrimmerTest, ABoundBelowZeroIsShownWithItsSign)
{
    // A limit above half the edge pushes the lower bound under zero: 1485 - 1500 = -15. In inches
    // that is -6 hundredths, whose whole part is 0, so the sign has to be kept separately.
    t.featureAttributes[{"TrimWidth", "*MaxValue:"}] = {"1500"};
    // A new display information is bound after the change, so it takes the raised limit.
    CDspInfo_TrimWidth wide{&model.data, nullptr};
    ASSERT_TRUE(wide.SetFeature("TrimWidth"));
    EXPECT_EQ(wide.GetMinValue(), -15);
    EXPECT_EQ(Bound(wide.GetMinValue()), u"-1.5");
    t.options["Units"] = "Inches";
    EXPECT_EQ(Bound(wide.GetMinValue()), u"-0.06");
}

TEST_F(CTrimmerTest, TheShownValueAndTheModelsAddUpToHalfTheLongEdge)
{
    EXPECT_TRUE(info.ReloadValue());
    // 1485 - 1000 = 485; a second reload finds the same value and reports no change.
    EXPECT_EQ(info.GetValue(), 485) << "48.5 mm shown";
    EXPECT_FALSE(info.ReloadValue());
    EXPECT_FALSE(info.ApplyValue()) << "nothing changed";
    info.SetValue(500);
    t.writes.clear();
    EXPECT_TRUE(info.ApplyValue());
    // 1485 - 500 = 985, stored with a single write.
    EXPECT_EQ(t.options["TrimWidth"], "985");
    EXPECT_EQ(t.writes.size(), 1u);
}

TEST_F(CTrimmerTest, TheTrimmingSizeNumberFollowsTheUnit)
{
    EXPECT_EQ(FormatTrimmingSize(label, 1000), u"100.0");
    t.options["Units"] = "Inches";
    t.options["DecimalComma"] = ",";
    // 1000 tenths give 3937, then 3942 / 10 = 394 hundredths, written with the comma.
    EXPECT_EQ(FormatTrimmingSize(label, TrimTenthsToHundredths(1000)), u"3,94");
}

TEST(CTransparencySeparatorsTest, KvlAlwaysShowsToolTips)
{
    plvtest::CControlsModel model;
    model.data.SetDeviceModelMgr(&model.table);
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CDlgTransparencySeparators dialog(&owner, &model.data, "DLG_D009_TransparencySeparators", true);
    struct CCase
    {
        const char* kind;
        const char* toolTips;
        bool shown;
    };
    // "KVL" overrides a switched-off setting, while "PS" follows it both ways. One dialog serves
    // the three cases, so the answer must come from the current settings.
    for (const CCase& c : {CCase{"KVL", "Off", true}, CCase{"PS", "Off", false}, CCase{"PS", "On", true}}) {
        model.table.options["PDLKind"] = c.kind;
        model.table.options["pfsst_UseToolTip"] = c.toolTips;
        EXPECT_EQ(dialog.UseToolTip(), c.shown) << c.kind << " " << c.toolTips;
    }
}

} // namespace
} // namespace Zqpf
