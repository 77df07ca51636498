#include "ui/dialogs/customform/custom_form_controls.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

class CCustomFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.options["CustomFormWidth"] = "1000";
        t.options["CustomFormLength"] = "1480";
        t.featureAttributes[{"CustomFormWidth", "*MinValue:"}] = {"1000"};
        t.featureAttributes[{"CustomFormWidth", "*MaxValue:"}] = {"2970"};
        t.featureAttributes[{"CustomFormLength", "*MinValue:"}] = {"1480"};
        t.featureAttributes[{"CustomFormLength", "*MaxValue:"}] = {"4320"};
        t.options["Units"] = "Millimeter";
        t.options["DecimalComma"] = ".";
        model.data.strings[20504] = u"User Defined Size";
        model.data.strings[20505] = u"W %1-%2 %3, L %4-%5 %6";
        model.data.strings[50128] = u"%1.%2";
        model.data.strings[13093] = u"mm";
        model.data.strings[20506] = u"inch";
        model.data.strings[35235] = u"point";
        t.featureAttributes[{"CustomFormName", "*MaxLength:"}] = {"31"};
        t.featureAttributes[{"CustomFormName", "*MinLength:"}] = {"0"};
        t.featureAttributes[{"CustomFormName", "*MinMaxSb:"}] = {"20,7E"};
        t.options["CustomFormName"] = "";
        t.featureNames["CustomFormName"] = u"Paper Size Name";
        model.Rules("*Dialog: DLG_D052_CustomForm\n{\n    *EditBox: EDT_D052_CustomFormName\n    {\n"
                    "        *Feature: CustomFormName\n    }\n    *StaticText: TXT_D052_CustomFormInfo\n    {\n"
                    "        *Feature: CustomFormWidth\n    }\n}\n");
        PlvSetMessageBoxHook([this](const PlvMessageBoxRecord& record) {
            boxes.push_back(record);
            return PlvMessageBoxAnswer{IDOK, false};
        });
        SetRememberedShareValue("On");
    }
    void TearDown() override { PlvSetMessageBoxHook(nullptr); }

    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    std::vector<PlvMessageBoxRecord> boxes;
};

TEST_F(CCustomFormTest, AStoredFormAndABlankFormFillTheEntries)
{
    CFormInfo form;
    form.formName = u"Postcard";
    form.width = 100099; // micrometres: 1000 tenths, the rest cut
    form.length = 148000;
    form.formType = 1;
    form.keyword = "ZQC_3";
    form.displayName = u"Postcard (100 x 148 mm)";
    form.paperType = 2;
    LoadFormIntoSettings(&model.data, form);
    EXPECT_EQ(t.options["CustomFormName"], "Postcard");
    EXPECT_EQ(t.options["CustomFormWidth"], "1000");
    EXPECT_EQ(t.options["CustomFormLength"], "1480");
    EXPECT_EQ(t.options["ShareCustomForm"], "On");
    EXPECT_EQ(t.options["IsSelectCommonForm"], "True");
    EXPECT_EQ(t.options["CustomFormListView"], "ZQC_3");
    EXPECT_EQ(t.options["CustomFormSizeInfo"], "Postcard (100 x 148 mm)");
    EXPECT_EQ(t.options["SaveCustomForm"], "Disable");
    EXPECT_EQ(t.options["AddCustomForm"], "Off");
    EXPECT_EQ(t.options["PaperType_CustomForm"], "SideopeningEnvelope");

    // A blank form takes the remembered share value and leaves the add value alone.
    t.options["AddCustomForm"] = "On";
    SetRememberedShareValue("Off");
    SetBlankFormSettings(&model.data);
    EXPECT_EQ(t.options["CustomFormName"], "User Defined Size");
    EXPECT_EQ(t.options["CustomFormWidth"], "2100");
    EXPECT_EQ(t.options["CustomFormLength"], "2970");
    EXPECT_EQ(t.options["ShareCustomForm"], "Off");
    EXPECT_EQ(t.options["CustomFormListView"], "None");
    EXPECT_EQ(t.options["CustomFormSizeInfo"], "");
    EXPECT_EQ(t.options["IsSelectCommonForm"], "False");
    EXPECT_EQ(t.options["PaperType_CustomForm"], "None");
    EXPECT_EQ(t.options["AddCustomForm"], "On");
}

