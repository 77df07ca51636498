/*
 * Checks the paper figures and the layout computations against a table-driven model manager
 * instead of a real device. Each test fills the table with options, attribute texts and papers,
 * calls one function and compares the lengths in micrometres. Most cases share one A4 sheet with
 * four different margins, so that mixing up two edges shows in the result. The table-like tests
 * build a new model for every row, which keeps the settings of one row out of the next.
 */
#include "framework/model/paper/CPaperInfo.h"

#include "framework/model/paper/paper_units.h"
#include "framework/model/testing/CTableModelMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using plvtest::CTableModelMgr;

// A4 with margins 4 mm left, 5 mm right, 6 mm top, 7 mm bottom.
void AddA4(CTableModelMgr& model)
{
    // After the width and length come the area's left, bottom, right and top positions, an order
    // unlike that of the "ImageableArea" texts. Right and top are measured from the left and
    // bottom edges: 210000 - 5000 = 205000 and 297000 - 6000 = 291000.
    model.AddPaper("A4", 210000, 297000, 4000, 7000, 205000, 291000);
}

TEST(CPaperInfoTest, LoadsSizeAreaAndMargins)
{
    CTableModelMgr model;
    AddA4(model);
    model.options["PaperSize"] = "A4";
    // Both keywords must lead to the same paper, and GetKeyword must answer the resolved name for
    // the second one too.
    for (const char* keyword : {"A4", "SameAsPaperSize"}) {
        SCOPED_TRACE(keyword);
        const auto info = Zqpf::CPaperInfo::Create(&model, keyword);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetKeyword(), "A4");
        EXPECT_EQ(info->GetWidth(), 210000);
        EXPECT_EQ(info->GetLength(), 297000);
        EXPECT_EQ(info->GetImageableWidth(), 201000);
        EXPECT_EQ(info->GetImageableLength(), 284000);
        EXPECT_EQ(info->GetLeftMargin(), 4000);
        EXPECT_EQ(info->GetRightMargin(), 5000);
        EXPECT_EQ(info->GetTopMargin(), 6000);
        EXPECT_EQ(info->GetBottomMargin(), 7000);
    }

    // Without an area the dimension stays; without a dimension nothing is read.
    model.texts.erase({"PaperSize", "A4", "ImageableArea"});
    // Create answers an object although its Load fails for want of the area, so Load is called
    // once more below to see the false.
    auto info = Zqpf::CPaperInfo::Create(&model, "A4");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->Load());
    EXPECT_EQ(info->GetWidth(), 210000);
    EXPECT_EQ(info->GetImageableWidth(), 0);
    // Even a paper the table does not know gives an object, one whose figures are all 0.
    info = Zqpf::CPaperInfo::Create(&model, "Unknown");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetWidth(), 0);
}

// Covers the ways to a printable size: the described area under PostScript, and otherwise the
// sheet less twice an origin, whose source depends on the keyword. No row but the PostScript ones
// sets "PDLKind", so an unreadable printer language takes the centred path.
TEST(CPaperInfoTest, ImageableSizeByPrinterLanguageOriginAndMargins)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        const char* paper;
        // The expected return value; where it is false, width and length hold the -1 the outputs
        // started with.
        bool answer;
        INT32 width;
        INT32 length;
    } rows[] = {
        // 100 x 254 / 12 = 2116 (the fraction dropped), 150 x 254 / 12 = 3175.
        {"fixed paper: twice its printable origin less", {}, "A4", true, 210000 - 4232, 297000 - 6350},
        {"a form: the custom size's origins", {}, "ZQC_3", true, 210000 - 2 * 5080, 297000 - 2 * 2540},
        {"the custom size", {}, "SpecifySize", true, 210000 - 2 * 5080, 297000 - 2 * 2540},
        {"no margins: the whole sheet", {{"Margins", "None"}}, "A4", true, 210000, 297000},
        {"PostScript: the area", {{"PDLKind", "PS"}}, "A4", true, 201000, 284000},
        {"PostScript without an area", {{"PDLKind", "PS"}}, "B5", false, -1, -1},
        {"PostScript ignores the margins setting",
         {{"PDLKind", "PS"}, {"Margins", "None"}},
         "A4",
         true,
         201000,
         284000},
        {"no origin counts as 0", {}, "B5", true, 182000, 257000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModelMgr model;
        // Replaces the whole option map, so an option set before this line would be lost.
        model.options = row.options;
        AddA4(model);
        // Three different pairs of origins tell which attribute was used: 100 and 150 for a fixed
        // paper, while 240 and 120 give 5080 and 2540 for forms and the custom size.
        model.texts[{"PaperSize", "A4", "*PrintableOrigin:"}] = {"PAIR(100, 150)"};
        model.texts[{"PaperSize", "SpecifySize", "*CustPrintableOriginX:"}] = {"240"};
        model.texts[{"PaperSize", "SpecifySize", "*CustPrintableOriginY:"}] = {"120"};
        // B5 gets a size but neither an area nor an origin, which serves both the failing
        // PostScript row and the row where a missing origin counts as 0.
        model.texts[{"PaperSize", "B5", "PaperDimension"}] = {"182000", "257000"};
        // The forms and the custom size measure like A4 here: only their origins differ.
        Zqpf::CPaperInfo info(&model, "A4");
        ASSERT_TRUE(info.Load());
        // No row expects -1 from a successful call, so it shows whether a failure left the outputs
        // alone.
        INT32 width = -1, length = -1;
        if (std::string(row.paper) == "B5") {
            // This Load answers false because B5 has no area. The size it read before that is
            // kept, and that is all the rows need.
            Zqpf::CPaperInfo b5(&model, "B5");
            (void)b5.Load();
            EXPECT_EQ(Zqpf::GetImageableSize(&model, row.paper, b5, width, length), row.answer);
        } else {
            EXPECT_EQ(Zqpf::GetImageableSize(&model, row.paper, info, width, length), row.answer);
        }
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(length, row.length);
    }
}

