#pragma once
// The edges a binding margin ("MarginShiftPosition") lies along.
//
// Edges are numbered as the renderer's layout numbers them: 1 left, 2 right, 3 bottom, 4 top;
// 0 none. An option names the edge of the page as the user sees it ("Portrait_Left",
// "Landscape_Top", ...); the edge of the sheet is the one the paper is fed with. A landscape
// page lies a quarter turned, its top along the sheet's left edge and its left along the
// sheet's bottom.

#include "platform/types.h"

#include <string_view>

namespace Zqpf {

// The sheet's edge an option names: 1 left, 2 right, 3 bottom, 4 top; 0 for "NoShift" and any
// other text.
int MarginShiftSheetEdge(std::string_view option);

// The sheet's edge of a page edge, and the page's edge of a sheet edge: the edge itself on a
// portrait page and for numbers other than 1 to 4.
LONG SheetEdgeOfPageEdge(LONG edge, bool landscape);
LONG PageEdgeOfSheetEdge(LONG edge, bool landscape);

} // namespace Zqpf