TEST_F(CCustomFormTest, AWidthGreaterThanTheLengthIsSwappedWithAMessage)
{
    struct CCase
    {
        const char* width;
        const char* length;
        bool accepted;
        const char* widthAfter;
        const char* lengthAfter;
        size_t boxes;
    };
    const CCase cases[] = {
        {"3000", "2000", false, "2000", "3000", 1},
        {"2000", "2000", true, "2000", "2000", 0},
        {"1000", "2000", true, "1000", "2000", 0},
        {"x", "2000", false, "x", "2000", 0}, // a size that cannot be read: no message
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.length);
        boxes.clear();
        t.options["CustomFormWidth"] = c.width;
        t.options["CustomFormLength"] = c.length;
        EXPECT_EQ(CheckFormOrientation(&model.data, nullptr), c.accepted);
        EXPECT_EQ(t.options["CustomFormWidth"], c.widthAfter);
        EXPECT_EQ(t.options["CustomFormLength"], c.lengthAfter);
        EXPECT_EQ(boxes.size(), c.boxes);
    }
}

TEST_F(CCustomFormTest, TheListShowsWhatTheLastBracketHolds)
{
    struct CCase
    {
        std::u16string text;
        std::u16string shown;
    };
    const CCase cases[] = {
        {u"A4 (210 x 297 mm)", u"210 x 297 mm"},
        {u"(A4 (210 x 297 mm))", u"210 x 297 mm"},
        {u"Postcard 100 x 148", u"Postcard 100 x 148"}, // no bracket: whole
        {u"(", u""},
        {u"()", u""},
        {u"", u""},
    };
    for (const CCase& c : cases) EXPECT_EQ(FormSizeColumnText(c.text), c.shown);
}

TEST_F(CCustomFormTest, ThePreviewScalesTheSheetIntoItsFrameAndAlwaysEnds)
{
    // Maxima above the sheet: the larger maximum fills the larger client side.
    POINT corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(2100, 2970, 3200, 4570, 80, 100);
    EXPECT_EQ(corner.y, 2970 * 100 / 4570);
    EXPECT_EQ(corner.x, 2100 * 100 / 4570);
    // A sheet equal to the maxima: the frame grows by 1.1 first.
    corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(3200, 4570, 3200, 4570, 100, 100);
    EXPECT_EQ(corner.y, static_cast<LONG>(4570 / (4570 * 1.1) * 100));
    // Maxima of 0, or a sheet beyond any frame: the growth ends, the sheet inside the client.
    for (const double maximum : {0.0, -5.0, 1.0}) {
        corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(2100, 2970, maximum, maximum, 100, 100);
        EXPECT_GE(corner.y, 0);
        EXPECT_LE(corner.y, 100);
    }
    corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(2.0e9, 2.0e9, 1, 1, 100, 100);
    EXPECT_LE(corner.y, 100);
    // A sheet side of 0 or below draws only the frame.
    corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(0, 2970, 3200, 4570, 100, 100);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
}

TEST_F(CCustomFormTest, TheLimitsTextShowsEachUnitThroughItsPattern)
{
    CStaticText_FormInfo text(nullptr, &model.data, nullptr, "TXT_D052_CustomFormInfo", "DLG_D052_CustomForm", 0);
    struct CCase
    {
        const char* units;
        const char* separator;
        const char16_t* pattern;
        std::u16string shown;
    };
    const CCase cases[] = {
        {"Millimeter", ".", u"W %1-%2 %3, L %4-%5 %6", u"W 100.0-297.0 mm, L 148.0-432.0 mm"},
        {"Millimeter", ",", u"W %1-%2 %3, L %4-%5 %6", u"W 100,0-297,0 mm, L 148,0-432,0 mm"},
        {"Inches", ".", u"W %1-%2 %3, L %4-%5 %6", u"W 3.94-11.69 inch, L 5.83-17.01 inch"},
        {"Point", ".", u"W %1-%2 %3, L %4-%5 %6", u"W 283-842 point, L 419-1225 point"},
        // An insert the pattern names beyond the six reads empty.
        {"Millimeter", ".", u"%1 %7|", u"100.0 |"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.units);
        t.options["Units"] = c.units;
        t.options["DecimalComma"] = c.separator;
        model.data.strings[20505] = c.pattern;
        const int unit = std::string(c.units) == "Inches" ? 1 : std::string(c.units) == "Point" ? 2 : 0;
        EXPECT_EQ(text.BuildLimitsText(unit), c.shown);
    }
    // 8.27 inches for 210 mm: (2100 x 1000 / 254 + 5) / 10 = 827.
    t.options["DecimalComma"] = ".";
    EXPECT_EQ(text.FormatLimitNumber(827, 100), u"8.27");
    EXPECT_EQ(text.FormatLimitNumber(805, 100), u"8.05");
    EXPECT_EQ(text.FormatLimitNumber(595, 0), u"595");
}

} // namespace
} // namespace Zqpf
