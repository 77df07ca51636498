#pragma once
// The finishing preview's settings record and the layers it is drawn from.
//
// FinishingPreviewState holds the settings that decide the picture, each reduced to a small
// number; it is filled in one pass and compared as a whole, so that a picture is repainted only
// when one of them changed. BuildFinishingLayers turns a record into the list of layers (bitmap
// id of the layout library, offset, kind) from constant tables: one group for the sheet (normal,
// poster, booklet or perfect binding), then six icons. A table row that cannot be formed, or that
// holds id 0, adds nothing and the next step still runs.

#include "ui/controls/pictures/CBitmapCtrl.h"

#include <string>

namespace Zqpf {

class IDataMgr;

struct FinishingPreviewState
{
    WORD nupOrientation = 0; // 0 "Auto", 1 portrait, 2 landscape
    WORD orientation = 0;    // 1 portrait, 2 landscape
    WORD sheetOrientation = 0;
    DWORD collate = 0;
    WORD duplex = 0; // 1 none, 2 long edge, 3 short edge
    WORD monochrome = 0;
    DWORD ohpInserts = 0;
    WORD multipleUp = 0; // 1, 2, 4, 8, 9, 16 or 32
    WORD imageOrder = 0; // 2-up: 0 to 2; others: 3 to 6
    DWORD drawOutlines = 0;
    WORD pageLayout = 0; // 0 normal, 1 poster, 2 booklet
    WORD posterMode = 0; // rows in the high byte, columns in the low byte
    DWORD posterCropMarks = 0;
    BYTE watermark = 0;
    WORD stapleCode = 0;
    WORD punchCode = 0;
    WORD bindEdge = 0;
    BYTE divide = 0;
    BYTE imageRotation = 0; // 0 off, 1 landscape, 2 portrait, 3 all
    BYTE ohpInsertsPrinted = 0;
    BYTE punchHoles = 0;
    DWORD foldAndStaple = 0;
    BYTE bannerSheet = 0;
    WORD frontCover = 0;
    DWORD frontCoverPrinted = 0;
    WORD backCover = 0;
    WORD separators = 0;
    BYTE formOverlay = 0;
    DWORD mixedSize = 0;
    BYTE foldingCode = 0;
    BYTE zFoldOrientation = 0;
    BYTE foldOutside = 0;
    DWORD headerFooter = 0;
    DWORD perfectBinding = 0;
    BYTE bindingPosition = 0;
    BYTE coverPrinting = 0;

    bool operator==(const FinishingPreviewState&) const = default;
};

// Reads the settings through the facade (and its device model for the sheet orientation and the
// staple, punch and folding codes) into a fresh record. A feature that cannot be read counts as
// equal to no option. False only without a record.
bool CollectPreviewState(IDataMgr* data, FinishingPreviewState* state);

// Appends the layers of `state` to `layers`; `pdlKind` is the printer's "PDLKind".
void BuildFinishingLayers(const FinishingPreviewState& state, const std::string& pdlKind, CBitmapLayers& layers);

} // namespace Zqpf
