/*
 * Runs the poster checker against a table of made-up papers and settings. The fixture fills the
 * table once per test, and the cases overwrite the options they depend on before making a fresh
 * checker. CheckChange goes first, because it takes in the proposed value that Evaluate or
 * ReportConflict then judges. In the expected results 1 means that the page fits or that no poster
 * check applies, 2 that the values cannot be judged, 3 that the page is too large and 4 that the
 * poster is larger than needed.
 */
#include "ui/featurectrls/poster/CCstPosterChecker.h"

#include "ui/controls/testhelpers/table_settings.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

// Whether `text` holds the pair line of `feature` ("feature: ..." not inside a longer name).
bool NamesPair(const std::u16string& text, const std::string& feature)
{
    // The search goes on after a rejected hit, because the first one may be the tail of a longer
    // name: "PaperSize: " also occurs in "OutputPaperSize: ", where the "t" before it rules it
    // out. A hit at the very start counts, as a space stands in for the missing character.
    const std::u16string line = Utf8ToWString(feature + ": ");
    for (size_t at = text.find(line); at != std::u16string::npos; at = text.find(line, at + 1)) {
        const char16_t before = at == 0 ? u' ' : text[at - 1];
        if (!((before >= u'a' && before <= u'z') || (before >= u'A' && before <= u'Z'))) return true;
    }
    return false;
}

class CCstPosterCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Imageable width x length of each paper.
        Paper("Equal", 2000, 3000);
        Paper("Long", 1000, 2500); // longer than twice its width
        Paper("Wide", 3000, 2000); // wider than long
        Paper("Between", 1000, 1500);
        Paper("Half", 1000, 1500);
        Paper("Huge", 1000000, 1000000);
        Paper("Flat", 0, 1500);
        // "Unknown" can be selected but has no Paper call above, so its case finds no paper
        // information.
        t.Feature("PaperSize", {"Equal", "Long", "Wide", "Between", "Half", "Huge", "Flat", "Unknown"});
        t.Feature("OutputPaperSize", {"SameAsPaperSize", "Equal"});
        t.Feature("ApplicationZoom", {"On", "Off"});
        t.Feature("PageLayout", {"Poster", "None"});
        t.Feature("PosterMode", {"P2x2", "P1x2", "P1x1", "PBig", "PNoMap", "PHuge"});
        t.options["SpecifyZoomValue"] = "100";
        t.options["PDLKind"] = "KVL";
        // The codes hold one count per byte, in hexadecimal or decimal: 258 is 0x0102, one by two.
        // "PNoMap" gets no code on purpose, and the code of "PHuge" needs 33 bits.
        t.optionAttributes[{"PosterMode", "P2x2", "*DdmMap:"}] = {"0x0202"};
        t.optionAttributes[{"PosterMode", "P1x2", "*DdmMap:"}] = {"258"};
        t.optionAttributes[{"PosterMode", "P1x1", "*DdmMap:"}] = {"0x0101"};
        t.optionAttributes[{"PosterMode", "PBig", "*DdmMap:"}] = {"0xFFFF"};
        t.optionAttributes[{"PosterMode", "PHuge", "*DdmMap:"}] = {"0x100000000"};
        model.Rules("");
    }
    void Paper(const std::string& name, int width, int length)
    {
        t.AddPaper(name, width, length);
        // The area lists the length first and the width third, the reverse of Paper's own
        // parameters.
        t.optionAttributes[{"PaperSize", name, "ImageableArea"}] = {std::to_string(length), "0",
                                                                    std::to_string(width), "0"};
    }

    plvtest::CControlsModel model;
    // A reference into `model`, so `model` has to stay declared before it.
    plvtest::CControlsTable& t = model.table;
};