// All four settings are needed for the margins to be taken off: 210000 - 4000 - 5000 = 201000 and
// 297000 - 6000 - 7000 = 284000. Switching off just one of them brings back the centred size.
TEST(CPaperInfoTest, SourceSizeLosesTheMarginsOfAKvlPrinter)
{
    CTableModelMgr model;
    AddA4(model);
    model.options = {{"PDLKind", "KVL"},
                     {"ImageableAreaSetting", "On"},
                     {"SpecifyMargins", "On"},
                     {"Margins", "Standard"}};
    INT32 width = 0, length = 0;
    ASSERT_TRUE(Zqpf::GetSourcePaperSize(&model, "A4", width, length));
    EXPECT_EQ(width, 201000);
    EXPECT_EQ(length, 284000);
    model.options["SpecifyMargins"] = "Off";
    ASSERT_TRUE(Zqpf::GetSourcePaperSize(&model, "A4", width, length));
    EXPECT_EQ(width, 210000) << "centred on a sheet without a printable origin";
    EXPECT_EQ(length, 297000);
}

// A shift of "100" is 10000 micrometres and exceeds every margin of the sheet, while "30" is 3000
// and stays within the left margin of 4000. The landscape options name page edges, so
// "Landscape_Bottom" acts on the sheet's right edge and "Landscape_Right" on its top. The poster
// rows use PostScript, where the starting size is 201000 x 284000; a 1x2 poster turns it to 284000
// x 402000.
TEST(CPaperInfoTest, OutputSizeWithMarginShiftAndPosters)
{
    // A4 with margins 4 mm left, 5 mm right, 6 mm top, 7 mm bottom; under PCL without a
    // printable origin its printable size is the whole sheet, under PostScript its area.
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        INT32 width;
        INT32 length;
    } rows[] = {
        {"PCL: the whole sheet", {{"PDLKind", "PCL"}}, 210000, 297000},
        {"PostScript: the area", {{"PDLKind", "PS"}}, 201000, 284000},
        {"shift beyond the left margin: from the shift to the right margin",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "Portrait_Left"},
          {"MarginShiftSide1", "100"}},
         210000 - 5000 - 10000,
         297000},
        {"shift within the left margin",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "Portrait_Left"},
          {"MarginShiftSide1", "30"}},
         210000,
         297000},
        {"shift beyond the right margin",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "Landscape_Bottom"},
          {"MarginShiftSide1", "100"}},
         210000 - 4000 - 10000,
         297000},
        {"shift beyond the bottom margin",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "Portrait_Bottom"},
          {"MarginShiftSide1", "100"}},
         210000,
         297000 - 6000 - 10000},
        {"shift beyond the top margin",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "Landscape_Right"},
          {"MarginShiftSide1", "100"}},
         210000,
         297000 - 7000 - 10000},
        {"no shift position",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "NoShift"},
          {"MarginShiftSide1", "100"}},
         210000,
         297000},
        {"automatic fit off",
         {{"PDLKind", "PCL"},
          {"MarginShiftAutoFit", "Off"},
          {"MarginShiftPosition", "Portrait_Left"},
          {"MarginShiftSide1", "100"}},
         210000,
         297000},
        {"no shift under PostScript",
         {{"PDLKind", "PS"},
          {"MarginShiftAutoFit", "On"},
          {"MarginShiftPosition", "Portrait_Left"},
          {"MarginShiftSide1", "100"}},
         201000,
         284000},
        {"a 1x2 poster turns the area",
         {{"PDLKind", "PS"}, {"PageLayout", "Poster"}, {"PosterMode", "1x2"}},
         284000,
         402000},
        {"a 2x2 poster doubles both",
         {{"PDLKind", "PS"}, {"PageLayout", "Poster"}, {"PosterMode", "2x2"}},
         402000,
         568000},
        {"a 3x2 poster",
         {{"PDLKind", "PS"}, {"PageLayout", "Poster"}, {"PosterMode", "3x2"}},
         603000,
         568000},
        {"a poster mode without x",
         {{"PDLKind", "PS"}, {"PageLayout", "Poster"}, {"PosterMode", "2"}},
         201000,
         284000},
        {"a poster mode ending in x",
         {{"PDLKind", "PS"}, {"PageLayout", "Poster"}, {"PosterMode", "2x"}},
         201000,
         284000},
        {"no poster layout",
         {{"PDLKind", "PS"}, {"PageLayout", "Standard"}, {"PosterMode", "2x2"}},
         201000,
         284000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModelMgr model;
        model.options = row.options;
        // Has to follow the assignment of the row's options, which would otherwise wipe it out.
        model.options["PaperSize"] = "A4";
        AddA4(model);
        INT32 width = 0, length = 0;
        // Asking by "SameAsPaperSize" also checks that the paper is resolved before its area is
        // read; the PostScript rows depend on that.
        ASSERT_TRUE(Zqpf::GetOutputPrintableSize(&model, "SameAsPaperSize", width, length));
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(length, row.length);
    }
}

