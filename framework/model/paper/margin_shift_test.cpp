#include "framework/model/paper/margin_shift.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Every option with the sheet's edge it names and the page's edge of that sheet edge on a
// landscape page (the edge a "Landscape_" option names; a portrait page's edge is the sheet's).
struct Row
{
    std::string_view option;
    int sheetEdge;
    LONG landscapePageEdge;
};
constexpr Row kRows[] = {
    {"Portrait_Left", 1, 4},
    {"Portrait_Right", 2, 3},
    {"Portrait_Bottom", 3, 1},
    {"Portrait_Top", 4, 2},
    {"Landscape_Left", 3, 1},
    {"Landscape_Right", 4, 2},
    {"Landscape_Bottom", 2, 3},
    {"Landscape_Top", 1, 4},
    {"NoShift", 0, 0},
    {"", 0, 0},
    {"Portrait_", 0, 0},
    {"Landscape_Middle", 0, 0},
    {"portrait_left", 0, 0},
    {"Portrait_LeftTop", 0, 0},
    {"Left", 0, 0},
};

TEST(MarginShiftTest, OptionsNameSheetEdges)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.option));
        const int sheet = Zqpf::MarginShiftSheetEdge(row.option);
        EXPECT_EQ(sheet, row.sheetEdge);
        EXPECT_EQ(Zqpf::PageEdgeOfSheetEdge(sheet, false), sheet);
        EXPECT_EQ(Zqpf::PageEdgeOfSheetEdge(sheet, true), row.landscapePageEdge);
        EXPECT_EQ(Zqpf::SheetEdgeOfPageEdge(row.landscapePageEdge, true), sheet);
    }
}

TEST(MarginShiftTest, EdgesTurnBackAndForth)
{
    for (LONG edge = -1; edge <= 6; ++edge) {
        SCOPED_TRACE(edge);
        const bool isEdge = edge >= 1 && edge <= 4;
        EXPECT_EQ(Zqpf::SheetEdgeOfPageEdge(edge, false), edge);
        EXPECT_EQ(Zqpf::PageEdgeOfSheetEdge(edge, false), edge);
        EXPECT_EQ(Zqpf::PageEdgeOfSheetEdge(Zqpf::SheetEdgeOfPageEdge(edge, true), true), edge);
        if (!isEdge)
            EXPECT_EQ(Zqpf::SheetEdgeOfPageEdge(edge, true), edge);
        else
            EXPECT_NE(Zqpf::SheetEdgeOfPageEdge(edge, true), edge);
    }
}

} // namespace
