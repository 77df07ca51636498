/*
 * Translates binding-edge options and edge numbers between a page and its sheet, using a pair of
 * lookup tables for the quarter turn of a landscape page.
 */
#include "framework/model/paper/margin_shift.h"

namespace Zqpf {

namespace {

// Indexed by edge.
constexpr std::string_view kEdgeNames[] = {"", "Left", "Right", "Bottom", "Top"};
// This table and the next are inverses and must change together: page left 1 lies on sheet edge 3,
// and sheet edge 3 leads back to 1.
constexpr LONG kSheetEdgeOfPage[] = {0, 3, 4, 2, 1};
constexpr LONG kPageEdgeOfSheet[] = {0, 4, 3, 1, 2};

bool IsEdge(LONG edge)
{
    return edge >= 1 && edge <= 4;
}

} // namespace

int MarginShiftSheetEdge(std::string_view option)
{
    constexpr std::string_view kPortrait = "Portrait_", kLandscape = "Landscape_";
    for (int edge = 1; edge <= 4; ++edge) {
        // The rest after the prefix must match entirely, so "Portrait_LeftTop" ends at 0.
        if (option.starts_with(kPortrait) && option.substr(kPortrait.size()) == kEdgeNames[edge]) return edge;
        if (option.starts_with(kLandscape) && option.substr(kLandscape.size()) == kEdgeNames[edge])
            return int(kSheetEdgeOfPage[edge]);
    }
    return 0;
}

LONG SheetEdgeOfPageEdge(LONG edge, bool landscape)
{
    // IsEdge is tested before indexing, as other numbers would read outside the table.
    return landscape && IsEdge(edge) ? kSheetEdgeOfPage[edge] : edge;
}

LONG PageEdgeOfSheetEdge(LONG edge, bool landscape)
{
    return landscape && IsEdge(edge) ? kPageEdgeOfSheet[edge] : edge;
}

} // namespace Zqpf