TEST(CPaperInfoTest, PosterTiles)
{
    CTableModelMgr model;
    WORD columns = 7, rows = 7;
    // No "PosterMode" has been set yet, so there is nothing to split.
    EXPECT_FALSE(Zqpf::GetPosterTiles(&model, columns, rows));
    model.options["PosterMode"] = "4x3";
    ASSERT_TRUE(Zqpf::GetPosterTiles(&model, columns, rows));
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(rows, 3);
    model.options["PosterMode"] = "4X3";
    EXPECT_FALSE(Zqpf::GetPosterTiles(&model, columns, rows)) << "only a lower-case x separates";
}

// The rows vary the widths only and surround the rounding limit: 0.7349 gives 734.9 + 5, cut to
// 739 and so 73, while 0.7350 gives exactly 740 and so 74. A source extent of 0 or below is
// refused before the division. The negative output gives -0.1 + 5, cut to 4, which the division by
// 10 turns into 0.
TEST(CPaperInfoTest, FitToPaperZoomRoundsAtTheFirstDecimal)
{
    struct Row
    {
        const char* name;
        INT32 sourceWidth;
        INT32 outputWidth;
        UINT zoom;
    } rows[] = {
        {"half", 200000, 100000, 50},
        {"the same paper", 200000, 200000, 100},
        {"0.7349", 100000, 73490, 73},
        {"0.7350", 100000, 73500, 74},
        {"doubled", 100000, 200000, 200},
        {"a source without extent", 0, 100000, 0},
        {"a source of negative extent", -10, 100000, 0},
        {"an output of negative extent", 100000, -10, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModelMgr model;
        // Under PostScript the printable size is exactly the area given to AddPaper, with no
        // origin or margin setting involved.
        model.options["PDLKind"] = "PS";
        // Both papers are 1 m long, so the length allows any zoom up to 1000 %.
        model.AddPaper("Source", row.sourceWidth, 100000, 0, 0, row.sourceWidth, 100000);
        // The lengths give 1000000 x 1000 / 100000 + 5 = 10005 and so 1000 percent, far above
        // every row's width zoom; the smaller value is therefore the one under test.
        model.AddPaper("Output", row.outputWidth, 1000000, 0, 0, row.outputWidth, 1000000);
        EXPECT_EQ(Zqpf::CalcFitToPaperZoom(&model, "Source", "Output"), row.zoom);
    }
    CTableModelMgr model;
    model.options["PDLKind"] = "PS";
    model.AddPaper("Source", 100000, 100000, 0, 0, 100000, 100000);
    // The unknown paper measures 0 x 0, so each axis yields 5 / 10, which is 0 in whole numbers.
    EXPECT_EQ(Zqpf::CalcFitToPaperZoom(&model, "Source", "Unknown"), 0u)
        << "an output that cannot be measured";
}

} // namespace