TEST_F(CCstPosterCheckerTest, EvaluatesThePageAgainstThePoster)
{
    struct CCase
    {
        const char* name;
        const char* mode;
        const char* zoom;
        const char* in;
        const char* out;
        INT expected;
        // The defaults describe an active poster check; the last three rows switch off one
        // condition each and get 1 for a zoom that otherwise gives 3.
        const char* pdl = "KVL";
        const char* layout = "Poster";
        const char* applicationZoom = "On";
    };
    // On "Equal", 2000 by 3000, a zoom of 200 gives 4000 by 6000, exactly two sheets each way. At
    // 201 the width is 4020 and no longer fits; at 99 it is 1980, so one sheet would do. In the
    // 32-bit rows, 255 sheets of a million units hold exactly a zoom of 25500. The zoom 4294967296
    // would become 0 if it were cut to 32 bits, so it must be refused with 2.
    const CCase cases[] = {
        {"two by two, exactly filled", "P2x2", "200", "Equal", "Equal", 1},
        {"two by two, a little larger", "P2x2", "201", "Equal", "Equal", 3},
        {"two by two, a row and column to spare", "P2x2", "99", "Equal", "Equal", 4},
        {"two by two, the output paper as the input", "P2x2", "99", "Equal", "SameAsPaperSize", 4},
        {"one by one on a larger output paper", "P1x1", "200", "Half", "Equal", 1},
        {"turned, longer than twice its width", "P1x2", "100", "Long", "SameAsPaperSize", 3},
        // The turned rule's spare length would call it a poster larger than needed; the page
        // does not fit across, which is what the user must hear.
        {"turned, wider than long", "P1x2", "100", "Wide", "SameAsPaperSize", 3},
        {"turned, in between", "P1x2", "100", "Between", "SameAsPaperSize", 1},
        {"a hexadecimal zoom", "P2x2", "0x100", "Equal", "Equal", 3},
        {"products beyond 32 bits", "PBig", "4294967295", "Huge", "Huge", 3},
        {"products beyond 32 bits that fit", "PBig", "25500", "Huge", "Huge", 1},
        {"a zoom beyond 32 bits", "P2x2", "4294967296", "Equal", "Equal", 2},
        {"a negative zoom", "P2x2", "-5", "Equal", "Equal", 2},
        {"a code beyond 32 bits", "PHuge", "100", "Equal", "Equal", 2},
        {"a mode without its code", "PNoMap", "100", "Equal", "Equal", 2},
        {"a paper without its information", "P2x2", "100", "Unknown", "Equal", 2},
        {"a paper without imageable width", "P2x2", "100", "Flat", "Equal", 2},
        {"not a poster", "P2x2", "201", "Equal", "Equal", 1, "KVL", "None"},
        {"no application zoom", "P2x2", "201", "Equal", "Equal", 1, "KVL", "Poster", "Off"},
        {"not the device's language", "P2x2", "201", "Equal", "Equal", 1, "PCL"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["PosterMode"] = c.mode;
        t.options["PaperSize"] = c.in;
        t.options["OutputPaperSize"] = c.out;
        t.options["PDLKind"] = c.pdl;
        t.options["PageLayout"] = c.layout;
        t.options["ApplicationZoom"] = c.applicationZoom;
        // At a zoom of 1 an "Equal" page shrinks to 20 by 30, so a checker that used the current
        // value could not give the 3 that several rows expect.
        t.options["SpecifyZoomValue"] = "1";
        CCstPosterChecker checker(&model.data, nullptr);
        // The proposed value counts, not the current one.
        ASSERT_TRUE(checker.CheckChange("SpecifyZoomValue", c.zoom));
        // CheckChange answers true for the rows with result 2 as well: it tells whether the
        // settings could be read, while Evaluate gives the judgement.
        EXPECT_EQ(checker.Evaluate(), c.expected);
    }
}

TEST_F(CCstPosterCheckerTest, AnUnreadableSettingFailsTheCheck)
{
    // The missing zoom fails the check although another feature is being changed. Under "PCL" the
    // same gap does no harm, since the poster check does not apply there.
    t.options.erase("SpecifyZoomValue");
    CCstPosterChecker checker(&model.data, nullptr);
    EXPECT_FALSE(checker.CheckChange("PaperSize", "Equal"));
    t.options["PDLKind"] = "PCL";
    EXPECT_TRUE(CCstPosterChecker(&model.data, nullptr).CheckChange("PaperSize", "Equal"));
}

TEST_F(CCstPosterCheckerTest, TheMessageFollowsTheResultAndTheOpeningAndNamesOnlyTheOthers)
{
    struct CCase
    {
        const char* name;
        const char* feature;
        const char* value;
        const char* zoom;
        const char* caption; // null: no message
    };
    // The pair "DocProp" and "OPEN" stands for opening the dialog instead of a changed setting; it
    // gives the same judgement under a caption that starts with "Opening: ".
    const CCase cases[] = {
        {"a change, page too large", "PaperSize", "Equal", "201", "Page Larger Than Poster"},
        {"a change, poster too large", "PosterMode", "P2x2", "99", "Poster Larger Than Needed"},
        {"the opening, page too large", "DocProp", "OPEN", "201", "Opening: Page Larger Than Poster"},
        {"the opening, poster too large", "DocProp", "OPEN", "99", "Opening: Poster Larger Than Needed"},
        {"a change that fits", "PaperSize", "Equal", "200", nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored options already equal the proposed values, so the zoom alone decides the
        // result of a row.
        t.options["PosterMode"] = "P2x2";
        t.options["PaperSize"] = "Equal";
        t.options["OutputPaperSize"] = "SameAsPaperSize";
        t.options["PageLayout"] = "Poster";
        t.options["ApplicationZoom"] = "On";
        t.options["SpecifyZoomValue"] = c.zoom;
        // The records pile up over the rows, so a row counts just what was added after this point.
        const size_t before = PlvMessageBoxRecords().size();
        CCstPosterChecker checker(&model.data, nullptr);
        ASSERT_TRUE(checker.CheckChange(c.feature, c.value));
        checker.ReportConflict(c.feature, c.value);
        const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
        // This has to be an assertion that stops the test: the code below reads the last record,
        // which must be the one this row added.
        ASSERT_EQ(records.size() - before, c.caption ? 1u : 0u);
        if (!c.caption) continue;
        const PlvMessageBoxRecord& shown = records.back();
        EXPECT_EQ(shown.caption, Utf8ToWString(c.caption));
        EXPECT_EQ(shown.text.find(u"PageLayout"), std::u16string::npos) << WStringToUtf8(shown.text);
        // The other settings are listed, the changed one only where the message names it.
        EXPECT_NE(shown.text.find(u"OutputPaperSize: OutputPaperSize SameAsPaperSize"), std::u16string::npos);
        EXPECT_NE(shown.text.find(u"ApplicationZoom: ApplicationZoom On"), std::u16string::npos);
        // A plain search would not do here, because "PaperSize: " is also part of the
        // "OutputPaperSize: " line that has to be present.
        EXPECT_FALSE(NamesPair(shown.text, c.feature)) << WStringToUtf8(shown.text);
        // "DocProp" is no setting, so its message has no changed value to name.
        if (std::string(c.feature) != "DocProp") {
            EXPECT_NE(shown.text.find(Utf8ToWString(std::string(c.feature) + " " + c.value)),
                      std::u16string::npos);
        }
    }
}

} // namespace
} // namespace Zqpf
